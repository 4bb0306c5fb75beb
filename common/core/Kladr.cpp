/*
 * Turns a KLADR code into a selection of the codes under it, and completes codes or derives those
 * of higher levels. KLADRToRange decides how much of the code is significant; the LIKE mask, the
 * bounds, the GLOB pattern and the in-memory test work from its result, so a change in
 * prefixLength reaches them all. The remaining functions are plain text operations that do not
 * check for digits.
 */
#include "common/core/Kladr.h"

namespace {

constexpr int kCodeLength = 13;
constexpr int kLengthWithoutActuality = 11;

bool isZeroPart(QStringView code, qsizetype from) {
    return code.mid(from, 3) == u"000";
}

// The prefix that selects the objects under a code, or no prefix when the
// code stands for itself alone. Sizes of the prefixes: region 2, district 5,
// city 8.
qsizetype prefixLength(QStringView code) {
    // Tested from the widest level down, leaving the actuality digits aside. "5000100000000" has a
    // district but no city or locality and gives 5; "5000000100000" gives 8 although its district
    // is zero.
    const bool district = isZeroPart(code, 2);
    const bool city = isZeroPart(code, 5);
    const bool locality = isZeroPart(code, 8);
    if (district && city && locality) return 2;
    if (city && locality) return 5;
    if (locality) return 8;
    return -1;
}

QString withZeros(QStringView code, qsizetype keep) {
    QString out = code.left(keep).toString();
    return out + QString(kCodeLength - keep, u'0');
}

} // namespace

QString KLADRToLikeMask(QStringView code) {
    const KLADRRange range = KLADRToRange(code);
    switch (range.kind) {
    case KLADRRange::Kind::Any:
        return QStringLiteral("%");
    case KLADRRange::Kind::Prefix:
        return range.value + u'%';
    case KLADRRange::Kind::Exact:
        break;
    }
    return range.value;
}

KLADRRange KLADRToRange(QStringView code) {
    if (code.isEmpty()) return {KLADRRange::Kind::Any, {}};
    const qsizetype len = prefixLength(code);
    if (len < 0) return {KLADRRange::Kind::Exact, code.toString()};
    return {KLADRRange::Kind::Prefix, code.left(len).toString()};
}

// For "77" this is "78"; for "79" it is "7:", since ":" follows "9" in character order. An empty
// prefix returns an empty text.
QString KLADRRange::upperBound() const {
    // The smallest text above every text that starts with the prefix: the
    // prefix with its last character raised by one (characters that cannot
    // be raised are dropped first).
    QString upper = value;
    while (!upper.isEmpty()) {
        const char16_t last = upper.back().unicode();
        upper.chop(1);
        if (last != 0xFFFF) return upper + QChar(char16_t(last + 1));
    }
    return upper;
}

QString KLADRRange::globPattern() const {
    QString out;
    for (QChar c : value) {
        if (c == u'*' || c == u'?' || c == u'[')
            out += u'[' + QString(c) + u']';
        else
            out += c;
    }
    return out + u'*';
}

bool KLADRRange::matches(QStringView code) const {
    switch (kind) {
    case Kind::Any:
        return true;
    case Kind::Prefix:
        return code.startsWith(value);
    case Kind::Exact:
        return code == value;
    }
    return false;
}

QString PadKLADRCode(QStringView text) {
    QString code = text.trimmed().toString();
    // The order matters: ten characters become eleven here and then take the "00" below, so
    // "1000001000" ends as "0100000100000".
    if (code.size() == 12 || code.size() == 10) code.prepend(u'0');
    if (code.size() == kLengthWithoutActuality) code += QStringLiteral("00");
    return code;
}

QString ActualKLADRCode(QStringView text) {
    const QStringView code = text.trimmed();
    if (code.isEmpty()) return {};
    return code.left(kLengthWithoutActuality).toString() + QStringLiteral("00");
}

QString CompleteKLADRForLookup(QStringView code) {
    if (code.size() == kLengthWithoutActuality) return code.toString() + QStringLiteral("00");
    if (code.size() == kCodeLength) return code.toString();
    return {};
}

// The locality digits stay "000" and the final 11 falls on actuality, so KLADRToRange takes such a
// code as its whole region.
QString PlaceholderSettlementCode(QStringView regionCode) {
    return regionCode.left(2).toString() + QStringLiteral("00000000011");
}

bool IsPlaceholderSettlementCode(QStringView code) {
    // Equality with eleven characters also fixes the length at 13; the region digits are not
    // checked.
    return code.mid(2) == u"00000000011";
}

QString DistrictKLADRCode(QStringView code) {
    return withZeros(code, 5);
}
QString RegionKLADRCode(QStringView code) {
    return withZeros(code, 2);
}
QString CityKLADRCode(QStringView code) {
    return withZeros(code, 8);
}
