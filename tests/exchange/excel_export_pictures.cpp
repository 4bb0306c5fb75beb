// The plots grid of the tests as a person sees it and as an office suite shows its export:
//   excel_export_pictures <folder>
// writes grid.png (the grid), Участки.xlsx and Участки.xls (the export with the plots tab's page
// setup) into the folder; convert the workbooks with
//   soffice --headless --convert-to pdf --outdir <folder> <folder>/Участки.xlsx
#include "tests/exchange/ExportFixture.h"

#include "common/exchange/SaveExcel.h"
#include "common/exchange/SheetSetups.h"
#include "common/ui/FileChooser.h"
#include "common/ui/formProgress.h"

#include <QApplication>
#include <QDir>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    frmProgress = new TfrmProgress();
    ExportFixture f(40);
    f.grid->resize(980, 460);
    f.grid->show();
    app.processEvents();
    if (!f.grid->grab().save(out.filePath(QStringLiteral("grid.png")))) return 1;
    for (const QString& name : {QStringLiteral("Участки.xlsx"), QStringLiteral("Участки.xls")}) {
        const QString path = out.filePath(name);
        SetFileChooserHandler([path](const FileDialogRequest&) { return QStringList{path}; });
        if (!ExportGridToExcel(QStringLiteral("Участки"), f.grid.get(), QString(), SetupParcelsSheet)) return 1;
    }
    return 0;
}
