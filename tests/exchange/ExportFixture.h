#pragma once

// The plots grid of the grid tests, as an export sees it: the floors column hidden, the area
// shown with optional decimals, and any number of plots.
#include "tests/grid/GridFixture.h"

struct ExportFixture : GridFixture {
    explicit ExportFixture(int rows = 30) : GridFixture(rows > 1000 ? 0 : rows) {
        if (rows > 1000) {
            conn.execute(QStringLiteral(
                             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                             "INSERT INTO Parcels(CadastralNo, CadastralNo2, Area, Floors, UseID, UseName, Note) "
                             "SELECT printf('09:01:%07d:%04d', i % 7, i), printf('09:01:%07d:%04d', i % 7, i), "
                             "1000.0 - i * 10.5, i % 4, i % 3 + 1, 'вид', 'ок' FROM n"),
                         {rows});
            plots.setPageSize(500);
            plots.requery();
        }
        plots.fieldByName(QStringLiteral("Area"))->setDisplayFormat(QStringLiteral("0.#;-0.#;#"));
        grid->SetColWidth(cFloors, -1);
    }
};
