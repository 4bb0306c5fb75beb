/*
 * Joins a table view, a header, a footer and two scroll bars into one grid and keeps them in step
 * over either a dataset or texts stored in the grid itself. Row numbers in calls such as SetRow,
 * SetCells and CellRect start at the header rows, so these are subtracted before the model is
 * asked. With a dataset, a move goes to the dataset first, and DataChanged or DataScrolled brings
 * the view, the editor and the scroll bar after it. OptionsCopy holds the options asked for,
 * m_options those in force on the current column.
 */
#include "common/grid/VantDBGrid.h"

#include "common/db/DataSet.h"
#include "common/db/Field.h"
#include "common/grid/FittedText.h"
#include "common/grid/VantDataLink.h"
#include "common/grid/VantFooterView.h"
#include "common/grid/VantGridModel.h"
#include "common/grid/VantGridView.h"
#include "common/grid/VantHeaderView.h"
#include "common/grid/VantInplaceEdit.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

constexpr int kDefaultColCount = 5;
constexpr int kDefaultRowCount = 5;

quint64 cellKey(int col, int row) {
    // The row fills the upper 32 bits and the column the lower ones: column 3 of row 2 gives 2 *
    // 4294967296 + 3 = 8589934595. The casts to quint32 keep a negative column from spilling into
    // the row's half.
    return (quint64(quint32(row)) << 32) | quint32(col);
}

bool isInside(const QWidget* widget, const QWidget* ancestor) {
    for (; widget; widget = widget->parentWidget())
        if (widget == ancestor) return true;
    return false;
}

} // namespace

TVantDBGrid::TVantDBGrid(QWidget* owner, const TVantGridProfile& profile)
    : QFrame(owner), m_profile(profile) {
    // Both option sets start equal; applyColumnEditRule later takes editing out of m_options
    // alone.
    OptionsCopy = m_options;
    setFrameShape(QFrame::StyledPanel);
    setFocusPolicy(Qt::StrongFocus);
    m_model = new TVantGridModel(this);
    m_view = new TVantGridView(this);
    m_header = new TVantHeaderView(this);
    m_view->setHorizontalHeader(m_header);
    m_view->setModel(m_model);
    m_view->setItemDelegate(new TVantCellDelegate(this));
    // Focus given to the grid lands in the view, so callers can use setFocus() on the grid without
    // knowing its parts.
    setFocusProxy(m_view);
    m_footer = new TVantFooterView(this);
    m_hbar = new QScrollBar(Qt::Horizontal, this);
    m_vbar = new QScrollBar(Qt::Vertical, this);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 0, 0);
    layout->addWidget(m_footer, 1, 0);
    layout->addWidget(m_hbar, 2, 0);
    layout->addWidget(m_vbar, 0, 1, 2, 1);
    m_vbar->hide();
    m_vbar->installEventFilter(this); // its wheel moves records as the grid's does
    connect(m_vbar, &QAbstractSlider::actionTriggered, this, &TVantDBGrid::verticalScrollAction);
    connect(m_vbar, &QAbstractSlider::sliderReleased, this,
            [this] { verticalScrollAction(QAbstractSlider::SliderMove); });
    m_hbar->setSingleStep(1);
    connect(m_hbar, &QScrollBar::valueChanged, this, [this](int position) {
        // The bar counts scrollable columns, not pixels or column numbers: position 2 means the
        // third column of that list.
        const std::vector<int> cols = scrollableColumns();
        if (position >= 0 && size_t(position) < cols.size()) SetLeftCol(cols[size_t(position)]);
    });
    connect(m_header, &QHeaderView::sectionResized, this, [this](int col, int, int size) {
        // Hiding a section reports a size of 0, which must not replace the stored width: a column
        // scrolled out of sight gets its width back from there.
        if (col >= 0 && size_t(col) < m_colWidths.size() && size > 0) m_colWidths[size_t(col)] = size;
        UpdateHorizontalScroll();
        m_footer->update();
        PlaceEditor();
    });
    m_hbar->hide();
    m_link = new TVantDataLink(this, m_model);
    m_snapshot = new QLabel(this);
    m_snapshot->hide();
    // The focus leaving for the grid's own box, or for a pop-up opened over the cell (its list,
    // the tree its button opens), is no leave: the user is still in the cell, and a new record
    // waits there for what the pop-up gives it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // A null old or now means that the focus came from or went to another program, which is no
        // leave either.
        if (old && now && !m_messageShown && isInside(old, this) && !isInside(now, this) &&
            now->window()->windowType() != Qt::Popup)
            EditorLeft();
    });
    // The order matters: header rows take the default height, the fixed columns are limited by the
    // column count, and SetRowCount subtracts the header rows. The 5 default rows less one header
    // row and no footer row leave 4 data rows.
    SetDefaultRowHeight(m_defaultRowHeight);
    SetFixedRows(1);
    SetColCount(kDefaultColCount);
    SetFixedCols(1);
    SetRowCount(kDefaultRowCount);
}

