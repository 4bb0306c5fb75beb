/*
 * Writes one land category's cost indicators from the Dictionary table as XML part files.
 * DictionaryExport holds the document being filled; the item, district and region passes run in
 * that order and add to it through a RowReader over their own query. The category number steers
 * everything: which passes run, which section is filled, and which row of the two segment tables
 * applies. The item pass may write out a full document and begin another, and Run writes the last
 * one.
 */
#include "land/SaveDictionary.h"

#include "common/core/FloatFormat.h"
#include "common/db/Statement.h"
#include "common/exchange/ThreadSaveXML.h"
#include "common/xml/Cadastral_Cost_Dictionary.h"

#include <array>

using namespace Cadastral_Cost_Dictionary;

namespace {

// Both the width of the code table and the number of Min and Av columns read from each row.
constexpr int kMaxSegments = 17;

// The codes of the valuation groups of each land category, for segment 1, 2, ...; the forest
// section writes no segment code.
constexpr std::array<std::array<const char16_t*, kMaxSegments>, 7> kSegmentCodes = {{
    {u"232001001000", u"232001002000", u"232001003000", u"232001004000", u"232001005000", u"232001006000"},
    {u"232006001000", u"232006002000", u"232006003000"},
    {u"232002001000", u"232002002000", u"232002003000", u"232002004000", u"232002005000", u"232002006000",
     u"232002007000", u"232002008000", u"232002009000", u"232002010000", u"232002011000", u"232002012000",
     u"232002013000", u"232002014000", u"232002015000", u"232002016000", u"232002017000"},
    {u"232003001000", u"232003002000", u"232003003000", u"232003004000", u"232003005000", u"232003006000"},
    {u"232004001000", u"232004002000"},
    {u"", u""},
    {u"232005001000", u"232005002000", u"232005003000", u"232005004000", u"232005005000", u"232005006000"},
}};

// How many groups a district or region element of each category receives (category 4 has
// groups beyond its six codes, with an empty code).
constexpr std::array<int, 7> kSegments = {6, 3, 17, 17, 2, 1, 6};

// The arrays start at zero, which RegionPass relies on when the region has no row. Index 0 holds
// segment 1.
struct DictionaryRow {
    QString kladr;
    QString name;
    std::array<double, kMaxSegments> min{};
    std::array<double, kMaxSegments> av{};
};

// Reads Dictionary rows by column name; an empty value counts as 0.
class RowReader {
public:
    // Column positions are looked up once here instead of for each row. The statement is kept by
    // reference and must outlive the reader.
    explicit RowReader(db::Statement& st) : m_st(st) {
        m_kladr = st.columnIndex(QStringLiteral("KLADR"));
        m_name = st.columnIndex(QStringLiteral("Name"));
        // Columns are numbered from 1 and the arrays from 0, so Min1 and Av1 land at index 0 and
        // Min17 and Av17 at index 16.
        for (int i = 0; i < kMaxSegments; ++i) {
            m_min[i] = st.columnIndex(QStringLiteral("Min%1").arg(i + 1));
            m_av[i] = st.columnIndex(QStringLiteral("Av%1").arg(i + 1));
        }
    }
    // Reads the statement's current row, so it may be called only after a step() that returned
    // true.
    DictionaryRow Read() const {
        DictionaryRow row;
        row.kladr = m_st.columnText(m_kladr);
        row.name = m_st.columnText(m_name);
        for (int i = 0; i < kMaxSegments; ++i) {
            row.min[i] = m_st.columnDouble(m_min[i]);
            row.av[i] = m_st.columnDouble(m_av[i]);
        }
        return row;
    }

private:
    db::Statement& m_st;
    int m_kladr;
    int m_name;
    std::array<int, kMaxSegments> m_min{};
    std::array<int, kMaxSegments> m_av{};
};

class DictionaryExport {
public:
    // The first document is begun here, so the passes have one to add to from the start. In the
    // specific-cost picture each # becomes 0: a picture "0.##" would turn into "0.00".
    DictionaryExport(TSaveXML& worker, XMLPartFiles& files)
        : m_worker(worker), m_files(files), m_category(worker.CategoryID),
          m_picture(GetCostFormats(worker.Project.LenSCCost, worker.Project.LenCost).specificCost.replace(u'#', u'0')) {
        NewDocument();
    }

