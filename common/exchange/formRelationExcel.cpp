/*
 * Lets the user pair the columns of a workbook with the fields of a dataset and hands the pairs
 * over as Relations. Each list item carries a number: a sheet column, a field index with a
 * mandatory mark, or both packed together in a pair. Pairing takes the items out of the upper
 * lists and unpairing rebuilds them from the packed number and the pair's text. MandatoryLeft
 * follows these moves and keeps the load button disabled until it reaches zero. ExcelColumns and
 * DataSet have to be set before the lists are filled.
 */
#include "common/exchange/formRelationExcel.h"

#include "common/db/DataSet.h"
#include "common/db/Field.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/ListItemHints.h"
#include "common/ui/ScreenWidth.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>

TfrmRelationExcel* frmRelationExcel = nullptr;

namespace {

// Bit 15 marks a mandatory field and the 15 bits below hold its index: mandatory field 3 is
// 0x8003, or 32771.
constexpr int kMandatoryBit = 0x8000;
constexpr int kIndexMask = 0x7FFF;
// A field's tag of 0 keeps it out of the list, 10 or more makes it mandatory, and other values
// offer it as optional.
constexpr int kMandatoryTag = 10;
constexpr int kNarrowest = 560;
// btAddClick joins a pair's text with it and btDelClick splits the text at it, so both must use
// the same string.
const QString kArrow = QStringLiteral(" -> ");

int NumberOf(const QListWidgetItem* item) {
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

} // namespace

TfrmRelationExcel::TfrmRelationExcel(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Загрузка данных из Excel"));
    // At 500 pixels the delete button begins at 392 and the check box beside it ends at 386; a
    // narrower window would make them overlap.
    setMinimumWidth(500);
    resize(kNarrowest, 478);
    // resizeEvent places the controls at fixed heights, so only the width may change.
    setFixedHeight(478);

    Label1 = new QLabel(QStringLiteral("Столбцы в таблице Excel"), this);
    Label2 = new QLabel(QStringLiteral("Столбцы в базе данных"), this);
    Label3 = new QLabel(QStringLiteral("Соответствие столбцов"), this);
    lbExcel = new QListWidget(this);
    lbBase = new QListWidget(this);
    // AddItem recognises the list of database columns by this name; without it mandatory columns
    // lose their colour.
    lbBase->setObjectName(QStringLiteral("lbBase"));
    lbExcelBase = new QListWidget(this);
    btAdd = new QPushButton(QStringLiteral("Добавить соответствие"), this);
    btDel = new QPushButton(QStringLiteral("Удалить"), this);
    btRefesh = new QPushButton(QStringLiteral("Обновить списки"), this);
    cbNotDelExcel = new QCheckBox(QStringLiteral("Не удалять ссылку на Excel"), this);
    cbNoSort = new QCheckBox(QStringLiteral("Не сортировать"), this);
    cbNoSort->setChecked(true);
    bbOk = new QPushButton(QStringLiteral("Загрузить"), this);
    BitBtn2 = new QPushButton(QStringLiteral("Отмена"), this);
    bbOk->setDefault(true);

    connect(btAdd, &QPushButton::clicked, this, &TfrmRelationExcel::btAddClick);
    connect(btDel, &QPushButton::clicked, this, &TfrmRelationExcel::btDelClick);
    connect(btRefesh, &QPushButton::clicked, this, &TfrmRelationExcel::btRefeshClick);
    connect(cbNoSort, &QCheckBox::clicked, this, &TfrmRelationExcel::cbNoSortClick);
    connect(bbOk, &QPushButton::clicked, this, &TfrmRelationExcel::bbOkClick);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(lbExcel, &QListWidget::itemDoubleClicked, this, &TfrmRelationExcel::lbExcelDblClick);
    // Both lists share the slot: a double click makes a pair once the other list has a current row
    // too.
    connect(lbBase, &QListWidget::itemDoubleClicked, this, &TfrmRelationExcel::lbExcelDblClick);
    connect(lbExcelBase, &QListWidget::itemDoubleClicked, this, &TfrmRelationExcel::lbExcelBaseDblClick);
    // The buttons follow the lists at once, not only on the main window's idle pass.
    for (QListWidget* list : {lbExcel, lbBase, lbExcelBase}) {
        connect(list, &QListWidget::currentRowChanged, this, &TfrmRelationExcel::IdleUpdate);
        HintCutListItems(list);
    }
}

// The suffix becomes part of the item's text and so travels into a pair and back out of it.
QString TfrmRelationExcel::TypeSuffix(db::FieldType type) {
    using enum db::FieldType;
    switch (type) {
    case SmallInt:
    case Integer:
    case Byte:
    case AutoInc:
        return QStringLiteral(" (целое число)");
    case Boolean:
        return QStringLiteral(" (логика (да/нет))");
    case Float:
        return QStringLiteral(" (дробное число)");
    case Currency:
        return QStringLiteral(" (деньги)");
    case DateTime:
        return QStringLiteral(" (дата время)");
    case String:
        return QStringLiteral(" (текст)");
    }
    return QString();
}

// The list takes ownership of the item. A field that returns from a pair turns red again, because
// the mark is part of its number.
QListWidgetItem* TfrmRelationExcel::AddItem(QListWidget* list, const QString& text, int number) {
    auto* item = new QListWidgetItem(text);
    item->setData(Qt::UserRole, number);
    // Mandatory database columns are drawn in red.
    if (list->objectName() == QLatin1StringView("lbBase") && (number & kMandatoryBit))
        item->setForeground(Qt::red);
    // With sorting enabled the list puts the item in its sorted place, otherwise at the end.
    list->addItem(item);
    return item;
}

// Switching sorting off leaves the items in their sorted order; the original order returns only
// when the lists are filled again.
void TfrmRelationExcel::SetSorting() {
    const bool sorted = !cbNoSort->isChecked();
    lbExcel->setSortingEnabled(sorted);
    lbBase->setSortingEnabled(sorted);
    if (sorted) {
        lbExcel->sortItems();
        lbBase->sortItems();
    }
}

// An empty pairs' list makes FormShow fill everything anew, which also counts MandatoryLeft again.
void TfrmRelationExcel::ClearPairs() {
    lbExcelBase->clear();
}

// Starts over from ExcelColumns and DataSet: existing pairs are lost and the mandatory fields are
// counted afresh. Without a dataset the database list stays empty.
void TfrmRelationExcel::FillLists() {
    MandatoryLeft = 0;
    lbExcelBase->clear();
    lbExcel->clear();
    lbBase->clear();
    SetSorting();
    // Sheet columns are numbered from 1, field indexes from 0.
    for (int c = 0; c < ExcelColumns.size(); ++c)
        AddItem(lbExcel, ExcelColumns[c], c + 1);
    if (DataSet)
        for (int i = 0; i < DataSet->fieldCount(); ++i) {
            const db::TField* field = DataSet->field(i);
            if (field->tag() == 0) continue;
            // The index stays the field's place in the dataset, also when fields before it are
            // left out.
            int number = i & kIndexMask;
            if (field->tag() >= kMandatoryTag) {
                number |= kMandatoryBit;
                ++MandatoryLeft;
            }
            AddItem(lbBase, field->displayLabelOneLine() + TypeSuffix(field->dataType()), number);
        }
    // Emptied and filled again, a list would keep where the last workbook's was scrolled to,
    // hiding its first rows: each starts at the top.
    for (QListWidget* list : {lbExcel, lbBase, lbExcelBase})
        list->scrollToTop();
    IdleUpdate();
}

void TfrmRelationExcel::FormShow() {
    // Existing pairs survive a repeated showing; the lists are filled only when there are none.
    if (lbExcelBase->count() == 0) FillLists();
    IdleUpdate();
}

void TfrmRelationExcel::showEvent(QShowEvent* event) {
    FormShow();
    // Measures the item texts, so the lists must be filled before it.
    FitToNames();
    QDialog::showEvent(event);
}

// Wide enough for the longest sheet column and database column side by side, and for a pair of
// them below, within the screen; what still does not fit shows whole as a hint.
void TfrmRelationExcel::FitToNames() {
    const auto widest = [](const QListWidget* list) {
        int width = 0;
        for (int i = 0; i < list->count(); ++i)
            width = std::max(width, list->fontMetrics().horizontalAdvance(list->item(i)->text()));
        return width;
    };
    // A list's frame, scroll bar and the row's text margins.
    const int around = 2 * lbBase->frameWidth() + lbBase->verticalScrollBar()->sizeHint().width() + 8;
    const int excel = widest(lbExcel), base = widest(lbBase);
    // The lists above are half the window each, less 12 pixels; the pairs' list the window less 16.
    const int sideBySide = 2 * (std::max(excel, base) + around + 12);
    // Allows for the longest pair that could still be made as well as those already in the list.
    const int pair = std::max(excel + lbExcelBase->fontMetrics().horizontalAdvance(kArrow) + base, widest(lbExcelBase));
    const int pairs = pair + around + 16;
    // With 200 and 260 pixels for the names, 30 around and 20 for the arrow, the upper lists need
    // 2 * (260 + 30 + 12) = 604 and a pair 480 + 30 + 16 = 526, so 604 is asked for.
    WidenWithinScreen(this, std::max(sideBySide, pairs), kNarrowest);
}

// A change of MandatoryLeft sends no signal, so the methods that change it call this themselves.
void TfrmRelationExcel::IdleUpdate() {
    bbOk->setEnabled(MandatoryLeft == 0);
    btAdd->setEnabled(lbExcel->currentItem() && lbBase->currentItem());
    btDel->setEnabled(lbExcelBase->currentItem() != nullptr);
}

void TfrmRelationExcel::btAddClick() {
    QListWidgetItem* excelItem = lbExcel->currentItem();
    QListWidgetItem* baseItem = lbBase->currentItem();
    if (!excelItem || !baseItem) return;
    const int column = NumberOf(excelItem);
    const int baseNumber = NumberOf(baseItem);
    // The column goes into the upper 16 bits, the field number with its mark into the lower:
    // column 2 and 0x8003 give 131072 + 32771 = 163843.
    AddItem(lbExcelBase, excelItem->text() + kArrow + baseItem->text(), column * 65536 + baseNumber);
    if (baseNumber & kMandatoryBit) --MandatoryLeft;
    if (cbNotDelExcel->isChecked())
        cbNotDelExcel->setChecked(false); // the sheet column may be paired once more
    else
        delete lbExcel->takeItem(lbExcel->row(excelItem));
    // takeItem releases the item without deleting it. Its text and number were read above, since
    // the pointer is no longer valid after this.
    delete lbBase->takeItem(lbBase->row(baseItem));

    // The building program's reminder about the settlements' codes.
    const db::TField* field = DataSet ? DataSet->field(baseNumber & kIndexMask) : nullptr;
    if (field && !KLADRReminderFields.empty()) {
        // The new pair is already in the list, so pairing KLADR itself counts here.
        bool kladrPaired = false;
        for (int i = 0; i < lbExcelBase->count(); ++i) {
            const db::TField* paired = DataSet->field(NumberOf(lbExcelBase->item(i)) & kIndexMask);
            if (paired->fieldName() == QLatin1StringView("KLADR")) kladrPaired = true;
        }
        // Only a reminder: the pair stays whether or not the code has been paired.
        for (const auto& [dataSet, name] : KLADRReminderFields)
            if (!kladrPaired && dataSet == DataSet && field->fieldName() == name)
                AppMessageBox(QStringLiteral("Для загрузки муниципальных образований необходимо указать "
                                             "КЛАДР населенного пункта!!!"),
                              AppMsg::Information);
    }
    IdleUpdate();
}

void TfrmRelationExcel::btDelClick() {
    QListWidgetItem* pair = lbExcelBase->currentItem();
    if (!pair) return;
    const int row = lbExcelBase->row(pair);
    const QString text = pair->text();
    const qsizetype arrow = text.indexOf(kArrow);
    const QString excelText = text.left(arrow).trimmed();
    const QString baseText = text.mid(arrow + kArrow.size()).trimmed();
    const int number = NumberOf(pair);
    // Keeps the mandatory mark along with the index, so the item is coloured and counted as
    // before. From 163843 this gives 0x8003, and the shift below gives column 2.
    const int baseNumber = number & 0xFFFF;
    if (baseNumber & kMandatoryBit) ++MandatoryLeft;
    // In unsorted lists the returned items stand at the end, not in their former places.
    AddItem(lbExcel, excelText, number >> 16);
    AddItem(lbBase, baseText, baseNumber);
    delete lbExcelBase->takeItem(row);
    // Selects the pair that moved up, or the new last one: with rows 0 to 2, deleting row 2
    // selects row 1. Repeated deletes need no new click.
    if (lbExcelBase->count() > 0) lbExcelBase->setCurrentRow(std::min(row, lbExcelBase->count() - 1));
    IdleUpdate();
}

void TfrmRelationExcel::btRefeshClick() {
    FillLists();
}

// Filling again is what restores the original order, at the price of the pairs made so far.
void TfrmRelationExcel::cbNoSortClick() {
    FillLists();
}

void TfrmRelationExcel::lbExcelDblClick() {
    // The button's state already says whether both lists have a current item.
    if (btAdd->isEnabled()) btAddClick();
}

void TfrmRelationExcel::lbExcelBaseDblClick() {
    if (btDel->isEnabled()) btDelClick();
}

// Rebuilds Relations from scratch in the order of the pairs; 163843 becomes column 2 with the full
// name of field 3.
void TfrmRelationExcel::bbOkClick() {
    Relations.clear();
    Relations.reserve(std::size_t(lbExcelBase->count()));
    for (int i = 0; i < lbExcelBase->count(); ++i) {
        const int number = NumberOf(lbExcelBase->item(i));
        const db::TField* field = DataSet ? DataSet->field(number & kIndexMask) : nullptr;
        Relations.push_back({number >> 16, field ? field->fullName() : QString()});
    }
    // Ends in done(), which can still refuse and leave the dialog open; Relations is filled by
    // then and is rebuilt at the next attempt.
    accept();
}

// QDialog's accept() and reject() both come through here, so the check does not depend on the
// button's state.
void TfrmRelationExcel::done(int result) {
    // A close with OK is refused while a mandatory column has no pair; cancel always closes.
    if (result == QDialog::Accepted && MandatoryLeft != 0) {
        AppMessageBox(QStringLiteral("Задайте соответствие для всех объязательных полей"), AppMsg::Information);
        return;
    }
    QDialog::done(result);
}

// There is no layout object; positions are worked out from the width. The delete button must be
// placed before lbBase, which takes its right edge.
void TfrmRelationExcel::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    const int w = width();
    const int half = w / 2;
    const int listTop = 24;
    const int listHeight = 180;
    Label1->setGeometry(8, 6, half - 10, 16);
    lbExcel->setGeometry(8, listTop, half - 10, listHeight);
    Label2->setGeometry(half + 5, 6, w - half - 13, 16);
    const int buttonsTop = listTop + listHeight + 6;
    btAdd->setGeometry(8, buttonsTop, 170, 25);
    btDel->setGeometry(w - 8 - 100, buttonsTop, 100, 25);
    // QRect's right() is left + width - 1, hence the + 1. At width 560 the list begins at 285, the
    // button ends at 551, and the list is 267 wide.
    lbBase->setGeometry(half + 5, listTop, btDel->geometry().right() - (half + 5) + 1, listHeight);
    cbNotDelExcel->setGeometry(186, buttonsTop + 2, 200, 21);
    Label3->setGeometry(8, buttonsTop + 32, w - 16, 16);
    lbExcelBase->setGeometry(8, buttonsTop + 50, w - 16, 160);
    const int bottom = height() - 34;
    btRefesh->setGeometry(8, bottom, 130, 27);
    cbNoSort->setGeometry(146, bottom + 3, 130, 21);
    // Counted from the right edge: 8 of margin, two buttons of 100 and a gap of 8. At width 560
    // they begin at 344 and 452.
    bbOk->setGeometry(w - 8 - 200 - 8, bottom, 100, 27);
    BitBtn2->setGeometry(w - 8 - 100, bottom, 100, 27);
}
