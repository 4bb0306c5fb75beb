/*
 * Gives SQLite connections a case-insensitive text order, LIKE matching and rounding, and offers
 * the same comparison and matching to code outside SQL. Both text paths decode UTF-8 with
 * nextCodePoint and fold letters with fold, so they agree on which letters are equal. compareUtf8
 * then orders by weight as it decodes, while likeFolded works on two fully folded vectors. The SQL
 * callbacks and the QString functions are thin wrappers over these two, which keeps results in
 * memory in step with SQL.
 */
#include "common/db/SqlFunctions.h"

#include "common/core/Rounding.h"

#include <QChar>
#include <sqlite3.h>
#include <vector>

namespace db {
namespace {

// Case folding on code points, with fast paths for ASCII and Russian letters (the texts this
// system holds), the rest through Qt's Unicode tables.
inline char32_t fold(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20; // А..Я
    if (c >= 0x430 && c <= 0x44F) return c;
    // Ё lies outside the А..Я block, so the offset of 0x20 does not fit it: 0x401 + 0x20 would
    // give 0x421, the letter С.
    if (c == 0x401) return 0x451; // Ё
    if (c == 0x451) return c;
    return QChar::toCaseFolded(c);
}

// Sorting weight of a folded code point: "ё" just after "е", before "ж".
inline quint64 weight(char32_t folded) {
    // Doubling leaves an odd number free between neighbours: е is 0x86A, ё is 0x86B, ж is 0x86C.
    // No other letter gets an odd weight, so ё never equals е.
    if (folded == 0x451) return quint64(0x435) * 2 + 1;
    return quint64(folded) * 2;
}

// Decodes one UTF-8 sequence; invalid bytes count as themselves.
inline char32_t nextCodePoint(const unsigned char*& p, const unsigned char* end) {
    const unsigned char c = *p++;
    if (c < 0x80) return c;
    int extra = 0;
    char32_t cp = 0;
    // The lead byte tells how many bytes follow and gives the top bits: for D0 90 the lead leaves
    // 0x10, and (0x10 << 6) | 0x10 is 0x410, А.
    if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        return c;
    }
    // A sequence cut short by the end or by a byte that is no continuation stops here and yields
    // the bits read so far, so p never passes end.
    for (int i = 0; i < extra && p < end && (*p & 0xC0) == 0x80; ++i)
        cp = (cp << 6) | (*p++ & 0x3F);
    return cp;
}

// Lengths are in bytes and no terminating zero is needed. The result is -1, 0 or 1, decided by the
// first letters whose weights differ.
int compareUtf8(const unsigned char* a, int na, const unsigned char* b, int nb) {
    const unsigned char* const startA = a;
    const unsigned char* ea = a + na;
    const unsigned char* eb = b + nb;
    while (a < ea && b < eb) {
        if (*a == *b) { // identical bytes are identical letters: skip the common run at once
            while (a < ea && b < eb && *a == *b) {
                ++a;
                ++b;
            }
            // One text is used up and is the beginning of the other, so the lengths decide below.
            if (a == ea || b == eb) break;
            // Back to the first byte of the letter that differs (same offset in both texts).
            while (a > startA && (*a & 0xC0) == 0x80) {
                --a;
                --b;
            }
        }
        // Two ASCII letters compare by folded byte without decoding; their order is the same as by
        // weight.
        if (*a < 0x80 && *b < 0x80) { // ASCII fast path
            const unsigned char ca = (*a >= 'A' && *a <= 'Z') ? *a + 32 : *a;
            const unsigned char cb = (*b >= 'A' && *b <= 'Z') ? *b + 32 : *b;
            if (ca != cb) return ca < cb ? -1 : 1;
            ++a;
            ++b;
            continue;
        }
        const quint64 wa = weight(fold(nextCodePoint(a, ea)));
        const quint64 wb = weight(fold(nextCodePoint(b, eb)));
        if (wa != wb) return wa < wb ? -1 : 1;
    }
    // With all common letters equal, the longer text sorts after the shorter one.
    if (a < ea) return 1;
    if (b < eb) return -1;
    return 0;
}

int ruNoCaseCollation(void*, int na, const void* a, int nb, const void* b) {
    return compareUtf8(static_cast<const unsigned char*>(a), na, static_cast<const unsigned char*>(b), nb);
}

// Pattern and text are both folded before matching, so likeFolded compares plain code points and
// '_' takes a whole letter, not a byte.
std::vector<char32_t> foldedCodePoints(const unsigned char* s, int n) {
    std::vector<char32_t> out;
    out.reserve(size_t(n));
    const unsigned char* end = s + n;
    while (s < end)
        out.push_back(fold(nextCodePoint(s, end)));
    return out;
}

// Iterative wildcard match with backtracking to the last '%'.
bool likeFolded(const std::vector<char32_t>& pat, const std::vector<char32_t>& txt, char32_t esc) {
    size_t p = 0, t = 0;
    // starP is the place of the last '%' met, or -1 before there is one; starT is where the text
    // after its run begins.
    size_t starP = size_t(-1), starT = 0;
    while (t < txt.size()) {
        if (p < pat.size()) {
            char32_t pc = pat[p];
            // An escape that ends the pattern has nothing to protect and is matched as an ordinary
            // character. With escape '\', the pattern "5\%" matches "5%" but not "50".
            if (esc && pc == esc && p + 1 < pat.size()) {
                if (pat[p + 1] == txt[t]) {
                    p += 2;
                    ++t;
                    continue;
                }
            } else if (pc == U'%') {
                starP = p++;
                starT = t;
                continue;
            } else if (pc == U'_' || pc == txt[t]) {
                ++p;
                ++t;
                continue;
            }
        }
        // On a mismatch the last '%' takes one more character and the rest of the pattern starts
        // again. For "%аб" on "ааб", б fails at the second а, the run grows to one letter, and
        // "аб" then matches. Without a '%' there is nothing to retry.
        if (starP == size_t(-1)) return false;
        p = starP + 1;
        t = ++starT;
    }
    // The text is used up: what is left of the pattern may only be '%', which matches an empty
    // run.
    while (p < pat.size() && pat[p] == U'%')
        ++p;
    return p == pat.size();
}

// A null among the arguments gives null. Each text is fetched before its byte count, so that the
// count is that of the UTF-8 form.
void likeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // SQLite calls like(pattern, text [, escape]).
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    char32_t esc = 0;
    if (argc == 3) {
        const auto* e = sqlite3_value_text(argv[2]);
        const int n = sqlite3_value_bytes(argv[2]);
        const auto cps = foldedCodePoints(e, n);
        if (cps.size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        // The escape is folded like the pattern; otherwise a capital letter used as escape would
        // never be found there.
        esc = cps[0];
    }
    const auto* pattern = sqlite3_value_text(argv[0]);
    const int np = sqlite3_value_bytes(argv[0]);
    const auto* text = sqlite3_value_text(argv[1]);
    const int nt = sqlite3_value_bytes(argv[1]);
    sqlite3_result_int(ctx, likeFolded(foldedCodePoints(pattern, np), foldedCodePoints(text, nt), esc));
}

// A null value or null number of decimals gives null; without the second argument the value is
// rounded to a whole number.
void roundFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    int digits = 0;
    if (argc == 2) {
        if (sqlite3_value_type(argv[1]) == SQLITE_NULL) return sqlite3_result_null(ctx);
        digits = sqlite3_value_int(argv[1]);
    }
    sqlite3_result_double(ctx, RoundHalfEven(sqlite3_value_double(argv[0]), digits));
}

} // namespace

