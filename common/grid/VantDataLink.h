#pragma once

#include "common/db/DataSet.h"

#include <QObject>
#include <QPointer>

class TVantDBGrid;
class TVantGridModel;

// Follows one dataset for a grid: every notification of the dataset reaches the model first
// (rows), then the grid (current row, editor).
class TVantDataLink : public QObject {
    Q_OBJECT
public:
    TVantDataLink(TVantDBGrid* grid, TVantGridModel* model);

    void SetDataSet(db::TDataSet* dataSet);
    db::TDataSet* DataSet() const { return m_dataSet; }
    bool Active() const;
    bool HasRecords() const;

private:
    void dataSetChanged();
    void dataSetScrolled(int distance);
    void recordChanged(db::TField* field);
    void stateChanged();
    void rowChanged(int row);

    TVantDBGrid* m_grid;
    TVantGridModel* m_model;
    QPointer<db::TDataSet> m_dataSet;
};