TVantDBGrid::~TVantDBGrid() {
    // The dataset is let go first, so that nothing it reports reaches a grid whose parts are
    // already deleted.
    m_link->SetDataSet(nullptr);
    // The view and the footer read the columns while they go: they go first.
    delete m_view;
    m_view = nullptr;
    // The header is a child of the view and went with it; the null tells RowHeight not to ask it
    // any more.
    m_header = nullptr;
    m_editor = nullptr;
    delete m_footer;
    m_footer = nullptr;
}

QTableView* TVantDBGrid::View() const {
    return m_view;
}

// ---------------------------------------------------------------------------------------------
// layout

void TVantDBGrid::rebuildColumns() {
    // Only the number of columns survives: each column is made anew with its index and its grid,
    // and whatever was bound or set on the old ones is lost. References to the old columns are
    // dead after this.
    const int count = int(m_columns.size());
    m_columns.clear();
    for (int c = 0; c < count; ++c) {
        auto column = std::make_unique<TVantDataColumn>();
        column->Field.Index = c;
        column->Field.Grid = this;
        m_columns.push_back(std::move(column));
    }
}

void TVantDBGrid::SetColCount(int count) {
    count = std::max(0, count);
    // The same count leaves everything as it is, bindings included, so a repeated call does not
    // start the columns afresh.
    if (count == GetColCount() && !m_columns.empty()) return;
    HideEditor();
    Header.Clear();
    if (Footer.RowCount > 0) Footer.Clear();
    // Growing leaves null entries at the end until rebuildColumns() fills them, so nothing may
    // read the columns between these two calls.
    m_columns.resize(size_t(count));
    rebuildColumns();
    m_colWidths.assign(size_t(count), m_defaultColWidth);
    Header.Rebuild(int(m_headerRowHeights.size()), count);
    if (Footer.RowCount > 0) Footer.Rebuild(count);
    // The current column is kept where it still exists and is not a fixed one: with 3 columns, 1
    // of them fixed, column 4 becomes 2 and column 0 becomes 1. The inner limits keep the lower
    // bound from passing the upper one when few or no columns are left.
    m_col = std::clamp(m_col, std::min(m_fixedCols, std::max(0, count - 1)), std::max(0, count - 1));
    m_leftCol = m_fixedCols;
    m_model->Reset();
    for (int c = 0; c < count; ++c)
        m_view->setColumnWidth(c, m_defaultColWidth);
    applyColumnHiding();
    layoutChanged();
}

void TVantDBGrid::SetFixedRows(int count) {
    count = std::max(0, count);
    if (count == GetFixedRows() && !m_headerRowHeights.empty()) return;
    // The header owns the columns: a new header row count starts them afresh, pick lists and
    // bindings included, as a new column count does.
    HideEditor();
    Header.Clear();
    rebuildColumns();
    m_headerRowHeights.resize(size_t(count), m_defaultRowHeight);
    Header.Rebuild(count, GetColCount());
    m_model->AllChanged();
    layoutChanged();
}

