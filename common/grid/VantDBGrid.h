#pragma once

#include "common/grid/FittedText.h"
#include "common/grid/VantField.h"
#include "common/grid/VantGridLayout.h"
#include "common/grid/VantGridOptions.h"

#include <QFrame>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QScrollBar;
class QWheelEvent;
class QTableView;
class TVantDataLink;
class TVantFooterView;
class TVantGridModel;
class TVantGridView;
class TVantHeaderView;
class TVantInplaceEdit;

// The data grid of every table: the records of one dataset (or, without a dataset, texts of its
// own, as in the Excel preview) under a header of several rows with merged and turned cells,
// above footer rows for totals. Grid rows are numbered as in a string grid: header rows
// 0..FixedRows-1, then one row per record (the row of record n is FixedRows + n - 1), then the
// footer rows. Rows are read a page at a time; the grid never reads every row.
class TVantDBGrid : public QFrame {
    Q_OBJECT
public:
    explicit TVantDBGrid(QWidget* owner = nullptr,
                         const TVantGridProfile& profile = TVantGridProfile::Land());
    ~TVantDBGrid() override;

    // --- layout --------------------------------------------------------------------------
    TVantHeader Header;
    TVantFooter Footer;

    // A change discards every column setting, the header cells and the footer cells.
    void SetColCount(int count);
    int GetColCount() const { return int(m_columns.size()); }
    // Header rows; a change rebuilds the header cells and, like a new column count, discards
    // every column setting.
    void SetFixedRows(int count);
    int GetFixedRows() const { return Header.RowCount(); }
    void SetFixedCols(int count);
    int GetFixedCols() const { return m_fixedCols; }
    void SetFooterRowCount(int count); // footer rows; a change rebuilds the footer cells
    TVantHeaderColumn* GetHeaderCell(int col, int row) { return Header.Cell(col, row); }
    TVantDataColumn& Column(int col) { return *m_columns.at(size_t(col)); }
    const TVantDataColumn& Column(int col) const { return *m_columns.at(size_t(col)); }
    TVantDataColumn* GetSelectedColumn();
    TVantField& GetSelectedField();

    void SetDefaultRowHeight(int height);
    int DefaultRowHeight() const { return m_defaultRowHeight; }
    // Every column gets this width, as do the columns of a later SetColCount (64 at first).
    void SetDefaultColWidth(int width);
    // Heights of the header rows (row < FixedRows). A row that ends turned texts longer than its
    // height is as high as they need.
    void SetRowHeight(int row, int height);
    int RowHeight(int row) const;
    // Width in pixels; -1 hides the column (any width of 0 or less counts as hidden).
    void SetColWidth(int col, int width);
    int GetColWidth(int col) const;
    // Width of "0" in the grid's font: a column is DisplayWidth of these wide.
    int CharWidth() const;
    // First column shown right of the fixed columns. Scrolling sideways moves it a whole column
    // at a time, as a string grid does: the fixed columns stay in place (header, data and
    // footer alike) and the columns between them and LeftCol go out of sight, keeping widths.
    int LeftCol() const { return m_leftCol; }
    void SetLeftCol(int col);
    // Rectangle of a cell in the grid's coordinates (empty when not on screen).
    QRect CellRect(int col, int row) const;

    // A copy of the header, footer and columns for an export or preview.
    TVantGridLayout Layout() const;
    // Repaints header, cells and footer (after texts were changed).
    void Refresh();

    // --- options ---------------------------------------------------------------------------
    void SetOptions(TGridOptions options);
    TGridOptions GetOptions() const { return m_options; } // in force for the current column
    TGridOptions OptionsCopy;
    // A restricted user: nothing is inserted or deleted through the keys.
    void SetRestricted(bool restricted) { m_restricted = restricted; }
    const TVantGridProfile& Profile() const { return m_profile; }

    // --- data --------------------------------------------------------------------------------
    void SetDataSource(db::TDataSet* dataSet);
    db::TDataSet* GetDataSource() const;
    // Texts of a grid without a dataset; rows counted as grid rows. Each cell keeps the kind it
    // was set with: a number too wide for its column shows the mark of FittedText.h, a text is cut
    // at the cell's edge, whatever it looks like. Either gives its whole text as its hint. A cell
    // whose text shows less than the value it stands for (a workbook's number rounded to the digits
    // a spreadsheet shows) is given that value as `whole`: its hint then gives the value in full,
    // whether or not the text fits.
    void SetRowCount(int rows); // all rows: header + data + footer
    int GetRowCount() const;
    QString Cells(int col, int row) const;
    void SetCells(int col, int row, const QString& text, CellContent value = CellContent::Text,
                  const QString& whole = QString());
    // The value in full of a cell whose text shows less of it; empty for any other cell.
    QString CellWhole(int col, int row) const;
    // The kind of a cell's own text; ByLook for a cell without one (a dataset's).
    CellContent CellContentOf(int col, int row) const;

