#include "building/WindowMain.h"

#include "building/DataMode.h"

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

// What the window does with the form of each place, in the order of BuildingForm.
constexpr TPlaceRoles kPlaceRoles[kBuildingFormCount] = {
    {ConnectedOnly | ShownOnEnter | HiddenOnLeave | IdleWhileCurrent | GetsProjectData | SettingsPage, nullptr},
    {ConnectedOnly | ShownOnEnter | IdleWhileCurrent, nullptr}, // MaxRates
    {0, nullptr},                                               // Podgrups: works without a database
    {kTableTabRoles, "adsMOs"},
    {kTableTabRoles, nullptr}, // Rates
    {kTableTabRoles, "adsPosels"},
    {kTableTabRoles, "adsBuildings"},
    {ConnectedOnly | IdleWhileCurrent, nullptr}, // Dictionary
};

// What LoadTabs loads, in order, with the splash line written before each.
const std::vector<TLoadStep> kLoadSteps = {
    {int(BuildingForm::Buildings), 2, "Загрузка объектов недвижимости..."},
    {int(BuildingForm::MOs), 3, "Загрузка муниципальных образований..."},
    {int(BuildingForm::Posels), 4, "Загрузка населенных пунктов..."},
    {int(BuildingForm::MaxRates), 0, nullptr},
    {int(BuildingForm::Rates), 0, nullptr},
    {int(BuildingForm::Dictionary), 0, nullptr},
    {int(BuildingForm::Podgrups), 0, nullptr},
};
} // namespace

TWndMain::TWndMain(QWidget* parent) : TDatabaseMainWindow(dm, parent) {
    resize(800, 594);
    CreatePages();
    TMainWindowPolicy policy;
    // With no database the splash stays a little longer: nothing else shows what is loading.
    policy.ticksWithoutDatabase = 4;
    // The reopening after a compaction goes on with the account logged in.
    policy.loginAfterCompaction = false;
    policy.saveAsAsksBeforeReplacing = true;
    policy.saveKLADRNeedsDatabase = true;
    SetPolicy(policy);
    SetLoadSteps(kLoadSteps);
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
    const std::array<QWidget*, kBuildingFormCount> holders = {
        propertyHolder, maxRatesHolder, tsPodgrups, tsMOs, tsRates, tsPosels, tsBuildings, tsDictionary};
    const std::array<QWidget*, kBuildingFormCount> placeSheets = {
        tsProperty, tsProperty, tsPodgrups, tsMOs, tsRates, tsPosels, tsBuildings, tsDictionary};
    for (std::size_t i = 0; i < holders.size(); ++i)
        AddFormPlace(holders[i], placeSheets[i], kPlaceRoles[i]);
}

void MarkTablesChanged(const TVantDBGrid* grid) {
    if (WndMain) WndMain->MarkTablesChanged(grid);
}
