#pragma once

#include "common/kladr/KladrTree.h"

#include <QAbstractButton>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;
class Tdmk;

// The address objects of the project's region as a drop-down tree, with the region's codes and
// their address texts in two parallel lists (Codes and Names: entry i belongs to the node at
// position i of the tree in pre-order). Every address text the programs show for a code comes
// from here, and the importers test with it whether a code belongs to the region.
class TfrmTreeKLADR : public QWidget {
    Q_OBJECT
public:
    using SelectHandler =
        std::function<void(TfrmTreeKLADR* sender, const QString& code, const QString& address)>;
    // Writes a status line of the splash window (line 1 or 2), creating the window when there is
    // none; set by the main window. The build reports its progress through it.
    using SplashLineHandler = std::function<void(int line, const QString& text)>;

    explicit TfrmTreeKLADR(QWidget* parent = nullptr);
    ~TfrmTreeKLADR() override;

    // Rebuilds the tree and both lists for the region of the open project database: the first
    // two characters of projectKLADR (the KLADR column of ProjectData), read through classifier.
    // With no database open the lists are emptied and the tree is left as it was.
    void BuildTree(bool databaseOpen, const QString& projectKLADR, Tdmk* classifier);
    // The same from entries already read (the region's actual entries, ordered by name).
    void BuildTree(const std::vector<KladrEntry>& entries);

    QString GetNodeAddress(QTreeWidgetItem* node) const;
    // Empty when the lists do not exist (before the first build) or the code is not in them.
    QString GetAddressByKLADR(const QString& code) const;
    // Selects the node of a code (exact match, no completion) without firing OnSelect.
    void SelectKLADR(const QString& code);
    // Moves the selection to the next node in tree order and fires OnSelect; false at the last node.
    bool SelectNext();

    // The two lists (empty before the first build and after a build with no database open).
    const QStringList& Codes() const;
    const QStringList& Names() const;
    // The current lists as an immutable whole that a worker may keep while the tree is rebuilt.
    std::shared_ptr<const KladrTree> Snapshot() const { return m_tree; }

Q_SIGNALS:
    // Every build ends with the new snapshot (an empty one while no database is open).
    void TreeBuilt(const std::shared_ptr<const KladrTree>& tree);

public:
    QTreeWidget* TreeKLADR = nullptr;
    SelectHandler OnSelect;
    QPointer<QAbstractButton> PopupButton; // cleared when the button is destroyed
    SplashLineHandler SplashLine;
    // Whether a build with no database open still writes "Загрузка КЛАДРа региона..." as the
    // splash's first line; without it the splash shows with that line empty.
    bool RegionLineWithoutDatabase = true;

    // The node at an absolute position (pre-order over all nodes), or null.
    QTreeWidgetItem* NodeAt(int position) const;
    int NodeCount() const { return int(m_nodes.size()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void TreeKLADRMouseUp(const QPoint& position);
    void FormDeactivate();
    void FireSelect(QTreeWidgetItem* node);
    int PositionOf(QTreeWidgetItem* node) const;
    void FillTreeView(const KladrTree& tree);
    void SetTree(std::shared_ptr<const KladrTree> tree);

    std::shared_ptr<const KladrTree> m_tree; // null before the first build
    std::vector<QTreeWidgetItem*> m_nodes;   // node at each position
};

// The region tree window of the run, created at start-up.
extern TfrmTreeKLADR* frmTreeKLADR;
