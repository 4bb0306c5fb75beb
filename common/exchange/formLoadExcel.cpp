/*
 * Lets the user pick an Excel workbook, previews its first rows in a grid, and loads it, or all
 * workbooks of its folder, into a dataset. ShowExcelImport sets the target and shows the dialog;
 * OpenPreview fills the grid and unlocks the row edits and the load button. btFormLoadClick then
 * has the columns matched in frmRelationExcel and calls StartWorker for one file after another,
 * each with a new worker whose messages go to the protocol list. The matched relations and the two
 * row numbers apply to every file of the batch, though only the chosen workbook is previewed.
 */
#include "common/exchange/formLoadExcel.h"

#include "common/core/FloatFormat.h"
#include "common/db/Connection.h"
#include "common/exchange/ImportFiles.h"
#include "common/exchange/PreviewReader.h"
#include "common/exchange/formRelationExcel.h"
#include "common/grid/VantDBGrid.h"
#include "common/ui/AppEvents.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/ErrorMessage.h"
#include "common/ui/FileChooser.h"
#include "common/ui/ProtocolFile.h"
#include "common/ui/Worker.h"
#include "common/ui/formProgress.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

TfrmLoadExcel* frmLoadExcel = nullptr;
TfrmLoadQuestion* frmLoadQuestion = nullptr;

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 520;
// Differs from QDialog's Accepted (1) and Rejected (0), so a close by the buttons, or after a load
// with nothing to report, can be told from both.
constexpr int kCloseResult = 11;
constexpr int kMaxRow = 99; // the row edits take two digits

} // namespace