    void Run() {
        // The category less one indexes both segment tables, so a number outside 1 to 7 must stop
        // here; nothing is written then.
        if (m_category < 1 || m_category > 7) return;
        if (m_category == 2 || m_category == 3 || m_category == 6) ItemPass();
        if (m_category != 6) DistrictPass();
        RegionPass();
        // Reached after a cancel too, which only ends the loops of the passes.
        m_files.Write(*m_document.Document());
    }

private:
    // Places past the listed codes hold null pointers, which fromUtf16 turns into an empty string;
    // category 4 gets there from segment index 6 on.
    QString Code(int segment) const { return QString::fromUtf16(kSegmentCodes[m_category - 1][segment]); }
    QString Value(double value) const { return FormatFloat(m_picture, value, kCNumbers); }
    // Looks at the stored average alone, before formatting: a zero average drops the group even if
    // its minimum is not zero, while a tiny average keeps it.
    bool SkipsZero(const DictionaryRow& row, int segment) const {
        return m_category == 3 && m_worker.ZeroNoSave && row.av[segment] == 0;
    }

    // Replaces the current document, so a filled one has to be written before this is called.
    void NewDocument() {
        m_document = NewCadastral_Cost_Dictionary();
        FillDictionaryEDocument(m_document, m_worker.Project);
    }
    TXMLCadastral_Cost_Dictionary_Package Package() const { return m_document.Package(); }

    // The groups of a district, block or region collection, in segment order.
    template <class Collection> void AddGroups(const Collection& collection, const DictionaryRow& row) {
        for (int i = 0; i < kSegments[m_category - 1]; ++i) {
            if (SkipsZero(row, i)) continue;
            const auto group = collection.Add();
            group.SetCode_Group(Code(i));
            // The group types differ between collections; where one has no SetValue_Min, this line
            // is dropped at compile time and only the average is written.
            if constexpr (requires { group.SetValue_Min(QString()); }) group.SetValue_Min(Value(row.min[i]));
            group.SetValue_Average(Value(row.av[i]));
        }
    }

    // Items of the named rows (associations, blocks, forestries); the only pass that splits parts.
    void ItemPass() {
        db::Statement st(m_worker.Connection(),
                         QStringLiteral("SELECT * FROM Dictionary WHERE Name IS NOT NULL AND CategoryID = ? "
                                        "ORDER BY KLADR, Name COLLATE RU_NOCASE"));
        st.bind(1, m_category);
        const RowReader reader(st);
        int counter = 0;
        int interval = kCheckInterval;
        // The count uses the same condition as the query above, so the counter, which goes by rows
        // and not by elements written, ends at the top of the range.
        m_worker.SetProgressRange(CountItems());
        m_worker.ShowProgress(0);
        while (!m_worker.IsCancelled() && st.step()) {
            const DictionaryRow row = reader.Read();
            m_worker.ShowProgress(++counter);
            AddItem(row);
            ++m_worker.Exported;
            // The size is checked every 1000 rows, then every 100 once it passes kNearLength, so a
            // part overshoots kCloseLength by less than it otherwise might. The counter is not
            // reset with a new part: if one closes at row 3400, the next check comes at row 4000.
            if (counter % interval != 0) continue;
            const qint64 length = m_document.Document()->Length();
            if (length > kCloseLength) {
                interval = kCheckInterval;
                m_files.Write(*m_document.Document());
                NewDocument();
            } else if (length > kNearLength) {
                interval = kNearInterval;
            }
        }
    }

    int CountItems() {
        db::Statement st(m_worker.Connection(),
                         QStringLiteral("SELECT COUNT(*) FROM Dictionary WHERE Name IS NOT NULL AND CategoryID = ?"));
        st.bind(1, m_category);
        return st.step() ? st.columnInt(0) : 0;
    }

    void AddItem(const DictionaryRow& row) {
        const QString kladr = row.kladr.left(11);
        // This category has no groups inside an element: each row gives three SOD elements, one
        // per segment, told apart by their Type.
        if (m_category == 2) {
            for (int i = 0; i < kSegments[1]; ++i) {
                const auto sod = Package().SOD_Earth().SOD().Add();
                sod.SetCode_KLADR(kladr);
                sod.SetName(row.name);
                sod.SetType(Code(i));
                sod.SetValue_Average(Value(row.av[i]));
            }
        } else if (m_category == 3) {
            // A block is identified by its cadastral number, taken from the row's Name; its KLADR
            // code is not written.
            const auto block = Package().Settlement_Earth().Cadastral_Block().Add();
            block.SetCadastral_Number(row.name);
            AddGroups(block, row);
        } else {
            const auto forestry = Package().Forest_Earth().Forestry().Add();
            forestry.SetCode_KLADR(kladr);
            forestry.SetName(row.name);
            forestry.SetValue_Average(Value(row.av[0]));
        }
    }

