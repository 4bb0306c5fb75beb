/*
 * Shows the cost indicators of one land category in a grid and offers their import and export. A
 * change in the category frame reloads the table; ShownRows then turns the frame's choice into
 * CategoryID and the query condition, and SetUpColumns lays out the grid from that same
 * CategoryID. The commands also work with CategoryID, so they act on the category loaded last.
 * Columns exist for all the stored segments, while SegmentCount decides how many of them are
 * visible and importable.
 */
#include "land/formDictionary.h"

#include "common/db/DataSet.h"
#include "common/exchange/formSaveXML.h"
#include "common/grid/VantDBGrid.h"
#include "common/kladr/formTreeKLADR.h"
#include "common/ui/ToolBarButtons.h"
#include "land/DataMode.h"
#include "land/ExcelImport.h"
#include "land/Function.h"
#include "land/WndMain.h"
#include "land/frameCategory.h"

#include <QToolBar>

TfrmDictionary* frmDictionary = nullptr;

namespace {

constexpr QRgb kRed = 0xFF0000;

// Null until the data module exists, so code that can run before that has to check the result.
db::TDataSet* indicators() {
    return dm ? dm->adsDictionary : nullptr;
}

// The name column's title and width in the categories that have one; the others hide it.
struct NameColumn {
    int category;
    const char* title;
    int width;
    int alignment; // 0 left, 2 centred
};
constexpr NameColumn kNameColumns[] = {
    {2, "Наименование СОД", 35, 0},
    {3, "Кадастровый\r\nномер\r\nквартала", 20, 2},
    {6, "Наименование лесхоза", 35, 0},
};

// Null means that the category has no name column; SetUpColumns uses this both to hide the column
// and to place the cursor.
const NameColumn* nameColumnOf(int category) {
    for (const NameColumn& c : kNameColumns)
        if (c.category == category) return &c;
    return nullptr;
}

} // namespace

TfrmDictionary::TfrmDictionary(QWidget* parent) : TIndicatorsTab(parent) {
    setObjectName(QStringLiteral("frmDictionary"));
    setWindowTitle(QStringLiteral("Удельные показатели кадастровой стоимости"));
    ToolBar = CreateTabToolBar(this);
    CreateToolBar();
    if (!frmDictionary) frmDictionary = this;
    // Docked last, when the tool bar and the category frame already exist for the window to use.
    if (WndMain) WndMain->DockForm(LandForm::Dictionary, this);
}

TfrmDictionary::~TfrmDictionary() {
    if (frmDictionary == this) frmDictionary = nullptr;
}

void TfrmDictionary::CreateToolBar() {
    frmCategory = new TfrmCategory(ToolBar);
    frmCategory->setObjectName(QStringLiteral("frmCategory"));
    frmCategory->OnChange = [this](TfrmCategory*, int) { CategoryChanged(); };
    AddToolBarFrame(ToolBar, frmCategory);
    AddIndicatorButtons(ToolBar, false);
}

void TfrmDictionary::ApplyProjectData(const QString&, int categoryId) {
    frmCategory->SetCategoryID(categoryId);
}

// --- query and grid ----------------------------------------------------------------------------

db::Connection* TfrmDictionary::Connection() const {
    return dm ? &dm->ADOKadastrConnection : nullptr;
}

db::TDataSet* TfrmDictionary::Indicators() const {
    return indicators();
}

// Has to run before SetUpColumns, which reads both CategoryID and SegmentCount. The category goes
// in as a bound parameter, so the order of params must follow the question marks in the condition.
QString TfrmDictionary::ShownRows(QVariantList& params) {
    CategoryID = frmCategory->GetCategoryID();
    SegmentCount = 14;
    params = {CategoryID};
    return QStringLiteral("WHERE CategoryID = ?");
}

