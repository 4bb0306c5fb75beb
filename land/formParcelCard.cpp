#include "land/formParcelCard.h"

#include "common/db/DataSet.h"
#include "land/DataMode.h"
#include "land/formParcels.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmParcelCard* frmParcelCard = nullptr;

namespace {

// The page, line by line: one or two label and field pairs.
constexpr CardLine kLines[] = {
    {"Кадастровый номер", "CadastralNo2", "Кадастровый номер единого землепользования", "ParentCadastralNo"},
    {"Наименование", "ParcelsName", nullptr, nullptr, true},
    {"Сведения о правах", "Right", nullptr, nullptr, true},
    {"Разрешенное использование", "RazrIsp", nullptr, nullptr, true},
    {"Фактическое использование", "RazrIspDoc", nullptr, nullptr, true},
    {"Адрес участка", "Address", nullptr, nullptr, true},
    {"Местоположение", "Elaboration", nullptr, nullptr, true},
    {"Категория", "CategoryID", "Номер сегиента", "SegmentNo"},
    {"Муниципальное образование", "MOsName", nullptr, nullptr, true},
    {"Населенный пункт", "AddrPosel", nullptr, nullptr, true},
    {"КЛАДР населенного пункта", "KLADR", "Площадь, м2", "Area"},
    {"УПКС действующий, руб./м2", "PSCCost", "УПКС планируемый, руб./м2", "PNewSCCost"},
    {"КС действующая, руб.", "PCost", "КС планируемая, руб.", "PNewCost"},
    {"Изменение КС, раз", "ChangeCost", "Плательщик налога", "Payer"},
    {"Ставка ЗН действующая, %", "PRate", "Ставка ЗН планируемая, %", "PNewRate"},
    {"Сбор ЗН действующий, руб.", "PSbor", "Сбор ЗН планируемый, руб.", "PNewSbor"},
    {"Изменение, руб.", "ChangeRub", nullptr, nullptr, true},
    {"Примечание", "Note", nullptr, nullptr, true},
    {"Дополнительная информация", "Note2", nullptr, nullptr, true},
};

// Alignments of the fields while the card is shown, and those the grid shows them with.
const QStringList kLeftWhileShown{"CadastralNo", "CategoryID", "KLADR",    "Area",     "PSCCost",
                                  "PNewSCCost",  "PCost",      "PNewCost", "ChangeCost", "Payer",
                                  "PRate",       "PNewRate",   "PSbor",    "PNewSbor", "ChangeRub"};
const QStringList kCentredInGrid{"CadastralNo", "CategoryID", "SegmentNo", "KLADR", "ChangeCost", "Payer"};
const QStringList kRightInGrid{"Area",     "PSCCost", "PNewSCCost", "PCost",    "PNewCost",
                               "PRate",    "PNewRate", "PSbor",     "PNewSbor", "ChangeRub"};

void align(const QStringList& fields, db::Alignment alignment) {
    for (const QString& name : fields)
        if (db::TField* f = dm->adsParcels->findField(name)) f->setAlignment(alignment);
}

Qt::Alignment boxAlignment(db::Alignment alignment) {
    switch (alignment) {
    case db::Alignment::Right:
        return Qt::AlignRight | Qt::AlignVCenter;
    case db::Alignment::Center:
        return Qt::AlignCenter;
    case db::Alignment::Left:
        break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

} // namespace

TfrmParcelCard::TfrmParcelCard(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmParcelCard"));
    setWindowTitle(QStringLiteral("Карточка участка"));
    auto* page = new QGridLayout;
    m_boxes = LayOutCard(this, page, kLines, QString());
    btMapView = new QPushButton(QStringLiteral("Посмотреть на карте..."), this);
    btMapView->setObjectName(QStringLiteral("btMapView"));
    btClose = new QPushButton(QStringLiteral("Закрыть"), this);
    connect(btMapView, &QPushButton::clicked, this, [this] { btMapViewClick(); });
    connect(btClose, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btMapView);
    buttons->addStretch();
    buttons->addWidget(btClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(page);
    layout->addStretch();
    layout->addLayout(buttons);
    resize(900, sizeHint().height());
}

QLineEdit* TfrmParcelCard::Box(const QString& fieldName) const {
    for (const CardBox& b : m_boxes)
        if (b.field == fieldName) return b.box;
    return nullptr;
}

void TfrmParcelCard::FormShow() {
    if (!dm) return;
    align(kLeftWhileShown, db::Alignment::Left);
    align({QStringLiteral("SegmentNo")}, db::Alignment::Center);
    const db::TDataSet* ds = dm->adsParcels;
    const bool hasRow = ds->active() && ds->recNo() > 0;
    for (const CardBox& b : m_boxes) {
        const db::TField* field = ds->findField(b.field);
        b.box->setText(hasRow && field ? field->displayText() : QString());
        if (field) b.box->setAlignment(boxAlignment(field->alignment()));
        b.box->setCursorPosition(0);
    }
}

void TfrmParcelCard::FormHide() {
    if (!dm) return;
    align(kCentredInGrid, db::Alignment::Center);
    align(kRightInGrid, db::Alignment::Right);
}

void TfrmParcelCard::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TfrmParcelCard::hideEvent(QHideEvent* event) {
    FormHide();
    QDialog::hideEvent(event);
}

void TfrmParcelCard::btMapViewClick() {
    if (dm && dm->adsParcels->active())
        TfrmParcels::ShowOnMap(dm->adsParcels->fieldByName(QStringLiteral("CadastralNo2"))->asString());
}
