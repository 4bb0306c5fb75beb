/*
 * Exports the rows of the Dictionary table as one cadastral cost dictionary document. Three passes
 * over the table fill a document held in memory: territories by KLADR code, then cadastral blocks,
 * then single objects, so a row with several of these keys can appear once under each. The passes
 * share the document and the counters of steps and written elements, and report progress and
 * left-out rows to the worker. The files are written after the last pass has finished.
 */
#include "building/SaveDictionary.h"

#include "common/core/EchoedValue.h"
#include "common/core/FloatFormat.h"
#include "common/core/Kladr.h"
#include "common/core/Plural.h"
#include "common/db/Statement.h"
#include "common/exchange/ThreadSaveXML.h"
#include "common/xml/Cadastral_Cost_Dictionary.h"

#include <QHash>
#include <QSet>

#include <array>
#include <vector>

using namespace Cadastral_Cost_Dictionary;

namespace {

constexpr int kKinds = 7;
constexpr int kProgressEvery = 256;
// Why a second row of one territory is left out: the first row of a code is its element.
const QString kRepeated = QStringLiteral("код КЛАДР повторяется");

// The element of a Realty that each indicator kind (1 to 7) fills, with its assignation code
// where the element carries one.
enum class RealtyElement { Building, Construction, Uncompleted, Flat };
struct RealtyKind {
    RealtyElement element;
    const char16_t* code;
};
// The position is the kind less 1 and must match the numbered columns: entry 5 is kind 6, read
// from Min6, Av6 and Max6 and written as a Flat with 206001000000. Reordering the entries would
// put values under the wrong element or code.
constexpr RealtyKind RealtyKindCodes[kKinds] = {
    {RealtyElement::Building, u"204001000000"}, {RealtyElement::Building, u"204002000000"},
    {RealtyElement::Building, u"204003000000"}, {RealtyElement::Construction, nullptr},
    {RealtyElement::Uncompleted, nullptr},      {RealtyElement::Flat, u"206001000000"},
    {RealtyElement::Flat, u"206002000000"},
};
// The kinds an OKS element (one object) carries.
constexpr int kObjectKinds[] = {6, 7};

// Minimum, average and maximum of one kind; an empty column reads as 0.
using KindValues = std::array<double, 3>;

struct IndicatorRow {
    QString address;
    QString kladr;
    QString block;
    QString number;
    std::array<KindValues, kKinds> values{};
};

// Reads Dictionary rows by column name.
class RowReader {
public:
    // Looks the columns up once per statement, so that Read need not search by name for each row.
    // The value columns are named Min1, Av1, Max1 and so on up to Max7.
    explicit RowReader(db::Statement& st) : m_st(st) {
        m_address = st.columnIndex(QStringLiteral("Address"));
        m_kladr = st.columnIndex(QStringLiteral("KLADR"));
        m_block = st.columnIndex(QStringLiteral("CadastralBlock"));
        m_number = st.columnIndex(QStringLiteral("CadastralNo"));
        static constexpr const char* kPrefixes[] = {"Min", "Av", "Max"};
        for (int kind = 0; kind < kKinds; ++kind)
            for (int i = 0; i < 3; ++i)
                m_values[kind][i] =
                    st.columnIndex(QString::fromLatin1(kPrefixes[i]) + QString::number(kind + 1));
    }
    // Reads the row the statement stands on, so a step() that gave a row must come first.
    IndicatorRow Read() const {
        IndicatorRow row;
        row.address = m_st.columnText(m_address).trimmed();
        row.kladr = m_st.columnText(m_kladr).trimmed();
        row.block = m_st.columnText(m_block).trimmed();
        row.number = m_st.columnText(m_number).trimmed();
        for (int kind = 0; kind < kKinds; ++kind)
            for (int i = 0; i < 3; ++i)
                row.values[kind][i] = m_st.columnDouble(m_values[kind][i]);
        return row;
    }

private:
    // Held by reference: the statement must outlive the reader.
    db::Statement& m_st;
    int m_address;
    int m_kladr;
    int m_block;
    int m_number;
    std::array<std::array<int, 3>, kKinds> m_values{};
};

// Where a territory code of the region belongs. The element's code is the first 11 digits; a
// Locality hangs under the District of its parent code.
struct Placement {
    // District also stands for a city outside any district and for a locality directly under the
    // region, since both are written as District elements.
    enum class Level { NotACode, OtherRegion, Region, District, Locality };
    Level level = Level::NotACode;
    QString code;
    // Used for a Locality only; at the other levels it is empty or the place's own code.
    QString parent;
};

bool IsZero(QStringView part) {
    return part == u"000";
}

// After the two region digits come three each for district, city and locality. With region 24,
// 24005002011 is a Locality with the parent 24005000000, and 24005000000 itself is a District.
Placement PlaceTerritory(const QString& kladr, QStringView regionDigits) {
    const QString full = CompleteKLADRForLookup(kladr);
    Placement place;
    if (full.isEmpty()) return place;
    for (const QChar c : full)
        if (!c.isDigit()) return place;
    place.code = full.left(11);
    if (QStringView(full).left(2) != regionDigits) {
        place.level = Placement::Level::OtherRegion;
        return place;
    }
    const QStringView district = QStringView(full).mid(2, 3);
    const QStringView city = QStringView(full).mid(5, 3);
    const QStringView locality = QStringView(full).mid(8, 3);
    using L = Placement::Level;
    if (!IsZero(district)) {
        // A city inside a district and every locality of the district or of such a city belong
        // to the district.
        place.level = IsZero(city) && IsZero(locality) ? L::District : L::Locality;
        place.parent = full.left(5) + QStringLiteral("000000");
    } else if (!IsZero(city)) {
        place.level = IsZero(locality) ? L::District : L::Locality;
        // Without a district the city takes its place: 24000003007 goes under 24000003000.
        place.parent = full.left(8) + QStringLiteral("000");
    } else {
        // A locality directly under the region stands beside the districts.
        place.level = IsZero(locality) ? L::Region : L::District;
    }
    return place;
}

class BuildingDictionaryExport {
public:
    BuildingDictionaryExport(TSaveXML& worker, XMLPartFiles& files)
        : m_worker(worker), m_files(files),
          m_picture(GetCostFormats(worker.Project.LenSCCost, worker.Project.LenCost)
                        .specificCost.replace(u'#', u'0')),
          m_regionCode(RegionKLADRCode(worker.Project.KLADR)) {
        m_worker.CountNoun = RecordsNoun();
        m_worker.SkippedHeading = QStringLiteral("Не выгружены показатели");
    }

