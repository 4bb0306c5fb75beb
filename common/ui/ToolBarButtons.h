#pragma once

#include <QApplication>
#include <QString>

#include <initializer_list>

class QAction;
class QToolBar;
class QWidget;
class QToolButton;

// A tool button of a tab's tool bar: named, with its hint as tool tip and status tip, one of the
// style's standard icons (a QStyle::StandardPixmap), optionally a check button.
QToolButton* AddToolBarButton(QToolBar* bar, const QString& name, const QString& hint, int icon,
                              bool checkable = false);
// The same with the name in Latin letters and the hint in UTF-8, as the forms write them.
QToolButton* AddToolBarButton(QToolBar* bar, const char* name, const char* hint, int icon, bool checkable = false);

// Puts a frame (a chooser, an address, a check box) on a bar, before `before` or at the end. A bar
// with room for all it holds shows the frame as wide as the frame asks; a bar without it narrows
// its frames, to half that but never below what they need, before any of them would leave the
// bar: the bar's "»" menu can offer commands but not frames.
QAction* AddToolBarFrame(QToolBar* bar, QWidget* frame, QAction* before = nullptr);

// The tool bar's action of a widget on it (a tool shows and hides through its action); nullptr
// when the widget is not on the bar.
QAction* ToolBarAction(const QToolBar* bar, const QWidget* tool);

// A settlements tab as a picker: its browsing tools and separators hidden, its entry button shown;
// and back. The entry button's visibility is what tells the picker mode.
void ShowPickerTools(const QToolBar* bar, std::initializer_list<QWidget*> browseTools,
                     std::initializer_list<QAction*> separators, QWidget* enter, bool picker);
bool PickerToolsShown(const QToolBar* bar, const QWidget* enter);

// The tool bar at the top of a tab form, in a layout without margins that the form's grid joins
// below it.
QToolBar* CreateTabToolBar(QWidget* form);

// The hourglass while a query or a bulk change runs.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};
