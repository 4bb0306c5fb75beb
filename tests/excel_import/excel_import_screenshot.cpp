// Pictures of the Excel import dialog under a real X server (not a test):
//   xvfb-run -a -s "-screen 0 1366x768x24" excel_import_screenshot /tmp/excel-import
// writes /tmp/excel-import-protocol.png (the dialog after a load of the plots fixture, with its
// finished protocol) and /tmp/excel-import-mapping.png (the column mapping with its pairs).
#include "ExcelImportFixture.h"

#include <QApplication>
#include <QTabWidget>
#include <QTimer>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    const QString base = QString::fromLocal8Bit(argv[1]);
    ExcelImportFixture f;
    if (!f.SetUp() || !f.NewProject()) return 1;
    dm = new Tdm(); // its datasets' fields are what the mapping offers
    const QString book = f.Book(QStringLiteral("Участки.xlsx"));
    if (!WritePlotsFixture(book)) return 1;
    int status = 0;
    QTimer::singleShot(0, [&] {
        frmLoadExcel->TerritoryName = QStringLiteral("Ярославская обл");
        frmLoadExcel->show();
        frmLoadExcel->edPath->setText(book);
        f.Load(1, book, PlotsFixtureMapping());
        frmLoadExcel->PageControl->setCurrentWidget(frmLoadExcel->tsProtocol);
        QTimer::singleShot(500, [&] {
            if (!frmLoadExcel->grab().save(base + QStringLiteral("-protocol.png"))) status = 1;
            frmRelationExcel->ClearPairs();
            frmRelationExcel->ExcelColumns = {QStringLiteral("Кадастровый номер"), QStringLiteral("КЛАДР"),
                                              QStringLiteral("Площадь"),
                                              QStringLiteral("Вид разрешенного использования по документу (полное "
                                                             "наименование из выписки)")};
            frmRelationExcel->DataSet = dm->adsParcels;
            frmRelationExcel->show();
            // Two pairs made, the number among them.
            for (const auto& [excel, base] : {std::pair{0, QStringLiteral("Кадастровый номер (текст)")},
                                              std::pair{1, QStringLiteral("КЛАДР населенного пункта (текст)")}}) {
                frmRelationExcel->lbExcel->setCurrentRow(excel == 0 ? 0 : 0);
                const auto found = frmRelationExcel->lbBase->findItems(base, Qt::MatchExactly);
                if (!found.isEmpty()) frmRelationExcel->lbBase->setCurrentItem(found.first());
                frmRelationExcel->btAddClick();
            }
            QTimer::singleShot(300, [&] {
                if (!frmRelationExcel->grab().save(base + QStringLiteral("-mapping.png"))) status = 1;
                QApplication::exit(status);
            });
        });
    });
    const int result = app.exec();
    f.TearDown();
    delete dm;
    dm = nullptr;
    return result;
}
