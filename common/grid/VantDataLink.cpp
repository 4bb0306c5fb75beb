/*
 * Relays the signals of one dataset to a grid and its model. SetDataSet moves the connections from
 * the old dataset to the new one, and the private handlers then pass each signal on. A reset goes
 * to the model first, so that the grid is told of it only after the rows are rebuilt.
 */
#include "common/grid/VantDataLink.h"

#include "common/db/DataSet.h"
#include "common/grid/VantDBGrid.h"
#include "common/grid/VantGridModel.h"

TVantDataLink::TVantDataLink(TVantDBGrid* grid, TVantGridModel* model)
    : QObject(grid), m_grid(grid), m_model(model) {}

void TVantDataLink::SetDataSet(db::TDataSet* dataSet) {
    // Also drops the lambda on destroyed, since this link is its context object; otherwise the old
    // dataset would go on driving the grid.
    if (m_dataSet) disconnect(m_dataSet, nullptr, this, nullptr);
    m_dataSet = dataSet;
    if (dataSet) {
        connect(dataSet, &db::TDataSet::dataSetChanged, this, &TVantDataLink::dataSetChanged);
        connect(dataSet, &db::TDataSet::dataSetScrolled, this, &TVantDataLink::dataSetScrolled);
        connect(dataSet, &db::TDataSet::recordChanged, this, &TVantDataLink::recordChanged);
        connect(dataSet, &db::TDataSet::stateChanged, this, &TVantDataLink::stateChanged);
        connect(dataSet, &db::TDataSet::rowChanged, this, &TVantDataLink::rowChanged);
        // QPointer is cleared before destroyed is emitted, so m_dataSet already reads as null
        // while the grid lets go of its source.
        connect(dataSet, &QObject::destroyed, this, [this] { m_grid->SetDataSource(nullptr); });
    }
}

bool TVantDataLink::Active() const {
    return m_dataSet && m_dataSet->active();
}

bool TVantDataLink::HasRecords() const {
    return Active() && m_dataSet->viewRowCount() > 0;
}

void TVantDataLink::dataSetChanged() {
    m_model->Reset();
    m_grid->DataChanged();
}

void TVantDataLink::dataSetScrolled(int) {
    if (!m_dataSet || m_dataSet->controlsDisabled()) return;
    m_grid->DataScrolled();
}

void TVantDataLink::recordChanged(db::TField* field) {
    m_grid->RecordChanged(field);
}

void TVantDataLink::stateChanged() {
    // Opening and closing also send dataSetChanged, which rebuilds the rows; an insert changes
    // the number of rows and is followed by dataSetChanged too.
    if (m_dataSet && m_dataSet->viewRowCount() != m_model->rowCount()) return;
    m_grid->EditingChanged();
}

void TVantDataLink::rowChanged(int row) {
    m_model->RowChanged(row);
}
