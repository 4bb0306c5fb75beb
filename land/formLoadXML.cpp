#include "land/formLoadXML.h"

#include "common/core/XmlFileKind.h"
#include "common/db/Connection.h"
#include "common/ui/AppEvents.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/ErrorMessage.h"
#include "common/ui/FileChooser.h"
#include "common/ui/ProtocolFile.h"
#include "common/ui/formProgress.h"
#include "land/PlotLoader.h"
#include "land/ThreadLoadXML.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

TfrmLoadXML* frmLoadXML = nullptr;

namespace {

constexpr int kWidth = 557;

} // namespace

TfrmLoadXML::TfrmLoadXML(QWidget* parent) : QDialog(parent) {
    RegisterAppEvents();
    setWindowTitle(QStringLiteral("Загрузка данных из XML файлов"));
    setFont(QFont(QStringLiteral("Tahoma"), font().pointSize()));

    gbLoad = new QGroupBox(QStringLiteral("Загрузить         "), this);
    gbLoad->setGeometry(8, 4, kWidth - 16, 110);
    Panel3 = new QWidget(gbLoad);
    Panel3->setGeometry(72, 0, 300, 18);
    rbFile = new QRadioButton(QStringLiteral("Один файл"), Panel3);
    rbFile->setGeometry(0, 0, 100, 18);
    rbFile->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("Все файлы из папки"), Panel3);
    RadioButton2->setGeometry(110, 0, 180, 18);
    Label1 = new QLabel(QStringLiteral("Расположение файлов"), gbLoad);
    Label1->setGeometry(12, 26, 300, 16);
    edPath = new QLineEdit(gbLoad);
    edPath->setReadOnly(true);
    edPath->setGeometry(12, 44, kWidth - 16 - 60, 22);
    btGetPath = new QPushButton(QStringLiteral("..."), gbLoad);
    btGetPath->setGeometry(kWidth - 16 - 42, 44, 28, 22);
    btFormLoad = new QPushButton(QStringLiteral("Загрузить данные..."), gbLoad);
    btFormLoad->setGeometry(kWidth - 16 - 172, 74, 158, 26);
    btFormLoad->setEnabled(false);

    lbProtocol = new QListWidget(this);
    lbProtocol->setGeometry(8, 120, kWidth - 16, kProtocolHeight - 120 - 44);
    lbProtocol->setUniformItemSizes(true); // long protocols stay quick to show
    bbSaveProtocol = new QPushButton(QStringLiteral("Сохранить протокол..."), this);
    bbSaveProtocol->setGeometry(8, kProtocolHeight - 36, 170, 27);
    bbClose = new QPushButton(QStringLiteral("Закрыть"), this);
    bbClose->setGeometry(kWidth - 8 - 100, kProtocolHeight - 36, 100, 27);

    connect(edPath, &QLineEdit::textChanged, this, &TfrmLoadXML::edPathChange);
    connect(btGetPath, &QPushButton::clicked, this, &TfrmLoadXML::btGetPathClick);
    connect(btFormLoad, &QPushButton::clicked, this, &TfrmLoadXML::btFormLoadClick);
    connect(bbSaveProtocol, &QPushButton::clicked, this, &TfrmLoadXML::bbSaveProtocolClick);
    connect(bbClose, &QPushButton::clicked, this, &QDialog::reject);

    SetHeight(kChoiceHeight);
}

TfrmLoadXML::~TfrmLoadXML() {
    FreeWorker();
}

void TfrmLoadXML::SetHeight(int height) {
    setFixedSize(kWidth, height);
}

void TfrmLoadXML::showEvent(QShowEvent* event) {
    btFormLoad->setEnabled(false);
    bbSaveProtocol->setEnabled(false);
    lbProtocol->clear();
    edPathChange();
    SetHeight(kChoiceHeight);
    Loaded = false;
    if (parentWidget()) move(parentWidget()->window()->geometry().center() - rect().center());
    QDialog::showEvent(event);
}

bool TfrmLoadXML::event(QEvent* event) {
    if (event->type() == WM_THREAD_DONE) {
        bbSaveProtocol->setEnabled(true);
        return true;
    }
    return QDialog::event(event);
}

void TfrmLoadXML::edPathChange() {
    btFormLoad->setEnabled(!edPath->text().isEmpty());
}

