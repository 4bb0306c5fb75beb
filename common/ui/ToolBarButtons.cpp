#include "common/ui/ToolBarButtons.h"

#include <QStyle>
#include <QToolBar>
#include <QToolButton>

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
