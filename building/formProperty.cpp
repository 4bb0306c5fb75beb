/*
 * Supplies the shared settings page with the building program's window, data module, followed tabs
 * and four captions for decimal counts. The constructor passes this setup to the base class, docks
 * the page and publishes it in frmProperty.
 */
#include "building/formProperty.h"

#include "building/DataMode.h"
#include "building/WindowMain.h"

TfrmProperty* frmProperty = nullptr;

namespace {

TPropertyFormSetup buildingSetup() {
    TPropertyFormSetup setup;
    // WndMain and dm are read while the base class is being constructed, so the page keeps the
    // values they have then.
    setup.window = WndMain;
    setup.place = int(BuildingForm::Property);
    setup.module = dm;
    for (BuildingForm form :
         {BuildingForm::Buildings, BuildingForm::MOs, BuildingForm::Rates, BuildingForm::Posels})
        setup.addressPlaces.push_back(int(form));
    setup.decimals = {{
        {"УПКС объектов", "Количество знаков в дробной части удельных показателей кадастровой стоимости "
                          "объектов недвижимости"},
        {"КС объектов", "Количество знаков в дробной части кадастровой стоимости объектов недвижимости"},
        {"Ставки налогов", "Количество знаков в дробной части ставок налога на имущество"},
        {"Сборы налогов", "Количество знаков в дробной части сумм налога на имущество"},
    }};
    return setup;
}

} // namespace

TfrmProperty::TfrmProperty(QWidget* parent) : TPropertyForm(buildingSetup(), parent) {
    Dock();
    if (!frmProperty) frmProperty = this;
}

TfrmProperty::~TfrmProperty() {
    // A second instance never took the global, so it must not clear it.
    if (frmProperty == this) frmProperty = nullptr;
}
