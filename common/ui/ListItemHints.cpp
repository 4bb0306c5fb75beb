#include "common/ui/ListItemHints.h"

#include <QHelpEvent>
#include <QListWidget>
#include <QStyle>
#include <QToolTip>

namespace {

// Shows the hints of one list; it lives as a child of the list. The list is asked for nothing
// but on a tooltip event of its viewport: the viewport still has events to deliver while the
// list is being destroyed, when the list is no longer a list.
class CutItemHinter : public QObject {
public:
    explicit CutItemHinter(QListWidget* list) : QObject(list), m_list(list), m_viewport(list->viewport()) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ToolTip || watched != m_viewport) return false;
        const QPoint pos = static_cast<QHelpEvent*>(event)->pos();
        const QString hint = CutListItemText(*m_list, pos);
        if (hint.isEmpty()) {
            QToolTip::hideText();
        } else {
            const QRect row = m_list->visualItemRect(m_list->itemAt(pos));
            QToolTip::showText(m_viewport->mapToGlobal(QPoint(0, row.top() - 3)), hint, m_viewport, row);
        }
        return true;
    }

private:
    QListWidget* m_list;
    QWidget* m_viewport;
};

} // namespace

QString CutListItemText(const QListWidget& list, const QPoint& viewportPos) {
    const QListWidgetItem* item = list.itemAt(viewportPos);
    if (!item) return QString();
    // The text starts after the style's margin at the row's left edge, which lies left of the
    // viewport when the list is scrolled sideways.
    const int margin = list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1;
    const int left = list.visualItemRect(item).left() + margin;
    const QString text = item->text();
    const int right = left + list.fontMetrics().horizontalAdvance(text);
    return left < 0 || right > list.viewport()->width() - margin ? text : QString();
}

void HintCutListItems(QListWidget* list) {
    list->viewport()->installEventFilter(new CutItemHinter(list));
}
