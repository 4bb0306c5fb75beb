#include "common/ui/ToolBarButtons.h"

#include "common/ui/ToolButtonIcon.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>

namespace {

// A tool button that a bar too narrow for it still offers: the bar puts an action whose widget it
// made itself into the menu of its "»" extension (one it was handed, never), so the button is made
// here for the bar, and the menu shows the action with the button's hint and icon. Choosing it
// there clicks the button.
//
// The button leads and the action follows it, never the other way round: the item is enabled
// while the button itself is (a form or window disabled around it is not the button's choice, and
// the "»" of a disabled bar does not open), checkable and checked as the button is, and opens the
// button's own drop-down. Were the action's state pushed onto the button, a disable merely
// inherited from the window would come back as the button's own and outlast the window's.
class ToolBarButtonAction : public QWidgetAction {
public:
    ToolBarButtonAction(QToolBar* bar, const QString& name, const QString& hint, const QIcon& icon,
                        bool checkable)
        : QWidgetAction(bar), m_name(name), m_checkable(checkable) {
        setText(hint);
        setIcon(icon);
        connect(this, &QAction::triggered, this, [this] {
            if (m_button) m_button->click();
        });
    }

    QToolButton* Button() const { return m_button; }

protected:
    QWidget* createWidget(QWidget* parent) override {
        // Only the bar shows the button; a menu shows the action as an item.
        auto* bar = qobject_cast<QToolBar*>(parent);
        if (m_button || !bar) return nullptr;
        m_button = new QToolButton(parent);
        m_button->setObjectName(m_name);
        m_button->setToolTip(text());
        m_button->setStatusTip(text());
        m_button->setIcon(icon());
        m_button->setCheckable(m_checkable);
        m_button->installEventFilter(this);
        // A button disabled while the bar already was sends no event of its own; the bar's
        // enabling, and the menu's opening, bring the item up to date.
        bar->installEventFilter(this);
        if (const auto* extension = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
            extension && extension->menu())
            connect(extension->menu(), &QMenu::aboutToShow, this, &ToolBarButtonAction::FollowButton);
        connect(m_button, &QToolButton::toggled, this, &ToolBarButtonAction::FollowButton);
        FollowButton();
        return m_button;
    }

    void deleteWidget(QWidget* widget) override {
        if (widget == m_button) m_button = nullptr;
        QWidgetAction::deleteWidget(widget);
    }

    bool event(QEvent* event) override {
        // A change of the action stays with the action (see above).
        if (event->type() == QEvent::ActionChanged) return QAction::event(event);
        return QWidgetAction::event(event);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (m_button && (watched == m_button || watched == m_button->parentWidget()) &&
            event->type() == QEvent::EnabledChange)
            FollowButton();
        return QWidgetAction::eventFilter(watched, event);
    }

private:
    void FollowButton() {
        if (!m_button) return;
        setEnabled(!m_button->testAttribute(Qt::WA_ForceDisabled));
        setCheckable(m_button->isCheckable());
        setChecked(m_button->isChecked());
        if (menu() != m_button->menu()) setMenu(m_button->menu());
    }

    QString m_name;
    bool m_checkable;
    QToolButton* m_button = nullptr;
};

// The width a frame asks for when its bar has room, kept on the frame.
constexpr char kFrameWidth[] = "toolBarFrameWidth";

// What a frame needs whatever its bar: its own least size, a check box's whole text.
int LeastWidth(const QWidget* frame) {
    return frame->sizePolicy().horizontalPolicy() & QSizePolicy::ShrinkFlag
               ? frame->minimumSizeHint().width()
               : std::max(frame->sizeHint().width(), frame->minimumSizeHint().width());
}

// Gives a bar's frames the width they ask for while the bar has room for that and for everything
// else it shows, and lets them narrow when it has not. The choice is made from the bar's width
// alone, so narrowing the frames cannot undo it.
class ToolBarFrames : public QObject {
public:
    explicit ToolBarFrames(QToolBar* bar) : QObject(bar), m_bar(bar) { bar->installEventFilter(this); }

    static ToolBarFrames* Of(QToolBar* bar) {
        for (QObject* child : bar->children())
            if (auto* frames = dynamic_cast<ToolBarFrames*>(child)) return frames;
        return new ToolBarFrames(bar);
    }

    void Fit() {
        const bool roomy = m_bar->width() >= WidthAskedFor();
        for (QAction* action : m_bar->actions()) {
            QWidget* frame = Frame(action);
            if (!frame) continue;
            const int asked = frame->property(kFrameWidth).toInt();
            frame->setMinimumWidth(roomy ? asked : std::min(asked, std::max(asked / 2, LeastWidth(frame))));
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_bar && (event->type() == QEvent::Resize || event->type() == QEvent::Show ||
                                 event->type() == QEvent::LayoutRequest))
            Fit();
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* Frame(QAction* action) const {
        QWidget* widget = m_bar->widgetForAction(action);
        return widget && widget->property(kFrameWidth).isValid() ? widget : nullptr;
    }

    // The bar's width with every tool in sight and every frame as wide as it asks.
    int WidthAskedFor() const {
        const QStyle* style = m_bar->style();
        const auto metric = [&](QStyle::PixelMetric which) { return style->pixelMetric(which, nullptr, m_bar); };
        int width = 2 * (metric(QStyle::PM_ToolBarItemMargin) + metric(QStyle::PM_ToolBarFrameWidth));
        if (m_bar->isMovable()) width += metric(QStyle::PM_ToolBarHandleExtent);
        int shown = 0;
        for (QAction* action : m_bar->actions()) {
            const QWidget* widget = m_bar->widgetForAction(action);
            if (!action->isVisible() || !widget) continue;
            const QWidget* frame = Frame(action);
            width += frame ? frame->property(kFrameWidth).toInt()
                           : std::max(widget->sizeHint().width(), widget->minimumWidth());
            ++shown;
        }
        return width + std::max(0, shown - 1) * metric(QStyle::PM_ToolBarItemSpacing);
    }

    QToolBar* m_bar;
};

} // namespace

QAction* AddToolBarFrame(QToolBar* bar, QWidget* frame, QAction* before) {
    // A frame asks for what its bar would give it unasked: its set least width, or its own.
    const int least = frame->minimumWidth() > 0 ? frame->minimumWidth() : LeastWidth(frame);
    frame->setProperty(kFrameWidth, least);
    QAction* action = before ? bar->insertWidget(before, frame) : bar->addWidget(frame);
    ToolBarFrames::Of(bar)->Fit();
    return action;
}

QToolButton* AddToolBarButton(QToolBar* bar, const QString& name, const QString& hint, int icon,
                              bool checkable) {
    auto* action = new ToolBarButtonAction(bar, name, hint, ToolButtonIcon(bar->style(), icon), checkable);
    bar->addAction(action);
    return action->Button();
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
