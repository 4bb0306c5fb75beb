#include "common/ui/ToolBarButtons.h"

#include <QAction>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

QToolButton* AddToolBarButton(QToolBar* bar, const QString& name, const QString& hint, int icon, bool checkable) {
    auto* button = new QToolButton(bar);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setStatusTip(hint);
    button->setIcon(bar->style()->standardIcon(QStyle::StandardPixmap(icon)));
    button->setCheckable(checkable);
    bar->addWidget(button);
    return button;
}

QToolButton* AddToolBarButton(QToolBar* bar, const char* name, const char* hint, int icon, bool checkable) {
    return AddToolBarButton(bar, QString::fromLatin1(name), QString::fromUtf8(hint), icon, checkable);
}

QAction* ToolBarAction(const QToolBar* bar, const QWidget* tool) {
    for (QAction* action : bar->actions())
        if (bar->widgetForAction(action) == tool) return action;
    return nullptr;
}

void ShowPickerTools(const QToolBar* bar, std::initializer_list<QWidget*> browseTools,
                     std::initializer_list<QAction*> separators, QWidget* enter, bool picker) {
    for (QWidget* tool : browseTools)
        ToolBarAction(bar, tool)->setVisible(!picker);
    for (QAction* separator : separators)
        separator->setVisible(!picker);
    ToolBarAction(bar, enter)->setVisible(picker);
}

bool PickerToolsShown(const QToolBar* bar, const QWidget* enter) {
    return ToolBarAction(bar, enter)->isVisible();
}

QToolBar* CreateTabToolBar(QWidget* form) {
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QToolBar(form);
    bar->setIconSize(QSize(20, 20));
    layout->addWidget(bar);
    return bar;
}
