// Pictures of the municipalities tab on the project of RatesFixture.h (with municipality В)
// after the rates were spread onto the objects: the tab in browse mode with every column and its
// footer (PREFIX-mos.png) and the delete-all dialog choosing municipalities (PREFIX-delete-mos.png).
//   xvfb-run -a -s "-screen 0 1600x800x24" mos_screenshot /tmp/stavora
#include "tests/fixtures/AdministratorSession.h"
#include "BuildingFixture.h"
#include "RatesFixture.h"

#include "building/DataMode.h"
#include "building/formDeleteMOsQuestion.h"
#include "building/formMOs.h"
#include "building/formRates.h"
#include "common/dialogs/DatabaseSession.h"
#include "common/grid/VantDBGrid.h"
#include "common/ui/formProgress.h"

#include <QApplication>
#include <QListWidget>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QString prefix = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("stavora");
    QTemporaryDir dir;
    SetProgramSettingsFile(dir.filePath(QStringLiteral("settings.ini")));
    RatesProject project = OpenRatesProject(dir);
    const RatesFixture fixture = project.ids;
    {
        db::Connection db(project.path);
        AddMunicipalityWithoutSums(db);
    }
    SettleProgramAccount(ProjectAccount::Administrator);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Муниципальные образования"));
    frmProgress = new TfrmProgress(&window, TfrmProgress::ButtonCaption::Stop);
    new TfrmDeleteMOsQuestion(&window);
    auto* rates = new TfrmRates(&window);
    rates->hide();
    auto* mos = new TfrmMOs(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mos);
    rates->ApplyRatesToMOs({fixture.a, fixture.b});
    mos->ApplyProjectData(QStringLiteral("5000000000000"), -1);
    mos->LoadTable();
    mos->tbEdit->setChecked(false);
    mos->tbEditClick();
    // Every column, the hidden ones at their width too.
    for (int col = 0; col < mos->Grid->GetColCount(); ++col) {
        mos->ShownColumns[std::size_t(col)] = true;
        mos->Grid->SetColWidth(col, mos->Grid->CharWidth() * mos->Grid->Column(col).Field.GetDisplayWidth());
    }
    mos->Grid->SetColWidth(1, mos->Grid->CharWidth() * 20);
    mos->ApplyColumnVisibility();
    window.resize(1590, 300);
    window.show();

    QTimer::singleShot(500, [&] {
        window.grab().save(prefix + QStringLiteral("-mos.png"));
        frmDeleteMOsQuestion->show();
        frmDeleteMOsQuestion->rbDelSelect->click();
        frmDeleteMOsQuestion->cbMOs->item(1)->setCheckState(Qt::Checked);
        QTimer::singleShot(500, [&] {
            frmDeleteMOsQuestion->grab().save(prefix + QStringLiteral("-delete-mos.png"));
            app.quit();
        });
    });
    const int code = app.exec();
    dm = nullptr;
    return code;
}
