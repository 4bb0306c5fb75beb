/*
 * Generates a small region of 57 plots and checks it in three forms: a database, an XML valuation
 * list and a workbook. The tests share one set of parameters, filled once before the first of them
 * runs, and write their own files into a common temporary directory. No data passes between the
 * generator calls, so the workbook can be matched with the database only because equal parameters
 * give equal plots.
 */
#include "bench/RegionGenerator.h"
#include "common/db/Connection.h"
#include "common/excel/SheetReader.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <pugixml.hpp>

#include <clocale>

using namespace bench;

class TestRegionGenerator : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    RegionParameters m_params;

private Q_SLOTS:
    void initTestCase() {
        m_params.plots = 57;
        m_params.municipalities = 3;
        m_params.settlementsPerMunicipality = 4;
    }

    void databaseHoldsTheRegion() {
        const QString path = m_dir.filePath(QStringLiteral("region.mds"));
        const GeneratedRegion region = GenerateLandDatabase(path, m_params);
        // 3 municipalities with 4 settlements each.
        QCOMPARE(region.settlements, 12);
        db::Connection conn(path);
        QCOMPARE(conn.scalar(QStringLiteral("SELECT COUNT(*) FROM Parcels")).toLongLong(), 57);
        QCOMPARE(conn.scalar(QStringLiteral("SELECT COUNT(*) FROM MOs")).toInt(), 3);
        // Without this check an empty Rates table would agree with a reported count of zero.
        QVERIFY(region.rates > 0);
        QCOMPARE(conn.scalar(QStringLiteral("SELECT COUNT(*) FROM Rates")).toInt(), region.rates);
        // Every plot points at a settlement of the region, numbers are unique and normalised.
        QCOMPARE(
            conn.scalar(QStringLiteral("SELECT COUNT(*) FROM Parcels p JOIN Posels s ON s.ID = p.PoselsID "
                                       "WHERE s.KLADR GLOB '09[0-9][0-9][0-9]000[0-9][0-9][0-9]00'"))
                .toInt(),
            57);
        // COUNT(DISTINCT) skips nulls, so 57 here also means that no plot lacks a number.
        QCOMPARE(conn.scalar(QStringLiteral("SELECT COUNT(DISTINCT CadastralNo) FROM Parcels")).toInt(), 57);
        // Each plot has a use kind of its category with a segment, as the tax rates list them.
        QCOMPARE(conn.scalar(QStringLiteral("SELECT COUNT(*) FROM Parcels JOIN VRIs ON VRIs.ID = Parcels.VRIsID "
                                            "WHERE VRIs.\"No\" > 0")).toInt(),
                 57);
        // The number must have groups of 2, 2, 7 and 4 digits, and the cost must equal area times
        // unit cost to within 0.01.
        QCOMPARE(conn
                     .scalar(QStringLiteral(
                         "SELECT COUNT(*) FROM Parcels WHERE CadastralNo GLOB "
                         "'[0-9][0-9]:[0-9][0-9]:[0-9][0-9][0-9][0-9][0-9][0-9][0-9]:[0-9][0-9][0-9][0-9]' "
                         "AND Area > 0 AND ABS(Cost - Area * SCCost) < 0.01"))
                     .toInt(),
                 57);
        // The indexes dropped for the bulk insert are back.
        QVERIFY(conn.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND "
                                           "tbl_name = 'Parcels' AND sql IS NOT NULL"))
                    .toInt() > 0);
    }

    void valuationListHasTheListShape() {
        const QString path = m_dir.filePath(QStringLiteral("list.xml"));
        QVERIFY(WriteValuationList(path, m_params));
        pugi::xml_document doc;
        // The parse result converts to true only when the whole file was read and parsed without
        // an error.
        QVERIFY(doc.load_file(path.toLocal8Bit().constData()));
        const pugi::xml_node root = doc.child("ListForRating");
        QCOMPARE(QString::fromUtf8(root.attribute("Version").value()), QStringLiteral("04"));
        QCOMPARE(QString::fromUtf8(root.child("ListInfo").child_value("Region")), QStringLiteral("09"));
        QCOMPARE(root.child("ListInfo").child("Quantity").text().as_int(), 57);
        int count = 0;
        // A missing node in this chain gives an empty handle, not a crash, so the loop would
        // simply run zero times; the count after it catches that.
        for (const pugi::xml_node parcel : root.child("Objects").child("Parcels").children("Parcel")) {
            ++count;
            QVERIFY(QString::fromUtf8(parcel.attribute("CadastralNumber").value()).count(u':') == 3);
            QCOMPARE(QString::fromUtf8(parcel.child("Area").child_value("Unit")), QStringLiteral("055"));
            // The same length as the settlement code matched in the database test: 2 + 3 + 3 + 3 +
            // 2 digits.
            QCOMPARE(QString::fromUtf8(parcel.child("Location").child("Address").child_value("KLADR")).size(),
                     13);
            QVERIFY(parcel.child("CadastralCost").attribute("Value").as_double() > 0);
        }
        QCOMPARE(count, 57);
        QCOMPARE(
            QString::fromUtf8(
                root.child("Objects").child("Parcels").first_child().attribute("CadastralNumber").value()),
            PlotCadastralNo(m_params, 0));
    }

    // Written under a locale with the decimal comma, as from a Russian shell, the workbook reads
    // back with the figures the region's database holds: the workbook library writes numbers
    // through printf.
    void workbookReadsBackUnderACommaLocale() {
        const QString database = m_dir.filePath(QStringLiteral("workbook_region.mds"));
        GenerateLandDatabase(database, m_params);
        const QString workbook = m_dir.filePath(QStringLiteral("plots.xlsx"));
        // The numeric locale belongs to the whole process. When the call fails it returns null and
        // changes nothing, so leaving the test here needs no cleanup.
        QVERIFY2(std::setlocale(LC_NUMERIC, "ru_RU.UTF-8"),
                 "The locale ru_RU.UTF-8 is missing: scripts/install-deps.sh generates it");
        // The result is kept and checked later: a failing QVERIFY returns at once and would leave
        // the comma locale set for whatever runs next.
        const bool written = WritePlotsWorkbook(workbook, m_params);
        // A null locale only queries the current one. The answer is copied because the next
        // setlocale call may overwrite the returned string.
        const QByteArray localeAfter = std::setlocale(LC_NUMERIC, nullptr);
        std::setlocale(LC_NUMERIC, "C");
        QVERIFY(written);
        // The writer must leave the caller's locale as it found it.
        QCOMPARE(localeAfter, QByteArray("ru_RU.UTF-8"));

        db::Connection conn(database);
        const auto reader = excel::SheetReader::Open(workbook);
        excel::SheetRow row;
        QVERIFY(reader->NextRow(row)); // the titles
        int plots = 0;
        // Turns a read error into a recorded test failure and ends the loop, so that the exception
        // doesn't escape the test.
        const auto nextRow = [&] {
            try {
                return reader->NextRow(row);
            } catch (const excel::ReadError& e) {
                // qFail records the failure but doesn't leave the function, hence the false
                // returned below.
                QTest::qFail(qPrintable(e.message()), __FILE__, __LINE__);
                return false;
            }
        };
        while (nextRow()) {
            const QString number = row.cells.at(0).text;
            QCOMPARE(number, PlotCadastralNo(m_params, plots));
            static const char* const kColumns[] = {"Area", "SCCost", "NewSCCost"}; // the sheet's 11th to 13th
            for (int c = 0; c < 3; ++c) {
                // Cells count from zero: c = 2 reads index 12, the 13th column.
                const excel::SheetCell& cell = row.cells.at(size_t(10 + c));
                QCOMPARE(cell.kind, excel::CellKind::Number);
                // A column name can't be bound as a parameter, so it is put into the SQL text from
                // the fixed list, while the plot number is bound.
                const QVariant stored =
                    conn.scalar(QStringLiteral("SELECT %1 FROM Parcels WHERE CadastralNo2 = ?")
                                    .arg(QLatin1String(kColumns[c])),
                                {number});
                // QCOMPARE on doubles allows a tiny relative difference, but a fraction lost to a
                // decimal comma would still fail.
                QCOMPARE(cell.number, stored.toDouble());
            }
            ++plots;
        }
        // A failure inside the lambda only stopped the loop, so the plot count would then be short
        // and report a second, misleading error.
        if (QTest::currentTestFailed()) return;
        QCOMPARE(plots, 57);
    }
};

QTEST_GUILESS_MAIN(TestRegionGenerator)
#include "tst_region_generator.moc"
