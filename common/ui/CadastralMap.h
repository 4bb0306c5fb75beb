#pragma once

#include <QString>

// The public cadastral map in the browser, at the object of a cadastral number.

// The kinds of object the map's search tells apart.
enum class CadastralMapKind { Plot = 1, Building = 5 };

// The viewer's address for the four numbers of a cadastral number; empty when the text does not
// read as one.
QString CadastralMapAddress(const QString& cadastralNo, CadastralMapKind kind);

// Opens the address in the browser; when no browser can be started the address is shown to copy
// (possibly after this returns: the opener may report its failure a moment later).
// A number that does not read as four numbers is reported instead (objectNoun: what cannot be
// shown, "участок" or "объект").
void ShowOnCadastralMap(const QString& cadastralNo, CadastralMapKind kind, const QString& objectNoun);
