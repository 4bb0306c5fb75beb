#include "common/exchange/formSaveXML.h"

#include "common/core/DateFormat.h"
#include "common/core/FileNames.h"
#include "common/db/Connection.h"
#include "common/db/DataSet.h"
#include "common/db/Field.h"
#include "common/db/Statement.h"
#include "common/ui/AppEvents.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/DBEdit.h"
#include "common/ui/ErrorMessage.h"
#include "common/ui/FileChooser.h"
#include "common/ui/formProgress.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>
#include <cmath>

TfrmSaveXML* frmSaveXML = nullptr;

namespace {

constexpr int kRecipientCodeLength = 12;

QLabel* NewLabel(const QString& text, QWidget* parent) {
    return new QLabel(text, parent);
}

// A label as a refusal names its field: without the mark of a required field.
QString FieldName(QString label) {
    if (label.endsWith(QStringLiteral(" *"))) label.chop(2);
    return label;
}

} // namespace

TfrmSaveXML::TfrmSaveXML(SaveXMLSetup setup, QWidget* parent) : QDialog(parent), m_setup(std::move(setup)) {
    RegisterAppEvents();
    setWindowTitle(QStringLiteral("Выгрузка УПКСЗ и КСЗ в XML"));
    // Room for the long names of organisations and documents.
    setMinimumWidth(680);
    auto* layout = new QVBoxLayout(this);

    GroupBox4 = EditGroup(layout, QStringLiteral("Дата определения кадастровой стоимости (01.01.20xx) *"),
                          {{u"", "Date", &DBEdit2}});
    DBEdit2->Label = QStringLiteral("Дата определения кадастровой стоимости");
    DateTimePicker2 = MakeDatePicker(DBEdit2);
    GroupBox1 = EditGroup(layout, QStringLiteral("Документ, удостоверяющий кадастровую стоимость"),
                          {{u"Номер документа", "NDoc", &DBEdit3},
                           {u"Наименование документа", "NameDoc", &DBEdit4},
                           {u"Дата документа", "DateDoc", &DBEdit5}});
    DateTimePicker5 = MakeDatePicker(DBEdit5);
    GroupBox2 = EditGroup(layout, QStringLiteral("Отправитель информации"),
                          {{u"Код", "SenderKod", &DBEdit6},
                           {u"Наименование организации *", "SenderName", &DBEdit7},
                           {u"Должность", "Appointment", &DBEdit8},
                           {u"Фамилия Имя Отчество", "FIO", &DBEdit9},
                           {u"Электронная почта", "EMail", &DBEdit10},
                           {u"Телефон", "Telephone", &DBEdit11}});
    GroupBox3 = EditGroup(layout, QStringLiteral("Получатель информации"),
                          {{u"Код получателя *", "RecipientKod", &DBEdit12},
                           {u"Наименование получателя", "RecipientName", &DBEdit13}});

    cbDivXMLReg = new QCheckBox(QStringLiteral("Выгружать кадастровые округа в разные файлы"), this);
    layout->addWidget(cbDivXMLReg);
    auto* dates = new QHBoxLayout;
    cbSaveDataXML = new QCheckBox(QStringLiteral("Выгружать по датам"), this);
    lbStart = NewLabel(QStringLiteral("с:"), this);
    dtpStart = new QDateEdit(QDate::currentDate().addDays(-7), this);
    lbEnd = NewLabel(QStringLiteral("по:"), this);
    dtpEnd = new QDateEdit(QDate::currentDate(), this);
    for (QDateEdit* picker : {dtpStart, dtpEnd}) {
        picker->setCalendarPopup(true);
        picker->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    dates->addWidget(cbSaveDataXML);
    dates->addWidget(lbStart);
    dates->addWidget(dtpStart);
    dates->addWidget(lbEnd);
    dates->addWidget(dtpEnd);
    dates->addStretch();
    layout->addLayout(dates);
    cbZeroNoSave = new QCheckBox(QStringLiteral("ВИ с нулями не выгружать"), this);
    layout->addWidget(cbZeroNoSave);
    // The choice between exports by cadastral blocks or without is the building program's; it
    // shows only with its cost results.
    rbBreak = new QRadioButton(QStringLiteral("С разбивкой по кадастровым кварталам"), this);
    rbNoBreak = new QRadioButton(QStringLiteral("Без разбивки по кадастровым кварталам"), this);
    rbBreak->hide();
    rbNoBreak->hide();
    layout->addWidget(rbBreak);
    layout->addWidget(rbNoBreak);
    bbExport = new QPushButton(QStringLiteral("Выгрузить в XML"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bbExport);
    layout->addLayout(buttons);

    m_edits = {DBEdit2, DBEdit3, DBEdit4, DBEdit5, DBEdit6, DBEdit7, DBEdit8, DBEdit9, DBEdit10, DBEdit11, DBEdit12, DBEdit13};
    DBEdit2->installEventFilter(this);
    DBEdit5->installEventFilter(this);
    connect(cbDivXMLReg, &QCheckBox::clicked, this, &TfrmSaveXML::cbDivXMLRegClick);
    connect(cbSaveDataXML, &QCheckBox::toggled, this, &TfrmSaveXML::cbSaveDataXMLClick);
    for (QRadioButton* button : {rbBreak, rbNoBreak})
        connect(button, &QRadioButton::clicked, this, &TfrmSaveXML::rbBreakClick);
    connect(bbExport, &QPushButton::clicked, this, &TfrmSaveXML::bbExportClick);
    cbSaveDataXMLClick();
}

TfrmSaveXML::~TfrmSaveXML() {
    FreeWorker();
}

int TfrmSaveXML::ExportCostResults() {
    cbDivXMLReg->setVisible(true);
    cbZeroNoSave->setVisible(false);
    rbBreak->setVisible(m_setup.blockBreakChoice);
    rbNoBreak->setVisible(m_setup.blockBreakChoice);
    ExportMode = -1;
    return ShowModal();
}

int TfrmSaveXML::ExportDictionary(int categoryID) {
    cbDivXMLReg->setVisible(false);
    rbBreak->setVisible(false);
    rbNoBreak->setVisible(false);
    ExportMode = 2;
    CategoryID = categoryID;
    cbZeroNoSave->setVisible(categoryID == 3);
    return ShowModal();
}

QGroupBox* TfrmSaveXML::EditGroup(QBoxLayout* layout, const QString& caption, std::initializer_list<EditRow> rows) {
    auto* box = new QGroupBox(caption, this);
    auto* grid = new QGridLayout(box);
    int row = 0;
    for (const EditRow& r : rows) {
        *r.edit = new TDBEdit(box);
        (*r.edit)->SetDataField(m_setup.projectData, QString::fromLatin1(r.field));
        (*r.edit)->Label = FieldName(QString::fromUtf16(r.label));
        grid->addWidget(NewLabel(QString::fromUtf16(r.label), box), row, 0);
        grid->addWidget(*r.edit, row++, 1);
    }
    grid->setColumnStretch(1, 1);
    layout->addWidget(box);
    return box;
}

// A drop-down button beside a date edit, in its group's grid.
QToolButton* TfrmSaveXML::MakeDatePicker(TDBEdit* edit) {
    auto* box = edit->parentWidget();
    auto* button = new QToolButton(box);
    auto* grid = static_cast<QGridLayout*>(box->layout());
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(grid->indexOf(edit), &row, &column, &rowSpan, &columnSpan);
    grid->addWidget(button, row, 2);
    button->setArrowType(Qt::DownArrow);
    button->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(button);
    auto* calendar = new QCalendarWidget(menu);
    auto* action = new QWidgetAction(menu);
    action->setDefaultWidget(calendar);
    menu->addAction(action);
    button->setMenu(menu);
    // Dropping down posts the row and shows the field's day, or today when it is empty: the day
    // typed into the edit when it is one; a text that is no day gives way to the pick. The
    // calendar takes the keys at once, so that the arrows move over its days from the first.
    connect(menu, &QMenu::aboutToShow, this, [this, edit, calendar] {
        calendar->setFocus(Qt::PopupFocusReason);
        if (mayWrite()) edit->UpdateRecordOrRevert();
        if (!PostRow()) return;
        const db::TField* field = edit->Field();
        calendar->setSelectedDate(field && !field->isNull() ? DateFromDays(field->asFloat()) : QDate::currentDate());
    });
    // A day clicked, or reached with the keys and taken with Enter or Return, closes up the
    // calendar and is stored; Esc closes it with nothing stored.
    const auto pick = [this, edit, menu](QDate date) { StorePickedDay(edit, menu, date); };
    connect(calendar, &QCalendarWidget::clicked, this, pick);
    connect(calendar, &QCalendarWidget::activated, this, pick);
    return button;
}

// Closes up a date's calendar and stores the day picked in it, cut to the whole day.
void TfrmSaveXML::StorePickedDay(TDBEdit* edit, QMenu* menu, QDate date) {
    menu->close();
    if (!mayWrite()) return;
    try {
        if (!m_setup.projectData->isEditing()) m_setup.projectData->edit();
        edit->Field()->setValue(std::floor(DaysFromDate(date)));
    } catch (const std::exception& e) {
        ShowError(e);
    }
}

void TfrmSaveXML::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TfrmSaveXML::FormShow() {
    // Data the user may not change looks so, as the settings page does for the restricted user.
    const bool write = mayWrite();
    for (TDBEdit* edit : m_edits) {
        edit->Refresh();
        edit->setReadOnly(!write);
        edit->setEnabled(write);
    }
    // More than one cadastral region in the table: the regions may go to separate files.
    bool severalRegions = false;
    if (m_setup.connection && m_setup.connection->isOpen()) {
        const QString table =
            m_setup.source.table == CostResultSource::Table::Buildings ? QStringLiteral("Buildings") : QStringLiteral("Parcels");
        try {
            severalRegions = m_setup.connection
                                 ->scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT substr(CadastralNo, 1, 2) FROM ") +
                                          table + u')')
                                 .toInt() > 1;
        } catch (const std::exception& e) {
            ShowError(e);
        }
    }
    cbDivXMLReg->setEnabled(severalRegions);
    cbDivXMLReg->setChecked(StoredFlag(QStringLiteral("DivideXMLReg")));
    if (m_setup.blockBreakChoice)
        (StoredFlag(QStringLiteral("BreakKvartal")) ? rbBreak : rbNoBreak)->setChecked(true);
    else
        cbSaveDataXML->setChecked(false);
    cbSaveDataXMLClick();
}

bool TfrmSaveXML::StoredFlag(const QString& column) const {
    const db::TDataSet* data = m_setup.projectData;
    const db::TField* field = data && data->active() ? data->findField(column) : nullptr;
    return field && field->asInteger() != 0;
}

// Leaving the dialog (also with Esc or its close button) keeps what the edits hold; a text that is
// no value of its field goes without a word, as the user turned away from it.
// A window that is only minimised keeps its texts.
void TfrmSaveXML::hideEvent(QHideEvent* event) {
    if (!event->spontaneous()) {
        if (mayWrite())
            for (TDBEdit* edit : m_edits)
                edit->UpdateRecordOrRevert();
        PostRow();
    }
    QDialog::hideEvent(event);
}

bool TfrmSaveXML::event(QEvent* event) {
    if (event->type() == WM_THREAD_DONE) {
        accept();
        return true;
    }
    return QDialog::event(event);
}

bool TfrmSaveXML::eventFilter(QObject* watched, QEvent* event) {
    auto* edit = qobject_cast<TDBEdit*>(watched);
    if (edit && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete &&
        edit->text().size() == edit->selectedText().size()) {
        ClearDate(edit);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Delete over the whole text of a date empties the date, also when the text is no day.
void TfrmSaveXML::ClearDate(TDBEdit* edit) {
    db::TDataSet* data = m_setup.projectData;
    if (!mayWrite()) return;
    edit->Refresh();
    if (!PostProjectData()) return;
    try {
        data->edit();
        edit->Field()->clear();
        data->post();
    } catch (const std::exception& e) {
        if (data->isEditing()) data->cancel();
        ShowError(e);
    }
    edit->Refresh();
}

void TfrmSaveXML::cbDivXMLRegClick() {
    StoreOption(QStringLiteral("DivideXMLReg"), cbDivXMLReg->isChecked() ? 1 : 0);
}

void TfrmSaveXML::rbBreakClick() {
    StoreOption(QStringLiteral("BreakKvartal"), rbBreak->isChecked());
}

// Without the right to write, the option holds for the exports of this showing only.
void TfrmSaveXML::StoreOption(const QString& column, const QVariant& value) {
    db::TDataSet* data = m_setup.projectData;
    if (!mayWrite()) return;
    try {
        if (!data->isEditing()) data->edit();
        data->fieldByName(column)->setValue(value);
    } catch (const std::exception& e) {
        ShowError(e);
    }
}

void TfrmSaveXML::cbSaveDataXMLClick() {
    const bool byDates = cbSaveDataXML->isChecked();
    for (TDBEdit* edit : DocumentEdits())
        edit->setEnabled(!byDates && mayWrite());
    for (QWidget* w : std::initializer_list<QWidget*>{DateTimePicker2, DateTimePicker5})
        w->setEnabled(!byDates && mayWrite());
    for (QWidget* w : std::initializer_list<QWidget*>{lbStart, dtpStart, lbEnd, dtpEnd})
        w->setEnabled(byDates);
}

bool TfrmSaveXML::mayWrite() const {
    return !m_setup.mayWrite || m_setup.mayWrite();
}

// The edits of the cost document, which the export by dates takes from each group of plots
// instead: greyed then.
std::array<TDBEdit*, 4> TfrmSaveXML::DocumentEdits() const {
    return {DBEdit2, DBEdit3, DBEdit4, DBEdit5};
}

// Writes what the edits hold and posts a pending edit of the settings row. A text that is no
// value of its field is refused in words naming the field, and the focus goes to its edit.
// A greyed edit is not written: the export does not use its field, and its text stays as it
// is, for when the edit is offered again. Without the right to write nothing is posted: the
// export takes the row as it is stored.
bool TfrmSaveXML::PostProjectData() {
    db::TDataSet* data = m_setup.projectData;
    if (!data || !data->active() || !mayWrite()) return true;
    const auto greyed = DocumentEdits();
    for (TDBEdit* edit : m_edits) {
        if (cbSaveDataXML->isChecked() && std::find(greyed.begin(), greyed.end(), edit) != greyed.end()) continue;
        try {
            edit->UpdateRecord();
        } catch (const std::exception& e) {
            ShowError(e);
            edit->setFocus();
            return false;
        }
    }
    return PostRow();
}

// Posts a pending edit of the settings row; a database error is shown.
bool TfrmSaveXML::PostRow() {
    db::TDataSet* data = m_setup.projectData;
    if (!data || !data->active() || !mayWrite()) return true;
    try {
        if (data->isEditing()) data->post();
        return true;
    } catch (const std::exception& e) {
        ShowError(e);
        return false;
    }
}

QString TfrmSaveXML::Text(const char* field) const {
    const db::TField* f = m_setup.projectData->findField(QString::fromLatin1(field));
    return f ? f->asString() : QString();
}

bool TfrmSaveXML::CheckRequired() {
    struct Check {
        bool failed;
        const char16_t* message;
        TDBEdit* edit;
    };
    const db::TField* date = m_setup.projectData->findField(QStringLiteral("Date"));
    const QString recipientCode = Text("RecipientKod");
    const Check checks[] = {
        {!date || date->isNull(), u"Введите дату определения кадастровой стоимости.", DBEdit2},
        {Text("SenderName").trimmed().isEmpty(), u"Введите название организации отправителя.", DBEdit7},
        {recipientCode.isEmpty(), u"Введите код организации получателя.", DBEdit12},
        {recipientCode.size() != kRecipientCodeLength, u"Введите правильно код организации получателя (12 знаков).",
         DBEdit12},
    };
    for (const Check& check : checks) {
        if (!check.failed) continue;
        AppMessageBox(QString::fromUtf16(check.message), AppMsg::Error);
        check.edit->setFocus();
        return false;
    }
    return true;
}

XMLExportProject TfrmSaveXML::ProjectSnapshot(double today) const {
    const db::TDataSet* data = m_setup.projectData;
    auto day = [&](const char* name) -> std::optional<double> {
        const db::TField* f = data->findField(QString::fromLatin1(name));
        if (!f || f->isNull()) return std::nullopt;
        return f->asFloat();
    };
    auto number = [&](const char* name, int fallback) {
        const db::TField* f = data->findField(QString::fromLatin1(name));
        return f && !f->isNull() ? f->asInteger() : fallback;
    };
    // The text columns of the settings row the exports read, by the member they fill.
    static constexpr std::pair<QString XMLExportProject::*, const char*> kTextColumns[] = {
        {&XMLExportProject::KLADR, "KLADR"},
        {&XMLExportProject::NDoc, "NDoc"},
        {&XMLExportProject::NameDoc, "NameDoc"},
        {&XMLExportProject::SenderKod, "SenderKod"},
        {&XMLExportProject::SenderName, "SenderName"},
        {&XMLExportProject::Appointment, "Appointment"},
        {&XMLExportProject::FIO, "FIO"},
        {&XMLExportProject::EMail, "EMail"},
        {&XMLExportProject::Telephone, "Telephone"},
        {&XMLExportProject::RecipientKod, "RecipientKod"},
        {&XMLExportProject::RecipientName, "RecipientName"},
    };
    XMLExportProject project;
    for (const auto& [member, column] : kTextColumns)
        project.*member = Text(column);
    project.Date = day("Date");
    project.DateDoc = day("DateDoc");
    project.LenSCCost = number("LenSCCost", 2);
    project.LenCost = number("LenCost", 2);
    project.XMLDateFmt = XMLDateFormat;
    project.Today = today;
    return project;
}

// The caller's mode stays for the next click: the choice of blocks may change meanwhile. The
// choice shown is the stored one unless the user turned it (stored with it when the user may
// write).
int TfrmSaveXML::ChosenExportMode() const {
    if (ExportMode == 2) return 2;
    if (!m_setup.blockBreakChoice) return 1;
    if (ExportMode >= 0) return ExportMode;
    return rbBreak->isChecked() ? 1 : 0;
}

void TfrmSaveXML::bbExportClick() {
    if (!m_setup.projectData || !m_setup.projectData->active()) return;
    XMLDateFormat = Text("XMLDateFmt");
    ByDates = cbSaveDataXML->isChecked();
    if (!PostProjectData() || !CheckRequired()) return;
    const int mode = ChosenExportMode();

    const double today = Today ? Today() : DaysFromDate(QDate::currentDate());
    const QString date = FormatDate(QStringLiteral("ddmmyyyy"), today);
    const QString sender = Text("SenderName");
    QString head;
    QString region;
    QString tail;
    bool regionPerSeries = false;
    if (mode == 2) {
        head = StripFileName(QStringLiteral("CCD_") + sender + u'_' + date);
    } else {
        head = StripFileName(QStringLiteral("COST_") + sender + u'_' + Text("RecipientKod") + u'_');
        region = StripFileName(Text("KLADR").left(2));
        tail = StripFileName(u'_' + date);
        regionPerSeries = cbDivXMLReg->isEnabled() && cbDivXMLReg->isChecked();
    }
    if (m_lastFolder.isEmpty() && m_setup.databasePath) m_lastFolder = QFileInfo(m_setup.databasePath()).absolutePath();
    const QString proposed = QDir(m_lastFolder).filePath(head + region + tail + QStringLiteral("_0001.xml"));
    const QString chosen =
        ChooseSaveFile(QString(), proposed, QStringLiteral("Файлы XML (*.xml)|*.xml"), QStringLiteral("xml"), this);
    if (chosen.isEmpty()) return;
    m_lastFolder = QFileInfo(chosen).absolutePath();

    XMLExportProject project = ProjectSnapshot(today);
    project.DivideXMLReg = regionPerSeries;
    StartWorker(mode, chosen, PartNamesForChoice(chosen, head, region, tail, regionPerSeries), project);
}

void TfrmSaveXML::StartWorker(int mode, const QString& chosenPath, const XMLPartNames& names,
                              const XMLExportProject& project) {
    frmProgress->setWindowTitle(QStringLiteral("Выгрузка в файл: ") + QFileInfo(chosenPath).fileName());
    frmProgress->pb->setRange(1, 10);
    frmProgress->pb->setValue(1);
    frmProgress->Label->clear();
    FreeWorker();
    Worker = NewWorker<TSaveXML>(this);
    Worker->ExportMode = mode;
    Worker->ByDates = ByDates;
    Worker->DateStart = std::floor(DaysFromDate(dtpStart->date()));
    Worker->DateEnd = std::floor(DaysFromDate(dtpEnd->date()));
    Worker->FileName = names;
    Worker->ZeroNoSave = cbZeroNoSave->isChecked();
    Worker->CategoryID = CategoryID;
    Worker->Project = project;
    Worker->Source = m_setup.source;
    Worker->Limits = Limits;
    Worker->SaveDictionaryWith = m_setup.saveDictionary;
    if (m_setup.databasePath) Worker->SetDatabasePath(m_setup.databasePath());
    Worker->SetProgressDialog(frmProgress);
    Worker->start();
    frmProgress->exec();
}

void TfrmSaveXML::FreeWorker() {
    if (!Worker) return;
    Worker->TerminateAndWait();
    delete Worker;
    Worker = nullptr;
}
