#include "common/kladr/KladrTree.h"

#include "common/core/Kladr.h"

namespace {

const QString kZeroPart = QStringLiteral("000");

// Parts of a code: characters 3-5 district, 6-8 city, 9-11 locality; a part is zero when its
// three characters are "000".
bool DistrictZero(const QString& code) {
    return code.mid(2, 3) == kZeroPart;
}
bool CityZero(const QString& code) {
    return code.mid(5, 3) == kZeroPart;
}
bool LocalityZero(const QString& code) {
    return code.mid(8, 3) == kZeroPart;
}

bool IsRegionItself(const QString& code) {
    return code.mid(2, 9) == QStringLiteral("000000000");
}
bool IsRegionCentre(const QString& status) {
    return status == QStringLiteral("2") || status == QStringLiteral("3");
}
bool IsNoCentre(const QString& status) {
    return status == QStringLiteral("0");
}

// An object the region node lists: one directly under the region, a district, a city directly
// under the region that is no centre, or a centre of a district wherever it lies.
bool BelongsUnderRegion(const KladrEntry& e) {
    const bool d = DistrictZero(e.CODE), c = CityZero(e.CODE), l = LocalityZero(e.CODE);
    return (d && c) || (c && l) || (d && l && IsNoCentre(e.STATUS)) || e.STATUS == QStringLiteral("1");
}

// The entries whose codes begin with a prefix of 5 (district) or 8 (city) characters, in the
// order of the entries: the same rows a filtered copy of the name-ordered list would show.
using PrefixIndex = QHash<QString, std::vector<int>>;

PrefixIndex IndexByPrefix(const std::vector<KladrEntry>& entries, int length) {
    PrefixIndex index;
    for (int i = 0; i < int(entries.size()); ++i)
        index[entries[std::size_t(i)].CODE.left(length)].push_back(i);
    return index;
}

const std::vector<int>& Under(const PrefixIndex& index, const QString& code, int length) {
    static const std::vector<int> none;
    const auto it = index.constFind(code.left(length));
    return it == index.constEnd() ? none : *it;
}

} // namespace

int KladrTree::Add(int parent, const KladrEntry& entry) {
    const int position = int(m_nodes.size());
    m_nodes.push_back({parent, entry.NAMESCR});
    m_codes.append(entry.CODE);
    // Address text: the names from the second tree level down to the node; a top-level node and
    // its children have their own name alone.
    const bool deep = parent >= 0 && m_nodes[std::size_t(parent)].parent >= 0;
    m_names.append(deep ? m_names[parent] + QStringLiteral(", ") + entry.NAMESCR : entry.NAMESCR);
    if (!m_index.contains(entry.CODE)) m_index.insert(entry.CODE, position); // the first node wins
    return position;
}

KladrTree KladrTree::Build(const std::vector<KladrEntry>& entries,
                           const std::function<void(const QString&)>& onChild) {
    KladrTree tree;
    tree.m_nodes.reserve(entries.size());
    const PrefixIndex byDistrict = IndexByPrefix(entries, 5);
    const PrefixIndex byCity = IndexByPrefix(entries, 8);

    for (int i1 = 0; i1 < int(entries.size()); ++i1) {
        const KladrEntry& e1 = entries[std::size_t(i1)];
        if (!IsRegionItself(e1.CODE) && !IsRegionCentre(e1.STATUS)) continue;
        const int n1 = tree.Add(-1, e1);

        if (e1.CODE.mid(2, 11) == QStringLiteral("00000000000")) {
            for (int i2 = 0; i2 < int(entries.size()); ++i2) {
                const KladrEntry& e2 = entries[std::size_t(i2)];
                if (i2 == i1 || !BelongsUnderRegion(e2)) continue;
                if (onChild) onChild(e2.NAMESCR);
                const int n2 = tree.Add(n1, e2);
                if (CityZero(e2.CODE) && LocalityZero(e2.CODE)) {
                    // A district: its cities and localities (not its centres), and under each
                    // city of the district the city's localities.
                    for (int i3 : Under(byDistrict, e2.CODE, 5)) {
                        const KladrEntry& e3 = entries[std::size_t(i3)];
                        if (i3 == i2 || !IsNoCentre(e3.STATUS)) continue;
                        if (!CityZero(e3.CODE) && !LocalityZero(e3.CODE)) continue;
                        const int n3 = tree.Add(n2, e3);
                        if (!LocalityZero(e3.CODE)) continue;
                        for (int i4 : Under(byCity, e3.CODE, 8)) {
                            const KladrEntry& e4 = entries[std::size_t(i4)];
                            if (i4 != i3 && IsNoCentre(e4.STATUS)) tree.Add(n3, e4);
                        }
                    }
                } else if (LocalityZero(e2.CODE)) {
                    for (int i3 : Under(byCity, e2.CODE, 8)) {
                        const KladrEntry& e3 = entries[std::size_t(i3)];
                        if (i3 != i2 && IsNoCentre(e3.STATUS)) tree.Add(n2, e3);
                    }
                }
            }
        } else if (CityZero(e1.CODE) && LocalityZero(e1.CODE)) {
            // A district that is the centre of the region: its objects outside cities.
            for (int i3 : Under(byDistrict, e1.CODE, 5)) {
                const KladrEntry& e3 = entries[std::size_t(i3)];
                if (i3 != i1 && IsNoCentre(e3.STATUS) && CityZero(e3.CODE)) tree.Add(n1, e3);
            }
        } else if (LocalityZero(e1.CODE)) {
            // A city that is the centre of the region: its localities.
            for (int i3 : Under(byCity, e1.CODE, 8)) {
                const KladrEntry& e3 = entries[std::size_t(i3)];
                if (i3 != i1 && IsNoCentre(e3.STATUS)) tree.Add(n1, e3);
            }
        }
    }
    return tree;
}

QString KladrTree::AddressByKLADR(const QString& code) const {
    const QString full = CompleteKLADRForLookup(code);
    if (full.isEmpty()) return {};
    const int i = IndexOf(full);
    return i < 0 ? QString() : m_names[i];
}
