/*
 * Builds, in a single constructor, everything a grid test needs: a database file in a temporary
 * directory, a small dataset of use kinds, a paged dataset of plots and a grid bound to the plots.
 * The order of construction matters: the tables are filled before the datasets open, the use kinds
 * open before the plots that look them up, and the grid gets its column and header counts before
 * any column is set up. The tests rely on the exact values of the generated rows, so changing a
 * formula here changes expected results there.
 */
#pragma once

#include "common/db/Connection.h"
#include "common/db/DataSet.h"
#include "common/db/Field.h"
#include "common/grid/VantDBGrid.h"

#include <QTemporaryDir>
#include <memory>

// A small land database: plots with a use kind (pick list and lookup), and the grid the plots
// tab builds over them: a row-number column, three header rows, a footer with a total.
struct GridFixture {
    // Members are destroyed in reverse order: the grid goes before the datasets it reads, these
    // before the connection, and the directory with the database file last. Keep that order when
    // adding members.
    QTemporaryDir dir;
    db::Connection conn;
    db::TDataSet uses;
    db::TDataSet plots;
    std::unique_ptr<TVantDBGrid> grid;

    // These numbers are the grid's column positions and also the indexes into the names array
    // below, so a new column needs an entry at the same place in both.
    enum Col { cNo, cCadNo, cArea, cFloors, cCode, cUse, cUseKind, cNote, cCount };

