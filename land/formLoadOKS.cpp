/*
 * Runs the transfer from a chosen buildings database in a worker thread and collects its protocol
 * in a list. The load button starts the worker, then blocks in the progress dialog, whose event
 * loop keeps the window alive and delivers the worker's lines. Once the thread has ended, the
 * plots are reopened and the buttons come back. The finished worker is kept until the next run or
 * the destructor, and FreeWorker is the one place that deletes it.
 */
#include "land/formLoadOKS.h"

#include "common/db/Connection.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/FileChooser.h"
#include "common/ui/ProtocolFile.h"
#include "common/ui/formProgress.h"
#include "land/DataMode.h"
#include "land/Function.h"
#include "land/ThreadLoadOKS.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

TfrmLoadOKS* frmLoadOKS = nullptr;

namespace {
constexpr int kWidth = 520;
constexpr int kHeight = 400;
// Differs from QDialog's own results 0 and 1, so a caller can tell this ending from Escape, which
// gives 0.
constexpr int kCloseResult = 11;
} // namespace

TfrmLoadOKS::TfrmLoadOKS(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Загрузка данных из базы ОКС"));
    setFixedSize(kWidth, kHeight);
    auto* label = new QLabel(QStringLiteral("Файл базы данных"), this);
    label->setGeometry(8, 8, 200, 16);
    edPath = new QLineEdit(this);
    // The path can come only from the file chooser, which is why the load button is updated there
    // and nowhere on typing.
    edPath->setReadOnly(true);
    edPath->setGeometry(8, 26, kWidth - 16 - 36, 22);
    btGetPath = new QPushButton(QStringLiteral("..."), this);
    btGetPath->setGeometry(kWidth - 8 - 28, 26, 28, 22);
    btFormLoad = new QPushButton(QStringLiteral("Загрузить данные..."), this);
    btFormLoad->setGeometry(kWidth - 8 - 158, 56, 158, 26);
    btFormLoad->setEnabled(false);
    lbProtocol = new QListWidget(this);
    lbProtocol->setGeometry(8, 90, kWidth - 16, kHeight - 90 - 44);
    lbProtocol->setUniformItemSizes(true);
    bbSaveProtocol = new QPushButton(QStringLiteral("Сохранить протокол..."), this);
    bbSaveProtocol->setGeometry(8, kHeight - 36, 170, 27);
    bbClose = new QPushButton(QStringLiteral("Закрыть"), this);
    bbClose->setGeometry(kWidth - 8 - 100, kHeight - 36, 100, 27);

    connect(btGetPath, &QPushButton::clicked, this, &TfrmLoadOKS::btGetPathClick);
    connect(btFormLoad, &QPushButton::clicked, this, &TfrmLoadOKS::btFormLoadClick);
    connect(bbSaveProtocol, &QPushButton::clicked, this, &TfrmLoadOKS::bbSaveProtocolClick);
    connect(bbClose, &QPushButton::clicked, this, [this] { done(kCloseResult); });
}

TfrmLoadOKS::~TfrmLoadOKS() {
    // Stops the thread while the dialog is still whole, as the worker's lines are delivered to it.
    FreeWorker();
}

void TfrmLoadOKS::btGetPathClick() {
    const QString path =
        ChooseOpenFile(QString(), edPath->text(), QStringLiteral("Файлы баз ОКС (*.oks)|*.oks"), this);
    // A cancelled chooser returns an empty path and leaves the earlier choice standing.
    if (!path.isEmpty()) edPath->setText(QDir::toNativeSeparators(path));
    btFormLoad->setEnabled(!edPath->text().isEmpty() && !m_running);
}

void TfrmLoadOKS::btFormLoadClick() {
    // One transfer at a time: the button stays off until it has ended.
    const QString path = QDir::fromNativeSeparators(edPath->text());
    // m_running also covers calls that do not come through the disabled button.
    if (m_running || path.isEmpty()) return;
    m_running = true;
    for (QPushButton* button : {btFormLoad, bbClose, bbSaveProtocol, btGetPath})
        button->setEnabled(false);
    lbProtocol->clear();
    AddProtocolLines({QStringLiteral("Загрузка данных из файла: ") + QFileInfo(path).fileName()});

    // A file the program has open is refused before any worker is created; control still passes
    // through the reopening and the button reset below.
    if (db::IsOpenDatabaseFile(path)) {
        AppMessageBox(QStringLiteral("Файл ") + path + QStringLiteral(" открыт в программе как база данных."),
                      AppMsg::Error);
    } else {
        FreeWorker();
        Worker = NewWorker<TLoadOKS>(this);
        Worker->BuildingsFile = path;
        Worker->SetDatabasePath(Tdm::DatabasePath());
        // Connected before the start, so that no early line is lost.
        connect(Worker, &TLoadOKS::ProtocolLinesAdded, this, &TfrmLoadOKS::AddProtocolLines);
        frmProgress->setWindowTitle(QStringLiteral("Загрузка данных из базы ОКС"));
        // Gives an empty bar until real progress arrives; a range of 0 to 0 would show Qt's busy
        // animation instead.
        frmProgress->pb->setRange(0, 1);
        frmProgress->pb->setValue(0);
        frmProgress->Label->setText(QStringLiteral("Инициализация..."));
        Worker->SetProgressDialog(frmProgress);
        Worker->start();
        // Blocks here until the progress dialog closes. That alone does not prove the thread has
        // finished, hence the wait that follows.
        frmProgress->exec();
        Worker->wait();
        // The thread can post nothing more after the wait, so events still queued for the worker
        // object are handled now, before the buttons return and the lines are counted.
        QCoreApplication::sendPostedEvents(Worker);
    }

    // The plots tab shows the new texts.
    if (dm) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        ReopenDataSet(dm->adsParcels);
        QGuiApplication::restoreOverrideCursor();
    }
    m_running = false;
    for (QPushButton* button : {btFormLoad, bbClose, bbSaveProtocol, btGetPath})
        button->setEnabled(true);
    // The first line is the file name added above. A run that left at most one line more closes
    // the dialog by itself; a longer protocol stays open to be read and saved.
    if (lbProtocol->count() <= 2) done(kCloseResult);
}

void TfrmLoadOKS::AddProtocolLines(const QStringList& lines) {
    AppendProtocolLines(lbProtocol, lines);
}

QStringList TfrmLoadOKS::ProtocolLines() const {
    // Taken from the list itself, so the saved protocol is exactly what the user sees.
    return ProtocolListLines(lbProtocol);
}

void TfrmLoadOKS::bbSaveProtocolClick() {
    SaveProtocolLines(ProtocolLines(), this);
}

void TfrmLoadOKS::FreeWorker() {
    if (!Worker) return;
    // Destroying a QThread that is still running aborts the program, so the thread has to end
    // first. Resetting the pointer afterwards makes repeated calls harmless.
    Worker->TerminateAndWait();
    delete Worker;
    Worker = nullptr;
}