TfrmLoadExcel::TfrmLoadExcel(QWidget* parent) : QDialog(parent) {
    RegisterAppEvents();
    setWindowTitle(QStringLiteral("Загрузка данных из Excel"));
    BaseCaption = windowTitle();
    setFixedSize(kWidth, kHeight);

    gbLoad = new QGroupBox(QStringLiteral("Загрузить         "), this);
    gbLoad->setGeometry(8, 4, kWidth - 16, 112);
    // The two choices lie over the title line of the group box; the spaces at the end of its title
    // widen the gap they sit in.
    auto* choice = new QWidget(gbLoad);
    choice->setGeometry(72, 0, 300, 18);
    rbFile = new QRadioButton(QStringLiteral("Один файл"), choice);
    rbFile->setGeometry(0, 0, 100, 18);
    rbFile->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("Все файлы из папки"), choice);
    RadioButton2->setGeometry(110, 0, 180, 18);
    auto* pathLabel = new QLabel(QStringLiteral("Расположение файлов"), gbLoad);
    pathLabel->setGeometry(12, 22, 300, 16);
    // Read-only, since the path changes only through btGetPathClick, which also renews the
    // preview.
    edPath = new QLineEdit(gbLoad);
    edPath->setReadOnly(true);
    edPath->setGeometry(12, 40, kWidth - 16 - 60, 22);
    btGetPath = new QPushButton(QStringLiteral("..."), gbLoad);
    btGetPath->setGeometry(kWidth - 16 - 42, 40, 28, 22);
    // Each label as wide as its text, its row edit right after it.
    auto* headerLabel = new QLabel(QStringLiteral("Названия столбцов в строке №"), gbLoad);
    headerLabel->setGeometry(12, 76, headerLabel->sizeHint().width(), 18);
    udRowHeader = new QSpinBox(gbLoad);
    udRowHeader->setGeometry(headerLabel->geometry().right() + 4, 74, 44, 22);
    auto* loadLabel = new QLabel(QStringLiteral("Загружать со строки №"), gbLoad);
    loadLabel->setGeometry(udRowHeader->geometry().right() + 10, 76, loadLabel->sizeHint().width(), 18);
    udRowLoad = new QSpinBox(gbLoad);
    udRowLoad->setGeometry(loadLabel->geometry().right() + 4, 74, 44, 22);
    // The edit inside each spin box is read-only, so a row changes by steps and never passes
    // through a half-typed number. Both boxes stay disabled, with a single value each, until
    // OpenPreview knows how many rows there are.
    for (QSpinBox* box : {udRowHeader, udRowLoad}) {
        box->findChild<QLineEdit*>()->setReadOnly(true);
        box->setEnabled(false);
    }
    udRowHeader->setRange(1, 1);
    udRowLoad->setRange(2, 2);
    btFormLoad = new QPushButton(QStringLiteral("Загрузить данные..."), gbLoad);
    btFormLoad->setGeometry(kWidth - 16 - 162, 72, 158, 26);
    btFormLoad->setEnabled(false);

    PageControl = new QTabWidget(this);
    PageControl->setGeometry(8, 122, kWidth - 16, kHeight - 130);
    tsPreview = new QWidget;
    tsProtocol = new QWidget;
    PageControl->addTab(tsPreview, QStringLiteral("Данные в таблице Excel"));
    PageControl->addTab(tsProtocol, QStringLiteral("Протокол загрузки"));

    auto* previewLayout = new QVBoxLayout(tsPreview);
    Grid = new TVantDBGrid(tsPreview);
    Grid->setObjectName(QStringLiteral("ExcelData"));
    Grid->SetDefaultRowHeight(18);
    Grid->SetDefaultColWidth(80);
    Grid->SetColCount(16);
    Grid->SetFixedRows(1);
    Grid->Header.TitleRow = 0;
    Grid->SetFixedCols(1);
    Grid->SetColWidth(0, 30);
    Grid->SetOptions((kDefaultGridOptions & ~TGridOptions(goRangeSelect)) | goColSizing | goTabs |
                     goDrawFocusSelected);
    previewLayout->addWidget(Grid);
    bbClosePreview = new QPushButton(QStringLiteral("Закрыть"), tsPreview);
    auto* previewButtons = new QHBoxLayout;
    previewButtons->addStretch();
    previewButtons->addWidget(bbClosePreview);
    previewLayout->addLayout(previewButtons);

    auto* protocolLayout = new QVBoxLayout(tsProtocol);
    lbProtocol = new QListWidget(tsProtocol);
    lbProtocol->setUniformItemSizes(true); // long protocols stay quick to show
    protocolLayout->addWidget(lbProtocol);
    bbSaveProtocol = new QPushButton(QStringLiteral("Сохранить протокол..."), tsProtocol);
    bbClose = new QPushButton(QStringLiteral("Закрыть"), tsProtocol);
    auto* protocolButtons = new QHBoxLayout;
    protocolButtons->addWidget(bbSaveProtocol);
    protocolButtons->addStretch();
    protocolButtons->addWidget(bbClose);
    protocolLayout->addLayout(protocolButtons);

    // The fixed column numbers the rows; the header cells carry the sheet's column numbers.
    Grid->Column(0).Field.SetKind(VantKind::RowNumber);
    Grid->Column(0).Field.SetAlignment(2);
    for (int c = 1; c < Grid->GetColCount(); ++c)
        Grid->GetHeaderCell(c, 0)->Text = QString::number(c);

    connect(btGetPath, &QPushButton::clicked, this, &TfrmLoadExcel::btGetPathClick);
    connect(btFormLoad, &QPushButton::clicked, this, &TfrmLoadExcel::btFormLoadClick);
    connect(bbSaveProtocol, &QPushButton::clicked, this, &TfrmLoadExcel::bbSaveProtocolClick);
    connect(bbClose, &QPushButton::clicked, this, [this] { done(kCloseResult); });
    connect(bbClosePreview, &QPushButton::clicked, this, [this] { done(kCloseResult); });
    connect(udRowHeader, &QSpinBox::valueChanged, this, &TfrmLoadExcel::udRowHeaderChanged);
    connect(udRowLoad, &QSpinBox::valueChanged, this, &TfrmLoadExcel::udRowLoadChanged);
}

TfrmLoadExcel::~TfrmLoadExcel() {
    // The last worker outlives its load, so it has to be stopped and deleted here.
    FreeWorker();
}

void TfrmLoadExcel::showEvent(QShowEvent* event) {
    setWindowTitle(TerritoryName.isEmpty() ? BaseCaption
                                           : BaseCaption + QStringLiteral(" [") + TerritoryName + u']');
    PageControl->setCurrentWidget(tsPreview);
    bbClose->setEnabled(false);
    bbSaveProtocol->setEnabled(false);
    QDialog::showEvent(event);
}

// Each way of closing ends here, Esc included, so the territory lasts for one showing: without a
// new one from the caller the next caption is the bare one.
void TfrmLoadExcel::done(int result) {
    TerritoryName.clear();
    QDialog::done(result);
}

