/*
 * Turns a definition table into a configured dataset that is not opened here, and indexes the
 * result. Creation records each field under its component name and the query under the dataset's
 * address; the two lookups read those tables. The tables hold plain pointers, so a field found
 * here is usable only while its dataset lives.
 */
#include "common/db/DataSetDef.h"

#include "common/db/DataSet.h"

namespace db {

namespace {

// Calculated wins over lookup: 4|16 gives Calculated, while 1|2 sets neither bit and gives Data.
FieldKind kindOf(int flags) {
    if (flags & kCalculated) return FieldKind::Calculated;
    if (flags & kLookup) return FieldKind::Lookup;
    return FieldKind::Data;
}

} // namespace

TDataSet* DataSetCatalog::create(const DataSetDef& def, QObject* parent, Connection* connection) {
    auto* ds = new TDataSet(parent);
    ds->setObjectName(def.component);
    ds->tag = def.tag;
    ds->setConnection(connection);
    ds->setCommandText(def.commandText);
    if (!def.keyField.isEmpty()) ds->setKeyField(def.keyField);
    ds->setFetchAll(def.fetchAll);
    if (!def.baseTable.isEmpty()) ds->setBaseTable(def.baseTable, def.baseKey);
    for (const FieldDef& f : def.fields) {
        TField& field = ds->addField(f.name, f.type, f.size, kindOf(f.flags));
        if (!f.label.isEmpty()) field.setDisplayLabel(f.label);
        if (f.width > 0) field.setDisplayWidth(f.width);
        if (!f.format.isEmpty()) field.setDisplayFormat(f.format);
        if (!f.editFormat.isEmpty()) field.setEditFormat(f.editFormat);
        // 0 is a real alignment (left), so only a negative value keeps the type's default.
        if (f.align >= 0) field.setAlignment(Alignment(f.align));
        if (!f.displayValues.isEmpty()) field.setDisplayValues(f.displayValues);
        field.setTag(f.tag);
        field.setVisible(!(f.flags & kHidden));
        field.setReadOnly(f.flags & kReadOnly);
        field.setRequired(f.flags & kRequired);
        // "=" goes on as an empty name, which mapColumn takes as the field's own; an empty column
        // leaves the field unmapped, so posts skip it.
        if (!f.column.isEmpty()) ds->mapColumn(f.name, f.column == QLatin1String("=") ? QString() : f.column);
        const QString component = f.component.isEmpty() ? def.component + f.name : f.component;
        // Lower-cased here and in the lookup alike; a repeated name replaces the earlier entry.
        m_fields.insert(component.toLower(), &field);
    }
    m_storedTexts.insert(ds, def.commandText);
    return ds;
}

TField* DataSetCatalog::fieldByComponentName(const QString& componentName) const {
    return m_fields.value(componentName.toLower(), nullptr);
}

QString DataSetCatalog::storedCommandText(const TDataSet* dataSet) const {
    return m_storedTexts.value(dataSet);
}

} // namespace db
