/*
 * Builds and drives the window from which XML files are loaded, leaving the run itself to a
 * derived class. The window opens short, with just the choice of files, and ShowProtocol grows it
 * for the run. RunFiles gives the paths, RefusedForDoctype can turn one down, and RunWorker
 * processes one file at a time, its lines arriving in the list through a signal. One worker at
 * most is held, and it is freed before the next takes its place.
 */
#include "common/exchange/LoadXMLDialog.h"

#include "common/core/XmlFileKind.h"
#include "common/exchange/ImportFiles.h"
#include "common/ui/AppEvents.h"
#include "common/ui/FileChooser.h"
#include "common/ui/ProtocolFile.h"
#include "common/ui/ScreenWidth.h"
#include "common/ui/Worker.h"

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace {

constexpr int kWidth = 557;
// The protocol list; the room under it holds the buttons and what a derived dialog adds.
constexpr int kProtocolTop = 120;
constexpr int kProtocolListHeight = 276;

} // namespace

TLoadXMLDialog::TLoadXMLDialog(int protocolHeight, QWidget* parent)
    : QDialog(parent), m_protocolHeight(protocolHeight) {
    RegisterAppEvents();
    setWindowTitle(QStringLiteral("Загрузка данных из XML файлов"));
    setFont(QFont(QStringLiteral("Tahoma"), font().pointSize()));

    gbLoad = new QGroupBox(QStringLiteral("Загрузить         "), this);
    gbLoad->setGeometry(8, 4, kWidth - 16, 110);
    Panel3 = new QWidget(gbLoad);
    // At y = 0 the panel lies over the group box's title line, so the radio buttons stand beside
    // the title text.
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
    // The field is 557 - 16 - 60 = 481 pixels wide and ends at 493; the button after it starts at
    // 499, which leaves a gap of 6.
    edPath->setGeometry(12, 44, kWidth - 16 - 60, 22);
    btGetPath = new QPushButton(QStringLiteral("..."), gbLoad);
    btGetPath->setGeometry(kWidth - 16 - 42, 44, 28, 22);
    btFormLoad = new QPushButton(QStringLiteral("Загрузить данные..."), gbLoad);
    btFormLoad->setGeometry(kWidth - 16 - 172, 74, 158, 26);
    btFormLoad->setEnabled(false);

    lbProtocol = new QListWidget(this);
    lbProtocol->setGeometry(8, kProtocolTop, kWidth - 16, kProtocolListHeight);
    lbProtocol->setUniformItemSizes(true); // long protocols stay quick to show
    bbSaveProtocol = new QPushButton(QStringLiteral("Сохранить протокол..."), this);
    // Measured from the full protocol height, not the current one, so the buttons need no moving
    // when the dialog grows.
    bbSaveProtocol->setGeometry(8, m_protocolHeight - 36, 170, 27);
    bbClose = new QPushButton(QStringLiteral("Закрыть"), this);
    bbClose->setGeometry(kWidth - 8 - 100, m_protocolHeight - 36, 100, 27);

    connect(edPath, &QLineEdit::textChanged, this, &TLoadXMLDialog::edPathChange);
    connect(btGetPath, &QPushButton::clicked, this, &TLoadXMLDialog::btGetPathClick);
    connect(btFormLoad, &QPushButton::clicked, this, &TLoadXMLDialog::btFormLoadClick);
    connect(bbSaveProtocol, &QPushButton::clicked, this, &TLoadXMLDialog::bbSaveProtocolClick);
    connect(bbClose, &QPushButton::clicked, this, &QDialog::reject);

    SetHeight(kChoiceHeight);
}

// The worker goes here, while the protocol list its lines are sent to still exists; the child
// widgets are deleted later, by the base class.
TLoadXMLDialog::~TLoadXMLDialog() {
    FreeWorker();
}

int TLoadXMLDialog::ProtocolBottom() const {
    return lbProtocol->geometry().bottom();
}

