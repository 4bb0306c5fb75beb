// A picture of the settlements tab on the project of RatesFixture.h after the rates were spread
// onto the objects: the tab in browse mode with every column and its footer (PREFIX-posels.png).
//   xvfb-run -a -s "-screen 0 1600x800x24" posels_screenshot /tmp/stavora
#include "tests/fixtures/AdministratorSession.h"
#include "BuildingFixture.h"
#include "RatesFixture.h"

#include "building/DataMode.h"
#include "building/formPosels.h"
#include "building/formRates.h"
#include "common/dialogs/DatabaseSession.h"
#include "common/grid/VantDBGrid.h"
#include "common/kladr/formTreeKLADR.h"
#include "common/ui/formProgress.h"

#include <QApplication>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// Lays out one settlements tab in a plain window, with no main window of the program around it,
// and drives it by direct calls. The project is opened first, since the forms work through the
// global dm, and the region tree is built before any form loads. The rates form stays hidden and
// only spreads the rates; the tab then loads the result, and a timer inside the event loop takes
// the picture and quits.
int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QString prefix = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("stavora");
    QTemporaryDir dir;
    // Set before the project opens, so settings go into the temporary folder.
    SetProgramSettingsFile(dir.filePath(QStringLiteral("settings.ini")));
    RatesProject project = OpenRatesProject(dir);
    const RatesFixture fixture = project.ids;
    SettleProgramAccount(ProjectAccount::Administrator);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Населенные пункты"));
    frmTreeKLADR = new TfrmTreeKLADR(&window);
    // Connected before BuildTree, so that dm gets the tree that call builds.
    QObject::connect(frmTreeKLADR, &TfrmTreeKLADR::TreeBuilt, dm, &Tdm::SetRegionTree);
    const auto entry = [](const char* name, const char* code) {
        return KladrEntry{QString::fromUtf8(name), QString::fromLatin1(code), {}, {}, QStringLiteral("0")};
    };
    // Codes run region 2 digits, district 3, town 3, settlement 3, then 2 more: 5000100000100 is
    // 50 001 000 001 00, a settlement directly under district 001.
    frmTreeKLADR->BuildTree(std::vector<KladrEntry>{
        entry("Московская обл", "5000000000000"), entry("Первый р-н", "5000100000000"), entry("Алино с", "5000100100000"),
        entry("Борки д", "5000100000100"), entry("Второй р-н", "5000200000000"), entry("Вязьма г", "5000200100000"),
        entry("Горки п", "5000200200000")});
    frmTreeKLADR->hide();
    frmProgress = new TfrmProgress(&window, TfrmProgress::ButtonCaption::Stop);
    auto* rates = new TfrmRates(&window);
    rates->hide();
    auto* posels = new TfrmPosels(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(posels);
    rates->ApplyRatesToMOs({fixture.a, fixture.b});
    posels->ApplyProjectData(QStringLiteral("5000000000000"), -1);
    posels->LoadTable();
    posels->tbEdit->setChecked(false);
    // setChecked emits no clicked signal, so the handler is called by hand.
    posels->tbEditClick();
    // Every column, the hidden ones at their width too.
    for (int col = 0; col < posels->Grid->GetColCount(); ++col) {
        posels->ShownColumns[std::size_t(col)] = true;
        posels->Grid->SetColWidth(col,
                                  posels->Grid->CharWidth() * posels->Grid->Column(col).Field.GetDisplayWidth());
    }
    // After the loop, which would overwrite these narrower widths.
    posels->Grid->SetColWidth(1, posels->Grid->CharWidth() * 16);
    posels->Grid->SetColWidth(3, posels->Grid->CharWidth() * 14);
    posels->ApplyColumnVisibility();
    window.resize(1590, 300);
    window.show();

    QTimer::singleShot(500, [&] {
        window.grab().save(prefix + QStringLiteral("-posels.png"));
        app.quit();
    });
    const int code = app.exec();
    // Cleared before window and project are destroyed on return.
    dm = nullptr;
    return code;
}