    // Painting from a picture of the grid, e.g. while an export walks the dataset.
    void SetFrozen(bool frozen);
    bool Frozen() const { return m_frozen; }
    // No cell is painted and no hint given while suspended.
    void SetDrawingSuspended(bool suspended);
    bool DrawingSuspended() const { return m_drawingSuspended; }

    // --- position ----------------------------------------------------------------------------
    int GetRow() const;
    void SetRow(int row);
    int Col() const { return m_col; }
    void SetCol(int col);
    // Moves to the cell; with show false the view stays where it is.
    void MoveColRow(int col, int row, bool moveAnchor, bool show);
    // While set (a Shift+click, a move that is not to show its cell) the view does not scroll.
    bool KeepsView() const { return m_keepView; }
    // The current record, 0-based (RecNo - 1; 0 without a record). Painting and hints read the
    // record of each row directly and never move it.
    int RecordIndex() const { return m_recordIndex; }
    int LastRecNo = 0; // where the last key or mouse move lands; -1 when it gives no position
    int LastCol = 0;
    QString SortFieldName;
    bool SortAscending = false;

    // --- editing -------------------------------------------------------------------------
    // Writes the editor's text into the current column's field; false (with a message shown)
    // when the field refuses it: the editor stays open with the text.
    bool UpdateData();
    void FillPickList();
    void EditButtonClick();
    void ShowEditor();
    void HideEditor();
    bool EditorVisible() const;
    TVantInplaceEdit* Editor() const { return m_editor; }
    QString EditText;
    // The key filter of a typed character on the current column; false refuses it.
    bool EditorKeyPress(QChar key);
    // Every message of the grid comes through here (AppMessageBox's flags and answer), also those
    // shown for it by GridEditing.h. The box takes the focus, which is not the user leaving the
    // cell: while it is up nothing the editor holds is written and no new record is dropped, and
    // once it is answered and the window active again, the focus is back where it was in the grid
    // (the window's own focus widget), the editor keeping its text and the record its edit. A real
    // leave after it is judged as ever.
    int ShowMessage(const QString& text, int flags);
    // A failure in the words ShowError gives it, through ShowMessage.
    void ShowFailure(const std::exception& e);
    // Runs one step as RunShowingError does, its database error shown through ShowFailure.
    bool RunShowingMessage(const std::function<void()>& step);
    // The column as its header names it, on one line: the caption it stands under, if any, and
    // its title. A refused text names its field so.
    QString ColumnName(int col) const;
    // What a text entered into the cell of column col, whose value comes from its list, names:
    // the index of the list's item, -1 for an empty text; or why it names none, in the cell's
    // words. The cell's write and the find dialog's replacement both ask it.
    struct ListedText {
        int item = -1;
        QString refusal;
    };
    ListedText ListedTextOf(int col, const QString& text) const;
    // The text the editor starts from: the current cell's shown text.
    QString EditorStartText() const;
    // A pick-list item or a lookup key chosen in the drop-down list.
    void PickListText(const QString& text, int item);
    void PickLookupKey(const QVariant& key);

    // --- user actions (public so that tests and the editor can drive them) -----------------
    void FixedCellClick(int col, int row);
    bool KeyDown(int key, Qt::KeyboardModifiers shift);
    // The hint of the cell at a point of the view's viewport: a text the cell cuts, or the
    // tab's own (OnCellHint); hintPos receives where it goes, the cell's corner moved by the
    // tab's offsets.
    QString HintAt(const QPoint& viewportPos, QPoint* hintPos = nullptr);
    // The text a record's cell shows in its column (common/grid/FittedText.h): what the model
    // gives, or the mark of a number too wide for the column.
    QString ShownCellText(const QModelIndex& index) const;
    QTableView* View() const;
    TVantFooterView* FooterView() const { return m_footer; }
    TVantGridModel* Model() const { return m_model; }