void TLoadXMLDialog::SetHeight(int height) {
    setFixedSize(kWidth, height);
}

void TLoadXMLDialog::ShowProtocol() {
    // The dialog was centred on the main window in its short height: grown, it keeps its centre and
    // stays on the screen, so that its buttons under the protocol are not below the screen's edge.
    const QPoint centre = geometry().center();
    // Resizing keeps the top left corner and so shifts the centre, which is why the centre is
    // taken first: growing from 150 to 450 would move it 150 pixels down.
    SetHeight(m_protocolHeight);
    KeepWithinScreen(this, centre);
}

// Each showing starts afresh with an empty protocol and Loaded cleared, but the path and the radio
// choice of the previous showing are kept.
void TLoadXMLDialog::showEvent(QShowEvent* event) {
    btFormLoad->setEnabled(false);
    bbSaveProtocol->setEnabled(false);
    lbProtocol->clear();
    // Enables loading again when a path is left from an earlier showing.
    edPathChange();
    SetHeight(kChoiceHeight);
    Loaded = false;
    // Comes after SetHeight, since rect() must already have the short height for the centring to
    // be right.
    if (parentWidget()) move(parentWidget()->window()->geometry().center() - rect().center());
    QDialog::showEvent(event);
}

// The protocol can be saved once the thread's end has been announced; showEvent disables the
// button again. Other events go on to QDialog.
bool TLoadXMLDialog::event(QEvent* event) {
    if (event->type() == WM_THREAD_DONE) {
        bbSaveProtocol->setEnabled(true);
        return true;
    }
    return QDialog::event(event);
}

void TLoadXMLDialog::edPathChange() {
    btFormLoad->setEnabled(!edPath->text().isEmpty());
}

void TLoadXMLDialog::btGetPathClick() {
    const QString path =
        ChooseOpenFile(QString(), edPath->text(), QStringLiteral("Файлы XML (*.xml)|*.xml"), this);
    if (!path.isEmpty()) edPath->setText(QDir::toNativeSeparators(path));
}

// Reads the controls at the moment of the call. The two radio buttons share a parent and exclude
// each other, so rbFile alone decides.
QStringList TLoadXMLDialog::RunFiles() const {
    return ImportFileList(edPath->text(), !rbFile->isChecked(), QStringLiteral("*.xml"));
}

bool TLoadXMLDialog::RefusedForDoctype(const QString& path, const QString& prefix) {
    if (!XMLFileHoldsDoctype(path)) return false;
    AddProtocolLines({prefix + QStringLiteral("!!! Документ содержит определение типа документа (DOCTYPE), "
                                              "которого в списках не бывает")});
    return true;
}

// Takes ownership of the worker, which must not be the one already held, as FreeWorker deletes
// that first. The signal is connected before the thread starts, so that no early line is lost. The
// call returns when the file is done, but the worker stays readable through Worker.
void TLoadXMLDialog::RunWorker(::Worker* worker, const QString& path) {
    FreeWorker();
    Worker = worker;
    connect(worker, &::Worker::ProtocolLinesAdded, this, &TLoadXMLDialog::AddProtocolLines);
    RunImportWorker(*worker, path);
}

void TLoadXMLDialog::AddProtocolLines(const QStringList& lines) {
    AppendProtocolLines(lbProtocol, lines);
}

QStringList TLoadXMLDialog::ProtocolLines() const {
    return ProtocolListLines(lbProtocol);
}

void TLoadXMLDialog::bbSaveProtocolClick() {
    SaveProtocolLines(ProtocolLines(), this);
}

// The thread must have ended before its object is deleted. Clearing the pointer lets RunWorker and
// the destructor call this with no worker held.
void TLoadXMLDialog::FreeWorker() {
    if (!Worker) return;
    Worker->TerminateAndWait();
    delete Worker;
    Worker = nullptr;
}
