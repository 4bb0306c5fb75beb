#pragma once

#include <QString>
#include <QStringView>

// KLADR codes: 13 characters, 2 region, 3 district, 3 city, 3 locality and
// 2 actuality digits.

// The LIKE mask of the objects "under" a code: "%" for an empty code; the
// region and "%" when district, city and locality are "000"; region, district
// and "%" when city and locality are "000"; region, district, city and "%"
// when the locality is "000"; otherwise the code itself, without a wildcard.
// A part that lies beyond the end of a short code is shorter than "000" and
// so never counts as zero.
QString KLADRToLikeMask(QStringView code);

// The same selection in a form an index on the code column can serve.
struct KLADRRange {
    enum class Kind { Any, Prefix, Exact };
    Kind kind = Kind::Any;
    QString value; // the prefix, or the whole code for Exact

    // Prefix: codes c with lowerBound() <= c < upperBound() (binary order);
    // an empty upper bound means there is none.
    QString lowerBound() const { return value; }
    QString upperBound() const;
    // Prefix: a GLOB pattern (the prefix with GLOB's special characters
    // bracketed, then "*").
    QString globPattern() const;
    // Whether a code lies in the selection, as the mask would decide.
    bool matches(QStringView code) const;
};

KLADRRange KLADRToRange(QStringView code);

// Completion of a code that lost leading or actuality digits in a workbook:
// 12 or 10 characters get a leading "0", then 11 characters get "00"
// appended. The text is trimmed first; other lengths are left as they are,
// so the caller checks for 13 characters.
QString PadKLADRCode(QStringView text);

// The settlement code of a valuation list: trimmed, cut to its first 11
// characters, followed by "00" (the actuality digits are always replaced).
// An empty text stays empty; a short one is not padded.
QString ActualKLADRCode(QStringView text);

// The code an address lookup uses: 11 characters get "00", 13 stay, any other
// length gives an empty text.
QString CompleteKLADRForLookup(QStringView code);

// The region's placeholder settlement: the region's two digits followed by
// "00000000011".
QString PlaceholderSettlementCode(QStringView regionCode);
// Whether characters 3 to 13 are "00000000011".
bool IsPlaceholderSettlementCode(QStringView code);

// The code of the district of an object: its first 5 characters and
// "00000000"; of its region: the first 2 and "00000000000"; of its city: the
// first 8 and "00000". A short code yields what it has followed by the zeros.
QString DistrictKLADRCode(QStringView code);
QString RegionKLADRCode(QStringView code);
QString CityKLADRCode(QStringView code);
