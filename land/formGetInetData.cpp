/*
 * Compares the current plot with the map service's reply, line by line, and prepares the values
 * that can replace the stored ones. The table of lines drives it: the constructor creates the
 * boxes from it and then looks them up by name, StoredText fills the left side and
 * ShowServiceValues the right side together with each line's replacement value. Most of the care
 * goes to the category, whose numbering differs between the service and the database and is
 * converted in both directions.
 */
#include "land/formGetInetData.h"

#include "common/db/Connection.h"
#include "common/db/DataSet.h"
#include "common/dialogs/DatabaseSession.h"
#include "land/DataMode.h"
#include "land/formParcels.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>

TfrmGetInetData* frmGetInetData = nullptr;
QString URLFormat;

namespace {

// The lines of the comparison: the plot's field on the left, the column a replacement writes
// (texts to their width); the long texts carry their hint.
struct PlotLine {
    const char* label;
    const char* name;
    const char* field;
    // Can differ from the field shown: the category is read from CategoryID but replaced through
    // VRIsID, and the cost is read from PCost but written to Cost.
    const char* column;
    // 0 for the lines that are not texts.
    int width;
    bool hinted;
};
constexpr PlotLine kLines[] = {
    {"Категория:", "Category", "CategoryID", "VRIsID", 0, false},
    {"Площадь, м2:", "Area", "Area", "Area", 0, false},
    {"КС действующая, руб.:", "PCost", "PCost", "Cost", 0, false},
    {"Адрес участка:", "Address", "Address", "Address", 255, true},
    {"Местоположение:", "Elaboration", "Elaboration", "Elaboration", 255, true},
    {"Разрешенное использование:", "RazrIsp", "RazrIsp", "RazrIsp", 255, true},
};

// The land kind of a category code: its characters 4 to 6 ("003002000000" is 2), 0 when they
// are not a number.
int landKind(const QString& code) {
    const QString digits = code.mid(3, 3);
    // A code shorter than six characters gives fewer than three here, and an empty one none, so
    // both end as 0.
    if (digits.size() != 3) return 0;
    for (QChar c : digits)
        if (!c.isDigit()) return 0;
    return digits.toInt();
}

// The database splits agricultural land in two, so every later kind is one category further.
int categoryOfKind(int kind) {
    // Kind 2 becomes category 3 and kind 7 becomes category 8; 0 and 1 stay as they are.
    // StoredText holds the reverse step, so the two must change together.
    return kind > 1 ? kind + 1 : kind;
}

} // namespace

TfrmGetInetData::TfrmGetInetData(QWidget* parent) : TfrmMapService(QSize(494, 290), parent) {
    setObjectName(QStringLiteral("frmGetInetData"));
    ProgramFolder = QCoreApplication::applicationDirPath();
    for (const PlotLine& l : kLines)
        AddLine(QString::fromUtf8(l.label), QString::fromLatin1(l.name), QString::fromLatin1(l.field),
                QString::fromLatin1(l.column), l.width, l.hinted);
    // Looks up lines by name and uses the result unchecked, so it must run after the lines are
    // added and with names spelled as in kLines.
    const auto boxes = [this](const char* name, QLineEdit*& left, QLineEdit*& right) {
        Line* line = FindLine(QString::fromLatin1(name));
        left = line->left;
        right = line->right;
        return line;
    };
    cbCategory = boxes("Category", edCategory, edCategory2)->check;
    boxes("Area", edArea, edArea2);
    boxes("PCost", edPCost, edPCost2);
    boxes("Address", edAddress, edAddress2);
    boxes("Elaboration", edElaboration, edElaboration2);
    boxes("RazrIsp", edRazrIsp, edRazrIsp2);
    // `clicked` comes only from the user, unlike `toggled`. The setChecked call in
    // ShowServiceValues therefore does not overwrite the remembered choice.
    connect(cbCategory, &QCheckBox::clicked, this, [this] { cbCategoryClick(); });
    if (!frmGetInetData) frmGetInetData = this;
}

TfrmGetInetData::~TfrmGetInetData() {
    if (frmGetInetData == this) frmGetInetData = nullptr;
}

void TfrmGetInetData::cbCategoryClick() {
    CategoryChecked = cbCategory->isChecked();
}