void TVantDBGrid::SetFixedCols(int count) {
    // At least one column stays free to scroll: of 5 columns no more than 4 can be fixed. A
    // current column that falls among the fixed ones moves to the first free one.
    m_fixedCols = std::clamp(count, 0, std::max(0, GetColCount() - 1));
    if (m_col < m_fixedCols) m_col = std::min(m_fixedCols, std::max(0, GetColCount() - 1));
    m_leftCol = m_fixedCols;
    applyColumnHiding();
    UpdateHorizontalScroll();
    m_model->AllChanged();
    Refresh();
}

void TVantDBGrid::SetFooterRowCount(int count) {
    count = std::max(0, count);
    if (count == Footer.RowCount) return;
    Footer.Clear();
    Footer.RowCount = count;
    Footer.Rebuild(GetColCount());
    m_footer->UpdateHeight();
    layoutChanged();
}

void TVantDBGrid::layoutChanged() {
    m_header->UpdateHeight();
    m_footer->UpdateHeight();
    UpdateHorizontalScroll();
    m_view->viewport()->update();
}

TVantDataColumn* TVantDBGrid::GetSelectedColumn() {
    if (m_col < 0 || m_col >= GetColCount()) return nullptr;
    return m_columns[size_t(m_col)].get();
}

TVantField& TVantDBGrid::GetSelectedField() {
    // Stands in when no column is selected, so that a reference can be returned in every case. All
    // grids share this one field, and a value written to it stays for the next caller.
    static TVantField empty = [] {
        TVantField f;
        f.Kind = 0;
        f.Alignment = 2;
        return f;
    }();
    TVantDataColumn* column = GetSelectedColumn();
    return column ? column->Field : empty;
}

void TVantDBGrid::SetDefaultRowHeight(int height) {
    m_defaultRowHeight = std::max(1, height);
    m_view->verticalHeader()->setDefaultSectionSize(m_defaultRowHeight);
    m_footer->UpdateHeight();
}

void TVantDBGrid::SetDefaultColWidth(int width) {
    m_defaultColWidth = std::max(1, width);
    for (int c = 0; c < GetColCount(); ++c)
        SetColWidth(c, m_defaultColWidth);
}

void TVantDBGrid::SetRowHeight(int row, int height) {
    if (row < 0 || row >= GetFixedRows()) return;
    m_headerRowHeights[size_t(row)] = std::max(1, height);
    m_header->UpdateHeight();
}

int TVantDBGrid::RowHeight(int row) const {
    // A header row is as high as its set height or its turned text needs, whichever is more: 18
    // set and 60 needed give 60. Any other row has the default height.
    if (row >= 0 && row < int(m_headerRowHeights.size()))
        return std::max(m_headerRowHeights[size_t(row)], m_header ? m_header->TurnedTextHeight(row) : 0);
    return m_defaultRowHeight;
}

void TVantDBGrid::SetColWidth(int col, int width) {
    if (col < 0 || col >= GetColCount()) return;
    // A width of 0 or less marks a hidden column and is stored as given, while the view's section
    // keeps its last real size.
    m_colWidths[size_t(col)] = width;
    if (width > 0) m_view->setColumnWidth(col, width); // kept for later while out of sight
    applyColumnHiding();
    UpdateHorizontalScroll();
    m_footer->update();
    PlaceEditor();
}

int TVantDBGrid::GetColWidth(int col) const {
    if (col < 0 || col >= GetColCount()) return -1;
    // A column scrolled out of sight keeps its width.
    const int width = m_colWidths[size_t(col)];
    // A shown column answers with the view's width, one scrolled out of sight with its stored
    // width, and a hidden one with its stored 0 or negative value. Callers can therefore test for
    // a width above 0 to find the columns in use.
    return width > 0 && !m_view->isColumnHidden(col) ? m_view->columnWidth(col) : width;
}

int TVantDBGrid::CharWidth() const {
    return QFontMetrics(m_view->font()).horizontalAdvance(QLatin1Char('0'));
}

