#pragma once

#include <QAbstractTableModel>

class TVantDBGrid;

// The grid's cells as an item model: one row per record of the grid's dataset (the record being
// inserted included), or per data row of a grid without a dataset; one column per grid column.
// Texts are read on demand from the dataset's cached pages. The model only reads the grid (its
// columns, own texts and marks) and the dataset's rows: painting a cell moves nothing.
class TVantGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        MarkRole = Qt::UserRole + 1, // bool: a duplicate plot number
        FixedRole,                   // bool: a cell of a fixed column
        ContentRole,                 // int: the CellContent of the cell's text (FittedText.h)
    };

    explicit TVantGridModel(TVantDBGrid* grid);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The text a data cell shows (dataRow counted from 0).
    QString CellText(int col, int dataRow) const;
    // Rows or columns changed in number: the views start again.
    void Reset();
    void RowChanged(int dataRow);
    void AllChanged();
    // While set, no cell is read (frozen or suspended grid).
    void SetBlank(bool blank);

private:
    const TVantDBGrid* m_grid;
    int m_rows = 0;
    int m_cols = 0;
    bool m_blank = false;
};
