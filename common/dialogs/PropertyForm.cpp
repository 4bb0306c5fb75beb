#include "common/dialogs/PropertyForm.h"

#include "common/core/DateFormat.h"
#include "common/db/DataSet.h"
#include "common/db/Field.h"
#include "common/dialogs/DatabaseMainWindow.h"
#include "common/dialogs/DatabaseModule.h"
#include "common/dialogs/DatabaseSession.h"
#include "common/dialogs/formPass.h"
#include "common/kladr/formTreeKLADR.h"
#include "common/kladr/frameKLADR.h"
#include "common/ui/DBEdit.h"
#include "common/ui/ErrorMessage.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Hints stay on the screen this long.
constexpr int kHintMs = 20000;
constexpr int kXMLDateFmtLength = 18;
// The database group's rows before the program's own: the region and the current address
// object, each a label and its control.
constexpr int kRowsBeforeProgramRows = 4;
// The page's groups before the program's own: the database, the date format, the decimals.
constexpr int kGroupsBeforeProgramGroups = 3;

const QString kInitialDateFormat = QStringLiteral("ГГГГ-ММ-ДД");
const QString kNoAddress = QStringLiteral("0000000000000");

// The decimals: the column, the range of the up-down buttons and the initial value, in the order
// of TPropertyFormSetup::decimals.
struct DecimalColumn {
    const char* field;
    int minimum;
    int maximum;
    int initial;
};
constexpr DecimalColumn kDecimals[] = {
    {"LenSCCost", 2, 4, 4},
    {"LenCost", 2, 4, 4},
    {"LenRate", 0, 4, 2},
    {"LenSbor", 0, 4, 0},
};

// The picture letters of the XML date format, for the edit's hint.
struct DateLetters {
    const char* group;
    const char* meaning;
};
constexpr DateLetters kDateLetters[] = {
    {"Д", "Отображение номера дня без лидирующего нуля."},
    {"ДД", "Отображение номера дня c лидирующим нулем."},
    {"ДДД", "Отображение короткого названия дня."},
    {"ДДДД", "Отображение полного названия дня."},
    {"ДДДДД", "Отображение даты в коротком формате."},
    {"ДДДДДД", "Отображение даты в длинном формате."},
    {"М", "Отображение номера месяца без лидирующего нуля."},
    {"ММ", "Отображение номера месяца с лидирующим нулем."},
    {"МММ", "Отображение короткого названия месяца."},
    {"ММММ", "Отображение полного названия месяца."},
    {"ГГ", "Отображение двух последних цифр года."},
    {"ГГГГ", "Отображение четырех цифр года."},
};

QString dateFormatHint() {
    int width = 0;
    for (const DateLetters& letters : kDateLetters)
        width = std::max(width, int(QString::fromUtf8(letters.group).size()));
    QStringList lines{QStringLiteral("Формат даты задается буквами русского алфавита.")};
    for (const DateLetters& letters : kDateLetters)
        lines << QString::fromUtf8(letters.group).leftJustified(width + 1) + QStringLiteral("- ") +
                     QString::fromUtf8(letters.meaning);
    return lines.join(u'\n');
}

QLineEdit* readOnlyEdit(QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setReadOnly(true);
    return edit;
}

} // namespace

// --- creation --------------------------------------------------------------------------------