QString TVantDBGrid::ShownCellText(const QModelIndex& index) const {
    const QString text = index.data(Qt::DisplayRole).toString();
    const auto value = CellContent(index.data(TVantGridModel::ContentRole).toInt());
    return FittedCellText(text, m_view->fontMetrics(), CellTextRoom(index.column()), value);
}

// The view paints a cell one pixel narrower than its column where it draws the grid's lines.
int TVantDBGrid::CellTextRoom(int col) const {
    // A column of 80 pixels with grid lines leaves 80 - 1 - 2 * 2 = 75 pixels for the text.
    return m_view->columnWidth(col) - (m_view->showGrid() ? 1 : 0) - 2 * kCellTextMargin;
}

void TVantDBGrid::ApplyColumnVisible(int col, bool show) {
    // A column shown again takes its field's display width, not the width the user had dragged it
    // to. Hiding stores -1.
    SetColWidth(col, show ? CharWidth() * Column(col).Field.GetDisplayWidth() : -1);
}

QRect TVantDBGrid::CellRect(int col, int row) const {
    // Rows are numbered through the three parts: with 2 header rows and 10 data rows, row 1 is a
    // header row, rows 2 to 11 are data and row 12 is the first footer row. Each part answers in
    // its own coordinates, which are then moved into the grid's; an empty rectangle is passed on
    // unmoved.
    const int fixedRows = GetFixedRows();
    if (row < fixedRows) {
        QRect r = m_header->SpanRect(col, col, row, row);
        return r.isEmpty() ? r : r.translated(m_header->mapTo(this, QPoint(0, 0)));
    }
    const int dataRow = row - fixedRows;
    if (dataRow < DataRowCount()) {
        const QRect r = m_view->visualRect(m_model->index(dataRow, col));
        return r.isEmpty() ? r : r.translated(m_view->viewport()->mapTo(this, QPoint(0, 0)));
    }
    const int f = dataRow - DataRowCount();
    if (f >= Footer.RowCount) return QRect();
    const QRect r = m_footer->SpanRect(col, col, f, f);
    return r.isEmpty() ? r : r.translated(m_footer->mapTo(this, QPoint(0, 0)));
}

TVantGridLayout TVantDBGrid::Layout() const {
    TVantGridLayout out;
    out.FixedRows = GetFixedRows();
    out.FixedCols = m_fixedCols;
    out.DefaultRowHeight = m_defaultRowHeight;
    out.HeaderRowHeights = m_headerRowHeights;
    out.Header = Header;
    out.Footer = Footer;
    out.SortFieldName = SortFieldName;
    out.SortAscending = SortAscending;
    for (int c = 0; c < GetColCount(); ++c) {
        const TVantField& f = Column(c).Field;
        TVantColumnLayout col;
        col.Title = f.GetTitle();
        // The name comes from the dataset's field, so an unbound column has an empty one here, and
        // its IsDate is false.
        col.FieldName = f.GetField() ? f.GetField()->fieldName() : QString();
        col.DisplayFormat = f.GetDisplayFormat();
        col.Kind = f.GetKind();
        col.Alignment = f.GetAlignment();
        col.DisplayWidth = f.GetDisplayWidth();
        col.Width = GetColWidth(c);
        col.IsDate = f.GetField() && f.GetField()->dataType() == db::FieldType::DateTime;
        out.Columns.push_back(col);
    }
    return out;
}

void TVantDBGrid::Refresh() {
    m_header->UpdateHeight(); // a new title may need more room turned
    m_view->viewport()->update();
    m_footer->update();
}

void TVantDBGrid::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    // The frozen picture lies over the whole grid and must follow its size, or the blanked cells
    // would show beside it.
    m_snapshot->setGeometry(rect());
}

bool TVantDBGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_vbar && event->type() == QEvent::Wheel) {
        wheelTurned(static_cast<QWheelEvent*>(event));
        // The event ends here; passed on, it would also turn the bar's own slider.
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void TVantDBGrid::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The parts get the font set directly, and the header is measured again because its turned
        // titles depend on it.
        m_view->setFont(font());
        m_header->setFont(font());
        m_footer->setFont(font());
        m_header->UpdateHeight();
    }
}