// The protocol can be saved and closed from its own page only after this event; showEvent disables
// both buttons again.
bool TfrmLoadExcel::event(QEvent* event) {
    if (event->type() == WM_THREAD_DONE) {
        bbClose->setEnabled(true);
        bbSaveProtocol->setEnabled(true);
        return true;
    }
    return QDialog::event(event);
}

void TfrmLoadExcel::btGetPathClick() {
    const QString path = ChooseOpenFile(QString(), edPath->text(),
                                        QStringLiteral("Файлы Excel (*.xls;*.xlsx)|*.xls;*.xlsx"), this);
    // A cancelled choice keeps the earlier path and its preview.
    if (path.isEmpty()) return;
    edPath->setText(QDir::toNativeSeparators(path));
    FileName = path;
    PageControl->setCurrentWidget(tsPreview);
    OpenPreview(path);
}

int TfrmLoadExcel::ShownRows() const {
    // The heading row is not counted: a grid of 31 rows with one fixed row shows 30.
    return Grid->GetRowCount() - Grid->GetFixedRows();
}

// Returns true only once the grid is filled. The refusals and failures return before the grid or
// the row edits are touched, so an earlier preview stays as it was.
bool TfrmLoadExcel::OpenPreview(const QString& path) {
    if (path.isEmpty()) return false;
    // The open database is never read as a workbook: closing the file would drop the
    // connection's locks on it.
    if (db::IsOpenDatabaseFile(path)) {
        AppMessageBox(QStringLiteral("Ошибка открытия файла \"") + path +
                          QStringLiteral("\"\r\nФайл открыт в программе как база данных."),
                      AppMsg::Error);
        return false;
    }
    const std::unique_ptr<TPreviewReader> reader(NewWorker<TPreviewReader>(path, kPreviewRows));
    if (frmProgress) {
        frmProgress->setWindowTitle(QStringLiteral("Чтение файла: ") + ImportFileName(path));
        // An empty range makes the bar a busy indicator, as the reader's progress has no known
        // total here.
        frmProgress->pb->setRange(0, 0);
        frmProgress->Label->setText(QStringLiteral("Чтение первых строк файла..."));
        reader->SetProgressDialog(frmProgress);
        reader->start();
        // The modal loop keeps the window alive during the read. Without a progress dialog the
        // wait below simply blocks until the reader is through.
        frmProgress->exec();
    } else {
        reader->start();
    }
    reader->wait();
    // Events posted to the reader may still be queued in this thread after its end; they are
    // delivered now, before its result is looked at and the reader is deleted.
    QCoreApplication::sendPostedEvents(reader.get());
    if (!reader->Failure.isEmpty()) {
        AppMessageBox(QStringLiteral("Ошибка открытия файла \"") + path + QStringLiteral("\"\r\n") + reader->Failure,
                      AppMsg::Error);
        return false;
    }
    if (reader->WasCancelled) return false;
    const std::vector<excel::SheetRow>& rows = reader->Head.rows;
    const int columns = reader->Head.columnCount;
    const int lastRow = reader->Head.rowCount;
    Grid->SetColCount(columns + 1);
    Grid->Column(0).Field.SetKind(VantKind::RowNumber);
    Grid->Column(0).Field.SetAlignment(2);
    Grid->SetColWidth(0, 30);
    for (int c = 1; c <= columns; ++c)
        Grid->GetHeaderCell(c, 0)->Text = QString::number(c);
    // One row is kept under the heading even for an empty sheet: a lastRow of 0 gives 2 grid rows.
    Grid->SetRowCount(std::max(1, lastRow) + 1);
    // Rows may be missing from the list or hold fewer cells than the sheet has columns, so the old
    // texts are wiped first; otherwise the previous workbook would show through the gaps.
    for (int r = 1; r <= lastRow; ++r)
        for (int c = 1; c <= columns; ++c)
            Grid->SetCells(c, r, QString());
    // Each cell is shown as the workbook holds it: a code kept as text is a text however many
    // digits it has, cut at its cell's edge; only a number too wide shows the no-room mark. A
    // number's shown text keeps 15 digits, as a spreadsheet's does; its hint gives every digit.
    for (const excel::SheetRow& row : rows)
        for (std::size_t c = 0; c < row.cells.size(); ++c) {
            const excel::SheetCell& cell = row.cells[c];
            const bool number = cell.kind == excel::CellKind::Number;
            // Sheet indexes start at 0 and the grid has one heading row and one number column, so
            // cell 0 of row 0 lands in column 1, row 1. A grid row is thereby the sheet's row
            // number.
            Grid->SetCells(int(c) + 1, row.index + 1, cell.text, number ? CellContent::Number : CellContent::Text,
                           number ? WholeNumberText(cell.number) : QString());
        }

    btFormLoad->setEnabled(true);
    udRowHeader->setEnabled(true);
    udRowLoad->setEnabled(true);
    // Changing ranges and values would fire both slots, which move the grid's current row and
    // alter the other edit while the limits are half set.
    udRowHeader->blockSignals(true);
    udRowLoad->blockSignals(true);
    // With 30 shown rows the header may be 1 to 29 and the first data row 2 to 30; with 200 the
    // limits are 98 and 99. A single row gives 1 and 2, so the data row may then lie below the
    // last shown one.
    udRowHeader->setRange(1, std::clamp(ShownRows() - 1, 1, kMaxRow - 1));
    udRowHeader->setValue(1);
    udRowLoad->setRange(2, std::clamp(ShownRows(), 2, kMaxRow));
    udRowLoad->setValue(2);
    udRowHeader->blockSignals(false);
    udRowLoad->blockSignals(false);
    return true;
}

