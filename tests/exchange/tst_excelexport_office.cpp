// The grid export as an office suite sees it. Each case starts the suite once, which takes
// seconds, so these cases are a binary of their own (CTest label "office"); where no suite is
// installed they are skipped.
#include "ExportFixture.h"
#include "tests/excel/WorkbookReader.h"

#include "common/exchange/ExportExcel.h"
#include "common/exchange/SheetSetups.h"
#include "common/ui/FileChooser.h"
#include "common/ui/formProgress.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestExcelExportOffice : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_suite;
    QString m_chosen; // what the save dialog answers

    QString Path(const QString& name) const { return m_dir.filePath(name); }

    // The plots grid of 30 rows exported under each name, through the save dialog.
    void Export(const QStringList& names) {
        ExportFixture f(30);
        for (const QString& name : names) {
            m_chosen = Path(name);
            QVERIFY(ExportGridToExcel(QStringLiteral("Участки"), f.grid.get(), QString(), SetupParcelsSheet));
        }
    }

    // The files converted by the office suite in one start, `to` its filter, into a folder of
    // their own (a profile of its own beside it); the converted files' paths, in order.
    QStringList Convert(const QStringList& paths, const QString& to, const QString& extension) {
        const QString out = Path(QStringLiteral("converted"));
        QDir(out).removeRecursively();
        QProcess p;
        p.start(m_suite, QStringList{QStringLiteral("-env:UserInstallation=file://") + Path(QStringLiteral("profile")),
                                     QStringLiteral("--headless"), QStringLiteral("--convert-to"), to,
                                     QStringLiteral("--outdir"), out} +
                             paths);
        if (!p.waitForFinished(180000)) qWarning("the office suite did not finish");
        QStringList converted;
        for (const QString& path : paths) {
            // A .xls and a .xlsx of one name would become one file: the callers name them apart.
            converted << QDir(out).filePath(QFileInfo(path).completeBaseName() + u'.' + extension);
            if (!QFileInfo::exists(converted.last()))
                qWarning("%s", qPrintable(QString::fromUtf8(p.readAllStandardError())));
        }
        return converted;
    }

private Q_SLOTS:
    void initTestCase() {
        m_suite = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (m_suite.isEmpty()) QSKIP("no office suite (soffice) installed");
        QVERIFY(m_dir.isValid());
        frmProgress = new TfrmProgress();
        SetFileChooserHandler([this](const FileDialogRequest&) { return QStringList{m_chosen}; });
    }
    void cleanupTestCase() {
        SetFileChooserHandler({});
        delete frmProgress;
        frmProgress = nullptr;
    }

    // The suite opens both formats: its text export of each sheet shows the header, the numbers
    // and the footer.
    void officeSuiteOpensExports() {
        const QStringList names{QStringLiteral("Участки-xlsx.xlsx"), QStringLiteral("Участки-xls.xls")};
        Export(names);
        if (QTest::currentTestFailed()) return;
        const QStringList csvs = Convert({Path(names[0]), Path(names[1])},
                                         QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"), QStringLiteral("csv"));
        for (const QString& path : csvs) {
            QFile csv(path);
            QVERIFY2(csv.open(QIODevice::ReadOnly), qPrintable(path));
            const QStringList lines = QString::fromUtf8(csv.readAll()).split(u'\n');
            QVERIFY(lines.size() >= 34);
            QVERIFY2(lines[0].startsWith(QStringLiteral("№,,Характеристики")), qPrintable(lines[0]));
            QVERIFY2(lines[2].startsWith(QStringLiteral(",Кадастровый номер,Площадь")), qPrintable(lines[2]));
            QVERIFY2(lines[4].startsWith(QStringLiteral("2,09:01:0000002:0002,979.0,")), qPrintable(lines[4]));
            QVERIFY2(lines[33].startsWith(QStringLiteral("Итого,,12345.0,")), qPrintable(lines[33]));
        }
    }

    // The suite takes the .xls filter with its drop-downs: saved again as .xlsx the sheet keeps
    // the filter on the title row, and the drop-downs did not become shapes of their own.
    void officeSuiteKeepsXlsFilter() {
        Export({QStringLiteral("Участки.xls")});
        if (QTest::currentTestFailed()) return;
        const QString xlsx =
            Convert({Path(QStringLiteral("Участки.xls"))}, QStringLiteral("xlsx"), QStringLiteral("xlsx")).first();
        const SheetContent s = ReadXlsx(xlsx);
        QVERIFY(s.ok);
        QCOMPARE(QString(s.autoFilter).remove(u'$').section(u'!', -1), QStringLiteral("A3:G3"));
        QCOMPARE(s.numbers.value(QStringLiteral("C5")), 979.0);
        QVERIFY(!ZipEntry(xlsx, "xl/drawings/drawing1.xml").contains("Anchor"));
    }
};

QTEST_MAIN(TestExcelExportOffice)
#include "tst_excelexport_office.moc"