// ---------------------------------------------------------------------------------------------
// options

void TVantDBGrid::SetOptions(TGridOptions options) {
    // Both sets are compared because they differ on a read-only column: asking again for what
    // OptionsCopy holds then still runs the edit rule.
    if (options == m_options && options == OptionsCopy) return;
    // Typed text is written while the old options still hold, since the new ones may close the
    // editor.
    if (m_editor && m_editor->Modified()) UpdateData();
    options |= goFixedRowClick;
    m_options = options;
    OptionsCopy = options;
    m_view->setSelectionBehavior(options.testFlag(goRowSelect) ? QAbstractItemView::SelectRows
                                                               : QAbstractItemView::SelectItems);
    m_header->setSectionResizeMode(options.testFlag(goColSizing) ? QHeaderView::Interactive
                                                                 : QHeaderView::Fixed);
    // Tab moves between the columns only with goTabs; otherwise it leaves the grid.
    m_view->setTabKeyNavigation(options.testFlag(goTabs));
    applyColumnEditRule(m_col);
}

bool TVantDBGrid::columnCountsReadOnly(int col) const {
    if (col < 0 || col >= GetColCount()) return true;
    const TVantDataColumn& c = Column(col);
    // A read-only field whose column has ButtonStyle 1 counts as editable, so that its editor can
    // open and offer the button.
    return c.Field.GetReadOnly() && c.ButtonStyle != 1;
}

// Read-only columns, an empty or closed dataset and a grid without a dataset switch editing off.
void TVantDBGrid::applyColumnEditRule(int col) {
    if (!OptionsCopy.testFlag(goEditing)) return;
    // The options in force are always worked out from OptionsCopy, never from their own last
    // state. Stepping from a read-only column to an editable one thus brings editing back without
    // a new SetOptions call.
    if (!m_link->HasRecords() || columnCountsReadOnly(col) || col < m_fixedCols)
        m_options = OptionsCopy & ~TGridOptions(goEditing | goAlwaysShowEditor);
    else
        m_options = OptionsCopy;
    if (!m_options.testFlag(goEditing))
        HideEditor();
    else if (m_options.testFlag(goAlwaysShowEditor) && !EditorVisible())
        ShowEditor();
}

// ---------------------------------------------------------------------------------------------
// data