void TfrmDictionary::SetUpColumns() {
    db::TDataSet* ds = indicators();
    SetUpIndicatorGrid(kColumnCount, 3, 1);
    Grid->SetRowHeight(0, 30);
    Grid->SetRowHeight(1, 24);

    TVantField& address = Grid->Column(1).Field;
    address.SetField(ds->fieldByName(QStringLiteral("Address")));
    address.SetTitle(CategoryID == 6 ? QStringLiteral("Регион") : QStringLiteral("Регион/Район/Город"));
    address.SetDisplayWidth(40);

    TVantField& name = Grid->Column(2).Field;
    name.SetField(ds->fieldByName(QStringLiteral("Name")));
    const NameColumn* named = nameColumnOf(CategoryID);
    // In the other categories the column keeps its field but gets no title or width, as the
    // visibility test below hides it.
    if (named) {
        name.SetTitle(QString::fromUtf8(named->title));
        name.SetDisplayWidth(named->width);
        name.SetAlignment(named->alignment);
    }
    for (int col = 0; col <= 2; ++col)
        Grid->Header.MergeCells(col, 1, 0, 1);

    // Minimum, average and maximum of each segment under one caption "N сегмент".
    const bool redMinimum = CategoryID == 1 || CategoryID == 4;
    // Binds all 17 stored segments, including the ones that stay hidden, so a larger SegmentCount
    // needs no further columns.
    for (int s = 1; s <= kStoredSegments; ++s) {
        // Three columns precede the segments and each segment takes three: segment 1 starts at
        // column 3, segment 2 at 6, and segment 17 at 51, ending at 53, the last of the 54
        // columns. kColumnCount must grow together with kStoredSegments.
        const int first = 3 + 3 * (s - 1);
        const QString n = QString::number(s);
        const struct {
            QString field;
            const char* title;
            bool red;
        } parts[] = {{QStringLiteral("Min") + n, "Мин.", redMinimum},
                     {QStringLiteral("Av") + n, "Среднее", true},
                     {QStringLiteral("Max") + n, "Макс.", false}};
        for (int i = 0; i < 3; ++i) {
            TVantField& field = Grid->Column(first + i).Field;
            field.SetField(ds->fieldByName(parts[i].field));
            field.SetTitle(QString::fromUtf8(parts[i].title));
            field.SetAlignment(2);
            // The colour is set in both cases, so a minimum that was red in category 1 turns black
            // again when another category is loaded.
            Grid->GetHeaderCell(first + i, 1)->FontColor = parts[i].red ? kRed : 0;
        }
        Grid->Header.MergeCells(first, 0, 2, 0);
        Grid->GetHeaderCell(first, 0)->Text = n + QStringLiteral(" сегмент");
    }

    // Integer division turns a column back into a segment counted from 0: with 14 segments shown,
    // column 44 gives 13 and is visible, column 45 gives 14 and is hidden. Columns 0 and 1 always
    // pass, column 2 only with a name.
    BindIndicatorGrid(ds,
                      [&](int col) { return col >= 3 ? (col - 3) / 3 < SegmentCount : col < 2 || named; });
    // The first visible column after the address: column 2 is hidden where the category has no
    // name.
    Grid->SetCol(named ? 2 : 3);
    Grid->SetLeftCol(1); // the address stays in sight beside the current column
}

void TfrmDictionary::CategoryChanged() {
    LoadTable();
}

void TfrmDictionary::IdleUpdate() {
    db::TDataSet* ds = indicators();
    // Choosing another category reloads the table, so the chooser is locked while a record is
    // being edited.
    frmCategory->setEnabled(!(ds && ds->isEditing()));
    // The initial CategoryID of -1 falls outside this range, as does any choice that is not one of
    // the seven categories.
    UpdateIndicatorButtons(ds, CategoryID >= 1 && CategoryID <= 7);
}

// --- commands ----------------------------------------------------------------------------------

void TfrmDictionary::tbLoadExcelClick() {
    db::TDataSet* ds = indicators();
    if (!Connected() || !MayWrite()) return;
    // Every offered column is optional: the code, the address, the name where the category has
    // one, and the values of the segments shown (no minimum and maximum in category 3).
    static const QHash<int, QString> kNameLabels{{2, QStringLiteral("Наименование СОД")},
                                                 {3, QStringLiteral("Кадастровый номер квартала")},
                                                 {6, QStringLiteral("Наименование лесхоза")}};
    // Tags stay on the fields between calls. Without this reset, a name or minimum column marked
    // for one category would still be offered when importing another.
    for (int i = 0; i < ds->fieldCount(); ++i)
        ds->field(i)->setTag(0);
    ds->fieldByName(QStringLiteral("KLADR"))->setTag(1);
    ds->fieldByName(QStringLiteral("Address"))->setTag(1);
    if (kNameLabels.contains(CategoryID))
        ds->fieldByName(QStringLiteral("Name"))->setTag(1).setDisplayLabel(kNameLabels.value(CategoryID));
    // Stops at the segments shown, so with 14 of them the fields of segments 15 to 17 keep tag 0.
    for (int n = 1; n <= SegmentCount; ++n) {
        const QString k = QString::number(n);
        ds->fieldByName(QStringLiteral("Av") + k)->setTag(1);
        if (CategoryID == 3) continue;
        ds->fieldByName(QStringLiteral("Min") + k)->setTag(1);
        ds->fieldByName(QStringLiteral("Max") + k)->setTag(1);
    }
    // Eleven zeros pad the region code to the code of the region itself: "77" becomes
    // "7700000000000", the 13 digits of a full KLADR code.
    const QString region = dm->RegionCode() + QStringLiteral("00000000000");
    // The table is reloaded only when the import reports success; without the region tree the
    // address is simply empty.
    if (ShowExcelImport(3, ds, frmTreeKLADR ? frmTreeKLADR->GetAddressByKLADR(region) : QString(),
                        CategoryID))
        ReloadData(true);
}

void TfrmDictionary::tbSaveXMLClick() {
    if (Connected() && frmSaveXML) frmSaveXML->ExportDictionary(CategoryID);
}