    // Districts and cities directly under the region, without the region's own row.
    void DistrictPass() {
        db::Statement st(m_worker.Connection(),
                         QStringLiteral("SELECT * FROM Dictionary WHERE KLADR <> ? AND (KLADR LIKE ? OR KLADR LIKE ?) "
                                        "AND CategoryID = ? ORDER BY ID"));
        // With region 50, the first pattern takes 5000100000000 (a district) and the second
        // 5000000100000 (a city). The region's own 5000000000000 fits both, hence the separate
        // exclusion by the project's code.
        const QString region = m_worker.Project.KLADR.left(2);
        st.bind(1, m_worker.Project.KLADR);
        st.bind(2, region + QStringLiteral("%00000000"));
        st.bind(3, region + QStringLiteral("000%00000"));
        st.bind(4, m_category);
        const RowReader reader(st);
        while (!m_worker.IsCancelled() && st.step()) {
            AddTerritory(reader.Read(), false);
            ++m_worker.Exported;
        }
    }

    // The region's own row, or zeros when it has none; written in any case.
    void RegionPass() {
        db::Statement st(m_worker.Connection(),
                         QStringLiteral("SELECT * FROM Dictionary WHERE KLADR = ? AND CategoryID = ? ORDER BY ID LIMIT 1"));
        st.bind(1, m_worker.Project.KLADR);
        st.bind(2, m_category);
        const RowReader reader(st);
        // The lowest ID wins if the region has several rows. There is no cancel check here, so the
        // region element is written even after a cancel.
        DictionaryRow row = st.step() ? reader.Read() : DictionaryRow{};
        // Set for both cases, since the zero row would otherwise have no code.
        row.kladr = m_worker.Project.KLADR;
        AddTerritory(row, true);
    }

    // A district (from its row) or the region element of the category's section.
    void AddTerritory(const DictionaryRow& row, bool isRegion) {
        // Keeps 11 characters, so a 13-digit code loses its last two.
        const QString kladr = row.kladr.left(11);
        const auto fill = [&](const auto& element) {
            element.SetCode_KLADR(kladr);
            AddGroups(element, row);
        };
        // The region is a single element of its section, whereas each district is added to a list.
        // The lambdas are generic because every section has element types of its own.
        const auto collection = [&](const auto& section) {
            if (isRegion)
                fill(section.RegionRF());
            else
                fill(section.District().Add());
        };
        // Category 2 repeats the whole element for each segment, for the region as well as for
        // districts, instead of nesting groups in one.
        const auto sodItem = [&](const auto& element, int segment) {
            element.SetCode_KLADR(kladr);
            element.SetType(Code(segment));
            element.SetValue_Average(Value(row.av[segment]));
        };
        switch (m_category) {
        case 1: collection(Package().Agricultural_Earth()); break;
        case 3: collection(Package().Settlement_Earth()); break;
        case 4: collection(Package().Industrial_Earth()); break;
        case 5: collection(Package().Protected_Earth()); break;
        case 7: collection(Package().Water_Earth()); break;
        case 2:
            for (int i = 0; i < kSegments[1]; ++i) {
                if (isRegion)
                    sodItem(Package().SOD_Earth().RegionRF().Add(), i);
                else
                    sodItem(Package().SOD_Earth().District().Add(), i);
            }
            break;
        // Only RegionPass gets here, because Run skips the district pass for this category; that
        // is why isRegion is not looked at.
        case 6: {
            const auto region = Package().Forest_Earth().RegionRF();
            region.SetCode_KLADR(kladr);
            region.SetValue_Average(Value(row.av[0]));
            break;
        }
        }
    }

    static constexpr int kCheckInterval = 1000;
    static constexpr int kNearInterval = 100;
    // Must stay below kCloseLength: the gap between the two is where the closer checks take place.
    static constexpr qint64 kNearLength = 4000000;
    static constexpr qint64 kCloseLength = 4500000;

    TSaveXML& m_worker;
    XMLPartFiles& m_files;
    const int m_category;
    const QString m_picture;
    TXMLCadastral_Cost_Dictionary m_document;
};

} // namespace

void SaveLandDictionary(TSaveXML& worker, XMLPartFiles& files) {
    DictionaryExport(worker, files).Run();
}
