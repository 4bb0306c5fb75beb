#include "land/formProperty.h"

#include "common/core/DateFormat.h"
#include "common/db/DataSet.h"
#include "common/db/Field.h"
#include "common/dialogs/formPass.h"
#include "common/kladr/formTreeKLADR.h"
#include "common/kladr/frameKLADR.h"
#include "common/ui/DBEdit.h"
#include "common/ui/ErrorMessage.h"
#include "land/DataMode.h"
#include "land/Function.h"
#include "land/WndMain.h"
#include "land/frameCategory.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TfrmProperty* frmProperty = nullptr;

namespace {

// Hints stay on the screen this long.
constexpr int kHintMs = 20000;
constexpr int kXMLDateFmtLength = 18;

const QString kInitialDateFormat = QStringLiteral("ГГГГ-ММ-ДД");

// The decimals: the edit's field, its label and the range of its up-down buttons; the initial
// settings give each its own value.
struct DecimalDefault {
    const char* field;
    const char* label;
    int minimum;
    int maximum;
    int initial;
};
constexpr DecimalDefault kDecimals[] = {
    {"LenSCCost", "УПКС участков", 2, 4, 4},
    {"LenCost", "КС участков", 2, 4, 4},
    {"LenRate", "Ставки налогов", 0, 4, 2},
    {"LenSbor", "Сборы налогов", 0, 4, 0},
};

// The tabs whose frames follow the current address object and category.
constexpr LandForm kAddressForms[] = {LandForm::Parcels, LandForm::MOs, LandForm::Rates, LandForm::Posels};
constexpr LandForm kCategoryForms[] = {LandForm::Parcels, LandForm::MOs, LandForm::Rates, LandForm::Posels,
                                       LandForm::MaxRates};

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

bool connected() {
    return dm && dm->IsConnected();
}

db::TDataSet* projectData() {
    return dm ? dm->adtProjectData : nullptr;
}

bool projectDataOpen() {
    return connected() && projectData()->active() && projectData()->recordCount() > 0;
}

QLineEdit* readOnlyEdit(QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setReadOnly(true);
    return edit;
}

} // namespace

// --- creation --------------------------------------------------------------------------------

