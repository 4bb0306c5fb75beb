#pragma once

#include "common/db/DataSet.h"

namespace db {

// Keeps a dataset's controls off while it is walked or written from, and puts them on again,
// back on the row that was current, on every exit.
class ControlsDisabled {
public:
    explicit ControlsDisabled(TDataSet* ds) : m_ds(ds), m_recNo(ds->recNo()) { m_ds->disableControls(); }
    ~ControlsDisabled() {
        if (m_recNo > 0) m_ds->setRecNo(m_recNo);
        m_ds->enableControls();
    }
    ControlsDisabled(const ControlsDisabled&) = delete;
    ControlsDisabled& operator=(const ControlsDisabled&) = delete;

private:
    TDataSet* m_ds;
    int m_recNo;
};

} // namespace db
