// Runs the valuation-list import of objects over a folder of three files, one of them no list at
// all, into a new project and saves a picture of the dialog with its protocol (PATH) and one of
// the progress dialog as the last file left it (PATH with "-progress" before its extension).
//   xvfb-run -a -s "-screen 0 1366x768x24" xmlimport_screenshot /tmp/xmlimport.png
#include "building/formLoadXML.h"
#include "common/db/Connection.h"
#include "common/dialogs/DatabaseModule.h"
#include "common/kladr/DataModeKLADR.h"
#include "common/kladr/formTreeKLADR.h"
#include "common/ui/formProgress.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Puts the caller's markup inside one fixed header with region 76, so each fixture passes a whole
// Buildings or Flats element and nothing else.
QByteArray List(const QByteArray& objects) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ListForRating Version=\"04\"><ListInfo><Region>76</Region>"
           "</ListInfo><Objects>" +
           objects + "</Objects></ListForRating>\n";
}

// A failed open and a short write both end the program through qFatal, because the written byte
// count is compared with the text's size. The file is closed when QFile leaves the scope.
void Write(const QString& path, const QByteArray& text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) qFatal("cannot write %s", qPrintable(path));
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QString picture = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("xmlimport.png");
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("project.oks"));
    QFile::copy(QStringLiteral(BUILDING_TEMPLATE_DB), project);
    // QFile::copy carries the template's permissions over, so a read-only template would give a
    // project that the UPDATE below could not change.
    QFile::setPermissions(project, QFile::ReadOwner | QFile::WriteOwner);
    {
        // The block closes this connection before the dialog works on the same project file.
        db::Connection c(project);
        c.execute(QStringLiteral("UPDATE ProjectData SET KLADR = '7600000000000'"));
    }
    DBFolder = dir.path() + u'/';
    DBFileName = QStringLiteral("project.oks");
    dmk = new Tdmk(&app);
    // The database has to be open before ReadRegionEntries can supply the tree, and region 76
    // matches the lists and the project's own code.
    dmk->OpenFile(QStringLiteral(KLADR_SAMPLE_DB));
    frmTreeKLADR = new TfrmTreeKLADR();
    frmTreeKLADR->BuildTree(dmk->ReadRegionEntries(QStringLiteral("76")));
    frmProgress = new TfrmProgress();
    frmLoadXML = new TfrmLoadXML();

    const QString folder = dir.filePath(QStringLiteral("lists"));
    QDir().mkpath(folder);
    Write(folder + QStringLiteral("/01_buildings.xml"),
          List("<Buildings><Building CadastralNumber=\"76:1:101001:1\"><Area>120</Area><Location><KLADR>7600000100000"
               "</KLADR></Location><CadastralCost Value=\"1.5\" Unit=\"384\"/></Building>"
               "<Building CadastralNumber=\"76:1:101001:2\"><Location><KLADR>76000</KLADR></Location>"
               "<CadastralCost Value=\"900\"/></Building></Buildings>"));
    Write(folder + QStringLiteral("/02_notes.xml"), "Не список, а заметки.\n");
    Write(folder + QStringLiteral("/03_flats.xml"),
          List("<Flats><Flat CadastralNumber=\"76:1:101001:3\"><Area>50</Area><Location><KLADR>7600000100000"
               "</KLADR></Location><CadastralCost Value=\"1000\" Unit=\"383\"/></Flat>"
               "<Flat CadastralNumber=\"76:1:101001:4/1\"/></Flats>"));

    // Path and mode are set before the timers run, because btFormLoadClick takes no arguments and
    // finds its input in the form.
    frmLoadXML->edPath->setText(QDir::toNativeSeparators(folder + QStringLiteral("/01_buildings.xml")));
    frmLoadXML->RadioButton2->setChecked(true);
    // ShowModal below blocks, so the click must be queued beforehand and runs inside the dialog's
    // event loop. The captured references stay valid because main is still waiting there.
    QTimer::singleShot(300, [&] {
        frmLoadXML->btFormLoadClick();
        QTimer::singleShot(500, [&] {
            frmLoadXML->grab().save(picture);
            frmProgress->show();
            const QFileInfo file(picture);
            // For /tmp/xmlimport.png this gives /tmp/xmlimport-progress.png. Only the last suffix
            // is split off, so a.b.png becomes a.b-progress.png.
            frmProgress->grab().save(file.path() + u'/' + file.completeBaseName() +
                                     QStringLiteral("-progress.") + file.suffix());
            frmProgress->hide();
            // Closing the dialog lets ShowModal return; without it the program would wait for a
            // user.
            frmLoadXML->close();
        });
    });
    frmLoadXML->ShowModal();
    // The forms are widgets and must be destroyed while the application object, a local of main,
    // still exists.
    delete frmLoadXML;
    delete frmProgress;
    delete frmTreeKLADR;
    return 0;
}