    void Run() {
        m_document = NewCadastral_Cost_Dictionary();
        FillDictionaryEDocument(m_document, m_worker.Project);
        m_worker.SetProgressRange(CountSteps());
        m_worker.ShowProgress(0);
        // A pass returns false when the run is cancelled, and && then keeps the later passes from
        // starting.
        const bool complete = TerritoryPass() && BlockPass() && ObjectPass();
        if (!complete) {
            // Nothing is written for a cancelled run, so nothing was exported either.
            m_worker.Exported = 0;
            m_worker.Skipped.clear();
            return;
        }
        // Step reports multiples of 256 only, so the end is shown here: after 600 steps the last
        // report was 512.
        m_worker.ShowProgress(m_steps);
        m_files.Write(*m_document.Document());
        // Set after Write, so a write that ends in an exception does not pass this count on.
        m_worker.Exported = m_written;
    }

private:
    QString Value(double value) const { return FormatFloat(m_picture, value, kCNumbers); }
    // Usable once Run has created the document.
    TXMLCadastral_Cost_Dictionary_Package_OKS Section() const { return m_document.Package().OKS(); }

    // Every row read by the territory pass, and again each row read by the block and object
    // passes.
    int CountSteps() {
        // NULLIF turns a blank key into NULL, which COUNT leaves out. The conditions match those
        // of the later passes, so 100 rows with 30 blocks and 20 numbers give 150 steps.
        db::Statement st(m_worker.Connection(),
                         QStringLiteral("SELECT COUNT(*), COUNT(NULLIF(trim(CadastralBlock), '')), "
                                        "COUNT(NULLIF(trim(CadastralNo), '')) FROM Dictionary"));
        return st.step() ? st.columnInt(0) + st.columnInt(1) + st.columnInt(2) : 0;
    }