void TfrmLoadExcel::udRowHeaderChanged(int row) {
    // At least one shown row stays below the header; the first data row stays below it.
    udRowLoad->setMinimum(row + 1);
    if (udRowLoad->value() <= row) udRowLoad->setValue(row + 1);
    // Raising the load row fires udRowLoadChanged, which moves the grid there, so this comes last:
    // with the header set to 5 and the load row at 3, the grid goes to 6 and then back to 5.
    Grid->SetRow(row);
}

void TfrmLoadExcel::udRowLoadChanged(int row) {
    Grid->SetRow(row);
}

QStringList TfrmLoadExcel::HeaderTexts() const {
    QStringList texts;
    // Column 0 holds the row numbers and is left out, so the text at index 0 belongs to the
    // sheet's first column.
    for (int c = 1; c < Grid->GetColCount(); ++c)
        texts << Grid->Cells(c, udRowHeader->value());
    return texts;
}

void TfrmLoadExcel::btFormLoadClick() {
    int started = 0;
    try {
        // Column pairs survive between loads into the same dataset. LastDataSet changes only after
        // a confirmed load, so pairs made for a new dataset and then given up are cleared at the
        // next click.
        if (DataSet != LastDataSet) frmRelationExcel->ClearPairs();
        frmRelationExcel->ExcelColumns = HeaderTexts();
        frmRelationExcel->DataSet = DataSet;
        const bool accepted = frmRelationExcel->ShowModal() == QDialog::Accepted;
        // ConfirmBatch is optional and asked once for the batch, after the columns are accepted;
        // when unset, the load goes ahead.
        if (accepted && (!ConfirmBatch || ConfirmBatch(ImportKind))) {
            LastDataSet = DataSet;
            // Workers get the address of the relation dialog's own array, not a copy, so it must
            // stay unchanged while they run.
            const RelationArray* relations = &frmRelationExcel->Relations;
            for (const QString& path :
                 ImportFileList(edPath->text(), !rbFile->isChecked(), QStringLiteral("*.xls*"))) {
                ++started;
                StartWorker(path, relations, started == 1);
                // Checked after each file, so a cancel drops the files still to come but not what
                // was done before it.
                if (frmProgress && frmProgress->Cancelled) break;
            }
            // Nothing but the headings of the workbooks: the dialog has done its work.
            if (lbProtocol->count() <= started) {
                // Each file started adds one heading line, so three files with three lines had
                // nothing to report, while a fourth line keeps the dialog open. The return keeps
                // FinishBatch from being called again below.
                if (FinishBatch) FinishBatch();
                done(kCloseResult);
                return;
            }
        }
    } catch (const std::exception& e) {
        // An exception ends the whole batch, not just its file, and becomes a protocol line.
        AddProtocolLines({QStringLiteral("!!! Загрузка прервана: ") + ErrorLine(e)});
    }
    // Reached also when the columns were not accepted or a load threw, so FinishBatch must cope
    // with a batch in which nothing was loaded.
    if (FinishBatch) FinishBatch();
}