TPropertyForm::TPropertyForm(const TPropertyFormSetup& setup, QWidget* parent)
    : TTabForm(parent), m_setup(setup) {
    setObjectName(QStringLiteral("frmProperty"));

    gbDatabase = new QGroupBox(QStringLiteral("База данных"), this);
    edReg = readOnlyEdit(gbDatabase);
    frmKLADR = new TfrmKLADR(gbDatabase);
    edPath = readOnlyEdit(gbDatabase);
    edName = readOnlyEdit(gbDatabase);
    auto* database = new QVBoxLayout(gbDatabase);
    m_databaseLayout = database;
    const auto addLabelled = [database](const QString& label, QWidget* widget) {
        database->addWidget(new QLabel(label, widget->parentWidget()));
        database->addWidget(widget);
    };
    addLabelled(QStringLiteral("Субъект Российской Федерации"), edReg);
    addLabelled(QStringLiteral("Текущий адресный объект"), frmKLADR);
    addLabelled(QStringLiteral("Расположение базы данных"), edPath);
    addLabelled(QStringLiteral("Название файла базы данных"), edName);

    gbXMLDate = new QGroupBox(QStringLiteral("Формат даты в XML выгрузках"), this);
    dbXMLDateFmt = new TDBEdit(gbXMLDate);
    dbXMLDateFmt->setObjectName(QStringLiteral("dbXMLDateFmt"));
    dbXMLDateFmt->MaxLength = kXMLDateFmtLength;
    dbXMLDateFmt->setToolTip(dateFormatHint());
    lbXMLDate = new QLabel(gbXMLDate);
    lbXMLDate->setObjectName(QStringLiteral("lbXMLDate"));
    lbXMLDate->setAlignment(Qt::AlignCenter);
    auto* xmlDate = new QVBoxLayout(gbXMLDate);
    xmlDate->addWidget(dbXMLDateFmt);
    xmlDate->addWidget(lbXMLDate);

    gbDecimals = new QGroupBox(QStringLiteral("Количество знаков в дробной части числа"), this);
    auto* decimals = new QFormLayout(gbDecimals);
    TDBEdit** edits[] = {&dbLenUPKS, &dbLenKS, &dbLenRate, &dbLenSbor};
    QSpinBox** upDowns[] = {&udLenUPKS, &udLenKS, &udLenRate, &udLenSbor};
    for (std::size_t i = 0; i < std::size(kDecimals); ++i) {
        auto* edit = new TDBEdit(gbDecimals);
        edit->setObjectName(QStringLiteral("db") + QString::fromLatin1(kDecimals[i].field));
        edit->setReadOnly(true);
        edit->setMaximumWidth(40);
        auto* upDown = new QSpinBox(gbDecimals);
        upDown->setRange(kDecimals[i].minimum, kDecimals[i].maximum);
        // Only its buttons show: the number stands in the edit beside it.
        upDown->setFixedWidth(20);
        upDown->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
        if (auto* text = upDown->findChild<QLineEdit*>()) text->setReadOnly(true);
        const QString hint = QString::fromUtf8(setup.decimals[i].hint);
        edit->setToolTip(hint);
        upDown->setToolTip(hint);
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        row->addWidget(edit);
        row->addWidget(upDown);
        row->addStretch();
        decimals->addRow(QString::fromUtf8(setup.decimals[i].label), row);
        *edits[i] = edit;
        *upDowns[i] = upDown;
        // Each up-down button is tied to its edit.
        connect(upDown, &QSpinBox::valueChanged, this,
                [this, upDown, edit](int value) { udLenUPKSChangingEx(upDown, edit, value); });
        connect(edit, &QLineEdit::textChanged, this, [this, edit, upDown] { dbLenUPKSChange(edit, upDown); });
    }

    gbPasswords = new QGroupBox(QStringLiteral("Пароли"), this);
    btAdmPass = new QPushButton(QStringLiteral("Администратор..."), gbPasswords);
    btUserPass = new QPushButton(QStringLiteral("Пользователь..."), gbPasswords);
    auto* passwords = new QHBoxLayout(gbPasswords);
    passwords->addWidget(btAdmPass);
    passwords->addWidget(btUserPass);
    btBeginProp = new QPushButton(QStringLiteral("Начальные настройки"), this);

    auto* layout = new QVBoxLayout(this);
    m_pageLayout = layout;
    for (QWidget* w : std::initializer_list<QWidget*>{gbDatabase, gbXMLDate, gbDecimals, gbPasswords})
        layout->addWidget(w);
    layout->addWidget(btBeginProp, 0, Qt::AlignLeft);
    layout->addStretch();

    if (db::TDataSet* project = ProjectData()) {
        dbXMLDateFmt->SetDataField(project, QStringLiteral("XMLDateFmt"));
        for (std::size_t i = 0; i < std::size(kDecimals); ++i)
            (*edits[i])->SetDataField(project, QString::fromLatin1(kDecimals[i].field));
    }
    connect(dbXMLDateFmt, &QLineEdit::textChanged, this, &TPropertyForm::dbXMLDateFmtChange);
    dbXMLDateFmtChange();

    frmKLADR->OnChange = [this](TfrmKLADR*, const QString& code, const QString&) { AddressChanged(code); };
    connect(btBeginProp, &QPushButton::clicked, this, &TPropertyForm::btBeginPropClick);
    connect(btAdmPass, &QPushButton::clicked, this, &TPropertyForm::btAdmPassClick);
    connect(btUserPass, &QPushButton::clicked, this, &TPropertyForm::btUserPassClick);
}

