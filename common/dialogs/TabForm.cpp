#include "common/dialogs/TabForm.h"

#include "common/db/DataSet.h"
#include "common/dialogs/DatabaseMainWindow.h"
#include "common/dialogs/DatabaseModule.h"
#include "common/dialogs/DatabaseSession.h"
#include "common/grid/GridEditing.h"
#include "common/grid/VantDBGrid.h"
#include "common/ui/AppEvents.h"

#include <QApplication>
#include <QToolButton>

bool TTabForm::event(QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == WM_TAB_RELOAD) {
        WmTabReload();
        return true;
    }
    if (type == WM_TAB_APPEND) {
        WmTabAppend();
        return true;
    }
    if (type == WM_TAB_EDIT) {
        WmTabEdit();
        return true;
    }
    return QWidget::event(event);
}

void TTabForm::WmTabReload() {
    TVantDBGrid* grid = DataGrid();
    db::TDataSet* ds = grid ? grid->GetDataSource() : nullptr;
    if (ds && ds->active()) ReopenAtLastGridPosition(ds, grid);
}

void TTabForm::TidyUpAtReload() {
    // The program's main window, also while a picker window has borrowed the tab.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* main = qobject_cast<TDatabaseMainWindow*>(top)) return main->TidyUpAtReloadOf(this);
    }
    TidyUp();
}

void TTabForm::FollowAccount() {
    TVantDBGrid* grid = DataGrid();
    const bool restricted = RestrictedMode();
    if (grid) grid->SetRestricted(restricted);
    // With nobody logged in (no project open, or an opening waiting for its login) the tab keeps
    // its mode for whoever logs in next.
    const TDatabaseModule* module = ProgramDataModule();
    if (!module || module->Account() == ProjectAccount::None) return;
    QToolButton* edit = EditModeButton();
    if (!restricted || !edit || !edit->isChecked()) return;
    // A row being edited is the user's to post or cancel first; a restricted user has none.
    const db::TDataSet* ds = grid ? grid->GetDataSource() : nullptr;
    if (ds && ds->isEditing()) return;
    edit->setChecked(false);
    EditModeButtonChanged();
}