void TfrmLoadXML::btGetPathClick() {
    const QString path =
        ChooseOpenFile(QString(), edPath->text(), QStringLiteral("Файлы XML (*.xml)|*.xml"), this);
    if (!path.isEmpty()) edPath->setText(QDir::toNativeSeparators(path));
}

void TfrmLoadXML::btFormLoadClick() {
    SetHeight(kProtocolHeight);
    Loaded = false;
    BatchLoaded = 0;
    BatchTotal = 0;
    BatchWritten = false;
    int files = 0;
    bool completed = true;
    try {
        if (rbFile->isChecked()) {
            ++files;
            completed = LoadFile(edPath->text(), true);
        } else {
            const QDir folder = QFileInfo(QDir::fromNativeSeparators(edPath->text())).absoluteDir();
            const QStringList names = folder.entryList({QStringLiteral("*.xml")},
                                                       QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
            for (const QString& name : names) {
                ++files;
                if (!LoadFile(folder.filePath(name), files == 1)) {
                    completed = false;
                    break;
                }
                if (frmProgress && frmProgress->Cancelled) break;
            }
        }
    } catch (const std::exception& e) {
        completed = false;
        AddProtocolLines({QStringLiteral("Загрузка прервана: ") + ErrorLine(e)});
    }
    ExistingParcels.reset();
    if (completed && files > 1)
        AddProtocolLines({QStringLiteral("**** Всего загружено %1 участков из %2 ****")
                              .arg(BatchLoaded.load())
                              .arg(BatchTotal.load())});
    // A stopped run may still have written the files before the one that stopped it.
    Loaded = completed || BatchWritten;
}

bool TfrmLoadXML::LoadFile(const QString& path, bool clearProtocol) {
    if (path.isEmpty()) return false;
    if (clearProtocol) lbProtocol->clear();
    const QString name = QFileInfo(QDir::fromNativeSeparators(path)).fileName();
    AddProtocolLines({QStringLiteral("*** Загрузка файла: ") + name});
    FreeWorker();

    // The open database is never read as a list: closing the file would drop the connection's
    // locks on it.
    if (db::IsOpenDatabaseFile(path)) {
        AddProtocolLines({QStringLiteral("Загрузка прервана: !!! Файл открыт в программе как база данных")});
        return true;
    }
    // A file that cannot be read is reported and the run goes on with the next one.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        AddProtocolLines(
            {QStringLiteral("Загрузка прервана: !!! Не удалось открыть файл: ") + file.errorString()});
        return true;
    }
    file.close();
    const int kind = GetXMLFileKind(path);
    if (kind < 0) {
        AppMessageBox(QStringLiteral("Формат загружаемого файла неизвестен!!!"), AppMsg::Error);
        return false;
    }

    Worker = NewWorker<TLoadXML>(this);
    Worker->FileName = path;
    Worker->FileKind = kind;
    Worker->NotifyProgress = true;
    Worker->TakeSnapshot();
    connect(Worker, &TLoadXML::ProtocolLinesAdded, this, &TfrmLoadXML::AddProtocolLines);

    frmProgress->setWindowTitle(QStringLiteral("Загрузка файла: ") + name);
    frmProgress->pb->setRange(0, 3);
    frmProgress->pb->setValue(0);
    frmProgress->Label->setText(QStringLiteral("Инициализация... Может потребоваться несколько минут."));
    if (Worker->NotifyProgress) Worker->SetProgressDialog(frmProgress);
    Worker->start();
    frmProgress->exec();
    // The dialog may close on the thread's end before the last lines were handed over.
    Worker->wait();
    QCoreApplication::sendPostedEvents(Worker);
    return true;
}

void TfrmLoadXML::AddProtocolLines(const QStringList& lines) {
    AppendProtocolLines(lbProtocol, lines);
}

QStringList TfrmLoadXML::ProtocolLines() const {
    return ProtocolListLines(lbProtocol);
}

void TfrmLoadXML::bbSaveProtocolClick() {
    SaveProtocolLines(ProtocolLines(), this);
}

void TfrmLoadXML::FreeWorker() {
    if (!Worker) return;
    Worker->TerminateAndWait();
    delete Worker;
    Worker = nullptr;
}