    // --- events --------------------------------------------------------------------------
    std::function<void(TVantDBGrid*)> OnEditButtonClick;
    std::function<void(TVantDBGrid*)> OnFillPickList;
    std::function<void(TVantDBGrid*)> OnSorted;
    std::function<void(TVantDBGrid*, int col, int& dy, int& dx, QString& hintText, int row)> OnCellHint;
    std::function<void(TVantDBGrid*, int col, bool& allow, bool ascending, QString& sortFieldName)> OnSort;
    std::function<void(TVantDBGrid*, int col, bool& deny, int row)> OnCellSelect;
    std::function<void(TVantDBGrid*)> OnClick;
    std::function<void(TVantDBGrid*)> OnDblClick;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The grid's parts: they follow the dataset and hand the user's actions to the grid.
    friend class TVantDataLink;
    friend class TVantField;
    friend class TVantGridModel;
    friend class TVantGridView;
    friend class TVantHeaderView;
    friend class TVantInplaceEdit;

    void ApplyColumnVisible(int col, bool show);
    int CellTextRoom(int col) const; // pixels a record cell's text has in the column
    bool IsMarkedRow(int col, int dataRow) const;
    QString SortNameOf(int col) const;
    int DataRowCount() const;
    void DataChanged();
    void DataScrolled();
    void EditingChanged();
    void RecordChanged(db::TField* field);
    void PlaceEditor();
    void UpdateHorizontalScroll(); // after a change of the view's width or of column widths
    void ScrollColumnIntoView(int col);
    void ScrollSideways(QWheelEvent* event);
    void EditorModified();
    void EditorLeft();
    void MousePress(QMouseEvent* event);
    void MouseRelease(QMouseEvent* event);
    void MouseDoubleClick(QMouseEvent* event);
    QModelIndex doubleClickedCell(const QPoint& at, QPoint* inCell) const;
    bool EnterPressed();
    void StringCellMoved(); // a grid without a dataset: the view's keys moved its current cell

    void updateScrollBar();
    void verticalScrollAction(int action);
    void wheelTurned(QWheelEvent* event);
    void keepCurrentRowInView();

    void rebuildColumns();
    std::vector<int> scrollableColumns() const;
    int maxLeftCol() const;
    void applyColumnHiding();
    void layoutChanged();
    void applyColumnEditRule(int col);
    void syncRecordIndex();
    void updateActiveRow();
    bool nextRow();
    bool priorRow();
    void moveRecord(int distance);
    void selectColumn(int index, int step);
    int nextVisibleColumn() const;
    int priorVisibleColumn() const;
    int firstVisibleColumn() const;
    int lastVisibleColumn() const;
    void tabMove(bool forward);
    bool columnShown(int col) const { return GetColWidth(col) > 0; }
    int visibleRows() const;
    int topDataRow() const;
    bool selectCell(int col, int dataRow);
    void syncSharedKeyColumns(const TVantDataColumn& source, int key);
    void deleteCurrentRecord();
    bool postPendingEdit(db::TDataSet& ds);
    bool columnCountsReadOnly(int col) const;

    TVantGridProfile m_profile;
    std::vector<std::unique_ptr<TVantDataColumn>> m_columns;
    std::vector<int> m_headerRowHeights;
    std::vector<int> m_colWidths; // pixels; -1 hidden
    QHash<quint64, QString> m_cells;
    QSet<quint64> m_numberCells; // the cells of m_cells set as numbers
    QHash<quint64, QString> m_cellWholes; // the values in full of the cells whose text shows less
    int m_stringRows = 1; // data rows of a grid without a dataset
    int m_fixedCols = 0;
    int m_leftCol = 0;
    bool m_applyingHiding = false;
    int m_defaultRowHeight = 20;
    int m_defaultColWidth = 64;
    int m_col = 0;
    int m_stringRow = 0; // current data row without a dataset
    TGridOptions m_options = kDefaultGridOptions;
    bool m_restricted = false;
    bool m_frozen = false;
    bool m_drawingSuspended = false;
    bool m_updatingData = false;
    bool m_messageShown = false; // a box of ShowMessage is up
    bool m_keepView = false;
    int m_recordIndex = 0;
    int m_wheelDelta = 0; // a wheel turn not yet a whole step
    QPoint m_pressPos;
    // The cell the last press landed on and where it stood then: the press may scroll a cell the
    // view showed in part, and the double-click that follows still means that cell.
    int m_pressRow = -1;
    int m_pressCol = -1;
    QPoint m_pressCellCorner;
    TVantGridView* m_view = nullptr;
    TVantGridModel* m_model = nullptr;
    TVantHeaderView* m_header = nullptr;
    TVantFooterView* m_footer = nullptr;
    QScrollBar* m_hbar = nullptr;
    QScrollBar* m_vbar = nullptr; // the records: position RecNo, page the rows on screen
    QLabel* m_snapshot = nullptr;
    TVantDataLink* m_link = nullptr;
    TVantInplaceEdit* m_editor = nullptr;
};
