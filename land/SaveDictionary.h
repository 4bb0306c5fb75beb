#pragma once

class TSaveXML;
class XMLPartFiles;

// The land program's cost dictionary writer: the indicators of the worker's land category (the
// Dictionary rows of that category) as Cadastral_Cost_Dictionary documents, in three passes:
// the named items (gardening associations, cadastral blocks, forestries), the districts and
// cities under the region, and the region itself. Only the items can start a new part file; a
// cancel ends the pass it falls in, and the region and the last part are still written.
void SaveLandDictionary(TSaveXML& worker, XMLPartFiles& files);
