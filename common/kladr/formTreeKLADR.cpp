#include "common/kladr/formTreeKLADR.h"

#include "common/kladr/DataModeKLADR.h"
#include "common/ui/ErrorMessage.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QMouseEvent>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmTreeKLADR* frmTreeKLADR = nullptr;

namespace {
const QStringList kNoList;
constexpr int kIndent = 19;
} // namespace

TfrmTreeKLADR::TfrmTreeKLADR(QWidget* parent) : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmTreeKLADR"));
    // The press that closes the tree (on the frame's button, say) is not delivered again to the
    // widget under the mouse: some platforms would replay it and others would not, and a
    // replayed press on the button would open the tree it has just closed.
    setAttribute(Qt::WA_NoMouseReplay);
    TreeKLADR = new QTreeWidget(this);
    TreeKLADR->setObjectName(QStringLiteral("TreeKLADR"));
    TreeKLADR->setColumnCount(1);
    TreeKLADR->header()->hide();
    TreeKLADR->setIndentation(kIndent);
    TreeKLADR->setSelectionBehavior(QAbstractItemView::SelectRows);
    TreeKLADR->setAllColumnsShowFocus(true);
    TreeKLADR->setEditTriggers(QAbstractItemView::NoEditTriggers); // node texts are never edited
    TreeKLADR->setUniformRowHeights(true);
    TreeKLADR->viewport()->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(TreeKLADR);
}

TfrmTreeKLADR::~TfrmTreeKLADR() = default;

const QStringList& TfrmTreeKLADR::Codes() const {
    return m_tree ? m_tree->Codes() : kNoList;
}
const QStringList& TfrmTreeKLADR::Names() const {
    return m_tree ? m_tree->Names() : kNoList;
}

void TfrmTreeKLADR::BuildTree(bool databaseOpen, const QString& projectKLADR, Tdmk* classifier) {
    if (SplashLine)
        SplashLine(1, databaseOpen || RegionLineWithoutDatabase ? QStringLiteral("Загрузка КЛАДРа региона...")
                                                                : QString());
    if (!databaseOpen) {
        SetTree(std::make_shared<const KladrTree>());
        return;
    }
    std::vector<KladrEntry> entries;
    if (classifier) {
        try {
            entries = classifier->ReadRegionEntries(projectKLADR.left(2));
        } catch (const std::exception& e) {
            // An unreadable classifier is reported and gives an empty tree, as a closed one does.
            ShowError(e);
            entries.clear();
        }
    }
    BuildTree(entries);
}

void TfrmTreeKLADR::BuildTree(const std::vector<KladrEntry>& entries) {
    const auto onChild = [this](const QString& name) {
        if (SplashLine) SplashLine(2, name + QStringLiteral("..."));
    };
    auto tree = std::make_shared<const KladrTree>(KladrTree::Build(entries, onChild));
    FillTreeView(*tree);
    SetTree(std::move(tree));
}

void TfrmTreeKLADR::SetTree(std::shared_ptr<const KladrTree> tree) {
    m_tree = std::move(tree);
    Q_EMIT TreeBuilt(m_tree);
}

void TfrmTreeKLADR::FillTreeView(const KladrTree& tree) {
    TreeKLADR->clear();
    m_nodes.clear();
    m_nodes.reserve(std::size_t(tree.size()));
    // Items are made detached and handed to the view in one call: adding them one by one to a
    // shown view costs a layout pass each.
    QList<QTreeWidgetItem*> topLevel;
    for (int i = 0; i < tree.size(); ++i) {
        const KladrTree::Node& node = tree.node(i);
        auto* item =
            node.parent < 0 ? new QTreeWidgetItem() : new QTreeWidgetItem(m_nodes[std::size_t(node.parent)]);
        item->setText(0, node.text);
        item->setData(0, Qt::UserRole, i);
        if (node.parent < 0) topLevel.append(item);
        m_nodes.push_back(item);
    }
    TreeKLADR->addTopLevelItems(topLevel);
}

QTreeWidgetItem* TfrmTreeKLADR::NodeAt(int position) const {
    return position >= 0 && position < int(m_nodes.size()) ? m_nodes[std::size_t(position)] : nullptr;
}

int TfrmTreeKLADR::PositionOf(QTreeWidgetItem* node) const {
    return node ? node->data(0, Qt::UserRole).toInt() : -1;
}

QString TfrmTreeKLADR::GetNodeAddress(QTreeWidgetItem* node) const {
    if (!node) return {};
    QString text = node->text(0);
    for (QTreeWidgetItem* current = node; current->parent() && current->parent()->parent();
         current = current->parent())
        text = current->parent()->text(0) + QStringLiteral(", ") + text;
    return text;
}

QString TfrmTreeKLADR::GetAddressByKLADR(const QString& code) const {
    return m_tree ? m_tree->AddressByKLADR(code) : QString();
}

void TfrmTreeKLADR::SelectKLADR(const QString& code) {
    if (!m_tree) return;
    if (QTreeWidgetItem* node = NodeAt(m_tree->IndexOf(code))) TreeKLADR->setCurrentItem(node);
}

bool TfrmTreeKLADR::SelectNext() {
    QTreeWidgetItem* selected = TreeKLADR->currentItem();
    const int position = selected ? PositionOf(selected) : 0;
    if (position + 1 >= NodeCount()) return false;
    QTreeWidgetItem* next = NodeAt(position + 1);
    TreeKLADR->setCurrentItem(next);
    FireSelect(next);
    return true;
}

void TfrmTreeKLADR::FireSelect(QTreeWidgetItem* node) {
    if (!OnSelect || !node) return;
    // After a build with no database the tree keeps its nodes while the lists are empty.
    const int position = PositionOf(node);
    const QString code = position >= 0 && position < Codes().size() ? Codes()[position] : QString();
    OnSelect(this, code, GetNodeAddress(node));
}

bool TfrmTreeKLADR::eventFilter(QObject* watched, QEvent* event) {
    if (watched == TreeKLADR->viewport() && event->type() == QEvent::MouseButtonRelease)
        TreeKLADRMouseUp(static_cast<QMouseEvent*>(event)->position().toPoint());
    return QWidget::eventFilter(watched, event);
}

void TfrmTreeKLADR::TreeKLADRMouseUp(const QPoint& position) {
    QTreeWidgetItem* node = TreeKLADR->itemAt(position);
    if (!node) return;
    // Only a click on the node's text chooses it; the expand sign, the indent and the empty
    // space beside the text only act on the tree.
    QRect textRect = TreeKLADR->visualItemRect(node);
    const int margin = TreeKLADR->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, TreeKLADR) + 1;
    textRect.setWidth(
        qMin(textRect.width(), TreeKLADR->fontMetrics().horizontalAdvance(node->text(0)) + 2 * margin));
    if (!textRect.adjusted(1, 1, -1, -1).contains(position)) return;
    hide();
    FireSelect(TreeKLADR->currentItem());
}

void TfrmTreeKLADR::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    FormDeactivate();
}

void TfrmTreeKLADR::FormDeactivate() {
    if (!PopupButton) return;
    // Whatever closed the tree, the button comes up: a press on the button itself only closed
    // the tree (the press is not replayed), and the next press opens it again.
    PopupButton->setChecked(false);
    PopupButton = nullptr;
}
