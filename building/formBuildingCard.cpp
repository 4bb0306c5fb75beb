/*
 * Fills a dialog with the current row of the shared objects dataset and refills it when that
 * dataset signals a change. One table of captions and field names drives the layout, and the boxes
 * made from it are matched to the dataset's fields by name. The show event binds the dialog to the
 * dataset and the hide event unbinds it, so the signals and the borrowed field alignments belong
 * to the time the card is visible. The step buttons only move the dataset; its signals bring the
 * new values, and the objects grid, bound to the same dataset, shares the position.
 */
#include "building/formBuildingCard.h"

#include "building/DataMode.h"
#include "common/db/DataSet.h"
#include "common/ui/CadastralMap.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The constructor does not set it, so whoever creates the card assigns it; the objects tab tests
// it for null before opening the card.
TfrmBuildingCard* frmBuildingCard = nullptr;

namespace {

// The page, line by line.
constexpr CardLine kLines[] = {
    {"Кадастровый номер", "CadastralNo2", "Кадастровый квартал", "CadastralBlock"},
    {"Вид объекта недвижимости", "ObjectTypeName", nullptr, nullptr, true},
    {"Номер группы по МУ", "VRIsNo", "Номер подгруппы по МУ", "PodgrNo"},
    {"Наименование подгр. по МУ", "PodgrName", nullptr, nullptr, true},
    {"Площадь, м2", "Area"},
    {"Наименование", "BuildingName", nullptr, nullptr, true},
    {"Назначение", "Assignation", nullptr, nullptr, true},
    {"Кадастровый номер здания (в котором помещение)", "CadastralNoOKS", "Родительский объект", "ParentCadastralNo"},
    {"Год заверш. строительства", "YearBuilt", "Год ввода в эксплуатацию", "YearUsed"},
    {"Кол-во надземых этажей", "Floors", "Кол-во подземных этажей", "UndergroundFloors"},
    {"Муниципальное образование", "MOsName", nullptr, nullptr, true},
    {"Населенный пункт", "AddrPosel", nullptr, nullptr, true},
    {"КЛАДР населенного пункта", "KLADR", "ОКАТО", "OKATO"},
    {"Почтовый индекс", "PostalCode", "Район", "District"},
    {"Город", "City", "Населенный пункт", "Locality"},
    {"Улица", "Street", "Дом", "Dom"},
    {"Неформализованное описание адреса", "AddressNote", nullptr, nullptr, true},
    {"Степень готовности, %", "DegreeReadiness", "Этажи помещения", "FlatFloors"},
    {"Параметры сооружения", "KeyParameters", nullptr, nullptr, true},
    {"Материалы стен", "Wall", nullptr, nullptr, true},
    {"УПКС действующий, руб./м2", "SCCost", "УПКС планируемый, руб./м2", "NewSCCost"},
    {"КС действующая, руб.", "Cost", "КС планируемая, руб.", "NewCost"},
    {"Изменение КС, раз", "ChangeCost"},
    {"Плательщик налога", "Payer", "Налоговый вычет, м2", "Deduction"},
    {"Ставка действующая, %", "Rate", "Ставка планируемая, %", "NewRate"},
    {"Потенциал сбора действующий, руб.", "Sbor", "Потенциал сбора планируемый, руб.", "NewSbor"},
    {"Изменение, руб.", "ChangeRub"},
    {"Примечание", "Note", nullptr, nullptr, true},
    {"Дополнительная информация", "Note2", nullptr, nullptr, true},
};

// Looked up on each call instead of being kept, so it follows dm; null while dm is null, which the
// callers here test for.
db::TDataSet* buildings() {
    return dm ? dm->adsBuildings : nullptr;
}

} // namespace

