#pragma once

#include "common/core/CadastralNo.h"
#include "common/core/ListNumber.h"
#include "common/xml/XMLElement.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// The text rules of loading one plot of a valuation list: how numbers, cadastral numbers, land
// categories, plot names, inner numbers and address parts are read from the document's texts.
// Pure functions; the loader (PlotLoader.h) applies them to the document and the database.

// Width of the text columns the import cuts to (RazrIsp, RazrIspDoc, InnerCadastralNos, Address,
// Elaboration, Other).
inline constexpr int kPlotTextColumnSize = 255;

// The first `size` characters of a text.
QString CutToColumn(const QString& text, int size = kPlotTextColumnSize);

// An integer at the start of a text: leading blanks skipped, then optional sign and decimal
// digits; anything else ends it, none reads as 0. Values beyond the 32-bit range are clamped to it.
int ReadListInteger(QStringView text);

// The land category id of a "Category" code: the integer n read from its characters 4 to 6 gives
// category 1 for n = 1, n + 1 for n = 2 to 8, and -1 (none) otherwise.
int CategoryIdOfCode(QStringView categoryCode);

// The text stored for a plot's "Name": trimmed; a kind code ("01" to "06") is replaced by the
// kind's text. A view into the document or the code table.
XMLTextView ParcelNameText(const XMLTextView& name);

// Inner cadastral numbers: the trimmed texts that are not empty, joined by "; ".
QString JoinInnerNumbers(const QStringList& texts);

// Appends one part of an address, "type separator name" trimmed, to an address text in UTF-8,
// with ", " between two texts that are not empty. The separator is " " when `blankOnly` is set or
// the type contains "-", ". " otherwise.
void AppendAddressPart(QByteArray& address, const XMLTextView& type, const XMLTextView& name, bool blankOnly);
