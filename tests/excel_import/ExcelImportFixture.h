#pragma once

// What the Excel import tests and the dialog's picture share: workbooks written with
// libxlsxwriter, and a land project of region 76 with the sample classifier, driven through the
// real import dialog and worker.
#include "common/db/Connection.h"
#include "common/exchange/formLoadExcel.h"
#include "common/exchange/formRelationExcel.h"
#include "common/kladr/DataModeKLADR.h"
#include "common/kladr/formTreeKLADR.h"
#include "common/ui/formProgress.h"
#include "land/DataMode.h"
#include "land/ExcelImport.h"
#include "tests/excel_import/WorkbookWriter.h"
#include "tests/fixtures/TableRows.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <variant>
#include <vector>


// The plots workbook: every column rule of the plots import, one row each.
inline bool WritePlotsFixture(const QString& path) {
    const std::vector<XRow> rows{
        {T("Кадастровый номер"), T("КЛАДР"), T("Площадь"), T("УПКС"), T("КС"), T("Код"), T("Сегмент"),
         T("Категория"), T("Плательщик"), T("Дата"), T("Примечание"), T("Землепользование")},
        // a new plot in Yaroslavl, area with a blank between digit groups and a decimal comma
        {T("76:16:10101:123"), T("7600000100000"), T("1 234,5"), E, 1000.0, T("01:031"), 5.0, 3.0, T("нет"),
         QDate(2013, 2, 1), T("заметка"), T("ООО Поле")},
        // text in a number column refuses the row
        {T("76:16:10101:124"), T("76000001000"), 50.0, T("12abc")},
        // a settlement of the region that the project does not have yet; a code not in the table
        {T("76:16:10101:125"), T("7601600100000"), 10.0, E, 1000.0, T("02:071"), 1.0, 1.0},
        // a code outside the region, a category that does not exist
        {T("76:16:10101:126"), T("7699999999999"), 10.0, E, E, E, 5.0, 9.0},
        {}, // a blank row inside the sheet
        {T("76:16:10101")},
        {T("76:16:10101:127"), E, E, E, E, E, E, E, E, T("31.02.2013")},
        // a code of 9 characters, a text longer than its column, an area that does not count
        {T("76:16:10101:128"), T("123456789"), 0.00005, E, 1000.0, E, E, E, E, E, QString(300, u'я')},
    };
    return WriteWorkbook(path, rows);
}

inline RelationArray PlotsFixtureMapping() {
    RelationArray relations;
    const char* fields[] = {"CadastralNo2", "KLADR",     "Area",  "PSCCost",     "PCost", "CodeCalc",
                            "SegmentNo",    "CategoryID", "Payer", "DateSaveXML", "Note",  "ZorName"};
    for (int c = 0; c < int(std::size(fields)); ++c)
        relations.push_back({c + 1, QString::fromLatin1(fields[c])});
    return relations;
}

// The workbooks of the other kinds, each with the rows that show its rules.
inline bool WritePoselsFixture(const QString& path) {
    return WriteWorkbook(path, {{T("МО"), T("КЛАДР")},
                                {T("Ростовский район"), T("7601300100000")},
                                {T("Ростовский район"), T("76013001000")},
                                {E, T("7601300200")},
                                {E, T("7601300000451")},
                                {T("X"), T("123456789")}});
}

inline bool WriteDictionaryFixture(const QString& path) {
    return WriteWorkbook(path, {{T("КЛАДР"), T("Адрес"), T("Наименование"), T("Мин"), T("Ср"), T("Макс")},
                                {T("76013"), E, E, 1.0, 2.0, 3.0},
                                {T("7601300100000"), T("Ростов город"), T("СОД-1"), T("0,0005"), T("1 234,5")},
                                {T("9")},
                                {E},
                                {T("7601300100000"), E, E, T("abc")}});
}

inline bool WriteRegPochvyFixture(const QString& path) {
    return WriteWorkbook(path, {{T("Код"), T("Описание"), T("Тип"), T("Литология"), T("Пригодность"), T("Признак 1"),
                                 T("ЗИ"), T("ЗО")},
                                {T("П1"), T("описание"), 1.0, 1.0, E, 999.0, 12.5, T("1 000,5")},
                                {T("П2"), E, E, 1.0},
                                {T("П3"), E, 999.0, 999.0},
                                {T("П4567890123456789"), E, 2.0, T("2abc")},
                                {T("П5"), E, 2.0, 3.0, 7.0}});
}

