#include "bench/LandProgram.h"

#include "bench/BenchReport.h"
#include "common/db/Connection.h"
#include "common/db/Statement.h"
#include "common/grid/VantDBGrid.h"
#include "common/kladr/formTreeKLADR.h"
#include "common/ui/formProgress.h"
#include "land/DataMode.h"
#include "land/WndMain.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QTableView>

#include <cstdio>

namespace bench {

bool StartLandProgram(const QString& path, const QDir& folder, const std::function<void()>& createTabs) {
    SetProgramSettingsFile(folder.filePath(QStringLiteral("settings.ini")));
    dm = new Tdm;
    WndMain = new TWndMain;
    frmTreeKLADR = new TfrmTreeKLADR(WndMain);
    frmProgress = new TfrmProgress(WndMain);
    createTabs();
    if (!dm->OpenDatabase(path, true)) return false;
    // As after the login: the splash and login timer never fires while a benchmark lets the
    // events run.
    WndMain->Timer->stop();
    QObject::disconnect(WndMain->Timer, nullptr, WndMain, nullptr);
    WndMain->WindowEnabled = true;
    RestrictedMode = false;
    dm->SetDisplayFormats();
    WndMain->resize(1400, 900);
    WndMain->show();
    QApplication::processEvents();
    return true;
}

void Paint(TVantDBGrid* grid) {
    QApplication::processEvents();
    grid->View()->viewport()->repaint();
}

double KeysSeconds(const QString& path, const QString& sql, const QVariantList& params) {
    db::Connection connection(path);
    return Seconds([&] {
        db::Statement st(connection, QStringLiteral("SELECT q.ID FROM (") + sql + QStringLiteral(") AS q"));
        st.bindAll(params);
        qint64 keys = 0;
        while (st.step())
            keys += st.columnInt64(0) > 0;
        if (keys == 0) std::fprintf(stderr, "no keys\n");
    });
}

} // namespace bench
