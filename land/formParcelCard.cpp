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
struct CardLine {
    const char* label;
    const char* field;
    const char* label2 = nullptr;
    const char* field2 = nullptr;
};
constexpr CardLine kLines[] = {
    {"Кадастровый номер", "CadastralNo2", "Кадастровый номер единого землепользования", "ParentCadastralNo"},
    {"Наименование", "ParcelsName"},
    {"Сведения о правах", "Right"},
    {"Разрешенное использование", "RazrIsp"},
    {"Фактическое использование", "RazrIspDoc"},
    {"Адрес участка", "Address"},
    {"Местоположение", "Elaboration"},
    {"Категория", "CategoryID", "Номер сегиента", "SegmentNo"},
    {"Муниципальное образование", "MOsName"},
    {"Населенный пункт", "AddrPosel"},
    {"КЛАДР населенного пункта", "KLADR", "Площадь, м2", "Area"},
    {"УПКС действующий, руб./м2", "PSCCost", "УПКС планируемый, руб./м2", "PNewSCCost"},
    {"КС действующая, руб.", "PCost", "КС планируемая, руб.", "PNewCost"},
    {"Изменение КС, раз", "ChangeCost", "Плательщик налога", "Payer"},
    {"Ставка ЗН действующая, %", "PRate", "Ставка ЗН планируемая, %", "PNewRate"},
    {"Сбор ЗН действующий, руб.", "PSbor", "Сбор ЗН планируемый, руб.", "PNewSbor"},
    {"Изменение, руб.", "ChangeRub"},
    {"Примечание", "Note"},
    {"Дополнительная информация", "Note2"},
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
    setFixedSize(640, 600);
    auto* page = new QGridLayout;
    auto addPair = [&](int row, int col, const char* label, const char* field) {
        auto* box = new QLineEdit(this);
        box->setReadOnly(true);
        box->setObjectName(QString::fromLatin1(field));
        page->addWidget(new QLabel(QString::fromUtf8(label), this), row * 2, col);
        page->addWidget(box, row * 2 + 1, col, 1, 1);
        m_boxes.push_back({QString::fromLatin1(field), box});
        return box;
    };
    int row = 0;
    for (const CardLine& line : kLines) {
        if (line.field2) {
            addPair(row, 0, line.label, line.field);
            addPair(row, 1, line.label2, line.field2);
        } else {
            QLineEdit* box = addPair(row, 0, line.label, line.field);
            page->addWidget(box, row * 2 + 1, 0, 1, 2);
        }
        ++row;
    }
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
}

QLineEdit* TfrmParcelCard::Box(const QString& fieldName) const {
    for (const FieldBox& b : m_boxes)
        if (b.field == fieldName) return b.box;
    return nullptr;
}

void TfrmParcelCard::FormShow() {
    if (!dm) return;
    align(kLeftWhileShown, db::Alignment::Left);
    align({QStringLiteral("SegmentNo")}, db::Alignment::Center);
    const db::TDataSet* ds = dm->adsParcels;
    const bool hasRow = ds->active() && ds->recNo() > 0;
    for (const FieldBox& b : m_boxes) {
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
