// Pictures of the tax rates tab on the small project of RatesFixture.h after its rates were
// spread onto the objects: the tab in browse mode with its footer (PREFIX-rates.png), the chart
// of its levies (PREFIX-rates-chart.png), the rate editor over a banded text
// (PREFIX-rate-editor.png), edit mode after the column chooser showed every column, a rate cell
// entered (PREFIX-rates-edit.png), the question about a rate text that cannot be spread
// (PREFIX-rates-question.png) and the two spreading dialogs, with more municipalities than the
// fixture's (PREFIX-spread-mos.png, PREFIX-spread-objects.png).
//   xvfb-run -a -s "-screen 0 1366x768x24" rates_screenshot /tmp/stavora
#include "tests/fixtures/AdministratorSession.h"
#include "BuildingFixture.h"
#include "RatesFixture.h"

#include "building/DataMode.h"
#include "building/formEditRates.h"
#include "building/formFillObjectsRates.h"
#include "building/formRates.h"
#include "common/dialogs/formGraph.h"
#include "common/dialogs/formTableView.h"
#include "common/dialogs/DatabaseSession.h"
#include "common/dialogs/formFillRates.h"
#include "common/dialogs/frameMO.h"
#include "common/grid/VantDBGrid.h"
#include "common/ui/formProgress.h"

