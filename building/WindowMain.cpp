#include "building/WindowMain.h"

#include "building/DataMode.h"
#include "building/formGetInetData.h"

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
    {kSettingsPageRoles, nullptr},
    {ConnectedOnly | ShownOnEnter | GuardsLeaving | IdleWhileCurrent, nullptr}, // MaxRates
    {GuardsLeaving | IdleWhileCurrent, nullptr, "adtPodgrups"}, // Podgrups: works without a database
    {kTableTabRoles, "adsMOs", "adsMOs"},
    {kTableTabRoles, nullptr, "adsRates"}, // Rates
    {kTableTabRoles, "adsPosels", "adsPosels"},
    {kTableTabRoles, "adsBuildings", "adsBuildings"},
    {ConnectedOnly | IdleWhileCurrent, nullptr}, // Dictionary
};

} // namespace

TWndMain::TWndMain(QWidget* parent) : TProgramMainWindow(dm, parent) {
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
    SetLoadOrder(int(BuildingForm::Buildings), "Загрузка объектов недвижимости...", int(BuildingForm::MOs),
                 int(BuildingForm::Posels),
                 {int(BuildingForm::MaxRates), int(BuildingForm::Rates), int(BuildingForm::Dictionary),
                  int(BuildingForm::Podgrups)});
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

void TWndMain::CloseSideWindows() {
    TProgramMainWindow<BuildingForm>::CloseSideWindows();
    if (frmGetInetData) frmGetInetData->close();
}