    // False when the run was cancelled.
    bool Step() {
        // Called once for each row read. Cancellation is checked every time, progress is shown at
        // every 256th step.
        ++m_steps;
        if (m_steps % kProgressEvery == 0) m_worker.ShowProgress(m_steps);
        return !m_worker.IsCancelled();
    }

    template <class Element> void SetValues(const Element& element, const KindValues& values) const {
        // The order is that of the prefixes in RowReader: minimum, average, maximum.
        element.SetValue_Min(Value(values[0]));
        element.SetValue_Average(Value(values[1]));
        element.SetValue_Max(Value(values[2]));
    }
    // For kinds whose table entry has a code; Construction and Uncompleted have none and go to
    // SetValues directly.
    template <class Element>
    void SetCodedValues(const Element& element, const char16_t* code, const KindValues& values) const {
        element.SetAssignation_Code(QStringView(code));
        SetValues(element, values);
    }

    // A Realty: all seven kinds, whatever the row holds.
    void FillRealty(const TXMLtRealty& realty, const IndicatorRow& row) const {
        for (int kind = 0; kind < kKinds; ++kind) {
            const RealtyKind& target = RealtyKindCodes[kind];
            const KindValues& values = row.values[kind];
            switch (target.element) {
            case RealtyElement::Building:
                // Building and Flat repeat, so each of their kinds adds an element: three Building
                // and two Flat in one Realty. The other two elements occur once and are filled in
                // place.
                SetCodedValues(realty.Building().Add(), target.code, values);
                break;
            case RealtyElement::Construction:
                SetValues(realty.Construction(), values);
                break;
            case RealtyElement::Uncompleted:
                SetValues(realty.Uncompleted_Construction(), values);
                break;
            case RealtyElement::Flat:
                SetCodedValues(realty.Flat().Add(), target.code, values);
                break;
            }
        }
    }

    // Names the row by its address and code, as in "address (code): reason", then by block or
    // number when both are empty. A row with nothing to name it leaves the bare reason.
    void Skip(const IndicatorRow& row, const QString& reason) {
        QString what = row.address;
        if (!row.kladr.isEmpty())
            what += (what.isEmpty() ? QString() : QStringLiteral(" ")) + u'(' + row.kladr + u')';
        if (what.isEmpty()) what = row.block.isEmpty() ? row.number : row.block;
        m_worker.Skipped << (what.isEmpty() ? reason : EchoedValue(what) + QStringLiteral(": ") + reason);
    }