TfrmBuildingCard::TfrmBuildingCard(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmBuildingCard"));
    setWindowTitle(QStringLiteral("Карточка объекта недвижимости"));
    // Created without a parent: adding it to the dialog's own layout further down gives it its
    // owner.
    auto* page = new QGridLayout;
    m_boxes = LayOutCard(this, page, kLines, QStringLiteral("ed"));
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    bbPrew = new QPushButton(QStringLiteral("Предыдущий"), this);
    bbNext = new QPushButton(QStringLiteral("Следующий"), this);
    bbClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btMapView = new QPushButton(QStringLiteral("Посмотреть на карте..."), this);
    connect(bbPrew, &QPushButton::clicked, this, [this] { bbPrewClick(); });
    connect(bbNext, &QPushButton::clicked, this, [this] { bbNextClick(); });
    // Rejecting hides the dialog, and the hide event then unbinds the dataset.
    connect(bbClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btMapView, &QPushButton::clicked, this, [this] { btMapViewClick(); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bbPrew);
    buttons->addWidget(bbNext);
    buttons->addStretch();
    buttons->addWidget(btMapView);
    buttons->addWidget(bbClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(page);
    layout->addStretch();
    layout->addWidget(rule);
    layout->addLayout(buttons);
    layout->setContentsMargins(9, 6, 9, 6);
    // Comes after the layouts are filled, so that the height hint covers the whole page.
    resize(900, sizeHint().height());
}

QLineEdit* TfrmBuildingCard::Box(const QString& fieldName) const {
    for (const CardBox& b : m_boxes)
        if (b.field == fieldName) return b.box;
    return nullptr;
}

void TfrmBuildingCard::ShowCurrent() {
    const db::TDataSet* ds = buildings();
    // Record numbers count from 1; zero or a negative number means there is no current row, and
    // the boxes are blanked.
    const bool hasRow = ds && ds->active() && ds->recNo() > 0;
    for (const CardBox& b : m_boxes) {
        // A field the dataset lacks gives null and a blank box, not an error.
        const db::TField* field = ds ? ds->findField(b.field) : nullptr;
        b.box->setText(hasRow && field ? field->displayText() : QString());
        // setText leaves the cursor at the end, where a long text would show its tail; position 0
        // shows its beginning.
        b.box->setCursorPosition(0);
    }
}

void TfrmBuildingCard::FormShow() {
    db::TDataSet* ds = buildings();
    if (!ds) return;
    // Guards against a second binding: it would save the temporary left alignment as the fields'
    // own and connect the signals twice.
    if (!m_bound) {
        // All values start at the left edge of their boxes while the card is shown.
        SavedAlignments.clear();
        for (int i = 0; i < ds->fieldCount(); ++i) {
            SavedAlignments.push_back(ds->field(i)->alignment());
            ds->field(i)->setAlignment(db::Alignment::Left);
        }
        connect(ds, &db::TDataSet::dataSetChanged, this, &TfrmBuildingCard::ShowCurrent);
        connect(ds, &db::TDataSet::dataSetScrolled, this, &TfrmBuildingCard::ShowCurrent);
        connect(ds, &db::TDataSet::rowChanged, this, &TfrmBuildingCard::ShowCurrent);
        m_bound = true;
    }
    // The signals report later changes only, so the row that is already current is filled in here.
    ShowCurrent();
}

void TfrmBuildingCard::FormHide() {
    db::TDataSet* ds = buildings();
    if (!ds || !m_bound) return;
    // Cuts only the dataset's connections to the card; those of the buttons stay for the next
    // showing.
    disconnect(ds, nullptr, this, nullptr);
    // Alignments are matched by field index, and the double limit covers a field list whose length
    // changed while the card was open: with 50 saved and 48 fields now, 48 are restored.
    for (int i = 0; i < ds->fieldCount() && i < int(SavedAlignments.size()); ++i)
        ds->field(i)->setAlignment(SavedAlignments[std::size_t(i)]);
    m_bound = false;
}

// Also arrives when a minimized window is restored, which the flag in FormShow allows for.
void TfrmBuildingCard::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TfrmBuildingCard::hideEvent(QHideEvent* event) {
    FormHide();
    QDialog::hideEvent(event);
}

void TfrmBuildingCard::bbPrewClick() {
    db::TDataSet* ds = buildings();
    if (ds && ds->active() && ds->recNo() > 1) ds->prior();
}

void TfrmBuildingCard::bbNextClick() {
    db::TDataSet* ds = buildings();
    // With 5 records a click on record 4 moves to 5, and on 5 does nothing. The test for a
    // positive number is needed too, as "no row" would pass the upper limit.
    if (ds && ds->active() && ds->recNo() > 0 && ds->recNo() < ds->recordCount()) ds->next();
}

void TfrmBuildingCard::btMapViewClick() {
    db::TDataSet* ds = buildings();
    if (ds && ds->active() && ds->recNo() > 0)
        ShowOnCadastralMap(ds->fieldByName(QStringLiteral("CadastralNo2"))->asString(), CadastralMapKind::Building,
                           QStringLiteral("объект"));
}
