#pragma once

class TSaveXML;
class XMLPartFiles;

// The building program's cost dictionary writer: the indicators of the table Dictionary as one
// Cadastral_Cost_Dictionary document of the section OKS, in one file. Each territory row goes
// where its KLADR code belongs: the region's own row into RegionRF, districts, cities and
// localities directly under the region as a District each, and every city or locality inside
// one of them as a Locality of it; rows with a cadastral block or a cadastral number also give a
// Cadastral_Block or an OKS element. A territory that cannot be placed (a code of another
// region or not a code, a second row of one territory, a locality whose district or city has no
// row) is named in the worker's Skipped lines instead. A cancel writes no file.
void SaveBuildingDictionary(TSaveXML& worker, XMLPartFiles& files);
