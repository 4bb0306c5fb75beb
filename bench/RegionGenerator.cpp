/*
 * Builds the data of a generated region in four forms: a land database, a buildings database, an
 * XML valuation list and an Excel workbook. Each writer of plots or objects runs its own PlotMaker
 * and takes row i from its i-th plot, so the same parameters give the same draws in each form.
 * Cadastral numbers and settlement codes are computed from indices alone and need no shared state.
 * The databases start as copies of a template and are filled in one transaction per call;
 * AddBuildingObjects copies no template and needs a database that already has its tables.
 */
#include "bench/RegionGenerator.h"

#include "common/db/Connection.h"
#include "common/db/SqlError.h"
#include "common/db/Statement.h"
#include "common/db/Transaction.h"

#include <QFile>
#include <QSaveFile>

#include <xlsxwriter.h>

#include <cmath>
#include <locale.h>
#include <random>
#include <vector>

namespace bench {
namespace {

const char* const kStreets[] = {"Ленина",   "Мира",   "Советская", "Садовая",
                                "Школьная", "Лесная", "Новая",     "Заречная"};
const char* const kLocalityKinds[] = {"с", "д", "п", "х"};
// Parallel to kNameTexts: one nameKind picks the code here for the XML list and the text there for
// the land database and the workbook, so both arrays must keep the same length and order.
const char* const kNameKinds[] = {"01", "02", "03", "04", "05"};
const char* const kNameTexts[] = {"Землепользование", "Единое землепользование", "Обособленный участок",
                                  "Условный участок", "Многоконтурный участок"};
// Categories of the list as coded in documents, the stored category (1..9) they stand for and its
// number in a workbook (categories 1 and 2 are both the first).
const char* const kCategoryCodes[] = {"003001000000", "003002000000", "003003000000", "003004000000"};
const int kStoredCategories[] = {1, 3, 4, 5};
const int kCategoryNumbers[] = {1, 2, 3, 4};
// A plot's use kind is segment 1 or 2 of its category (each of the categories has both).
constexpr int kSegments = 2;

// Name kinds 0, 2 and 4 give segment 1, kinds 1 and 3 segment 2, so the segment needs no draw of
// its own and the land database and the workbook agree on it.
int segmentOf(int nameKind) {
    return nameKind % kSegments + 1;
}

struct Plot {
    int municipality;
    int settlement;
    int category; // index into kCategoryCodes
    int nameKind;
    int street;
    int house;
    double area;
    double scCost;
    double newScCost;
};

// The C library's numbers in the C locale in this thread while it lives, whatever the process's
// locale. The workbook library writes a cell's number through printf, which under a locale with
// the decimal comma would write "31189,2" where the file format reads "31189.2". Only this thread
// is touched: the process's locale is left as it is.
class CNumbersInThisThread {
public:
    CNumbersInThisThread() {
        // With a null argument uselocale only reports the thread's locale. It is duplicated
        // because newlocale takes over the object it is given as a base, and that must not be the
        // one in use.
        const locale_t current = duplocale(uselocale(locale_t(nullptr)));
        if (!current) return;
        // On success the copy belongs to the new locale and must not be freed here; on failure it
        // is untouched and still has to be freed. The other categories keep their values from the
        // base.
        m_numbers = newlocale(LC_NUMERIC_MASK, "C", current);
        if (!m_numbers) {
            freelocale(current);
            return;
        }
        m_before = uselocale(m_numbers);
    }
    // The old locale goes back first, as a locale in use must not be freed. A null m_numbers means
    // that the constructor changed nothing. Since uselocale acts on the calling thread, the object
    // has to be destroyed in the thread that made it.
    ~CNumbersInThisThread() {
        if (!m_numbers) return;
        uselocale(m_before);
        freelocale(m_numbers);
    }
    CNumbersInThisThread(const CNumbersInThisThread&) = delete;
    CNumbersInThisThread& operator=(const CNumbersInThisThread&) = delete;

private:
    locale_t m_numbers = locale_t(nullptr);
    locale_t m_before = locale_t(nullptr);
};

// Draws plots in a repeatable sequence: std::mt19937 gives the same numbers for a seed on every
// standard library, and plain remainders are used in place of the library's distributions, which
// may differ. It keeps a reference to the parameters, which must outlive it.
class PlotMaker {
public:
    explicit PlotMaker(const RegionParameters& params) : m_params(params), m_rng(params.seed) {}
    // Makes nine draws per plot in a fixed order; adding, removing or swapping one changes the
    // plots that follow. Both counts in the parameters must be above zero, as they are divisors
    // here.
    Plot next() {
        Plot p;
        p.municipality = int(m_rng() % quint32(m_params.municipalities));
        p.settlement = int(m_rng() % quint32(m_params.settlementsPerMunicipality));
        p.category = int(m_rng() % 4);
        p.nameKind = int(m_rng() % 5);
        p.street = int(m_rng() % 8);
        p.house = 1 + int(m_rng() % 120);
        // The draw counts hundredths, for areas from 100.00 to 50099.99; the rounding takes off
        // binary remainders of the sum. A draw of 1234567 gives 12445.67.
        p.area = std::round((100.0 + double(m_rng() % 5000000) / 100.0) * 100.0) / 100.0;
        p.scCost = std::round((5.0 + double(m_rng() % 200000) / 100.0) * 100.0) / 100.0;
        // The new cost is 0.80 to 1.59 times the old one: with 1000.00 and a draw of 35 the factor
        // is 1.15 and the result 1150.00.
        p.newScCost = std::round(p.scCost * (0.8 + double(m_rng() % 80) / 100.0) * 100.0) / 100.0;
        return p;
    }

private:
    const RegionParameters& m_params;
    std::mt19937 m_rng;
};

QString settlementName(int municipality, int settlement) {
    return QStringLiteral("Поселок %1-%2").arg(municipality + 1).arg(settlement + 1);
}

// A fresh copy of a project template at path, writable by its owner.
// Drops the indexes of a table for a bulk insert and gives back the statements that build them
// again afterwards (much faster than keeping them up to date row by row).
QStringList DropIndexes(db::Connection& conn, const QString& table) {
    QStringList indexSql;
    QStringList names;
    // Indexes without SQL are those SQLite makes itself for UNIQUE and PRIMARY KEY; they cannot be
    // dropped and stay in place.
    db::Statement idx(conn, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND "
                                           "tbl_name = ? AND sql IS NOT NULL"));
    idx.bind(1, table);
    // The names are collected before the first drop, so that the schema does not change while the
    // query still reads it.
    while (idx.step()) {
        names << idx.columnText(0);
        indexSql << idx.columnText(1);
    }
    for (const QString& name : names)
        conn.exec(QStringLiteral("DROP INDEX \"%1\"").arg(name));
    return indexSql;
}

// QFile::copy does not overwrite, hence the removal first. The copy takes over the template's
// permissions, so a read-only template would give a read-only database if they were not set
// afterwards.
void CopyTemplate(const QString& path, const QString& templateFile) {
    QFile::remove(path);
    if (!QFile::copy(templateFile, path))
        throw db::SqlError(0, QStringLiteral("Нет шаблона базы: %1").arg(templateFile));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

// The region's code, its municipalities and their settlements; the settlements' ids in the order
// of SettlementCode (municipality by municipality).
std::vector<qint64> InsertSettlements(db::Connection& conn, const RegionParameters& params) {
    // With a region of two digits this is a 13-digit code, the same length that SettlementCode
    // gives for a settlement.
    conn.execute(QStringLiteral("UPDATE ProjectData SET KLADR = ?"), {params.region + QStringLiteral("00000000000")});
    std::vector<qint64> poselIds;
    db::Statement mo(conn, QStringLiteral("INSERT INTO MOs(Name) VALUES (?)"));
    db::Statement posel(conn, QStringLiteral("INSERT INTO Posels(MOsID, KLADR) VALUES (?, ?)"));
    for (int m = 0; m < params.municipalities; ++m) {
        mo.reset();
        mo.bind(1, QStringLiteral("Муниципальный район %1").arg(m + 1));
        mo.exec();
        // Read before the settlements are inserted, because each of those inserts changes the last
        // ID.
        const qint64 moId = conn.lastInsertId();
        for (int s = 0; s < params.settlementsPerMunicipality; ++s) {
            posel.reset();
            posel.bind(1, moId);
            posel.bind(2, SettlementCode(params, m, s));
            posel.exec();
            poselIds.push_back(conn.lastInsertId());
        }
    }
    return poselIds;
}

} // namespace

// Joins the region, three digits of municipality, three zeros, three digits of settlement and two
// zeros, with the indices counted from 1: region 31, municipality 0 and settlement 4 give
// 3100100000500.
QString SettlementCode(const RegionParameters& params, int municipality, int settlement) {
    return params.region + QStringLiteral("%1").arg(municipality + 1, 3, 10, QChar(u'0')) +
           QStringLiteral("000") + QStringLiteral("%1").arg(settlement + 1, 3, 10, QChar(u'0')) +
           QStringLiteral("00");
}

// Plot 0 of region 31 is 31:02:0000001:0001 and plot 25 is 31:04:0000003:0006. The district comes
// round again after 99 blocks, but the block number keeps growing, so no two plots of a region
// share a number.
QString PlotCadastralNo(const RegionParameters& params, qint64 plot) {
    // Ten plots of a block share it; blocks run through the districts.
    const qint64 block = plot / 10 + 1;
    return QStringLiteral("%1:%2:%3:%4")
        .arg(params.region.toInt(), 2, 10, QChar(u'0'))
        .arg(int(block % 99) + 1, 2, 10, QChar(u'0'))
        .arg(block, 7, 10, QChar(u'0'))
        .arg(plot % 10 + 1, 4, 10, QChar(u'0'));
}

GeneratedRegion GenerateLandDatabase(const QString& path, const RegionParameters& params) {
    CopyTemplate(path, QStringLiteral(LAND_TEMPLATE_DB));
    db::Connection conn(path);
    GeneratedRegion out;
    db::Transaction tr(conn);
    // Comes before the rates, whose cross join needs the municipalities: 3 of them and 40 use
    // kinds would give 120 rates.
    const std::vector<qint64> poselIds = InsertSettlements(conn, params);
    out.municipalities = params.municipalities;
    out.settlements = int(poselIds.size());
    out.rates =
        conn.execute(QStringLiteral("INSERT INTO Rates(VRIsID, MOsID, Rate, NewRate) "
                                    "SELECT v.ID, m.ID, v.Rate, v.NewRate FROM VRIs v CROSS JOIN MOs m"));
    // Use kinds by stored category and segment.
    std::vector<std::vector<qint64>> vriIds;
    // The outer index is the category of a Plot, the inner one its segment less 1, so the loop
    // must follow the order of kStoredCategories.
    for (const int category : kStoredCategories) {
        vriIds.emplace_back();
        for (int segment = 1; segment <= kSegments; ++segment)
            vriIds.back().push_back(
                conn.scalar(QStringLiteral("SELECT ID FROM VRIs WHERE CategoryID = ? AND \"No\" = ?"), {category, segment})
                    .toLongLong());
    }

    const QStringList indexSql = DropIndexes(conn, QStringLiteral("Parcels"));
    db::Statement ins(
        conn, QStringLiteral(
                  "INSERT INTO Parcels(CadastralNo, CadastralNo2, CadastralBlock, Name, VRIsID, Address, "
                  "PoselsID, Area, SCCost, Cost, NewSCCost, NewCost, Payer, Note) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    PlotMaker maker(params);
    for (qint64 i = 0; i < params.plots; ++i) {
        const Plot p = maker.next();
        const QString no = PlotCadastralNo(params, i);
        ins.reset();
        ins.bind(1, no);
        ins.bind(2, no);
        ins.bind(3, no.left(no.lastIndexOf(u':')));
        ins.bind(4, QString::fromUtf8(kNameTexts[p.nameKind]));
        ins.bind(5, vriIds[size_t(p.category)][size_t(segmentOf(p.nameKind) - 1)]);
        ins.bind(6,
                 QStringLiteral("%1, ул. %2, д. %3")
                     .arg(settlementName(p.municipality, p.settlement), QString::fromUtf8(kStreets[p.street]))
                     .arg(p.house));
        // InsertSettlements returns one flat list, municipality by municipality: with 4
        // settlements each, municipality 2 and settlement 1 lie at 2 * 4 + 1 = 9.
        ins.bind(7, poselIds[size_t(p.municipality * params.settlementsPerMunicipality + p.settlement)]);
        ins.bind(8, p.area);
        ins.bind(9, p.scCost);
        ins.bind(10, p.area * p.scCost);
        ins.bind(11, p.newScCost);
        ins.bind(12, p.area * p.newScCost);
        // Every seventh plot, from plot 0 on, gets 0 and the rest 1. The notes below go to every
        // fifth plot and are NULL elsewhere.
        ins.bind(13, qint64(i % 7 != 0));
        ins.bind(14, (i % 5 == 0) ? QVariant(QStringLiteral("Примечание %1").arg(i)) : QVariant());
        ins.exec();
    }
    out.plots = params.plots;
    for (const QString& sql : indexSql)
        conn.exec(sql);
    // The indexes are built again before the commit, so no committed state of the file has the
    // rows without them.
    tr.commit();
    return out;
}

namespace {

QByteArray escaped(const QString& text) {
    return text.toHtmlEscaped().toUtf8();
}

} // namespace

// QSaveFile writes to a temporary file and puts it at path only on commit, so a false return
// leaves an earlier file there as it was. The text is gathered in memory and written out whenever
// it passes 1 MiB, which keeps the memory bounded however many plots there are. The quantity
// stands ahead of the objects, so it is taken from the parameters and must equal the turns of the
// loop.
bool WriteValuationList(const QString& path, const RegionParameters& params) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    QByteArray buf;
    buf.reserve(1 << 20);
    buf += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<ListForRating Version=\"04\">\n"
           " <ListInfo DateForm=\"2024-01-15\" GUID=\"6F9619FF-8B86-D011-B42D-00CF4FC964FF\">\n"
           "  <Region>" +
           params.region.toUtf8() +
           "</Region>\n"
           "  <ObjectsType><ObjectType>002001001000</ObjectType></ObjectsType>\n"
           "  <Categories>";
    for (const char* code : kCategoryCodes)
        buf += QByteArray("<Category>") + code + "</Category>";
    buf += "</Categories>\n  <Quantity>" + QByteArray::number(params.plots) +
           "</Quantity>\n </ListInfo>\n"
           " <Objects>\n  <Parcels>\n";
    PlotMaker maker(params);
    for (qint64 i = 0; i < params.plots; ++i) {
        const Plot p = maker.next();
        const QString no = PlotCadastralNo(params, i);
        buf += "   <Parcel CadastralNumber=\"" + no.toUtf8() + "\" DateCreated=\"2015-03-1" +
               QByteArray::number(i % 10) + "\">";
        buf += "<CadastralBlock>" + no.left(no.lastIndexOf(u':')).toUtf8() + "</CadastralBlock>";
        buf += QByteArray("<Name>") + kNameKinds[p.nameKind] + "</Name>";
        // QByteArray::number writes a decimal point whatever the locale, so the list needs no
        // locale guard, unlike the workbook.
        buf += "<Area><Area>" + QByteArray::number(p.area, 'f', 2) + "</Area><Unit>055</Unit></Area>";
        buf += "<Location><Address><KLADR>" + SettlementCode(params, p.municipality, p.settlement).toUtf8() +
               "</KLADR><District Name=\"Район " + QByteArray::number(p.municipality + 1) +
               "\" Type=\"р-н\"/><Locality Name=\"" + escaped(settlementName(p.municipality, p.settlement)) +
               "\" Type=\"" + kLocalityKinds[p.settlement % 4] + "\"/><Street Name=\"" + kStreets[p.street] +
               "\" Type=\"ул\"/><Level1 Value=\"" + QByteArray::number(p.house) +
               "\" Type=\"д\"/></Address></Location>";
        buf += QByteArray("<Category>") + kCategoryCodes[p.category] + "</Category>";
        buf += "<Utilization Utilization=\"142001010000\" ByDoc=\"Для индивидуального жилищного "
               "строительства\"/>";
        buf +=
            "<CadastralCost Value=\"" + QByteArray::number(p.area * p.scCost, 'f', 2) + "\" Unit=\"383\"/>";
        buf += "</Parcel>\n";
        if (buf.size() > (1 << 20)) {
            if (file.write(buf) != buf.size()) return false;
            buf.clear();
        }
    }
    buf += "  </Parcels>\n </Objects>\n</ListForRating>\n";
    if (file.write(buf) != buf.size()) return false;
    return file.commit();
}

// Inserts the municipalities before the rates, which are joined to them: each use kind except
// number 0 gets one rate per municipality. No objects are added here; AddBuildingObjects does
// that, and needs the same parameters for its settlement codes to match those stored here.
GeneratedRegion GenerateBuildingDatabase(const QString& path, const RegionParameters& params) {
    CopyTemplate(path, QStringLiteral(BUILDING_TEMPLATE_DB));
    db::Connection conn(path);
    GeneratedRegion out;
    db::Transaction tr(conn);
    out.settlements = int(InsertSettlements(conn, params).size());
    out.municipalities = params.municipalities;
    out.rates = conn.execute(QStringLiteral("INSERT INTO Rates(VRIsNo, MOsID, Rate, NewRate) "
                                            "SELECT v.\"No\", m.ID, v.Rate, v.NewRate FROM VRIs v CROSS JOIN MOs m "
                                            "WHERE v.\"No\" <> 0"));
    tr.commit();
    return out;
}

void AddBuildingObjects(const QString& path, const RegionParameters& params) {
    db::Connection conn(path);
    db::Transaction tr(conn);
    const QStringList indexSql = DropIndexes(conn, QStringLiteral("Buildings"));
    // The kinds of object, with the purposes and deduction areas of dwellings among them.
    struct Kind {
        int objectTypeId;
        const char* assignation;
        double deduction;
    };
    static constexpr Kind kKinds[] = {{4, "Комната", 10},       {4, "Квартира", 20},   {3, "Жилой дом", 50},
                                      {3, "Нежилое здание", 0}, {5, "Сооружение", 0}, {8, "Объект незавершенного строительства", 0}};
    db::Statement ins(conn, QStringLiteral(
                                "INSERT INTO Buildings(CadastralNo, CadastralNo2, CadastralBlock, ObjectTypeID, VRIsNo,"
                                " Area, Assignation, KLADR, Street, Dom, SCCost, Cost, NewSCCost, NewCost, Rate, NewRate,"
                                " Payer, Deduction, Note) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    PlotMaker maker(params);
    for (qint64 i = 0; i < params.plots; ++i) {
        const Plot p = maker.next();
        // Kinds repeat every 6 objects and the groups below every 10, both from i: object 8 is
        // kind 2 in group 9. As 6 and 10 are even, a kind with an even index meets only odd
        // groups.
        const Kind& kind = kKinds[i % qint64(std::size(kKinds))];
        const QString no = ObjectCadastralNo(params, i);
        const double area = std::round(p.area / 100.0) / 10.0 + 10.0; // 10 to 5 000 m2
        const double scCost = p.scCost * 20.0;
        const double newScCost = p.newScCost * 20.0;
        ins.reset();
        ins.bind(1, no);
        ins.bind(2, no);
        ins.bind(3, no.left(no.lastIndexOf(u':')));
        ins.bind(4, kind.objectTypeId);
        ins.bind(5, int(i % 10) + 1); // groups 1 to 10, each a tenth of the objects
        ins.bind(6, area);
        ins.bind(7, QString::fromUtf8(kind.assignation));
        ins.bind(8, SettlementCode(params, p.municipality, p.settlement));
        ins.bind(9, QString::fromUtf8(kStreets[p.street]));
        ins.bind(10, QString::number(p.house));
        ins.bind(11, scCost);
        ins.bind(12, area * scCost);
        ins.bind(13, newScCost);
        ins.bind(14, area * newScCost);
        // Runs from 0.1 to 2.0 in steps of 0.1, and the new rate below from 0.1 to 2.5: object 27
        // gets 0.8 and 0.3.
        ins.bind(15, 0.1 + double(i % 20) / 10.0);
        ins.bind(16, 0.1 + double(i % 25) / 10.0);
        ins.bind(17, qint64(i % 7 != 0));
        ins.bind(18, kind.deduction);
        ins.bind(19, (i % 5 == 0) ? QVariant(QStringLiteral("Примечание %1").arg(i)) : QVariant());
        ins.exec();
    }
    for (const QString& sql : indexSql)
        conn.exec(sql);
    tr.commit();
}

QString ObjectCadastralNo(const RegionParameters& params, qint64 object) {
    return PlotCadastralNo(params, object);
}

bool WritePlotsWorkbook(const QString& path, const RegionParameters& params) {
    static const char* const kTitles[] = {
        "Кадастровый номер", "Наименование", "Разрешенное использование", "Разрешенное использование по документу",
        "Вид права", "Номер сегмента", "Категория", "Уточнение", "Прочее", "КЛАДР", "Площадь",
        "Удельная кадастровая стоимость", "Новая удельная кадастровая стоимость", "Кадастровая стоимость",
        "Новая кадастровая стоимость", "Плательщик", "Примечание", "Дата", "Номер документа", "Дата документа"};
    const CNumbersInThisThread numbers; // the cells' numbers are written out at the close
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    if (!book) return false;
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* day = workbook_add_format(book);
    format_set_num_format(day, "dd.mm.yyyy");
    for (int c = 0; c < 20; ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), kTitles[c], nullptr);
    PlotMaker maker(params);
    auto text = [sheet](lxw_row_t row, lxw_col_t col, const QString& value) {
        worksheet_write_string(sheet, row, col, value.toUtf8().constData(), nullptr);
    };
    for (qint64 i = 0; i < params.plots; ++i) {
        const Plot p = maker.next();
        const lxw_row_t row = lxw_row_t(i + 1);
        text(row, 0, PlotCadastralNo(params, i));
        worksheet_write_string(sheet, row, 1, kNameTexts[p.nameKind], nullptr);
        worksheet_write_string(sheet, row, 2, "Для индивидуального жилищного строительства", nullptr);
        worksheet_write_string(sheet, row, 3, "Для ведения личного подсобного хозяйства", nullptr);
        worksheet_write_string(sheet, row, 4, i % 3 ? "Собственность" : "Аренда", nullptr);
        worksheet_write_number(sheet, row, 5, double(segmentOf(p.nameKind)), nullptr);
        worksheet_write_number(sheet, row, 6, kCategoryNumbers[p.category], nullptr);
        worksheet_write_string(sheet, row, 7, "уточнено", nullptr);
        text(row, 8, QStringLiteral("участок %1").arg(i % 1000));
        text(row, 9, SettlementCode(params, p.municipality, p.settlement));
        worksheet_write_number(sheet, row, 10, p.area, nullptr);
        worksheet_write_number(sheet, row, 11, p.scCost, nullptr);
        worksheet_write_number(sheet, row, 12, p.newScCost, nullptr);
        worksheet_write_number(sheet, row, 13, std::round(p.area * p.scCost * 100) / 100, nullptr);
        worksheet_write_number(sheet, row, 14, std::round(p.area * p.newScCost * 100) / 100, nullptr);
        worksheet_write_boolean(sheet, row, 15, int(i % 2), nullptr);
        text(row, 16, QStringLiteral("ул. %1, д. %2").arg(QString::fromUtf8(kStreets[p.street])).arg(p.house));
        // Dates are stored as day serials and shown as dates by the format alone: 45000 is
        // 15.03.2023, and the remainder spreads the plots over 300 days.
        worksheet_write_number(sheet, row, 17, 45000 + double(i % 300), day);
        text(row, 18, QStringLiteral("%1-П").arg(i % 5000 + 1));
        worksheet_write_number(sheet, row, 19, 44900 + double(i % 100), day);
    }
    // Closing writes the file and frees the book even when it fails, so nothing may use book or
    // sheet afterwards. The locale guard is destroyed only after this call.
    return workbook_close(book) == LXW_NO_ERROR;
}

} // namespace bench