void TPropertyForm::AddRowAfterAddress(const QString& label, QWidget* widget) {
    widget->setParent(gbDatabase);
    m_databaseLayout->insertWidget(kRowsBeforeProgramRows, new QLabel(label, gbDatabase));
    m_databaseLayout->insertWidget(kRowsBeforeProgramRows + 1, widget);
}

void TPropertyForm::AddGroupAfterDecimals(QGroupBox* group) {
    group->setParent(this);
    m_pageLayout->insertWidget(kGroupsBeforeProgramGroups, group);
}

void TPropertyForm::Dock() {
    for (QWidget* w : findChildren<QWidget*>())
        w->setToolTipDuration(kHintMs);
    // A wheel turned to scroll the page must not change the setting that passes under the
    // pointer: a value box takes the wheel only once the user has put the focus in it.
    for (QWidget* w : findChildren<QWidget*>())
        if (qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w)) {
            w->setFocusPolicy(Qt::StrongFocus);
            w->installEventFilter(this);
        }
    if (!m_setup.window) return;
    m_setup.window->DockFormAt(m_setup.place, this);
    // The page scrolls up and down only: its scroll box is at least as wide as its widest line
    // with the vertical scroll bar beside it.
    if (QScrollArea* box = m_setup.window->sbProperty) {
        const int width = minimumSizeHint().width() + box->verticalScrollBar()->sizeHint().width() +
                          2 * box->frameWidth();
        box->setMinimumWidth(std::max(box->minimumWidth(), width));
    }
}

bool TPropertyForm::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QWidget*>(watched);
    if (event->type() != QEvent::Wheel || !box || box->hasFocus()) return TTabForm::eventFilter(watched, event);
    // The page's scroll box takes the turn, as it does over any other part of the page.
    for (QWidget* w = box->parentWidget(); w; w = w->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
            QCoreApplication::sendEvent(area->viewport(), event);
            break;
        }
    return true;
}

// --- the project's row -----------------------------------------------------------------------

bool TPropertyForm::Connected() const {
    return m_setup.module && m_setup.module->IsConnected();
}

db::TDataSet* TPropertyForm::ProjectData() const {
    return m_setup.module ? m_setup.module->ProjectDataSet() : nullptr;
}

bool TPropertyForm::ProjectDataOpen() const {
    return Connected() && ProjectData() && ProjectData()->active() && ProjectData()->recordCount() > 0;
}

bool TPropertyForm::EditProjectData() {
    if (RestrictedMode() || !ProjectDataOpen()) return false;
    db::TDataSet* project = ProjectData();
    try {
        if (!project->isEditing()) project->edit();
    } catch (const std::exception& error) {
        ShowError(error);
        return false;
    }
    return true;
}

bool TPropertyForm::PostProjectData() {
    try {
        return ProjectData()->post() == db::TDataSet::Outcome::Done;
    } catch (const std::exception& error) {
        // The row stays in edit state with the user's values; leaving the page tries again.
        ShowError(error);
        return false;
    }
}

bool TPropertyForm::SaveProjectValue(const QString& fieldName, const QVariant& value) {
    db::TField* field = ProjectData()->fieldByName(fieldName);
    const QVariant before = field->value();
    field->setValue(value);
    if (PostProjectData()) return true;
    // A value that could not be saved leaves the row: leaving the page must not write, behind the
    // tabs' back, what they were never given.
    field->setValue(before);
    return false;
}

// --- the tab protocol ------------------------------------------------------------------------

