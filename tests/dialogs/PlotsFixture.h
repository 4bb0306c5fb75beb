/*
 * Sets up a small database in a temporary directory, a dataset opened on a joined query over it,
 * and a grid bound to that dataset, so that a test gets the whole chain from one object. Rows go
 * in through the connection, the dataset reads them back with its own query, and the grid's
 * columns point at the dataset's fields. The fields therefore have to be declared before the grid
 * looks them up by name. The reading helpers ask the connection directly, so they show what is
 * stored rather than what the dataset holds.
 */
#pragma once

#include "common/core/DateFormat.h"
#include "common/db/Connection.h"
#include "common/db/DataSet.h"
#include "common/db/Field.h"
#include "common/db/Statement.h"
#include "common/grid/VantDBGrid.h"

#include <QComboBox>
#include <QDate>
#include <QTemporaryDir>
#include <memory>

// The texts of a combo box's items, in order.
inline QStringList itemTexts(const QComboBox* box) {
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// A few plots of two municipalities under the grid a table tab builds over them: a row-number
// column, texts, numbers, a yes/no and a date column, the municipality's name from a joined
// table, and a hidden column. The query narrows the plots to a territory (municipality 1 unless
// asked otherwise) as a tab's own conditions do.
struct PlotsFixture {
    // Members are destroyed in reverse order: the grid goes before the dataset it shows, the
    // dataset before its connection, and the connection before the directory holding its file.
    QTemporaryDir dir;
    db::Connection conn;
    db::TDataSet plots;
    std::unique_ptr<TVantDBGrid> grid;

    // Grid column numbers. The list of field names in the constructor follows the same order, so a
    // column added here needs its name at the same place there.
    enum Col { cNo, cName, cArea, cFloors, cPayer, cDate, cMO, cNote, cCount };

    // The territory is pasted into the WHERE as it stands. ID and Name exist in both joined
    // tables, so a condition on them has to name its table.
    explicit PlotsFixture(const QString& territory = QStringLiteral("Plots.MOsID = 1")) {
        conn.open(dir.filePath(QStringLiteral("plots.mds")), db::OpenMode::Create);
        conn.exec(QStringLiteral(
            "CREATE TABLE MOs(ID INTEGER PRIMARY KEY, Name TEXT);"
            "INSERT INTO MOs VALUES (1, 'Северный район'), (2, 'Южный район');"
            "CREATE TABLE Plots(ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT(20), Area REAL CHECK (Area IS NULL OR Area >= 0),"
            " Floors INTEGER, Payer INTEGER NOT NULL DEFAULT 0, DateSaveXML REAL, MOsID INTEGER, Note TEXT);"));
        const QVariant none;
        const QVariant march = DaysFromDate(QDate(2012, 3, 5));
        const QVariant january = DaysFromDate(QDate(2013, 1, 10));
        // No ID is given, so the plots get 1 to 6 in the order listed and tests refer to them by
        // these numbers; a new row belongs at the end. Plot 5 has only what places it in
        // municipality 1 and the obligatory Payer.
        const QList<QVariantList> rows = {
            {QStringLiteral("Жилой дом"), 100.5, 2, 1, march, 1, QStringLiteral("а")},
            {QStringLiteral("жилой участок"), 200.0, 1, 0, january, 1, none},
            {QStringLiteral("Склад"), 300.0, 3, 1, none, 2, none},
            {QStringLiteral("Дом жилой, дом"), 100.5, none, 0, march, 1, none},
            {none, none, none, 0, none, 1, none},
            {QStringLiteral("Дом"), 50.0, 1, 1, january, 2, none},
        };
        for (const QVariantList& row : rows)
            conn.execute(QStringLiteral("INSERT INTO Plots(Name, Area, Floors, Payer, DateSaveXML, MOsID, Note)"
                                        " VALUES (?, ?, ?, ?, ?, ?, ?)"),
                         row);

        plots.setConnection(&conn);
        // Plots.* already brings a Name, hence the alias for the municipality's. The ORDER BY
        // keeps the rows in the order of their IDs.
        plots.setCommandText(QStringLiteral("SELECT Plots.*, MOs.Name AS MOsName FROM Plots"
                                            " LEFT JOIN MOs ON MOs.ID = Plots.MOsID WHERE ") +
                             territory + QStringLiteral(" ORDER BY Plots.ID"));
        plots.addField(QStringLiteral("ID"), db::FieldType::AutoInc);
        // Calculated because the query returns no such column.
        plots.addField(QStringLiteral("No"), db::FieldType::Integer, 0, db::FieldKind::Calculated)
            .setDisplayLabel(QStringLiteral("№ п/п"));
        // The caption carries a hyphenated break and a "||" part separator; the filter dialog's
        // tests expect it to read "Наименование участка".
        plots.addField(QStringLiteral("Name"), db::FieldType::String, 20)
            .setDisplayLabel(QStringLiteral("Наименова- ние||участка"))
            .setDisplayWidth(20);
        plots.addField(QStringLiteral("Area"), db::FieldType::Float)
            .setDisplayLabel(QStringLiteral("Площадь"))
            .setDisplayFormat(QStringLiteral("0.00"))
            .setDisplayWidth(10);
        plots.addField(QStringLiteral("Floors"), db::FieldType::Integer)
            .setDisplayLabel(QStringLiteral("Этажи"))
            .setDisplayWidth(6);
        // Stored as 0 or 1 but declared Boolean; the display texts give the yes first, then the
        // no.
        plots.addField(QStringLiteral("Payer"), db::FieldType::Boolean)
            .setDisplayLabel(QStringLiteral("Плательщик||налога"))
            .setDisplayValues(QStringLiteral("Да;Нет"))
            .setDisplayWidth(8);
        plots.addField(QStringLiteral("DateSaveXML"), db::FieldType::DateTime)
            .setDisplayLabel(QStringLiteral("Дата||выгрузки"))
            .setDisplayFormat(QStringLiteral("dd.mm.yyyy"))
            .setDisplayWidth(12);
        plots.addField(QStringLiteral("MOsName"), db::FieldType::String, 150)
            .setDisplayLabel(QStringLiteral("Муниципальное образование"))
            .setDisplayWidth(20);
        plots.addField(QStringLiteral("Note"), db::FieldType::String, 255).setDisplayLabel(QStringLiteral("Примечание"));
        // Like ID, this field is in the dataset but gets no grid column.
        plots.addField(QStringLiteral("MOsID"), db::FieldType::Integer);
        plots.setKeyField(QStringLiteral("ID"));
        plots.open();

        grid = std::make_unique<TVantDBGrid>();
        grid->resize(900, 300);
        grid->SetColCount(cCount);
        // Two header rows: row 0 for the group caption, row 1 for the titles.
        grid->SetFixedRows(2);
        const char* names[] = {"No", "Name", "Area", "Floors", "Payer", "DateSaveXML", "MOsName", "Note"};
        for (int c = 0; c < cCount; ++c)
            grid->Column(c).Field.SetField(plots.fieldByName(QString::fromLatin1(names[c])));
        // A group over area and floors in the row above the titles; the other titles reach up.
        for (int c = 0; c < cCount; ++c)
            if (c != cArea && c != cFloors) grid->Header.MergeCells(c, 1, 0, 1);
        // The last two arguments are the extra columns and rows: from Area in row 0 one more
        // column is taken, so the group covers columns 2 and 3. The titles of these two stay in
        // row 1 and are not merged upwards.
        grid->Header.MergeCells(cArea, 0, 1, 0);
        grid->GetHeaderCell(cArea, 0)->Text = QStringLiteral("Характеристики\r\nучастка");
        grid->SetDataSource(&plots);
        // The width of -1 is what hides the Note column.
        for (int c = 0; c < cCount; ++c)
            grid->SetColWidth(c, c == cNote ? -1 : grid->CharWidth() * 10);
    }

    QVariant value(int id, const char* column) {
        // A column name cannot be a bound parameter, so it is joined into the text; callers pass a
        // plain column name.
        return conn.scalar(QStringLiteral("SELECT ") + QString::fromLatin1(column) +
                           QStringLiteral(" FROM Plots WHERE ID = ") + QString::number(id));
    }
    // Every stored value of the two tables but those of column `except` of Plots, to show that
    // nothing else was written.
    QString snapshot(const QString& except = {}) {
        // Take one snapshot before the action and one after, with the same `except`, and compare
        // them. The fixed order by ID makes equal contents give equal texts, and the bar after
        // each value keeps "1", "23" apart from "12", "3".
        QString text;
        db::Statement st(conn, QStringLiteral("SELECT * FROM Plots ORDER BY ID"));
        while (st.step())
            for (int c = 0; c < st.columnCount(); ++c)
                if (st.columnName(c) != except) text += st.columnValue(c).toString() + u'|';
        db::Statement mos(conn, QStringLiteral("SELECT * FROM MOs ORDER BY ID"));
        while (mos.step())
            text += mos.columnText(1) + u'|';
        return text;
    }
};
