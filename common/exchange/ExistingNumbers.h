#pragma once

#include "common/core/CadastralNo.h"

#include <QHash>
#include <QString>

#include <limits>
#include <optional>

namespace db {
class Connection;
}

// The rows of a table that a valuation-list import may update, by their normalised cadastral
// number: number -> row id of the rows not exported. Read once per import run and extended with
// every inserted row, so that an object found twice in a run is inserted by the first and updated
// by the second, without a query per object. A stored number that is not in its normal form
// "%02d:%02d:%07d:%04d" is never the normal form of an object, so it is not listed.
class TExistingNumbers {
public:
    // A row counts as exported when its DateSaveXML is set and, truncated to whole days, not
    // below firstExportDay; the default counts every set date.
    static TExistingNumbers Read(db::Connection& connection, const QString& table,
                                 double firstExportDay = -std::numeric_limits<double>::infinity());

    std::optional<qint64> Find(const CadastralNumber& number) const;
    // A number already listed keeps its first row.
    void Add(const CadastralNumber& number, qint64 id);
    int Count() const { return int(m_ids.size()); }

private:
    QHash<quint64, qint64> m_ids;
};
