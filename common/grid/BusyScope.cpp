/*
 * Puts the window, the dataset and the grid into a waiting state for as long as the object lives,
 * the constructor noting what the destructor must give back. The dataset and the grid are held as
 * plain pointers, so both must outlive the scope.
 */
#include "common/grid/BusyScope.h"

#include "common/db/DataSet.h"
#include "common/grid/VantDBGrid.h"
#include "common/ui/formProgress.h"

#include <QApplication>

BusyScope::BusyScope(QWidget* window, db::TDataSet* dataSet, TVantDBGrid* grid)
    : m_window(window), m_dataSet(dataSet), m_grid(grid) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_progressShown = frmProgress && frmProgress->isVisible();
    if (m_dataSet) m_dataSet->disableControls();
    if (m_grid) m_grid->SetDrawingSuspended(true);
    if (m_window) {
        m_windowEnabled = m_window->isEnabled();
        m_window->setEnabled(false);
    }
    // Disabling a window disables the windows it owns too: the progress window's stop button
    // must still answer.
    if (frmProgress) frmProgress->setEnabled(true);
}

BusyScope::~BusyScope() {
    if (frmProgress && !m_progressShown) frmProgress->close();
    if (m_grid) m_grid->SetDrawingSuspended(false);
    if (m_window) m_window->setEnabled(m_windowEnabled);
    if (m_dataSet) m_dataSet->enableControls();
    // Comes after enableControls(), so that the repaint shows the rows as the command left them.
    if (m_grid) m_grid->Refresh();
    QApplication::restoreOverrideCursor();
}
