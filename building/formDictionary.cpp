#include "building/formDictionary.h"

#include "building/BuildingRecord.h"
#include "building/DataMode.h"
#include "building/ExcelImport.h"
#include "building/WindowMain.h"
#include "common/db/DataSet.h"
#include "common/exchange/formSaveXML.h"
#include "common/grid/VantDBGrid.h"
#include "common/ui/ToolBarButtons.h"

#include <QToolBar>

TfrmDictionary* frmDictionary = nullptr;

namespace {

// The header above the values: each kind's three columns under its caption, the kinds of one
// class of objects under the class.
struct HeaderGroup {
    int column;
    int row;
    int extraColumns;
    int extraRows; // upwards
    const char* text;
};
constexpr HeaderGroup kHeaderGroups[] = {
    {4, 0, 8, 0, "Здания"},      {4, 1, 2, 0, "Нежилые здания"},
    {7, 1, 2, 0, "Жилые дома"},  {10, 1, 2, 0, "Многоквартирные дома"},
    {13, 1, 2, 1, "Сооружения"}, {16, 1, 2, 1, "Объекты незавершенного\r\nстроительства"},
    {19, 0, 5, 0, "Помещения"},  {19, 1, 2, 0, "Нежилые"},
    {22, 1, 2, 0, "Жилые"},
};

// The text columns after the running number, with their widths in characters.
struct TextColumn {
    const char* field;
    int width;
};
constexpr TextColumn kTextColumns[] = {{"Address", 40}, {"CadastralBlock", 20}, {"CadastralNo", 20}};

constexpr int kKinds = 7;
constexpr int kFirstValueColumn = 4;
constexpr int kTitleRow = 2;

} // namespace

TfrmDictionary::TfrmDictionary(QWidget* parent) : TIndicatorsTab(parent) {
    setObjectName(QStringLiteral("frmDictionary"));
    setWindowTitle(QStringLiteral("Удельные показатели кадастровой стоимости"));
    ToolBar2 = CreateTabToolBar(this);
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    ToolBar2->addSeparator();
    AddIndicatorButtons(ToolBar2, true);
    LoadExcel = &LoadDictionaryFromExcel;
    if (!frmDictionary) frmDictionary = this;
    if (WndMain) WndMain->DockForm(BuildingForm::Dictionary, this);
}

TfrmDictionary::~TfrmDictionary() {
    if (frmDictionary == this) frmDictionary = nullptr;
}

// --- query and grid ----------------------------------------------------------------------------

db::Connection* TfrmDictionary::Connection() const {
    return dm ? &dm->ADOKadastrConnection : nullptr;
}

db::TDataSet* TfrmDictionary::Indicators() const {
    return dm ? dm->adsDictionary : nullptr;
}

QString TfrmDictionary::ShownRows(QVariantList&) {
    return {};
}

void TfrmDictionary::SetUpColumns() {
    db::TDataSet* ds = Indicators();
    SetUpIndicatorGrid(kColumnCount, kHeaderRows, kTitleRow);
    for (int row = 0; row <= kTitleRow; ++row)
        Grid->SetRowHeight(row, 24);

    int col = 1;
    for (const TextColumn& text : kTextColumns) {
        TVantField& field = Grid->Column(col).Field;
        field.SetField(ds->fieldByName(QString::fromLatin1(text.field)));
        field.SetDisplayWidth(text.width);
        field.SetAlignment(0);
        ++col;
    }
    for (int kind = 1; kind <= kKinds; ++kind) {
        const QString n = QString::number(kind);
        const struct {
            QString field;
            const char* title;
        } parts[] = {{QStringLiteral("Min") + n, "Мин."},
                     {QStringLiteral("Av") + n, "Среднее"},
                     {QStringLiteral("Max") + n, "Макс."}};
        for (const auto& part : parts) {
            TVantField& field = Grid->Column(col++).Field;
            field.SetField(ds->fieldByName(part.field));
            field.SetTitle(QString::fromUtf8(part.title));
            field.SetDisplayWidth(10);
            field.SetAlignment(2);
        }
    }
    // The first four columns' titles stand over the whole header above the numbers.
    for (int c = 0; c < kFirstValueColumn; ++c)
        Grid->Header.MergeCells(c, kTitleRow, 0, kTitleRow);
    for (const HeaderGroup& group : kHeaderGroups) {
        Grid->Header.MergeCells(group.column, group.row, group.extraColumns, group.extraRows);
        Grid->GetHeaderCell(group.column, group.row)->Text = QString::fromUtf8(group.text);
    }

    BindIndicatorGrid(ds, [](int) { return true; });
    Grid->SetCol(2);
    Grid->SetLeftCol(1); // the address stays in sight beside the current column
}

void TfrmDictionary::IdleUpdate() {
    UpdateIndicatorButtons(Indicators(), frmSaveXML != nullptr);
}

// --- commands ----------------------------------------------------------------------------------

void TfrmDictionary::tbLoadExcelClick() {
    if (!Connected() || !MayWrite() || !LoadExcel) return;
    InsertedRecordCount = 0;
    // The load replaces every indicator; a large one leaves the file worth compacting, and the
    // compaction reopens the database and reloads every tab, this one too.
    if (!LoadExcel()) return;
    if (InsertedRecordCount > 10 && WndMain)
        WndMain->tbCompressClick();
    else
        ReloadData(false);
}

void TfrmDictionary::tbSaveXMLClick() {
    // The building dictionary has no categories: the dialog offers none of its category options.
    if (Connected() && frmSaveXML) frmSaveXML->ExportDictionary(0);
}
