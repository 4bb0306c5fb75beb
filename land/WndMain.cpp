/*
 * Builds the window's nine sheets and registers ten form places on them, then passes the project's
 * category and code to the tabs. Everything hangs on order: the captions, the sheet pointers, the
 * holders and the role table are matched by index alone, and the last two follow LandForm. The
 * constructor creates the pages before it sets the policy and the load order. When project data
 * arrives, the category choosers are filled first and the project's category is handed out
 * afterwards.
 */
#include "land/WndMain.h"

#include "common/db/DataSet.h"
#include "common/db/Field.h"
#include "land/DataMode.h"
#include "land/formGetInetData.h"
#include "land/formZPGraph.h"
#include "land/frameCategory.h"

#include <QTabWidget>

#include <array>

// The constructor does not set this pointer, so whoever creates the window has to; the destructor
// clears it.
TWndMain* WndMain = nullptr;

namespace {
// Captions of the tab sheets, in order.
constexpr TSheetCaption kSheets[] = {
    {"tsProperty", "Настройки"},
    {"tsMOs", "Муниципальные образования"},
    {"tsRates", "Ставки налога"},
    {"tsPosels", "Населенные пункты"},
    {"tsRegPochvy", "Почвенные разности по региону"},
    {"tsZors", "Землепользования"},
    {"tsZorPochvy", "Почвенные разности по землепользованиям"},
    {"tsParcels", "Земельные участки"},
    {"tsDictionary", "Показатели"},
};

// What the window does with the form of each place, in the order of LandForm.
// A placeholder plot, settlement or municipality whose first edit was cancelled goes again only
// while its tab is in front (or the settlement picker shows it).
constexpr TPlaceRoles kPlaceRoles[kLandFormCount] = {
    {kSettingsPageRoles, nullptr},
    {ConnectedOnly | ShownOnEnter | GuardsLeaving | IdleWhileCurrent | GetsProjectData, nullptr, "adsMaxRates"}, // MaxRates
    {kTableTabRoles | PlaceholderOnlyInFront, "adsMOs", "adsMOs"},
    {kTableTabRoles, nullptr, "adsRates"}, // Rates
    {kTableTabRoles | PlaceholderOnlyInFront, "adsPosels", "adsPosels"},
    {GuardsLeaving | HiddenOnLeave | IdleWhileCurrent, nullptr, "adsRegPochvy"},                // RegPochvy
    {GuardsLeaving | HiddenOnLeave | IdleWhileCurrent, nullptr, "adsZors"},                     // Zors
    {ShownOnEnter | GuardsLeaving | HiddenOnLeave | IdleWhileCurrent, nullptr, "adsZorPochvy"}, // ZorPochvy
    {kTableTabRoles | PlaceholderOnlyInFront, "adsParcels", "adsParcels"},
    {ConnectedOnly | IdleWhileCurrent | GetsProjectData, nullptr, "adsDictionary"}, // Dictionary
};

// The forms whose category chooser the main window fills after an opening, in order.
constexpr LandForm kCategoryForms[] = {LandForm::Property,  LandForm::Parcels,  LandForm::MOs,
                                       LandForm::Posels,    LandForm::MaxRates, LandForm::Rates,
                                       LandForm::Dictionary};

} // namespace

// --- creation --------------------------------------------------------------------------------

TWndMain::TWndMain(QWidget* parent) : TProgramMainWindow(dm, parent) {
    resize(1100, 750);
    CreatePages();
    TMainWindowPolicy policy;
    // A failed compaction is told as information: the database is back as it was.
    policy.compactionErrorFlags = AppMsg::Information;
    SetPolicy(policy);
    SetLoadOrder(int(LandForm::Parcels), "Загрузка земельных участков...", int(LandForm::MOs),
                 int(LandForm::Posels),
                 {int(LandForm::MaxRates), int(LandForm::Rates), int(LandForm::Dictionary),
                  int(LandForm::RegPochvy), int(LandForm::Zors), int(LandForm::ZorPochvy)});
}

TWndMain::~TWndMain() {
    // Compared first, so that destroying some other instance leaves the registered window in
    // place.
    if (WndMain == this) WndMain = nullptr;
}

void TWndMain::CreatePages() {
    const std::vector<QWidget*> sheets = CreateSheets(kSheets);
    // Same order as kSheets, since sheet i is stored through pointer i. A new sheet needs an entry
    // in both lists at the same position.
    QWidget** members[] = {&tsProperty, &tsMOs,       &tsRates,   &tsPosels,    &tsRegPochvy,
                           &tsZors,     &tsZorPochvy, &tsParcels, &tsDictionary};
    for (std::size_t i = 0; i < sheets.size(); ++i)
        *members[i] = sheets[i];

    const auto [propertyHolder, maxRatesHolder] = SplitSettingsSheet(tsProperty);
    // Same order as LandForm, because the index below is cast to a form and also picks its roles.
    // The settings sheet supplies two holders, which is how nine sheets carry ten forms: index 1
    // is MaxRates, yet it sits on tsProperty.
    const std::array<QWidget*, kLandFormCount> holders = {propertyHolder, maxRatesHolder, tsMOs,  tsRates,
                                                          tsPosels,       tsRegPochvy,    tsZors, tsZorPochvy,
                                                          tsParcels,      tsDictionary};
    for (std::size_t i = 0; i < holders.size(); ++i)
        AddFormPlace(holders[i], SheetOf(LandForm(i)), kPlaceRoles[i]);
}

// Reads the sheet members, so it gives null until CreatePages has assigned them. Property and
// MaxRates share one sheet, so a sheet does not identify its form.
QWidget* TWndMain::SheetOf(LandForm form) const {
    switch (form) {
    case LandForm::Property:
    case LandForm::MaxRates:
        return tsProperty;
    case LandForm::MOs:
        return tsMOs;
    case LandForm::Rates:
        return tsRates;
    case LandForm::Posels:
        return tsPosels;
    case LandForm::RegPochvy:
        return tsRegPochvy;
    case LandForm::Zors:
        return tsZors;
    case LandForm::ZorPochvy:
        return tsZorPochvy;
    case LandForm::Parcels:
        return tsParcels;
    case LandForm::Dictionary:
        return tsDictionary;
    }
    return nullptr;
}

// --- loading ---------------------------------------------------------------------------------

void TWndMain::ApplyProjectData(bool connected, const QString& projectKLADR) {
    // The lists are filled without a connection too; only the extra entry and the project's values
    // depend on one.
    for (LandForm form : kCategoryForms) {
        // A form without a chooser returns null and is passed over.
        if (TfrmCategory* frame = Form(form)->CategoryFrame()) {
            frame->FillList();
            if (form == LandForm::Parcels && connected) frame->AddItem(QStringLiteral("Все категории"), -1);
        }
    }
    // The project row is read only past this point, as it needs an open database.
    if (!connected) return;
    const db::TField* category = dm->adtProjectData->fieldByName(QStringLiteral("Category"));
    // A project with no category is passed on as -1, which must not be confused with the -1 of the
    // "all categories" entry in the plots chooser.
    GiveProjectData(projectKLADR, category->isNull() ? -1 : category->asInteger());
}

void TWndMain::CloseSideWindows() {
    TProgramMainWindow<LandForm>::CloseSideWindows();
    // The element type is spelled out because the two pointers have different classes and a plain
    // braced list would not deduce a common one. Either window may not exist yet.
    for (QWidget* window : std::initializer_list<QWidget*>{frmGetInetData, frmZPGraph})
        if (window) window->close();
}
