#include "building/formGetInetData.h"

#include "building/DataMode.h"
#include "building/formBuildings.h"
#include "common/core/ListCodeTables.h"
#include "common/db/DataSet.h"
#include "common/dialogs/DatabaseSession.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>

TfrmGetInetData* frmGetInetData = nullptr;
QString RequestFormat;

namespace {

// The lines of the comparison: the object's field on the left, the column a replacement writes
// (texts to their width).
struct ObjectLine {
    const char* label;
    const char* name;
    const char* column;
    int width;
};
constexpr ObjectLine kLines[] = {
    {"Вид объекта недвижимости:", "ObjectTypeName", "ObjectTypeID", 0},
    {"Площадь, м2:", "Area", "Area", 0},
    {"Год заверш. строительства:", "YearBuilt", "YearBuilt", 0},
    {"Год ввода в эксплуатацию:", "YearUsed", "YearUsed", 0},
    {"Кол-во надземных этажей:", "Floors", "Floors", 50},
    {"Кол-во подземных этажей:", "UndergroundFloors", "UndergroundFloors", 50},
    {"Материалы стен:", "Wall", "Wall", 150},
    {"КС действующая, руб.:", "Cost", "Cost", 0},
    {"Район:", "District", "District", 100},
    {"Город:", "City", "City", 100},
    {"Населенный пункт:", "Locality", "Locality", 100},
    {"Улица:", "Street", "Street", 100},
    {"Дом:", "Dom", "Dom", 30},
    {"Неформализованное описание адреса:", "AddressNote", "AddressNote", 160},
};

// The service's kinds of object with their names and the object kinds of the database.
struct ServiceKind {
    const char* service;
    const char* name;
    int objectTypeId;
};
constexpr ServiceKind kKinds[] = {
    {"building", "Здание", 3},
    {"flat", "Помещение", 4},
    {"construction", "Сооружение", 5},
    {"uncompleted", "Объект незавершённого строительства", 8},
};

// The walls column holds up to 150 characters of material names.
constexpr int kWallWidth = 150;

// Names of the wall material codes of the reply ("061001001001, 061001002000"), joined with ", "
// while the text stays under the column's width; a code outside the classifier is left out.
QString wallNames(const QString& codes) {
    QString text;
    for (const QString& code : codes.split(u',', Qt::SkipEmptyParts)) {
        const std::optional<QString> name = FindCodeText(WallMaterials(), code.trimmed());
        if (!name) continue;
        const QString next = text.isEmpty() ? *name : text + QStringLiteral(", ") + *name;
        if (next.size() < kWallWidth) text = next;
    }
    return text;
}

// A year of the reply as a number; none when the text is not a whole number of a calendar year.
QVariant year(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && value > 0 && value < 10000 ? QVariant(value) : QVariant();
}

// Long values carry their text as their hint.
constexpr int kHintLength = 23;

} // namespace

TfrmGetInetData::TfrmGetInetData(QWidget* parent) : TfrmMapService(QSize(494, 492), parent) {
    setObjectName(QStringLiteral("frmGetInetData"));
    ProgramFolder = QCoreApplication::applicationDirPath();
    for (const ObjectLine& l : kLines)
        AddLine(QString::fromUtf8(l.label), QString::fromLatin1(l.name), QString::fromLatin1(l.name),
                QString::fromLatin1(l.column), l.width);
    if (!frmGetInetData) frmGetInetData = this;
}

TfrmGetInetData::~TfrmGetInetData() {
    if (frmGetInetData == this) frmGetInetData = nullptr;
}

QLineEdit* TfrmGetInetData::Box(const QString& name) const {
    return findChild<QLineEdit*>(name);
}

db::TDataSet* TfrmGetInetData::DataSet() const {
    return dm && dm->IsConnected() ? dm->adsBuildings : nullptr;
}

QString TfrmGetInetData::RequestFailureText() const {
    return QStringLiteral("Ошибка при получении информации по объекту: ");
}

QString TfrmGetInetData::LoadRequestFormat() {
    if (RequestFormat.isEmpty()) RequestFormat = ReadRequestFormat(ProgramFolder);
    return RequestFormat;
}

bool TfrmGetInetData::MayWrite() const {
    return !RestrictedMode();
}

void TfrmGetInetData::ReloadTab() {
    if (frmBuildings) frmBuildings->ReloadData(true);
}

void TfrmGetInetData::ShowServiceValues(const QString& reply) {
    const auto text = [&reply](const char* key) {
        return ReadReplyValue(reply, QLatin1String(key), ReplyValueKind::Text);
    };
    const auto show = [this](const char* name, const QString& shown, const QVariant& value) {
        Line* line = FindLine(QString::fromLatin1(name));
        SetBoxText(line->right, shown, shown.size() >= kHintLength);
        line->value = value;
    };
    const auto showText = [&show](const char* name, const QString& value) {
        show(name, value, value.isEmpty() ? QVariant() : QVariant(value));
    };
    const auto showNumber = [&show](const char* name, std::optional<double> value) {
        show(name, value ? ServiceNumberText(*value) : QString(), value ? QVariant(*value) : QVariant());
    };

    // A kind the service names otherwise is shown as it came and never written.
    const QString kind = text("OKS_TYPE_ONLINE");
    QString kindName = kind;
    QVariant kindId;
    for (const ServiceKind& k : kKinds)
        if (kind == QLatin1String(k.service)) {
            kindName = QString::fromUtf8(k.name);
            kindId = k.objectTypeId;
        }
    show("ObjectTypeName", kindName, kindId);
    showNumber("Area", ReadReplyArea(reply));
    const QString built = text("YEAR_BUILT");
    show("YearBuilt", built, year(built));
    const QString used = text("OKS_YEAR_USED");
    show("YearUsed", used, year(used));
    showText("Floors", text("OKS_FLOORS"));
    showText("UndergroundFloors", text("OKS_U_FLOORS"));
    showText("Wall", wallNames(text("OKS_ELEMENTS_CONSTRUCT")));
    showNumber("Cost", ReadReplyCost(reply));
    const ServiceAddress address = ReadReplyAddress(reply);
    showText("District", address.district);
    showText("City", address.city);
    showText("Locality", address.locality);
    showText("Street", address.street);
    showText("Dom", address.house);
    showText("AddressNote", text("OBJECT_ADDRESS"));
}
