/*
 * Extends the shared settings page with the land category of the project and three flags that
 * leave plots out of the tax potential. The category is stored in the project data and then copied
 * to the category frames of the other tabs. The flags live in the global variables NoEdZem,
 * NoObosUch and NoCost, which the check boxes read once at construction and write on a click or
 * reset.
 */
#include "land/formProperty.h"

#include "common/db/DataSet.h"
#include "common/db/Field.h"
#include "land/DataMode.h"
#include "land/WndMain.h"
#include "land/frameCategory.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

TfrmProperty* frmProperty = nullptr;

namespace {

// The tabs whose frames follow the current address object and category.
constexpr LandForm kAddressForms[] = {LandForm::Parcels, LandForm::MOs, LandForm::Rates, LandForm::Posels};
// MaxRates has a category but does not follow the address, so the two lists must stay separate.
constexpr LandForm kCategoryForms[] = {LandForm::Parcels, LandForm::MOs, LandForm::Rates, LandForm::Posels,
                                       LandForm::MaxRates};

// WndMain and dm are read at the moment of the call, so both must be set before the form is
// created.
TPropertyFormSetup landSetup() {
    TPropertyFormSetup setup;
    setup.window = WndMain;
    setup.place = int(LandForm::Property);
    setup.module = dm;
    for (LandForm form : kAddressForms)
        setup.addressPlaces.push_back(int(form));
    setup.decimals = {{
        {"УПКС участков", "Количество знаков в дробной части удельных показателей кадастровой стоимости "
                          "земельных участков"},
        {"КС участков", "Количество знаков в дробной части кадастровой стоимости земельных участков"},
        {"Ставки налогов", "Количество знаков в дробной части ставок земельного налога"},
        {"Сборы налогов", "Количество знаков в дробной части сумм земельного налога"},
    }};
    return setup;
}

} // namespace

TfrmProperty::TfrmProperty(QWidget* parent) : TPropertyForm(landSetup(), parent) {
    frmCategory = new TfrmCategory(this);
    AddRowAfterAddress(QStringLiteral("Текущая категория земель"), frmCategory);

    gbNoPotential = new QGroupBox(QStringLiteral("Не считать в потенциале"), this);
    cbNoEdZem = new QCheckBox(QStringLiteral("Единые зелепользования"), gbNoPotential);
    cbNoObosUch = new QCheckBox(QStringLiteral("Обособленные участки"), gbNoPotential);
    cbNoCost = new QCheckBox(QStringLiteral("Участки, на которых отсутствует текущая КС"), gbNoPotential);
    auto* noPotential = new QVBoxLayout(gbNoPotential);
    for (QCheckBox* box : {cbNoEdZem, cbNoObosUch, cbNoCost}) {
        noPotential->addWidget(box);
        connect(box, &QCheckBox::clicked, this, &TfrmProperty::cbNoEdZemClick);
    }
    // The boxes report clicked, which setChecked does not emit. With toggled, setting the first
    // box would run the handler while the other two were still unchecked and overwrite their
    // flags.
    cbNoEdZem->setChecked(NoEdZem);
    cbNoObosUch->setChecked(NoObosUch);
    cbNoCost->setChecked(NoCost);
    AddGroupAfterDecimals(gbNoPotential);

    frmCategory->OnChange = [this](TfrmCategory*, int categoryId) { CategoryChanged(categoryId); };
    Dock();
}

void TfrmProperty::FormShow() {
    TPropertyForm::FormShow();
    // Without open project data, or with a null Category, the frame gets -1, meaning no category.
    if (!ProjectDataOpen()) {
        frmCategory->SetCategoryID(-1);
        return;
    }
    const db::TField* category = ProjectData()->fieldByName(QStringLiteral("Category"));
    frmCategory->SetCategoryID(category->isNull() ? -1 : category->asInteger());
}

void TfrmProperty::CategoryChanged(int categoryId) {
    if (!EditProjectData()) return;
    const db::TField* category = ProjectData()->fieldByName(QStringLiteral("Category"));
    // The stored value is read before saving, so the frame can return to it if the save fails. The
    // other tabs are updated only after a successful save and so do not show a category the
    // project lacks.
    const int saved = category->isNull() ? -1 : category->asInteger();
    if (!SaveProjectValue(QStringLiteral("Category"), categoryId)) {
        frmCategory->SetCategoryID(saved);
        return;
    }
    if (WndMain)
        for (LandForm form : kCategoryForms)
            if (TfrmCategory* frame = WndMain->Form(form)->CategoryFrame()) frame->SetCategoryID(categoryId);
    Changed = true;
}

// One handler serves all three boxes and copies every state, whichever box was clicked.
void TfrmProperty::cbNoEdZemClick() {
    NoEdZem = cbNoEdZem->isChecked();
    NoObosUch = cbNoObosUch->isChecked();
    NoCost = cbNoCost->isChecked();
    Changed = true;
}

void TfrmProperty::ResetProgramSettings() {
    cbNoEdZem->setChecked(false);
    cbNoObosUch->setChecked(true);
    cbNoCost->setChecked(true);
    // setChecked does not trigger the handler, so it is called here to carry the defaults into the
    // flags and set Changed.
    cbNoEdZemClick();
}
