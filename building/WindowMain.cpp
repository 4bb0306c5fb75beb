#include "building/WindowMain.h"

#include "building/DataMode.h"
#include "common/dialogs/formABOUT.h"
#include "common/ui/IdleTimer.h"

#include <QGuiApplication>
#include <QTabWidget>
#include <QToolButton>

#include <array>

TWndMain* WndMain = nullptr;

namespace {
constexpr TSheetCaption kSheets[] = {
    {"tsProperty", "Настройки"},
    {"tsPodgrups", "Подгруппы по МУ"},
    {"tsMOs", "Муниципальные образования"},
    {"tsRates", "Ставки налога"},
    {"tsPosels", "Населенные пункты"},
    {"tsBuildings", "Объекты недвижимости"},
    {"tsDictionary", "Показатели"},
};

// The forms that work only on an open database (the sub-groups tab stays enabled).
constexpr BuildingForm kConnectedForms[] = {BuildingForm::Property, BuildingForm::MaxRates,
                                            BuildingForm::MOs,      BuildingForm::Rates,
                                            BuildingForm::Posels,   BuildingForm::Buildings,
                                            BuildingForm::Dictionary};
} // namespace

TWndMain::TWndMain(QWidget* parent) : TDatabaseMainWindow(parent) {
    BaseCaption = QGuiApplication::applicationDisplayName();
    setWindowTitle(BaseCaption);
    resize(800, 594);
    CreatePages();
    StartIdleTimer(this, [this] { IdleUpdate(); });
}

TWndMain::~TWndMain() {
    if (WndMain == this) WndMain = nullptr;
}

void TWndMain::CreatePages() {
    const std::vector<QWidget*> sheets = CreateSheets(kSheets);
    QWidget** members[] = {&tsProperty, &tsPodgrups,  &tsMOs,       &tsRates,
                           &tsPosels,   &tsBuildings, &tsDictionary};
    for (std::size_t i = 0; i < sheets.size(); ++i)
        *members[i] = sheets[i];

    const auto [propertyHolder, maxRatesHolder] = SplitSettingsSheet(tsProperty);
    // In the order of BuildingForm.
    const std::array<QWidget*, 8> holders = {propertyHolder, maxRatesHolder, tsPodgrups,  tsMOs,
                                             tsRates,        tsPosels,       tsBuildings, tsDictionary};
    for (QWidget* holder : holders)
        AddFormPlace(holder);
}

void TWndMain::UpdateCaption() {
    BaseCaption = QGuiApplication::applicationDisplayName();
    setWindowTitle(BaseCaption);
}

void TWndMain::IdleUpdate() {
    setEnabled(MainEnabled);
    ++IdlePasses;
    const bool connected = dm && dm->IsConnected();
    for (BuildingForm form : kConnectedForms)
        Form(form)->setEnabled(connected);
    for (QToolButton* button : {tbSave, tbSaveKLADR, tbCompress})
        button->setEnabled(connected);
}

void TWndMain::tbNewBaseClick() {}
void TWndMain::tbOpenClick() {}
void TWndMain::tbSaveClick() {}
void TWndMain::tbSaveKLADRClick() {}
void TWndMain::tbCompressClick() {}

void TWndMain::tbAboutClick() {
    if (AboutBox) AboutBox->exec();
}

void TWndMain::tbExitClick() {
    close();
}
