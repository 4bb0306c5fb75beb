#pragma once

#include <QPointer>
#include <QWidget>

class TVantDBGrid;

namespace db {
class TDataSet;
}

// While a command walks or deletes a tab's rows on the GUI thread with the progress window shown
// by show(), events handled meanwhile: the hourglass, the window disabled and, when given, the
// dataset's controls off and the grid not drawing. Every way out, an exception included, gives
// them back as they were, so a scope inside another leaves the outer one's state standing; the
// progress window closes unless it was already shown when the scope began.
class BusyScope {
public:
    BusyScope(QWidget* window, db::TDataSet* dataSet = nullptr, TVantDBGrid* grid = nullptr);
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    QPointer<QWidget> m_window;
    bool m_windowEnabled = true;
    bool m_progressShown = false;
    db::TDataSet* m_dataSet;
    TVantDBGrid* m_grid;
};