TfrmProperty::TfrmProperty(QWidget* parent) : TTabForm(parent) {
    setObjectName(QStringLiteral("frmProperty"));

    gbDatabase = new QGroupBox(QStringLiteral("База данных"), this);
    edReg = readOnlyEdit(gbDatabase);
    frmKLADR = new TfrmKLADR(gbDatabase);
    frmCategory = new TfrmCategory(gbDatabase);
    edPath = readOnlyEdit(gbDatabase);
    edName = readOnlyEdit(gbDatabase);
    auto* database = new QVBoxLayout(gbDatabase);
    const auto addLabelled = [](QVBoxLayout* layout, const QString& label, QWidget* widget) {
        layout->addWidget(new QLabel(label, widget->parentWidget()));
        layout->addWidget(widget);
    };
    addLabelled(database, QStringLiteral("Субъект Российской Федерации"), edReg);
    addLabelled(database, QStringLiteral("Текущий адресный объект"), frmKLADR);
    addLabelled(database, QStringLiteral("Текущая категория земель"), frmCategory);
    addLabelled(database, QStringLiteral("Расположение базы данных"), edPath);
    addLabelled(database, QStringLiteral("Название файла базы данных"), edName);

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
        edit->setReadOnly(true);
        edit->setMaximumWidth(40);
        auto* upDown = new QSpinBox(gbDecimals);
        upDown->setRange(kDecimals[i].minimum, kDecimals[i].maximum);
        // Only its buttons show: the number stands in the edit beside it.
        upDown->setFixedWidth(20);
        upDown->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
        if (auto* text = upDown->findChild<QLineEdit*>()) text->setReadOnly(true);
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        row->addWidget(edit);
        row->addWidget(upDown);
        row->addStretch();
        decimals->addRow(QString::fromUtf8(kDecimals[i].label), row);
        *edits[i] = edit;
        *upDowns[i] = upDown;
        // Each up-down button is tied to its edit.
        connect(upDown, &QSpinBox::valueChanged, this,
                [this, upDown, edit](int value) { udLenUPKSChangingEx(upDown, edit, value); });
        connect(edit, &QLineEdit::textChanged, this, [this, edit, upDown] { dbLenUPKSChange(edit, upDown); });
    }

    gbNoPotential = new QGroupBox(QStringLiteral("Не считать в потенциале"), this);
    cbNoEdZem = new QCheckBox(QStringLiteral("Единые зелепользования"), gbNoPotential);
    cbNoObosUch = new QCheckBox(QStringLiteral("Обособленные участки"), gbNoPotential);
    cbNoCost = new QCheckBox(QStringLiteral("Участки, на которых отсутствует текущая КС"), gbNoPotential);
    auto* noPotential = new QVBoxLayout(gbNoPotential);
    for (QCheckBox* box : {cbNoEdZem, cbNoObosUch, cbNoCost}) {
        noPotential->addWidget(box);
        connect(box, &QCheckBox::clicked, this, &TfrmProperty::cbNoEdZemClick);
    }
    cbNoEdZem->setChecked(NoEdZem);
    cbNoObosUch->setChecked(NoObosUch);
    cbNoCost->setChecked(NoCost);

    gbPasswords = new QGroupBox(QStringLiteral("Пароли"), this);
    btAdmPass = new QPushButton(QStringLiteral("Администратор..."), gbPasswords);
    btUserPass = new QPushButton(QStringLiteral("Пользователь..."), gbPasswords);
    auto* passwords = new QHBoxLayout(gbPasswords);
    passwords->addWidget(btAdmPass);
    passwords->addWidget(btUserPass);
    btBeginProp = new QPushButton(QStringLiteral("Начальные настройки"), this);

    auto* layout = new QVBoxLayout(this);
    for (QWidget* w : std::initializer_list<QWidget*>{gbDatabase, gbXMLDate, gbDecimals, gbNoPotential, gbPasswords})
        layout->addWidget(w);
    layout->addWidget(btBeginProp, 0, Qt::AlignLeft);
    layout->addStretch();

    if (db::TDataSet* project = projectData()) {
        dbXMLDateFmt->SetDataField(project, QStringLiteral("XMLDateFmt"));
        for (std::size_t i = 0; i < std::size(kDecimals); ++i)
            (*edits[i])->SetDataField(project, QString::fromLatin1(kDecimals[i].field));
    }
    connect(dbXMLDateFmt, &QLineEdit::textChanged, this, &TfrmProperty::dbXMLDateFmtChange);
    dbXMLDateFmtChange();

    frmKLADR->OnChange = [this](TfrmKLADR*, const QString& code, const QString&) { AddressChanged(code); };
    frmCategory->OnChange = [this](TfrmCategory*, int categoryId) { CategoryChanged(categoryId); };
    connect(btBeginProp, &QPushButton::clicked, this, &TfrmProperty::btBeginPropClick);
    connect(btAdmPass, &QPushButton::clicked, this, &TfrmProperty::btAdmPassClick);
    connect(btUserPass, &QPushButton::clicked, this, &TfrmProperty::btUserPassClick);

    for (QWidget* w : findChildren<QWidget*>())
        w->setToolTipDuration(kHintMs);
    if (WndMain) WndMain->DockForm(LandForm::Property, this);
}

// --- the tab protocol ------------------------------------------------------------------------

void TfrmProperty::FormShow() {
    if (!projectDataOpen()) {
        edPath->clear();
        edName->clear();
        edReg->clear();
        frmKLADR->SetKLADR(QStringLiteral("0000000000000"));
        frmCategory->SetCategoryID(-1);
        return;
    }
    edPath->setText(QDir::toNativeSeparators(DBFolder));
    edName->setText(DBFileName);
    const QString kladr = projectData()->fieldByName(QStringLiteral("KLADR"))->asString();
    // The page shows the district of the current address object rather than the object itself.
    frmKLADR->SetKLADR(kladr.left(5) + QStringLiteral("00000000"));
    const db::TField* category = projectData()->fieldByName(QStringLiteral("Category"));
    frmCategory->SetCategoryID(category->isNull() ? -1 : category->asInteger());
    edReg->setText(frmTreeKLADR ? frmTreeKLADR->GetAddressByKLADR(kladr.left(2) + QStringLiteral("00000000000"))
                                : QString());
    Changed = false;
}

void TfrmProperty::ApplyProjectData(const QString&, int) {
    // The main window calls it after each opening, once the category list and the tree are new.
    FormShow();
}