void registerSqlFunctions(sqlite3* db) {
    // The functions depend on their arguments alone, which SQLITE_DETERMINISTIC promises to the
    // engine.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    // SQLite tells functions apart by name and argument count, so each accepted count is
    // registered separately.
    sqlite3_create_function(db, "round", 1, flags, nullptr, roundFunction, nullptr, nullptr);
    sqlite3_create_function(db, "round", 2, flags, nullptr, roundFunction, nullptr, nullptr);
    sqlite3_create_function(db, "like", 2, flags, nullptr, likeFunction, nullptr, nullptr);
    sqlite3_create_function(db, "like", 3, flags, nullptr, likeFunction, nullptr, nullptr);
    sqlite3_create_collation(db, "RU_NOCASE", SQLITE_UTF8, nullptr, ruNoCaseCollation);
}

// A null and an empty QString compare equal, since both become zero bytes.
int compareRuNoCase(const QString& a, const QString& b) {
    const QByteArray ua = a.toUtf8();
    const QByteArray ub = b.toUtf8();
    return compareUtf8(reinterpret_cast<const unsigned char*>(ua.constData()), int(ua.size()),
                       reinterpret_cast<const unsigned char*>(ub.constData()), int(ub.size()));
}

int compareRuNoCaseUtf8(const char* a, int aBytes, const char* b, int bBytes) {
    return compareUtf8(reinterpret_cast<const unsigned char*>(a), aBytes,
                       reinterpret_cast<const unsigned char*>(b), bBytes);
}

// A null escape is passed as 0, which likeFolded takes as no escape at all.
bool likeMatch(const QString& pattern, const QString& text, QChar escape) {
    const QByteArray up = pattern.toUtf8();
    const QByteArray ut = text.toUtf8();
    return likeFolded(
        foldedCodePoints(reinterpret_cast<const unsigned char*>(up.constData()), int(up.size())),
        foldedCodePoints(reinterpret_cast<const unsigned char*>(ut.constData()), int(ut.size())),
        escape.isNull() ? 0 : fold(escape.unicode()));
}

} // namespace db