void TfrmLoadExcel::StartWorker(const QString& path, const RelationArray* relations, bool firstOfBatch) {
    if (path.isEmpty()) return;
    if (firstOfBatch) {
        // Only the first file clears the protocol, so the lines of one batch add up in the list.
        lbProtocol->clear();
        m_tableReplaced = false;
    }
    const QString name = ImportFileName(path);
    AddProtocolLines({QStringLiteral("*** Загрузка файла: ") + name});
    PageControl->setCurrentWidget(tsProtocol);
    // The previous file's worker is kept until here, as its results are read after the run.
    FreeWorker();
    if (db::IsOpenDatabaseFile(path)) {
        AddProtocolLines({QStringLiteral("!!! Файл открыт в программе как база данных")});
        return;
    }

    Worker = NewWorker<TLoadExcelData>(this);
    Worker->FileName = path;
    Worker->ImportKind = ImportKind;
    Worker->CategoryID = CategoryID;
    Worker->Relations = relations;
    Worker->NotifyProgress = true;
    Worker->HeaderRow = udRowHeader->value();
    Worker->FirstDataRow = udRowLoad->value();
    // A workbook that was refused or undone has not replaced the table: the next one does.
    Worker->FirstOfBatch = !m_tableReplaced;
    // Called after the common settings and before the run, so the hook can add to them or override
    // them.
    if (PrepareWorker) PrepareWorker(*Worker);
    connect(Worker, &TLoadExcelData::ProtocolLinesAdded, this, &TfrmLoadExcel::AddProtocolLines);
    RunImportWorker(*Worker, path);
    // If the first file is refused and the second replaces the table, both run with FirstOfBatch
    // true and the third with false, so it does not count as the first again.
    if (Worker->TableReplaced) m_tableReplaced = true;
}

void TfrmLoadExcel::AddProtocolLines(const QStringList& lines) {
    AppendProtocolLines(lbProtocol, lines);
}

QStringList TfrmLoadExcel::ProtocolLines() const {
    return ProtocolListLines(lbProtocol);
}

void TfrmLoadExcel::bbSaveProtocolClick() {
    SaveProtocolLines(ProtocolLines(), this);
}

void TfrmLoadExcel::FreeWorker() {
    if (!Worker) return;
    // The thread must have ended before its object is deleted. Clearing the pointer afterwards
    // makes a repeated call harmless.
    Worker->TerminateAndWait();
    delete Worker;
    Worker = nullptr;
}

TfrmLoadQuestion::TfrmLoadQuestion(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Загрузка данных"));
    auto* layout = new QVBoxLayout(this);
    rbDelete = new QRadioButton(QStringLiteral("Удалить данные перед загрузкой"), this);
    rbAdd = new QRadioButton(QStringLiteral("Добавить к имеющимся данным"), this);
    // Adding is preselected, so deleting the existing data takes a deliberate choice.
    rbAdd->setChecked(true);
    layout->addWidget(rbDelete);
    layout->addWidget(rbAdd);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QDialogButtonBox::Ok);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

bool ShowExcelImport(int importKind, db::TDataSet* dataSet, const QString& territory, int categoryId,
                     const std::optional<QString>& territoryMask) {
    if (!frmLoadExcel || !frmRelationExcel) return false;
    frmLoadExcel->ImportKind = importKind;
    // Without a mask the one from the previous call stays in force.
    if (territoryMask) frmLoadExcel->TerritoryMask = *territoryMask;
    frmLoadExcel->DataSet = dataSet;
    frmLoadExcel->TerritoryName = territory;
    frmLoadExcel->CategoryID = categoryId;
    // Clears the result of an earlier showing: if the user closes the dialog without reaching the
    // column matching, an old Accepted would otherwise be returned.
    frmRelationExcel->setResult(QDialog::Rejected);
    frmLoadExcel->ShowModal();
    // True means that the column matching was last accepted, not that rows were loaded:
    // ConfirmBatch may still have declined, or a file failed.
    return frmRelationExcel->result() == QDialog::Accepted;
}