void TfrmProperty::FormHide() {
    if (!connected()) return;
    db::TDataSet* project = projectData();
    if (project->active() && project->isEditing()) {
        if (RestrictedMode)
            project->cancel();
        else
            PostProjectData();
    }
    if (!QApplication::closingDown() && Changed) {
        MarkTablesChanged();
        if (WndMain) WndMain->SetDisplayFormats();
    }
    Changed = false;
}

void TfrmProperty::IdleUpdate() {
    setEnabled(!RestrictedMode && connected());
    const bool open = projectDataOpen();
    for (QWidget* w : std::initializer_list<QWidget*>{gbDatabase, gbDecimals, gbXMLDate, gbNoPotential, btBeginProp,
                                                      btAdmPass, btUserPass})
        w->setEnabled(open);
}

// --- writing the project's row ---------------------------------------------------------------

bool TfrmProperty::EditProjectData() {
    if (RestrictedMode || !projectDataOpen()) return false;
    db::TDataSet* project = projectData();
    try {
        if (!project->isEditing()) project->edit();
    } catch (const std::exception& error) {
        ShowError(error);
        return false;
    }
    return true;
}

void TfrmProperty::PostProjectData() {
    try {
        projectData()->post();
    } catch (const std::exception& error) {
        // The row stays in edit state with the user's values; leaving the page tries again.
        ShowError(error);
    }
}

// --- handlers --------------------------------------------------------------------------------

void TfrmProperty::AddressChanged(const QString& code) {
    if (!EditProjectData()) return;
    db::TField* field = projectData()->fieldByName(QStringLiteral("KLADR"));
    // The project's region stays; a cleared choice leaves the region itself as a whole code.
    const QString region = field->asString().left(2);
    const QString kladr = region + (code.isEmpty() ? QStringLiteral("00000000000") : code.mid(2, 11));
    field->setAsString(kladr);
    PostProjectData();
    if (WndMain)
        for (LandForm form : kAddressForms)
            WndMain->Form(form)->SetProjectKLADR(kladr);
    Changed = true;
}

void TfrmProperty::CategoryChanged(int categoryId) {
    if (!EditProjectData()) return;
    projectData()->fieldByName(QStringLiteral("Category"))->setAsInteger(categoryId);
    PostProjectData();
    if (WndMain)
        for (LandForm form : kCategoryForms)
            if (TfrmCategory* frame = WndMain->Form(form)->CategoryFrame()) frame->SetCategoryID(categoryId);
    Changed = true;
}

void TfrmProperty::udLenUPKSChangingEx(QSpinBox* upDown, TDBEdit* edit, int newValue) {
    if (newValue < upDown->minimum() || newValue > upDown->maximum() || !edit->Field()) return;
    if (!EditProjectData()) return;
    // The edit follows the field; it must not drive the up-down buttons back meanwhile.
    const QSignalBlocker blocker(edit);
    edit->Field()->setAsInteger(newValue);
    edit->Refresh();
    Changed = true;
}

void TfrmProperty::dbLenUPKSChange(TDBEdit* edit, QSpinBox* upDown) {
    if (edit->text().isEmpty()) return;
    const QSignalBlocker blocker(upDown);
    upDown->setValue(edit->text().toInt());
}

void TfrmProperty::dbXMLDateFmtChange() {
    lbXMLDate->setText(
        FormatDate(XMLDateFormatToPattern(dbXMLDateFmt->text()), DaysFromDate(QDate::currentDate())));
}

void TfrmProperty::cbNoEdZemClick() {
    NoEdZem = cbNoEdZem->isChecked();
    NoObosUch = cbNoObosUch->isChecked();
    NoCost = cbNoCost->isChecked();
    Changed = true;
}

void TfrmProperty::btBeginPropClick() {
    if (!EditProjectData()) return;
    db::TDataSet* project = projectData();
    project->fieldByName(QStringLiteral("XMLDateFmt"))->setAsString(kInitialDateFormat);
    for (const DecimalDefault& decimal : kDecimals)
        project->fieldByName(QString::fromLatin1(decimal.field))->setAsInteger(decimal.initial);
    cbNoEdZem->setChecked(false);
    cbNoObosUch->setChecked(true);
    cbNoCost->setChecked(true);
    cbNoEdZemClick();
    PostProjectData();
    Changed = true;
}

void TfrmProperty::btAdmPassClick() {
    if (frmPass) frmPass->Execute(true);
}

void TfrmProperty::btUserPassClick() {
    if (frmPass) frmPass->Execute(false);
}