    explicit GridFixture(int rows = 30, const TVantGridProfile& profile = TVantGridProfile::Land()) {
        conn.open(dir.filePath(QStringLiteral("plots.mds")), db::OpenMode::Create);
        conn.exec(QStringLiteral(
            "CREATE TABLE Uses(ID INTEGER PRIMARY KEY, Name TEXT);"
            "INSERT INTO Uses VALUES (1, 'Жилая застройка'), (2, 'Сельхозугодья'), (3, 'Промышленность');"
            "CREATE TABLE Parcels(ID INTEGER PRIMARY KEY AUTOINCREMENT, CadastralNo TEXT, CadastralNo2 TEXT,"
            " Area REAL, Floors INTEGER, Code TEXT, UseID INTEGER, UseName TEXT, Note TEXT);"));
        for (int i = 1; i <= rows; ++i) {
            // Row 30, for example, gets block 30 % 7 = 2 and so the number 09:01:0000002:0030.
            const QString no = QStringLiteral("09:01:%1:%2")
                                   .arg(i % 7, 7, 10, QLatin1Char('0'))
                                   .arg(i, 4, 10, QLatin1Char('0'));
            // Each fifth row has "-1" added to CadastralNo only, which the grid marks as a
            // duplicate. Areas fall steadily, from 989.5 in row 1 to 685 in row 30, so either sort
            // direction has a known first row. Row 2 alone has a note too long for its column.
            conn.execute(
                QStringLiteral("INSERT INTO Parcels(CadastralNo, CadastralNo2, Area, Floors, Code, UseID, "
                               "UseName, Note) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                {i % 5 == 0 ? no + QStringLiteral("-1") : no, no, 1000.0 - i * 10.5, i % 4, QString(),
                 i % 3 + 1, QVariant(),
                 i == 2 ? QStringLiteral("очень длинное примечание к участку") : QStringLiteral("ок")});
        }
        // Uses has no UseID column, so the name inside the subquery refers to the Parcels row
        // being updated.
        conn.exec(
            QStringLiteral("UPDATE Parcels SET UseName = (SELECT Name FROM Uses WHERE Uses.ID = UseID)"));

        uses.setConnection(&conn);
        uses.setCommandText(QStringLiteral("SELECT ID, Name FROM Uses ORDER BY ID"));
        uses.addField(QStringLiteral("ID"), db::FieldType::Integer);
        uses.addField(QStringLiteral("Name"), db::FieldType::String, 100);
        uses.setKeyField(QStringLiteral("ID"));
        uses.setFetchAll(true);
        uses.open();

        plots.setConnection(&conn);
        plots.setCommandText(QStringLiteral("SELECT * FROM Parcels"));
        plots.addField(QStringLiteral("ID"), db::FieldType::AutoInc);
        plots.addField(QStringLiteral("CadastralNo"), db::FieldType::String, 40);
        // "||" in a label marks a line break in the grid's title.
        plots.addField(QStringLiteral("CadastralNo2"), db::FieldType::String, 40)
            .setDisplayLabel(QStringLiteral("Кадастровый||номер"))
            .setDisplayWidth(20);
        // The edit format also limits typing: six digits before the decimal comma and two after
        // it. "+###" on the next field allows three digits and no negative number.
        plots.addField(QStringLiteral("Area"), db::FieldType::Float)
            .setDisplayLabel(QStringLiteral("Площадь"))
            .setDisplayFormat(QStringLiteral("0.00"))
            .setEditFormat(QStringLiteral("#####0.00"))
            .setDisplayWidth(10);
        plots.addField(QStringLiteral("Floors"), db::FieldType::Integer)
            .setDisplayLabel(QStringLiteral("Этажи"))
            .setEditFormat(QStringLiteral("+###"))
            .setDisplayWidth(6);
        plots.addField(QStringLiteral("Code"), db::FieldType::String, 13)
            .setDisplayLabel(QStringLiteral("КЛАДР||населенного||пункта"))
            .setDisplayWidth(13);
        plots.addField(QStringLiteral("UseID"), db::FieldType::Integer);
        plots.addField(QStringLiteral("UseName"), db::FieldType::String, 100)
            .setDisplayLabel(QStringLiteral("Вид использования"))
            .setDisplayWidth(18);
        // UseKind is no column of Parcels: its text is found by taking UseID to the ID of the use
        // kinds and reading Name there. That is why mapColumns below leaves it out.
        plots.addField(QStringLiteral("UseKind"), db::FieldType::String, 100, db::FieldKind::Lookup)
            .setDisplayLabel(QStringLiteral("Вид (справочник)"))
            .setLookup(&uses, QStringLiteral("UseID"), QStringLiteral("ID"), QStringLiteral("Name"))
            .setDisplayWidth(18);
        plots.addField(QStringLiteral("Note"), db::FieldType::String, 255)
            .setDisplayLabel(QStringLiteral("Примечание"))
            .setDisplayWidth(8);
        plots.setKeyField(QStringLiteral("ID"));
        plots.setBaseTable(QStringLiteral("Parcels"));
        plots.mapColumns({QStringLiteral("CadastralNo"), QStringLiteral("CadastralNo2"),
                          QStringLiteral("Area"), QStringLiteral("Floors"), QStringLiteral("Code"),
                          QStringLiteral("UseID"), QStringLiteral("UseName"), QStringLiteral("Note")});
        // A page is smaller than the default 30 rows, so tests that go to a late record cross page
        // borders.
        plots.setPageSize(8);
        plots.open();

        grid = std::make_unique<TVantDBGrid>(nullptr, profile);
        grid->resize(900, 420);
        // Both counts come before the column settings because a changed count starts the columns
        // afresh and would drop fields, key names and pick lists.
        grid->SetColCount(cCount);
        grid->SetFixedRows(3);
        grid->SetOptions(TGridOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine |
                                      goColSizing | goTabs | goEditing));
        grid->Column(cNo).Field.SetKind(VantKind::RowNumber);
        grid->Column(cNo).Field.SetTitle(QStringLiteral("№"));
        grid->Column(cNo).Field.SetDisplayWidth(5);
        const char* names[] = {nullptr, "CadastralNo2", "Area",    "Floors",
                               "Code",  "UseName",      "UseKind", "Note"};
        for (int c = 1; c < cCount; ++c)
            grid->Column(c).Field.SetField(plots.fieldByName(QString::fromLatin1(names[c])));
        grid->Column(cUse).KeyFieldName = QStringLiteral("UseID");
        grid->Column(cUse).PickListSQL = QStringLiteral("SELECT ID, Name FROM Uses ORDER BY ID");
        grid->Column(cUse).EnsurePickList();
        // Header: a group over area and floors, the number column merged over all three rows.
        grid->GetHeaderCell(cArea, 1)->Text = QStringLiteral("Характеристики");
        // The arguments are the anchor's column and row, then how many more columns to the right
        // and rows upwards it covers. This one spans area and floors over rows 0 and 1, with the
        // text in its bottom left cell.
        grid->Header.MergeCells(cArea, 1, 1, 1);
        grid->Header.MergeCells(cNo, 2, 0, 2);
        grid->GetHeaderCell(cCode, 2)->Vertical = true;
        grid->SetRowHeight(2, 60);
        grid->SetDataSource(&plots);
        for (int c = 0; c < cCount; ++c)
            grid->SetColWidth(c, grid->CharWidth() * grid->Column(c).Field.GetDisplayWidth());
        grid->SetFooterRowCount(1);
        // The footer's first two columns become one cell, whose text belongs to column 0.
        grid->Footer.MergeCells(0, 0, 1, 0);
        grid->Footer.Cell(0, 0)->Text = QStringLiteral("Итого");
        grid->Footer.Cell(cArea, 0)->Text = QStringLiteral("12 345,00");
        grid->Footer.Cell(cArea, 0)->Alignment = 1;
    }
};
