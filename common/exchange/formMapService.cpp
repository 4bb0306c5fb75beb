/*
 * Compares the current row of a tab's dataset with a map service's answer and writes the ticked
 * differences back. Showing a row fills the left boxes and notes its key; a request is then
 * started, and its reply or failure comes back later by signal to fill or empty the right boxes.
 * Keys of the shown, the queried and the answered row tie these steps together, so that a reply is
 * written to its own row. A run over the rows is a loop that returns whenever a request starts and
 * is entered again from the reply or failure, so its state lives in members.
 */
#include "common/exchange/formMapService.h"

#include "common/core/Plural.h"
#include "common/db/Connection.h"
#include "common/db/DataSet.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/ErrorMessage.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>
#include <stdexcept>

namespace {

// Appended to an error inside a run; the answer No ends the run, any other goes on with the next
// row.
const QString kContinueQuestion = QStringLiteral("\r\nПродолжить выполнение команды?");
// Wide enough for a cadastral number.
constexpr int kBoxWidth = 160;

} // namespace

// Builds the frame that does not depend on the lines: the number box in grid row 0, the rule, the
// progress bar and the buttons. The pure virtual methods cannot be called from here.
TfrmMapService::TfrmMapService(QSize clientSize, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Обновление информации с Росреестра"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    m_grid = new QGridLayout;
    // The two columns of boxes share the spare width; labels and check boxes keep their own.
    m_grid->setColumnStretch(1, 1);
    m_grid->setColumnStretch(3, 1);
    layout->addLayout(m_grid);
    m_grid->addWidget(new QLabel(QStringLiteral("Кадастровый номер:"), this), 0, 0);
    edCadastralNo = new QLineEdit(this);
    edCadastralNo->setObjectName(QStringLiteral("edCadastralNo"));
    edCadastralNo->setReadOnly(true);
    edCadastralNo->setMinimumWidth(kBoxWidth);
    m_grid->addWidget(edCadastralNo, 0, 1);
    layout->addStretch();

    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    layout->addWidget(rule);
    pb = new QProgressBar(this);
    pb->setObjectName(QStringLiteral("pb"));
    pb->setMaximumHeight(8);
    pb->setTextVisible(false);
    pb->setVisible(false);
    layout->addWidget(pb);

    auto* buttons = new QHBoxLayout;
    const auto button = [this, buttons](const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        // Push buttons in a QDialog are auto-default unless told otherwise; without this, Enter
        // could press one and start a replacement.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    btNext = button("btNext", "Следующий");
    buttons->addStretch();
    btCancel = button("btCancel", "Отмена");
    btReplace = button("btReplace", "Заменить");
    btReplaceAll = button("btReplaceAll", "Заменить все");
    layout->addLayout(buttons);
    connect(btNext, &QPushButton::clicked, this, [this] { btNextClick(); });
    connect(btCancel, &QPushButton::clicked, this, [this] { btCancelClick(); });
    connect(btReplace, &QPushButton::clicked, this, [this] { btReplaceClick(); });
    connect(btReplaceAll, &QPushButton::clicked, this, [this] { btReplaceAllClick(); });

    // The dialog owns the request; both outcomes arrive as signals, so no caller waits for them.
    Request = new MapServiceRequest(this);
    connect(Request, &MapServiceRequest::Replied, this, [this](const QString& text) { ServiceReplied(text); });
    connect(Request, &MapServiceRequest::Failed, this, [this](const QString& text) { ServiceFailed(text); });
    // Applied at the first showing, when the lines added after this constructor count in the size
    // hint.
    m_clientSize = clientSize;
}

TfrmMapService::~TfrmMapService() = default;

TfrmMapService::Line& TfrmMapService::AddLine(const QString& label, const QString& name, const QString& field,
                                              const QString& column, int width, bool hinted) {
    // A deque keeps references to its elements valid when it grows at the end, so the returned
    // Line stays usable while further lines are added.
    Line& line = m_lines.emplace_back();
    line.name = name;
    line.field = field;
    line.hinted = hinted;
    line.column = column;
    line.width = width;
    // Counted after the append: the first line gets row 1, below the cadastral number in row 0.
    const int row = int(m_lines.size());
    m_grid->addWidget(new QLabel(label, this), row, 0);
    line.left = new QLineEdit(this);
    line.left->setObjectName(QStringLiteral("ed") + name);
    line.check = new QCheckBox(QStringLiteral("->"), this);
    line.check->setObjectName(QStringLiteral("cb") + name);
    line.check->setChecked(true);
    line.right = new QLineEdit(this);
    line.right->setObjectName(QStringLiteral("ed") + name + QStringLiteral("2"));
    for (QLineEdit* box : {line.left, line.right}) {
        box->setReadOnly(true);
        box->setMinimumWidth(kBoxWidth);
    }
    m_grid->addWidget(line.left, row, 1);
    m_grid->addWidget(line.check, row, 2);
    m_grid->addWidget(line.right, row, 3);
    return line;
}

TfrmMapService::Line* TfrmMapService::FindLine(const QString& name) {
    for (Line& line : m_lines)
        if (line.name == name) return &line;
    return nullptr;
}

bool TfrmMapService::IsQuerying() const {
    return Request->IsRunning();
}

void TfrmMapService::SetBoxText(QLineEdit* box, const QString& text, bool hint) {
    box->setText(text);
    // A text longer than the box shows its beginning, not its end.
    box->setCursorPosition(0);
    // An empty tool tip also removes the hint left by an earlier row.
    box->setToolTip(hint ? text : QString());
}

// With the reply key null WriteShownRow refuses to write, and with the values null no line has
// anything to assign. The check boxes keep the user's choice from row to row.
void TfrmMapService::ClearServiceValues() {
    m_replyKey.clear();
    for (Line& line : m_lines) {
        SetBoxText(line.right, {}, false);
        line.value.clear();
    }
}

// --- showing ---------------------------------------------------------------------------------

void TfrmMapService::showEvent(QShowEvent* event) {
    if (!m_sized) {
        // The boxes keep their room whatever the font.
        m_sized = true;
        // Takes the larger of each dimension: a given 500 x 300 with a hint of 540 x 280 opens as
        // 540 x 300.
        resize(m_clientSize.expandedTo(sizeHint()));
    }
    QDialog::showEvent(event);
    FormShow();
}

// Closed in any way (Отмена, Esc, the window's cross): a run stops and no request stays open.
void TfrmMapService::hideEvent(QHideEvent* event) {
    // Dropped before the run ends, because FinishReplaceAll opens a message box during which a
    // reply could still be delivered.
    Request->Abort();
    if (m_running) {
        m_stop = true;
        FinishReplaceAll();
    }
    QDialog::hideEvent(event);
}

void TfrmMapService::FormShow() {
    // A format that passed the check is kept for later showings; after a failure it stays empty
    // and the next showing tries again.
    if (m_format.isEmpty()) {
        try {
            const QString format = LoadRequestFormat();
            // The number 0 only fills the format's place to see whether a valid address results;
            // nothing is requested with it.
            if (!ServiceRequestUrl(format, QStringLiteral("0")).isValid())
                throw std::runtime_error(BadRequestFormatText(format).toStdString());
            m_format = format;
        } catch (const std::exception& e) {
            // Without a format the stored values are still shown, but no request starts and the
            // run over the rows stays disabled.
            ShowCurrent();
            ClearServiceValues();
            UpdateButtons();
            ShowError(e);
            return;
        }
    }
    ShowCurrent();
    QueryService();
}

void TfrmMapService::ShowCurrent() {
    db::TDataSet* ds = DataSet();
    // The cursor stands on no row: past the end it goes to the last row, before the beginning to
    // the first. If there is still no row, the boxes are emptied below.
    if (ds && ds->active() && ds->recNo() <= 0) {
        if (ds->eof()) ds->last();
        if (ds->bof()) ds->first();
    }
    if (ds && ds->active() && ds->recNo() > 0) {
        // WriteShownRow writes by this key and compares the database path, so a database switched
        // since then is not written to.
        m_shownKey = ds->currentKey();
        m_shownDatabase = ds->connection()->path();
        ShowStoredValues();
        return;
    }
    // A null key keeps QueryService from asking and WriteShownRow from writing.
    m_shownKey.clear();
    SetBoxText(edCadastralNo, {}, false);
    for (Line& line : m_lines)
        SetBoxText(line.left, {}, false);
}

// Needs an open dataset on a row; ShowCurrent checks both before the call.
void TfrmMapService::ShowStoredValues() {
    db::TDataSet* ds = DataSet();
    SetBoxText(edCadastralNo, ds->fieldByName(QStringLiteral("CadastralNo2"))->asString(), false);
    for (Line& line : m_lines)
        SetBoxText(line.left, StoredText(line), line.hinted);
}

QString TfrmMapService::StoredText(const Line& line) const {
    return DataSet()->fieldByName(line.field)->asString();
}

// --- the service -----------------------------------------------------------------------------

void TfrmMapService::QueryService() {
    // The old request goes before the keys change, so that its reply is not taken for the new row.
    Request->Abort();
    m_queriedKey.clear();
    ClearServiceValues();
    const QString number = edCadastralNo->text().trimmed();
    // A row without a number, or no address to ask: nothing to compare.
    if (!m_shownKey.isNull() && !number.isEmpty() && !m_format.isEmpty()) {
        // Set before the start, so that the reply finds the key of its row.
        m_queriedKey = m_shownKey;
        Request->Start(ServiceRequestUrl(m_format, number), RequestFailureText() + number);
    }
    UpdateButtons();
}

void TfrmMapService::ServiceReplied(const QString& text) {
    const QVariant key = m_queriedKey;
    m_queriedKey.clear();
    if (!DataSet()) {
        ClearServiceValues(); // the database was closed meanwhile: the reply fits none of its rows
    } else {
        try {
            ShowServiceValues(text);
            // Set only after the whole reply was read; one that throws halfway leaves no key, and
            // its values are cleared.
            m_replyKey = key;
        } catch (const std::exception& e) {
            ClearServiceValues();
            ShowError(e);
        }
    }
    UpdateButtons();
    // An unreadable reply does not stop a run: without a reply key the row is passed over
    // unwritten.
    if (m_running) ContinueReplaceAll();
}

void TfrmMapService::ServiceFailed(const QString& message) {
    m_queriedKey.clear();
    ClearServiceValues();
    UpdateButtons();
    if (!m_running) {
        AppMessageBox(message, AppMsg::Error);
        return;
    }
    // The stop flag is tested first, so a run already told to stop ends without a question.
    // Otherwise going on leaves this row unwritten, since its values were cleared above.
    if (m_stop || AppMessageBox(message + kContinueQuestion, AppMsg::ErrorYesNo) == AppMsg::No)
        return FinishReplaceAll();
    ContinueReplaceAll();
}

// --- commands --------------------------------------------------------------------------------

void TfrmMapService::btNextClick() {
    if (m_running) return;
    try {
        if (db::TDataSet* ds = DataSet(); ds && ds->active()) ds->next();
        ShowCurrent();
        QueryService();
    } catch (const std::exception& e) {
        ShowError(e);
    }
}

void TfrmMapService::btReplaceClick() {
    if (m_running || IsQuerying()) return;
    m_updated = 0;
    // As a single replacement an error is shown and the dialog stays on the row.
    ReplaceCurrent(true);
}

void TfrmMapService::btCancelClick() {
    close();
}

// Returns false when there was nothing to write, which is no error; failures come as exceptions.
// The caller counts only the rows for which it returns true.
bool TfrmMapService::WriteShownRow() {
    // Only the row the service values were asked for, in the database they were asked in.
    if (!MayWrite() || m_replyKey.isNull() || m_replyKey != m_shownKey ||
        DataSet()->connection()->path() != m_shownDatabase)
        return false;
    std::vector<ServiceAssignment> values;
    for (const Line& line : m_lines) {
        if (!line.check->isEnabled() || !line.check->isChecked() || line.value.isNull()) continue;
        // Compared as shown in the boxes; a line that reads the same on both sides is not written.
        if (line.left->text() == line.right->text()) continue;
        // Texts are cut to their column: with width 5, "ABCDEFG" is written as "ABCDE". Width 0
        // passes the value on unchanged.
        values.emplace_back(line.column, line.width > 0 ? QVariant(line.value.toString().left(line.width)) : line.value);
    }
    if (values.empty()) return false;
    WriteServiceValues(*DataSet()->connection(), BaseTable(), m_shownKey.toLongLong(), values);
    return true;
}

// A false result ends a run. A row with nothing to write still counts as done and the cursor moves
// on.
bool TfrmMapService::ReplaceCurrent(bool single) {
    db::TDataSet* ds = DataSet();
    if (!ds || !ds->active()) return false;
    try {
        // An edit the user left in the tab is posted first; one the tab refuses stops here.
        if (!ds->checkBrowseMode()) return false;
        if (WriteShownRow()) {
            ++m_updated;
            // A run puts the reload off to FinishReplaceAll, so the dataset is not reloaded under
            // its loop for each row.
            if (!m_running) ReloadTab();
        }
    } catch (const std::exception& e) {
        if (single) {
            ShowError(e);
            return false;
        }
        // The row stays unchanged; the run goes on with the next one when the user wants it.
        if (AppMessageBox(ErrorText(e) + kContinueQuestion, AppMsg::ErrorYesNo) == AppMsg::No) return false;
    }
    try {
        const int before = ds->recNo();
        ds->next();
        // On the last row next() leaves the record number as it was: row 7 of 7 stays 7 and marks
        // the end.
        m_atEnd = ds->recNo() == before;
        ShowCurrent();
        // After the run's last row there is nothing left to write, so no request is made for it.
        if (!(m_running && m_atEnd)) QueryService();
    } catch (const std::exception& e) {
        ShowError(e);
        return false;
    }
    return true;
}

void TfrmMapService::btReplaceAllClick() {
    if (m_running) {
        // The run stops before its next row; a request on its way is dropped.
        m_stop = true;
        // An aborted request brings no reply to re-enter the loop, so the run is ended here;
        // otherwise the loop meets the flag before its next row.
        if (IsQuerying()) {
            Request->Abort();
            FinishReplaceAll();
        }
        return;
    }
    db::TDataSet* ds = DataSet();
    if (!ds || !ds->active() || ds->recNo() <= 0 || !MayWrite()) return;
    m_running = true;
    m_stop = false;
    m_atEnd = false;
    m_updated = 0;
    // Undone by enableControls in FinishReplaceAll; the tab does not follow the cursor during the
    // run.
    ds->disableControls();
    // Counts the rows from the current one to the last: at row 4 of 10 that is 7 steps.
    pb->setRange(0, ds->recordCount() - ds->recNo() + 1);
    pb->setValue(0);
    pb->setVisible(true);
    btReplaceAll->setText(QStringLiteral("Остановить"));
    UpdateButtons();
    // The shown row's reply, when it is still on its way, starts the run.
    if (!IsQuerying()) ContinueReplaceAll();
}

// Rows that need no request, such as those without a number, are handled in this loop one after
// another, without recursion.
void TfrmMapService::ContinueReplaceAll() {
    db::TDataSet* ds = DataSet();
    while (m_running) {
        if (m_stop || m_atEnd || !ds || !ds->active() || ds->recNo() <= 0) return FinishReplaceAll();
        pb->setValue(pb->value() + 1);
        // An error on the last row is only shown: there is no next row to ask about.
        const bool last = ds->recNo() >= ds->recordCount();
        if (!ReplaceCurrent(last)) return FinishReplaceAll();
        if (IsQuerying()) return; // its reply goes on with the run
    }
}

void TfrmMapService::FinishReplaceAll() {
    // Stopping and closing can both lead here; the guard keeps enableControls paired with its one
    // disableControls.
    if (!m_running) return;
    m_running = false;
    m_stop = false;
    // The dataset may be gone when the database was closed during the run.
    if (db::TDataSet* ds = DataSet()) ds->enableControls();
    btReplaceAll->setText(QStringLiteral("Заменить все"));
    // A failed reload is shown, and the rest of the ending still takes place.
    if (m_updated > 0) {
        try {
            ReloadTab();
            ShowCurrent();
        } catch (const std::exception& e) {
            ShowError(e);
        }
    }
    pb->setVisible(false);
    UpdateButtons();
    AppMessageBox(RecordsNoun().countedAfter(Participle(QStringLiteral("Обновлен")), m_updated) + u'.',
                  AppMsg::Information);
}

void TfrmMapService::UpdateButtons() {
    db::TDataSet* ds = DataSet();
    const bool rows = ds && ds->active() && ds->recNo() > 0;
    const bool ready = rows && MayWrite() && !IsQuerying();
    btNext->setEnabled(!m_running && rows);
    btReplace->setEnabled(!m_running && ready);
    // During a run this button is the stop and stays enabled. Starting one needs the format, since
    // the following rows have to be queried.
    btReplaceAll->setEnabled(m_running || (ready && !m_format.isEmpty()));
}