    // The region with its districts and their localities. The territory rows are held until the
    // districts are known, so that a locality finds its district whatever the rows' order.
    bool TerritoryPass() {
        // The order by ID decides which of several rows with the same code is kept: the one with
        // the lowest ID.
        db::Statement st(m_worker.Connection(), QStringLiteral("SELECT * FROM Dictionary ORDER BY ID"));
        const RowReader reader(st);
        const QStringView regionDigits = QStringView(m_regionCode).left(2);
        struct Territory {
            IndicatorRow row;
            Placement place;
        };
        std::vector<Territory> territories;
        const IndicatorRow* regionRow = nullptr;
        while (st.step()) {
            if (!Step()) return false;
            IndicatorRow row = reader.Read();
            // Rows without a code are left to the block and object passes, and reported here only
            // when they have no key for those either.
            if (row.kladr.isEmpty()) {
                if (row.block.isEmpty() && row.number.isEmpty())
                    Skip(row, QStringLiteral("нет кода КЛАДР, кадастрового квартала и кадастрового номера"));
                continue;
            }
            Placement place = PlaceTerritory(row.kladr, regionDigits);
            if (place.level == Placement::Level::NotACode) {
                Skip(row, QStringLiteral("неверный код КЛАДР"));
                continue;
            }
            if (place.level == Placement::Level::OtherRegion) {
                Skip(row, QStringLiteral("код КЛАДР не из региона проекта"));
                continue;
            }
            territories.push_back({std::move(row), std::move(place)});
        }

        const auto region = Section().RegionRF().Add();
        // The code comes from the project, so the element is complete even when the table has no
        // region row.
        region.SetCode_KLADR(m_regionCode.left(11));
        for (const Territory& t : territories) {
            if (t.place.level != Placement::Level::Region) continue;
            if (regionRow) {
                Skip(t.row, kRepeated);
                continue;
            }
            // Points into territories, which no longer grows at this stage, so the address stays
            // valid.
            regionRow = &t.row;
        }
        // Without a row of its own the region's values are all 0.
        FillRealty(region.Realty().Add(), regionRow ? *regionRow : IndicatorRow{});
        // An element filled with zeros for want of a row is not counted as exported.
        if (regionRow) ++m_written;

        // Keeps each District element under its 11-digit code, the same form as Placement::parent,
        // so that the next loop can add localities to it.
        QHash<QString, TXMLCadastral_Cost_Dictionary_Package_OKS_RegionRF_District> districts;
        for (const Territory& t : territories) {
            if (t.place.level != Placement::Level::District) continue;
            // Codes are compared by their first 11 digits, so rows that differ only after them
            // count as repeated.
            if (districts.contains(t.place.code)) {
                Skip(t.row, kRepeated);
                continue;
            }
            const auto district = region.District().Add();
            district.SetCode_KLADR(t.place.code);
            FillRealty(district.Realty().Add(), t.row);
            districts.insert(t.place.code, district);
            ++m_written;
        }
        QSet<QString> localities;
        for (const Territory& t : territories) {
            if (t.place.level != Placement::Level::Locality) continue;
            const auto district = districts.constFind(t.place.parent);
            // Tested before the repeat check, so every locality row without its district is
            // reported for that reason, repeated or not.
            if (district == districts.constEnd()) {
                Skip(t.row, QStringLiteral("нет строки района (города) ") + t.place.parent);
                continue;
            }
            if (localities.contains(t.place.code)) {
                Skip(t.row, kRepeated);
                continue;
            }
            localities.insert(t.place.code);
            const auto locality = district->Locality().Add();
            locality.SetCode_KLADR(t.place.code);
            // Add on a Locality gives the Realty directly, while a District is reached through
            // Realty(); a Cadastral_Block works like the Locality.
            FillRealty(locality.Add(), t.row);
            ++m_written;
        }
        return true;
    }

    // Takes rows by their block whatever the territory pass did with them: one left out there for
    // a wrong KLADR code is still exported here.
    bool BlockPass() {
        db::Statement st(
            m_worker.Connection(),
            QStringLiteral("SELECT * FROM Dictionary WHERE trim(CadastralBlock) <> '' ORDER BY ID"));
        const RowReader reader(st);
        while (st.step()) {
            if (!Step()) return false;
            const IndicatorRow row = reader.Read();
            const auto block = Section().Cadastral_Block().Add();
            block.SetCadastral_Number(row.block);
            FillRealty(block.Add(), row);
            ++m_written;
        }
        return true;
    }

    bool ObjectPass() {
        db::Statement st(
            m_worker.Connection(),
            QStringLiteral("SELECT * FROM Dictionary WHERE trim(CadastralNo) <> '' ORDER BY ID"));
        const RowReader reader(st);
        while (st.step()) {
            if (!Step()) return false;
            const IndicatorRow row = reader.Read();
            const auto object = Section().OKS().Add();
            object.SetCadastral_Number(row.number);
            for (const int kind : kObjectKinds)
                SetCodedValues(object.Add(), RealtyKindCodes[kind - 1].code, row.values[kind - 1]);
            ++m_written;
        }
        return true;
    }

    TSaveXML& m_worker;
    XMLPartFiles& m_files;
    const QString m_picture;
    const QString m_regionCode;
    TXMLCadastral_Cost_Dictionary m_document;
    int m_steps = 0;
    // Counts elements, not rows: a row exported by its code, its block and its number adds 3.
    int m_written = 0;
};

} // namespace

// The export object lives for this call only, so each save starts with a new document and counters
// at 0.
void SaveBuildingDictionary(TSaveXML& worker, XMLPartFiles& files) {
    BuildingDictionaryExport(worker, files).Run();
}