void TVantDBGrid::SetDataSource(db::TDataSet* dataSet) {
    if (dataSet == m_link->DataSet()) return;
    // The editor closes while the old dataset is still linked, as it shows a cell of that dataset.
    HideEditor();
    m_link->SetDataSet(dataSet);
    // Over a dataset the grid's own bar scrolls the records; a string grid scrolls its view.
    m_view->setVerticalScrollBarPolicy(dataSet ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    // The model learns of the new rows before DataChanged(), which checks the current row against
    // the model's row count.
    m_model->Reset();
    DataChanged();
    updateScrollBar();
}

db::TDataSet* TVantDBGrid::GetDataSource() const {
    return m_link->DataSet();
}

int TVantDBGrid::DataRowCount() const {
    if (db::TDataSet* ds = GetDataSource()) return ds->active() ? ds->viewRowCount() : 0;
    return m_stringRows;
}

void TVantDBGrid::SetRowCount(int rows) {
    if (GetDataSource()) return;
    // The count asked for includes header and footer rows: 10 rows with 2 header rows and 1 footer
    // row leave 7 for data. At least one data row always remains, so the current row has a place
    // to be.
    m_stringRows = std::max(1, rows - GetFixedRows() - Footer.RowCount);
    m_stringRow = std::min(m_stringRow, m_stringRows - 1);
    m_model->Reset();
    updateActiveRow();
}

int TVantDBGrid::GetRowCount() const {
    // An empty or closed dataset still counts as one data row here, while DataRowCount() gives 0
    // for it.
    return GetFixedRows() + std::max(1, DataRowCount()) + Footer.RowCount;
}

QString TVantDBGrid::Cells(int col, int row) const {
    return m_cells.value(cellKey(col, row));
}

CellContent TVantDBGrid::CellContentOf(int col, int row) const {
    const quint64 key = cellKey(col, row);
    // A cell without a stored text has no known kind, since SetCells keeps only texts that are not
    // empty.
    if (!m_cells.contains(key)) return CellContent::ByLook;
    return m_numberCells.contains(key) ? CellContent::Number : CellContent::Text;
}

QString TVantDBGrid::CellWhole(int col, int row) const {
    return m_cellWholes.value(cellKey(col, row));
}

void TVantDBGrid::SetCells(int col, int row, const QString& text, CellContent value, const QString& whole) {
    const quint64 key = cellKey(col, row);
    // The whole text is kept only where it says more than the shown one. An empty text clears the
    // cell from all three stores, so no kind or whole text outlives it.
    if (!text.isEmpty() && !whole.isEmpty() && whole != text)
        m_cellWholes.insert(key, whole);
    else
        m_cellWholes.remove(key);
    if (text.isEmpty())
        m_cells.remove(key);
    else
        m_cells.insert(key, text);
    if (!text.isEmpty() && value == CellContent::Number)
        m_numberCells.insert(key);
    else
        m_numberCells.remove(key);
    const int dataRow = row - GetFixedRows();
    // Header rows give a negative data row and are stored without a signal, because the model
    // holds data rows alone.
    if (dataRow >= 0 && dataRow < m_model->rowCount() && col < m_model->columnCount())
        Q_EMIT m_model->dataChanged(m_model->index(dataRow, col), m_model->index(dataRow, col));
}

void TVantDBGrid::syncRecordIndex() {
    db::TDataSet* ds = GetDataSource();
    if (!ds)
        m_recordIndex = m_stringRow; // a string grid's data row
    else
        m_recordIndex = ds->active() && ds->recNo() > 0 ? ds->recNo() - 1 : 0;
}

int TVantDBGrid::GetRow() const {
    db::TDataSet* ds = GetDataSource();
    const int dataRow = ds ? std::max(0, ds->active() ? ds->currentViewRow() : 0) : m_stringRow;
    return GetFixedRows() + dataRow;
}

void TVantDBGrid::SetRow(int row) {
    const int dataRow = row - GetFixedRows();
    if (dataRow < 0 || dataRow >= DataRowCount() || row == GetRow()) return;
    if (db::TDataSet* ds = GetDataSource()) {
        // The record moves only when the editor's text was accepted; a refused text keeps the user
        // on its row. A string grid has no dataset to report the move, so it updates the view
        // itself below.
        if (UpdateData()) ds->setRecNo(dataRow + 1);
        return;
    }
    m_stringRow = dataRow;
    updateActiveRow();
}

void TVantDBGrid::SetCol(int col) {
    selectColumn(col, 0);
}

void TVantDBGrid::MoveColRow(int col, int row, bool, bool show) {
    {
        // Without show the view is held still during both moves; a hold set by an outer call stays
        // in force. The block ends before the scroll below, so that the old setting is back by
        // then.
        QScopedValueRollback keep(m_keepView, m_keepView || !show);
        SetRow(row);
        SetCol(col);
    }
    if (show) m_view->scrollTo(m_view->currentIndex());
}

// The view's current cell follows the dataset's current record and the grid's column.
void TVantDBGrid::updateActiveRow() {
    db::TDataSet* ds = GetDataSource();
    // A closed dataset gives -1, which leads to no current cell and a closed editor.
    const int row = ds ? (ds->active() ? ds->currentViewRow() : -1) : m_stringRow;
    syncRecordIndex();
    if (row < 0 || row >= m_model->rowCount() || m_col >= m_model->columnCount()) {
        m_view->selectionModel()->clearCurrentIndex();
        HideEditor();
        return;
    }
    const QModelIndex index = m_model->index(row, m_col);
    if (m_view->currentIndex() != index) {
        const QModelIndex old = m_view->currentIndex();
        m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        // The row left behind and the row entered are both repainted, since a change of column
        // alone concerns just the one row.
        if (old.isValid() && old.row() != row) m_model->RowChanged(old.row());
        m_model->RowChanged(row);
    }
    m_view->scrollTo(index);
    if (EditorVisible()) {
        // An editor with typed text keeps it; an untouched one loads the text of the cell it now
        // stands on.
        if (!m_editor->Modified()) m_editor->UpdateContents();
        PlaceEditor();
    }
}

void TVantDBGrid::DataChanged() {
    syncRecordIndex();
    updateActiveRow();
    updateScrollBar();
    // The rule runs again on new data because the last record may be gone or the first one may
    // have come, which switches editing off or on.
    applyColumnEditRule(m_col);
    Refresh();
}

void TVantDBGrid::DataScrolled() {
    syncRecordIndex();
    updateActiveRow();
    updateScrollBar();
    applyColumnEditRule(m_col);
}

void TVantDBGrid::EditingChanged() {
    syncRecordIndex();
    db::TDataSet* ds = GetDataSource();
    if (ds) m_model->RowChanged(ds->currentViewRow());
    // While UpdateData-style writing is under way, marked by m_updatingData, the editor is the
    // source of the value and must not be reloaded from the row.
    if (EditorVisible() && !m_editor->Modified() && !m_updatingData) m_editor->UpdateContents();
}

void TVantDBGrid::RecordChanged(db::TField* field) {
    syncRecordIndex();
    db::TDataSet* ds = GetDataSource();
    if (ds) m_model->RowChanged(ds->currentViewRow());
    (void)field;
    if (!EditorVisible() || m_editor->Modified() || m_updatingData) return;
    // The editor reloads only when its starting text has changed, so a change to another field of
    // the record leaves it undisturbed.
    if (EditorStartText() != EditText) m_editor->UpdateContents();
}

bool TVantDBGrid::IsMarkedRow(int col, int dataRow) const {
    if (!m_profile.MarkDuplicateNumbers) return false;
    db::TDataSet* ds = GetDataSource();
    const db::TField* f = Column(col).Field.GetField();
    if (!ds || !ds->active() || !f || f->fieldName() != QLatin1String("CadastralNo2")) return false;
    const db::TField* number = ds->findField(QStringLiteral("CadastralNo"));
    if (!number) return false;
    // The mark goes on the CadastralNo2 cell but is decided by CadastralNo of the same row: "12-3"
    // marks it, "123" does not. The value is read by row, so painting does not move the current
    // record.
    return ds->fieldValueAt(dataRow, number->index()).toString().contains(u'-');
}

QString TVantDBGrid::SortNameOf(int col) const {
    if (col < 0 || col >= GetColCount()) return QString();
    const db::TField* f = Column(col).Field.GetField();
    return f ? m_profile.SortName(f->fullName()) : QString();
}

// ---------------------------------------------------------------------------------------------
// frozen and suspended painting

void TVantDBGrid::SetFrozen(bool frozen) {
    if (frozen == m_frozen) return;
    m_frozen = frozen;
    // The old picture is hidden before grab(), which would otherwise photograph it along with the
    // grid. The new one must be taken before SetBlank(true), or it would show blank cells.
    m_snapshot->hide();
    m_snapshot->clear();
    if (frozen) {
        if (isVisible()) {
            m_snapshot->setPixmap(grab());
            m_snapshot->setGeometry(rect());
            m_snapshot->raise();
            m_snapshot->show();
        }
        m_model->SetBlank(true);
        return;
    }
    // Freezing and suspended drawing both blank the model, and the end of one must not undo the
    // other: a grid thawed while drawing is suspended stays blank until
    // SetDrawingSuspended(false).
    m_model->SetBlank(m_drawingSuspended);
    Refresh();
}

void TVantDBGrid::SetDrawingSuspended(bool suspended) {
    if (suspended == m_drawingSuspended) return;
    m_drawingSuspended = suspended;
    m_model->SetBlank(suspended || m_frozen);
    Refresh();
}
