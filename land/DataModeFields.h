#pragma once

#include "common/db/Field.h"

#include <QString>

#include <vector>

// The datasets of the land data module and their persistent fields, as tables: one row per
// field. Tdm builds its datasets from them.

enum LandFieldFlag {
    kHidden = 1,     // not shown in grids
    kReadOnly = 2,   // not editable
    kCalculated = 4, // filled for each row by the data module
    kRequired = 8,
};

struct LandFieldDef {
    QString name; // the column alias the query returns
    db::FieldType type;
    int size = 0;               // text width in characters (0: the type's default)
    QString label = {};         // "||" marks a line break of a grid title
    int width = 0;              // display width in characters (0: the type's default)
    QString format = {};        // display format
    QString editFormat = {};    // input mask
    int align = -1;             // -1 the type's default, 0 left, 2 centred
    int tag = 0;                // Excel mapping: 0 not offered, 1 offered, 10 and above mandatory
    int flags = 0;              // LandFieldFlag
    QString column = {};        // base-table column a post writes it to ("=" same name, "" not written)
    QString component = {};     // component name when not the dataset's name + the field name
    QString displayValues = {}; // texts of a boolean ("Да;Нет")
};

struct LandDataSetDef {
    QString component;        // "adsParcels"
    int tag = 0;              // 1: opened by its tab form; otherwise by the database opening
    QString commandText = {}; // the stored (design) query
    QString baseTable = {};   // the table a post writes to ("" none)
    QString baseKey = {};     // its key column
    QString keyField = {};    // the query's unique integer column ("" read whole without a key)
    bool fetchAll = false;
    std::vector<LandFieldDef> fields = {};
};

// In the order the data module declares its datasets; adtProjectData first.
const std::vector<LandDataSetDef>& LandDataSetDefs();
