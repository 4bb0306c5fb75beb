#pragma once

#include "common/kladr/KladrTree.h"

#include <QHash>
#include <QString>

#include <memory>
#include <optional>

namespace db {
class Connection;
}

// The settlements of a project as an import finds them by KLADR code: among the project's own
// settlements, or created under the placeholder municipality when the region's classifier knows
// the code, directly or through the classifier's old-to-new code pairs. Both programs' imports
// find their settlements this way; what they write and say about it is their own.
class TSettlementFinder {
public:
    // What the import reads of the address classifier, taken when it starts.
    struct Classifier {
        QString regionCode;                    // the project's two-digit region
        std::shared_ptr<const KladrTree> tree; // the region's codes (may be null: none known)
        QHash<QString, QString> altNames;      // old code -> new code
    };

    // A settlement of the project: its row and its code.
    struct Settlement {
        int id = -1;
        QString code;
    };

    // Reads the project's settlements on `connection`; idColumn names the column that identifies
    // a settlement's row ("ID", or "rowid" where the table has no id column of its own). New
    // settlements go under the municipality placeholderMO.
    TSettlementFinder(db::Connection& connection, Classifier classifier, int placeholderMO,
                      const char* idColumn = "ID");

    // The project's settlement of a code, when there is one.
    std::optional<int> Find(const QString& code) const {
        const auto found = m_posels.constFind(code);
        if (found == m_posels.constEnd()) return std::nullopt;
        return *found;
    }

    // For a 13-character code that is not among the project's settlements: the settlement made for
    // it when the region knows the code; else, through the code's replacement of 13 characters,
    // the project's settlement of the replacement or one made for it when the region knows it. None
    // when neither the code nor a replacement is known. A database error passes to the caller.
    std::optional<Settlement> FindOrCreate(const QString& code);

    const Classifier& classifier() const { return m_classifier; }

private:
    bool InRegion(const QString& code) const;
    Settlement Create(const QString& code);

    db::Connection& m_connection;
    Classifier m_classifier;
    int m_placeholderMO;
    QHash<QString, int> m_posels; // KLADR -> row, the first row of a code
};