#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// Builds the rates tab and its dialogs in one plain window, then walks them through a chain of
// timers that all run inside app.exec. The first two timers count from the start; every later step
// is started by the step before it, because each needs the mode, columns or data the previous one
// left. The callbacks share main's locals by reference, which holds because those locals outlive
// the event loop. The last callback quits.
int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QString prefix = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("stavora");
    QTemporaryDir dir;
    SetProgramSettingsFile(dir.filePath(QStringLiteral("settings.ini")));
    RatesProject project = OpenRatesProject(dir);
    const RatesFixture fixture = project.ids;
    SettleProgramAccount(ProjectAccount::Administrator);
    {
        // The connection lives only in this block, so it is closed before any form is made and
        // loads its list.
        db::Connection c(project.path);
        int settlement = 0;
        for (const char* name : {"Ярославский МР", "г. Ярославль", "вахромеево", "Борисоглебский МР"}) {
            c.execute(QStringLiteral("INSERT INTO MOs (Name) VALUES (?)"), {QString::fromUtf8(name)});
            // lastInsertId is the municipality inserted just above, so each one gets a settlement
            // of its own. The counter is padded to three digits: for the first name 50004 + 001 +
            // 00000 gives the 13-digit code 5000400100000, for the fourth 5000400400000.
            c.execute(QStringLiteral("INSERT INTO Posels (MOsID, KLADR) VALUES (?, ?)"),
                      {c.lastInsertId(), QStringLiteral("50004%1").arg(++settlement, 3, 10, QChar(u'0')) +
                                             QStringLiteral("00000")});
        }
    }
    QWidget window;
    window.setWindowTitle(QStringLiteral("Ставки налога"));
    frmProgress = new TfrmProgress(&window);
    new TfrmEditRates(&window);
    new TfrmFillObjectsRates(&window);
    auto* spreadMOs = new TfrmFillRates(&window);
    auto* rates = new TfrmRates(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(rates);
    rates->ApplyProjectData(QStringLiteral("5000000000000"), -1);
    rates->LoadTable();
    rates->frmMO->cbList->setCurrentIndex(rates->frmMO->cbList->findData(fixture.a));
    // Choosing an index in code does not emit the combo box's activated signal, as a user's choice
    // would, so the tab is told of the new municipality directly.
    rates->MOChanged(fixture.a);
    rates->ApplyRatesToMOs({fixture.a, fixture.b});
    rates->tbEdit->setChecked(false);
    rates->tbEditClick();
    window.resize(1260, 460);
    window.show();

    frmGraph = new TfrmGraph(&window);
    QTimer::singleShot(500, [&] {
        window.grab().save(prefix + QStringLiteral("-rates.png"));
        // The chart draws from the tab's own dataset, so it is given before the dialog shows.
        frmGraph->DataSet = dm->adsRates;
        frmGraph->show();
    });
    QTimer::singleShot(1500, [&] {
        frmGraph->grab().save(prefix + QStringLiteral("-rates-chart.png"));
        frmGraph->hide();
        rates->tbEdit->setChecked(true);
        rates->tbEditClick();
        // Moves the shared dataset to the row with VRIsNo 3, and with it the tab's current record.
        dm->adsRates->locate(QStringLiteral("VRIsNo"), {3});
        frmEditRates->setWindowTitle(QStringLiteral("Действующая ставка налога "));
        frmEditRates->RateText = QStringLiteral("КС: 0,1-300000; 0,3-1000000; 0,5");
        frmEditRates->show();
        QTimer::singleShot(500, [&] {
            frmEditRates->grab().save(prefix + QStringLiteral("-rate-editor.png"));
            frmEditRates->hide();
            // Back to browse mode before the column chooser opens; edit mode returns once the
            // columns are chosen.
            rates->tbEdit->setChecked(false);
            rates->tbEditClick();
            frmTableView = new TfrmTableView(&window);
            // Queued before the click below, because the chooser is modal and tbGridViewClick does
            // not return until it closes. The zero timer fires in the dialog's own loop, selects
            // every column and accepts; queued after the click, it would never get to run.
            QTimer::singleShot(0, frmTableView, [] {
                frmTableView->btSelectAll->click();
                frmTableView->accept();
            });
            rates->tbGridViewClick();
            rates->tbEdit->setChecked(true);
            rates->tbEditClick();
            rates->Grid->SetCol(3); // from the current rate into the planned one, as Tab goes
            QTimer::singleShot(500, [&] {
                window.grab().save(prefix + QStringLiteral("-rates-edit.png"));
                // Written only after the edit picture is saved, and through a temporary connection
                // that closes at the end of the statement. The -1 is the rate text that makes the
                // next spreading ask its question.
                db::Connection(project.path)
                    .execute(QStringLiteral("UPDATE Rates SET Rate = '-1', NewRate = '3' WHERE MOsID = ? AND VRIsNo = 6"),
                             {fixture.a});
                // The question, pictured and answered No.
                auto* look = new QTimer(&window);
                // look is a local of this callback, so its pointer is copied; the rest is main's
                // and is captured by reference. Until a visible message box is the active modal
                // widget, a tick does nothing and the next one tries again.
                QObject::connect(look, &QTimer::timeout, [&, look] {
                    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                    if (!box || !box->isVisible()) return;
                    // Stopped at the first match, so the picture is taken and the answer given
                    // once.
                    look->stop();
                    box->grab().save(prefix + QStringLiteral("-rates-question.png"));
                    box->button(QMessageBox::No)->click();
                });
                // Started before the spreading, which waits inside the question until a tick
                // answers it.
                look->start(300);
                rates->ApplyRatesToMOs({fixture.a, fixture.b});
                spreadMOs->Source = rates->frmMO;
                spreadMOs->rbFillSelect->setChecked(true);
                spreadMOs->show();
                // The dialog gets the connection's address, not a copy, along with municipality A
                // as the chosen one, both before it shows.
                frmFillObjectsRates->Connection = &dm->ADOKadastrConnection;
                frmFillObjectsRates->ChosenMO = fixture.a;
                frmFillObjectsRates->show();
                QTimer::singleShot(500, [&] {
                    spreadMOs->grab().save(prefix + QStringLiteral("-spread-mos.png"));
                    frmFillObjectsRates->grab().save(prefix + QStringLiteral("-spread-objects.png"));
                    app.quit();
                });
            });
        });
    });
    const int code = app.exec();
    // The global is cleared while project and window still exist; both are destroyed after the
    // return, in reverse order of declaration, and the temporary folder after them.
    dm = nullptr;
    return code;
}