void TfrmGetInetData::showEvent(QShowEvent* event) {
    // Taken before the base class handles the event, so whatever that starts already finds the
    // current choice.
    CategoryChecked = cbCategory->isChecked();
    TfrmMapService::showEvent(event);
}

db::TDataSet* TfrmGetInetData::DataSet() const {
    return dm && dm->IsConnected() ? dm->adsParcels : nullptr;
}

QString TfrmGetInetData::RequestFailureText() const {
    return QStringLiteral("Ошибка при получении информации по участку: ");
}

QString TfrmGetInetData::LoadRequestFormat() {
    // Only a non-empty format is kept; after an empty read the next call tries the file again.
    if (URLFormat.isEmpty()) URLFormat = ReadRequestFormat(ProgramFolder);
    return URLFormat;
}

bool TfrmGetInetData::MayWrite() const {
    return !RestrictedMode();
}

void TfrmGetInetData::ReloadTab() {
    if (frmParcels) frmParcels->ReloadData(true);
}

QString TfrmGetInetData::StoredText(const Line& line) const {
    const db::TField* field = DataSet()->fieldByName(line.field);
    // The line is recognised by its box, and only the category needs converting. An empty category
    // keeps its plain text instead of turning into 0.
    if (line.left != edCategory || field->isNull()) return field->asString();
    // The tab's category numbers count agricultural land twice; the service's do not.
    const int category = field->asInteger();
    // Categories 1 and 2 both show as 1, category 3 as 2 and category 8 as 7, which makes the left
    // box comparable with the service's kind.
    return QString::number(category > 1 ? category - 1 : category);
}

// Needs an open database, because the category's replacement is looked up there.
void TfrmGetInetData::ShowServiceValues(const QString& reply) {
    const auto setText = [this](const char* name, const QString& text) {
        Line* line = FindLine(QString::fromLatin1(name));
        SetBoxText(line->right, text, line->hinted);
        // A missing value is stored as a null variant rather than an empty text, so it can be told
        // from a real one.
        line->value = text.isEmpty() ? QVariant() : QVariant(text);
    };
    const auto setNumber = [this](const char* name, std::optional<double> value) {
        Line* line = FindLine(QString::fromLatin1(name));
        SetBoxText(line->right, value ? ServiceNumberText(*value) : QString(), false);
        line->value = value ? QVariant(*value) : QVariant();
    };

    // The category replaces the plot's use kind by the one that stands for the category itself.
    const QString code = ReadReplyValue(reply, QStringLiteral("CATEGORY_TYPE"), ReplyValueKind::Text);
    const int kind = landKind(code);
    // Kind 1 is left out because it covers categories 1 and 2 and does not say which applies; 0
    // means the code could not be read.
    const bool known = kind >= 2 && kind <= 7;
    Line* category = FindLine(QStringLiteral("Category"));
    SetBoxText(edCategory2, code.isEmpty() ? QString() : QString::number(kind), false);
    cbCategory->setEnabled(known);
    // An unknown kind clears the tick but not CategoryChecked, so the next plot of a known kind
    // gets the user's choice back.
    cbCategory->setChecked(known && CategoryChecked);
    // For "003002000000" the kind is 2 and the category 3, so this takes the lowest ID among that
    // category's rows with "No" 0. The ordering keeps the result the same from call to call.
    category->value = DataSet()->connection()->scalar(
        QStringLiteral("SELECT ID FROM VRIs WHERE \"No\" = 0 AND CategoryID = ? ORDER BY ID LIMIT 1"),
        {categoryOfKind(kind)});
    // 0 stands for no matching use kind.
    edCategory2->setProperty("Tag", category->value.isNull() ? 0 : category->value.toInt());

    setNumber("Area", ReadReplyArea(reply));
    setNumber("PCost", ReadReplyCost(reply));
    setText("Elaboration", ReadReplyValue(reply, QStringLiteral("OBJECT_ADDRESS"), ReplyValueKind::Text));
    setText("RazrIsp", ReadReplyValue(reply, QStringLiteral("UTIL_BY_DOC"), ReplyValueKind::Text));
    setText("Address", ReadReplyAddress(reply).Joined());
}
