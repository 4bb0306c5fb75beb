#pragma once

#include "common/db/Field.h"

#include <QHash>
#include <QString>

#include <vector>

class QObject;

namespace db {

class Connection;
class TDataSet;

// A data module's datasets and their persistent fields written as tables, one row per field:
// each program's data module lists its own and builds its datasets from them with CreateDataSet.

enum FieldFlag {
    kHidden = 1,     // not shown in grids
    kReadOnly = 2,   // not editable
    kCalculated = 4, // filled for each row by the data module
    kRequired = 8,
    kLookup = 16, // looked up in another dataset; the data module sets the link (TField::setLookup)
};

struct FieldDef {
    QString name; // the column alias the query returns
    FieldType type;
    int size = 0;               // text width in characters (0: the type's default)
    QString label = {};         // "||" marks a line break of a grid title
    int width = 0;              // display width in characters (0: the type's default)
    QString format = {};        // display format
    QString editFormat = {};    // input mask
    int align = -1;             // -1 the type's default, 0 left, 2 centred
    int tag = 0;                // Excel mapping: 0 not offered, 1 offered, 10 and above mandatory
    int flags = 0;              // FieldFlag
    QString column = {};        // base-table column a post writes it to ("=" same name, "" not written)
    QString component = {};     // component name when not the dataset's name + the field name
    QString displayValues = {}; // texts of a boolean ("Да;Нет")
};

struct DataSetDef {
    QString component;        // "adsParcels"
    int tag = 0;              // 1: opened by its tab form; otherwise by the database opening
    QString commandText = {}; // the stored (design) query
    QString baseTable = {};   // the table a post writes to ("" none: the data module writes the row)
    QString baseKey = {};     // its key column
    QString keyField = {};    // the query's unique integer column ("" read whole without a key)
    bool fetchAll = false;
    std::vector<FieldDef> fields = {};
};

// The short names the definition tables are written with.
namespace defs {
using enum FieldType;
constexpr int C = 2;  // centred
constexpr int L = 0;  // left-aligned
constexpr int D = -1; // the type's default alignment
constexpr int H = kHidden;
constexpr int RO = kReadOnly;
constexpr int CALC = kCalculated;
constexpr int REQ = kRequired;
constexpr int LOOK = kLookup;

inline const QString F2 = QStringLiteral("0.00;-0.00;#");
inline const QString F4 = QStringLiteral("0.0000;-0.0000;#");
inline const QString W = QStringLiteral("="); // written to the base column of the same name
inline const QString Date = QStringLiteral("dd.mm.yyyy");
inline const QString Cur = QStringLiteral("действующий");
inline const QString CurF = QStringLiteral("действующая");
inline const QString New = QStringLiteral("планируемый");
inline const QString NewF = QStringLiteral("планируемая");

inline std::vector<FieldDef> concat(std::vector<FieldDef> a, const std::vector<FieldDef>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// The running number of the rows ("№ п/п"), filled by the data module.
inline FieldDef runningNumber(const QString& format = QStringLiteral("0")) {
    return {QStringLiteral("No"), Integer, 0, QStringLiteral("№ п/п"), 8, format, {}, C, 0, CALC};
}
} // namespace defs

// The datasets a data module made from its definitions: each dataset's stored query, and every
// field by its component name (the dataset's name and the field's, "adsParcelsCadastralNo").
class DataSetCatalog {
public:
    // A dataset named def.component under parent, on connection, with the definition's fields.
    TDataSet* create(const DataSetDef& def, QObject* parent, Connection* connection);
    // nullptr when unknown (the name is compared case-insensitively).
    TField* fieldByComponentName(const QString& componentName) const;
    // The stored (design) query of a dataset; a tab may go back to it.
    QString storedCommandText(const TDataSet* dataSet) const;

private:
    QHash<QString, TField*> m_fields; // lower-case component name -> field
    QHash<const TDataSet*, QString> m_storedTexts;
};

} // namespace db