inline bool WriteZorPochvyFixture(const QString& path) {
    return WriteWorkbook(path, {{T("Землепользование"), T("КЛАДР"), T("Код"), T("Агроподзона"), T("Площадь")},
                                {T("ООО Поле"), T("76013000123"), T("П1"), 1.0, T("7,5")},
                                {T("ООО Поле"), T("7601300000000"), T("П1"), 2.0, 3.0},
                                {T("Нет такого"), T("7601300000000"), T("П1"), 1.0, 1.0},
                                {T("ООО Поле"), T("7601300000000"), T("П9"), 1.0, 1.0},
                                {T("ООО Поле"), T("7601300000000"), T("П1"), E, 1.0},
                                {T("ООО Поле"), T("7601300000000"), T("П1"), 1.0, T("1.2.3")}});
}

class ExcelImportFixture {
public:
    QTemporaryDir tmp;
    db::Connection project;

    QString ProjectPath() const { return tmp.filePath(QStringLiteral("Project.mds")); }
    QString Book(const QString& name) const { return tmp.filePath(name); }

    // The classifier, the region tree and the dialogs; false when something is missing.
    bool SetUp() {
        if (!tmp.isValid()) return false;
        const QString kladr = tmp.filePath(QStringLiteral("KLADR.mdb"));
        if (!QFile::copy(QStringLiteral(KLADR_SAMPLE_DB), kladr)) return false;
        dmk = new Tdmk();
        if (dmk->OpenFile(kladr) != Tdmk::OpenResult::Opened) return false;
        frmTreeKLADR = new TfrmTreeKLADR();
        frmTreeKLADR->BuildTree(dmk->ReadRegionEntries(QStringLiteral("76")));
        frmProgress = new TfrmProgress();
        frmLoadExcel = new TfrmLoadExcel();
        SetUpLandExcelImport(*frmLoadExcel);
        frmRelationExcel = new TfrmRelationExcel();
        return true;
    }

    void TearDown() {
        project.close();
        delete frmRelationExcel;
        frmRelationExcel = nullptr;
        delete frmLoadExcel;
        frmLoadExcel = nullptr;
        delete frmProgress;
        frmProgress = nullptr;
        delete frmTreeKLADR;
        frmTreeKLADR = nullptr;
        delete dmk;
        dmk = nullptr;
    }

    // A fresh project of region 76 with one municipality holding Yaroslavl.
    bool NewProject() {
        project.close();
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(ProjectPath() + suffix);
        if (!QFile::copy(QStringLiteral(LAND_TEMPLATE_DB), ProjectPath())) return false;
        QFile::setPermissions(ProjectPath(), QFile::ReadOwner | QFile::WriteOwner);
        project.open(ProjectPath());
        project.execute(QStringLiteral("UPDATE ProjectData SET KLADR = '7600000000000'"));
        project.execute(QStringLiteral("INSERT INTO MOs (Name) VALUES ('Ярославль')"));
        project.execute(QStringLiteral("INSERT INTO Posels (MOsID, KLADR) VALUES (?, '7600000100000')"),
                        {project.lastInsertId()});
        DBFolder = tmp.path() + u'/';
        DBFileName = QStringLiteral("Project.mds");
        return true;
    }

    // Loads one workbook of the kind with the mapping (sheet column, field) as the dialog does
    // after an accepted mapping, and gives the protocol.
    QStringList Load(int kind, const QString& path, const RelationArray& relations, int headerRow = 1,
                     int firstRow = 2) {
        frmLoadExcel->ImportKind = kind;
        frmLoadExcel->CategoryID = Category;
        if (!frmLoadExcel->OpenPreview(path)) return {QStringLiteral("(no preview)")};
        frmLoadExcel->udRowHeader->setValue(headerRow);
        frmLoadExcel->udRowLoad->setValue(firstRow);
        frmRelationExcel->Relations = relations;
        frmLoadExcel->StartWorker(path, &frmRelationExcel->Relations, true);
        frmLoadExcel->FinishBatch();
        return frmLoadExcel->ProtocolLines();
    }

    int Category = 0;

    QVariant Scalar(const QString& sql, const QVariantList& params = {}) { return project.scalar(sql, params); }

    // The rows of a query as texts joined by "|" (NULL as "-"), one a row.
    QStringList Rows(const QString& sql) { return TableRows(project, sql); }
};
