#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// One actual entry of the address classifier as the region tree reads it.
struct KladrEntry {
    QString NAMESCR; // name, a blank and the abbreviation of the object's kind
    QString CODE;    // 13 digits: region 2, district 3, city 3, locality 3, actuality 2
    QString INDEX;
    QString OCATD;
    QString STATUS; // "0" no centre, "1" centre of a district, "2" of the region, "3" of both
};

// The address objects of one region arranged as the region tree shows them, in pre-order: node
// i has the code Codes[i] and the address text Names[i]. Built once and never changed, so that
// a worker can hold a copy while the GUI thread rebuilds its own.
class KladrTree {
public:
    struct Node {
        int parent = -1; // index of the parent node, -1 for a top-level node
        QString text;    // the entry's NAMESCR
    };

    // entries: the region's entries whose actuality digits are "00", ordered by name.
    // onChild is called with the text of every object taken under the region node (the splash
    // window shows it while the tree loads).
    static KladrTree Build(const std::vector<KladrEntry>& entries,
                           const std::function<void(const QString&)>& onChild = {});

    int size() const { return int(m_nodes.size()); }
    const Node& node(int i) const { return m_nodes[std::size_t(i)]; }
    const QStringList& Codes() const { return m_codes; }
    const QStringList& Names() const { return m_names; }

    // Position of the first node with exactly this code, -1 when none.
    int IndexOf(const QString& code) const { return m_index.value(code, -1); }
    bool Contains(const QString& code) const { return m_index.contains(code); }
    // Address text of a code: an 11-character code is completed with "00", a 13-character code
    // is taken as it is; any other length, or a code outside the tree, gives the empty text.
    QString AddressByKLADR(const QString& code) const;

private:
    int Add(int parent, const KladrEntry& entry);

    std::vector<Node> m_nodes;
    QStringList m_codes;
    QStringList m_names;
    QHash<QString, int> m_index;
};
