#pragma once

#include <QByteArrayView>
#include <QString>

// The kind of a valuation-list document, recognised from the first 200 bytes
// of its file read as 8-bit text up to the first zero byte (so a file stored
// in UTF-16 is not recognised). -1 means not recognised or not readable.

inline constexpr int kXMLFileHeadSize = 200;

// The land program's kinds, first hit deciding: "Ground_Rating" 0; no
// "ListForRating" -1; Version="01" 1; Version="01.1" 2; Version="02", "03"
// or "04" 4; otherwise -1. Kind 3 is never returned.
int LandXMLKindOfHead(QByteArrayView head);
int GetXMLFileKind(const QString& path);

// The building program's kinds: "Ground_Rating" 0; "ListForRating" 1;
// otherwise -1.
int BuildingXMLKindOfHead(QByteArrayView head);
int GetBuildingXMLFileKind(const QString& path);

// Whether the file's prolog (what stands before its first element: the declaration, comments,
// processing instructions) holds a document type definition, read as 8-bit text as the kinds are.
// No valuation list has one; a list that did would have entities of its own, which the reader
// neither defines nor expands. False for a file that cannot be read.
bool XMLFileHoldsDoctype(const QString& path);
