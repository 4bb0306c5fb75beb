/*
 * Answers the table view's questions about cells by asking the grid and its dataset at that
 * moment; no text is stored here. Only the row and column counts are copied, in Reset, so a change
 * in either needs a new Reset. RowChanged and AllChanged announce new contents within those
 * counts, and SetBlank uses the same announcement to make texts and marks read as empty.
 */
#include "common/grid/VantGridModel.h"

#include "common/db/DataSet.h"
#include "common/db/Field.h"
#include "common/grid/VantDBGrid.h"

TVantGridModel::TVantGridModel(TVantDBGrid* grid) : QAbstractTableModel(grid), m_grid(grid) {}

int TVantGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int TVantGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_cols;
}

void TVantGridModel::Reset() {
    beginResetModel();
    m_rows = m_grid->DataRowCount();
    m_cols = m_grid->GetColCount();
    endResetModel();
}

void TVantGridModel::RowChanged(int dataRow) {
    // Without columns the last index would have column -1, so nothing is announced.
    if (dataRow < 0 || dataRow >= m_rows || m_cols == 0) return;
    Q_EMIT dataChanged(index(dataRow, 0), index(dataRow, m_cols - 1));
}

void TVantGridModel::AllChanged() {
    if (m_rows == 0 || m_cols == 0) return;
    Q_EMIT dataChanged(index(0, 0), index(m_rows - 1, m_cols - 1));
}

void TVantGridModel::SetBlank(bool blank) {
    if (m_blank == blank) return;
    m_blank = blank;
    AllChanged();
}

QString TVantGridModel::CellText(int col, int dataRow) const {
    if (col < 0 || col >= m_grid->GetColCount()) return QString();
    // Cells counts the header rows too: with 2 fixed rows, data row 0 is grid row 2. A text found
    // there wins over the field's.
    const QString own = m_grid->Cells(col, m_grid->GetFixedRows() + dataRow);
    if (!own.isEmpty()) return own;
    const TVantField& field = m_grid->Column(col).Field;
    const int kind = field.GetKind();
    if (kind == VantKind::RowNumber) return QString::number(dataRow + 1);
    if (kind >= VantKind::RowNumber) return QString();
    const db::TDataSet* ds = m_grid->GetDataSource();
    if (!ds) return field.GetDisplayText(dataRow);
    QString text;
    // With an inactive dataset, or a row past the end of its view, the text stays empty and no
    // field is read.
    if (ds->active() && dataRow < ds->viewRowCount())
        ds->withRow(dataRow, [&] { text = field.GetDisplayText(dataRow); });
    return text;
}

QVariant TVantGridModel::data(const QModelIndex& index, int role) const {
    // The column is also checked against the grid itself, since m_cols may be older than the
    // grid's column list until Reset runs.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || index.column() >= m_grid->GetColCount())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        if (m_blank) return QString();
        return CellText(index.column(), index.row());
    case Qt::TextAlignmentRole: {
        static const Qt::Alignment kAlign[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};
        const int a = m_grid->Column(index.column()).Field.GetAlignment();
        // 0 is left, 1 right and 2 centre; another value, such as 5, falls back to left instead of
        // reading past the table.
        return int(kAlign[a >= 0 && a <= 2 ? a : 0] | Qt::AlignVCenter);
    }
    case MarkRole:
        return !m_blank && m_grid->IsMarkedRow(index.column(), index.row());
    case FixedRole:
        return index.column() < m_grid->GetFixedCols();
    case ContentRole:
        return int(m_grid->CellContentOf(index.column(), m_grid->GetFixedRows() + index.row()));
    default:
        return QVariant();
    }
}

QVariant TVantGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || section < 0) return QVariant();
    if (orientation == Qt::Vertical) return section < m_rows ? QVariant(section + 1) : QVariant();
    if (section >= m_cols || section >= m_grid->GetColCount()) return QVariant();
    return m_grid->Column(section).Field.GetTitle();
}

Qt::ItemFlags TVantGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