void TPropertyForm::FormShow() {
    if (!ProjectDataOpen()) {
        edPath->clear();
        edName->clear();
        edReg->clear();
        frmKLADR->SetKLADR(kNoAddress);
        return;
    }
    edPath->setText(QDir::toNativeSeparators(DBFolder));
    edName->setText(DBFileName);
    const QString kladr = ProjectData()->fieldByName(QStringLiteral("KLADR"))->asString();
    ShowAddress(kladr);
    edReg->setText(frmTreeKLADR
                       ? frmTreeKLADR->GetAddressByKLADR(kladr.left(2) + QStringLiteral("00000000000"))
                       : QString());
    Changed = false;
}

void TPropertyForm::ShowAddress(const QString& kladr) {
    // The page shows the district of the current address object rather than the object itself.
    frmKLADR->SetKLADR(kladr.left(5) + QStringLiteral("00000000"));
}

void TPropertyForm::ApplyProjectData(const QString&, int) {
    // The main window calls it after each opening, once the tree and the program's lists are new.
    FormShow();
}

void TPropertyForm::FormHide() {
    if (!Connected() || !ProjectData()) return;
    db::TDataSet* project = ProjectData();
    if (project->active() && project->isEditing()) {
        if (RestrictedMode())
            project->cancel();
        else
            PostProjectData();
    }
    if (!QApplication::closingDown() && Changed && m_setup.window) {
        m_setup.window->MarkTablesChanged();
        m_setup.window->SetDisplayFormats();
    }
    Changed = false;
}

void TPropertyForm::IdleUpdate() {
    setEnabled(!RestrictedMode() && Connected());
    const bool open = ProjectDataOpen();
    for (QWidget* w : findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly))
        if (w != gbPasswords) w->setEnabled(open);
    for (QWidget* w : std::initializer_list<QWidget*>{btBeginProp, btAdmPass, btUserPass})
        w->setEnabled(open);
}

// --- handlers --------------------------------------------------------------------------------

void TPropertyForm::AddressChanged(const QString& code) {
    if (!EditProjectData()) return;
    const QString saved = ProjectData()->fieldByName(QStringLiteral("KLADR"))->asString();
    // The project's region stays; a cleared choice leaves the region itself as a whole code.
    const QString kladr = saved.left(2) + (code.isEmpty() ? QStringLiteral("00000000000") : code.mid(2, 11));
    if (!SaveProjectValue(QStringLiteral("KLADR"), kladr)) {
        ShowAddress(saved);
        return;
    }
    if (m_setup.window)
        for (int place : m_setup.addressPlaces)
            m_setup.window->FormAt(place)->SetProjectKLADR(kladr);
    Changed = true;
}

void TPropertyForm::udLenUPKSChangingEx(QSpinBox* upDown, TDBEdit* edit, int newValue) {
    if (newValue < upDown->minimum() || newValue > upDown->maximum() || !edit->Field()) return;
    if (!EditProjectData()) return;
    // The edit follows the field; it must not drive the up-down buttons back meanwhile.
    const QSignalBlocker blocker(edit);
    edit->Field()->setAsInteger(newValue);
    edit->Refresh();
    Changed = true;
}

void TPropertyForm::dbLenUPKSChange(TDBEdit* edit, QSpinBox* upDown) {
    if (edit->text().isEmpty()) return;
    const QSignalBlocker blocker(upDown);
    upDown->setValue(edit->text().toInt());
}

void TPropertyForm::dbXMLDateFmtChange() {
    lbXMLDate->setText(
        FormatDate(XMLDateFormatToPattern(dbXMLDateFmt->text()), DaysFromDate(QDate::currentDate())));
}

void TPropertyForm::btBeginPropClick() {
    if (!EditProjectData()) return;
    db::TDataSet* project = ProjectData();
    project->fieldByName(QStringLiteral("XMLDateFmt"))->setAsString(kInitialDateFormat);
    for (const DecimalColumn& decimal : kDecimals)
        project->fieldByName(QString::fromLatin1(decimal.field))->setAsInteger(decimal.initial);
    ResetProgramSettings();
    PostProjectData();
    Changed = true;
}

void TPropertyForm::btAdmPassClick() {
    if (frmPass) frmPass->Execute(true);
}

void TPropertyForm::btUserPassClick() {
    if (frmPass) frmPass->Execute(false);
}
