// What the find dialog's replacements do to the building program's figures, after the real
// start-up and opening of a project with rates and objects: an empty, blank or zero replacement
// of a number stores what clearing or typing it into the object's cell stores, so that no levy is
// lost to an empty deduction, cost or rate; and a replacement or an edit of a cost shows its new
// figures in every tab that sums the objects, when that tab is next shown. A text entered into a
// column gets one verdict by the object's cell and by both buttons of the find dialog. A button
// pressed over a cell being edited posts the edit first: a refused one is told once and mended in
// the cell, a stored one is followed by the search.
#include "building/DataMode.h"
#include "building/WindowMain.h"
#include "building/formBuildings.h"
#include "building/formRates.h"
#include "common/db/Connection.h"
#include "common/grid/VantDBGrid.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/ProjectFieldTexts.h"

#include "tests/building/BuildingProgramRun.h"
#include "tests/building/RatesFixture.h"
#include "tests/fixtures/EnteredValues.h"
#include "tests/fixtures/FindDialogTyping.h"
#include "tests/fixtures/FindOverAnEdit.h"
#include "tests/fixtures/ShownFigures.h"
#include "tests/fixtures/TableRows.h"

#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

#include <utility>

// On the rates and objects of AddSampleRegionRates (RatesFixture.h), each object at its own rate
// 0,5 %: object 1 in settlement 7600100000100 of municipality А (cost 500 000, specific cost
// 5000, area 100, deduction 5 m2, built 1990, ready 50 %): levy (500 000 - 5 x 5000) x 0,5 % =
// 2375; object 2 in 7600200100000 of Б (cost 200 000, specific cost 2000, area 100, deduction
// 10 m2): (200 000 - 10 x 2000) x 0,5 % = 900. Total 3275.
class TestBuildingReplacements : public QObject {
    Q_OBJECT

    ProgramRun m_run;
    int m_a = 0;

    static QString path() { return TDatabaseModule::DatabasePath(); }

    // Through the objects tab's find dialog (ReplaceAndClose).
    static QStringList replace(const QString& caption, const QString& find, const QString& replacement,
                               bool all) {
        ShowForm(WndMain, BuildingForm::Buildings);
        return ReplaceAndClose(frmBuildings->tbFind, caption, find, replacement, all, [] {
            return StoredValue(path(),
                               QStringLiteral("SELECT group_concat(quote(Area) || quote(SCCost) || quote(Cost) || "
                                              "quote(NewCost) || quote(Rate) || quote(Deduction) || "
                                              "quote(YearBuilt) || quote(DegreeReadiness)) FROM Buildings"),
                               {});
        });
    }

    // The levy a summing tab shows: its total, or the row whose keyField holds key.
    static QString shownLevy(BuildingForm form, const QString& keyField = {}, const QVariant& key = {}) {
        return ShownGridFigure(GridInBrowseMode(WndMain, form), "Sbor", keyField, key);
    }

    // Every summing tab's figures of municipality А and its settlement, and the total; the rates
    // tab on А's rates.
    static QStringList shownFigures() {
        return {shownLevy(BuildingForm::MOs, QStringLiteral("Name"), QStringLiteral("А-поселение")),
                shownLevy(BuildingForm::MOs),
                shownLevy(BuildingForm::Posels, QStringLiteral("KLADR"), QStringLiteral("7600100000100")),
                shownLevy(BuildingForm::Rates, QStringLiteral("VRIsNo"), 3),
                shownLevy(BuildingForm::Rates)};
    }

    // The columns a text is entered into, of object 1.
    enum class ObjectColumn {
        YearBuilt,
        YearUsed,
        Readiness,
        Area,
        SCCost,
        Cost,
        Rate,
        Deduction,
        DocDate,
        ExportDate,
        Block,
        Payer,
        Number
    };

    static ColumnOfARecord columnOfARecord(ObjectColumn column) {
        const auto object = [](const char* field, const char* caption) {
            return ColumnOfARecord{[] {
                                       ShowForm(WndMain, BuildingForm::Buildings);
                                       return GridInEditModeAboveARow(WndMain, BuildingForm::Buildings,
                                                                      QStringLiteral("ID"), 1);
                                   },
                                   [] { return frmBuildings->tbFind; },
                                   QString::fromLatin1(field),
                                   QString::fromUtf8(caption),
                                   QStringLiteral("SELECT quote(%1) FROM Buildings WHERE ID = ?")
                                       .arg(QString::fromLatin1(field)),
                                   1};
        };
        switch (column) {
        case ObjectColumn::YearBuilt:
            return object("YearBuilt", "Год завершения строительства");
        case ObjectColumn::YearUsed:
            return object("YearUsed", "Год ввода в эксплуатацию");
        case ObjectColumn::Readiness:
            return object("DegreeReadiness", "Степень готовности (%)");
        case ObjectColumn::Area:
            return object("Area", "Площадь (м2)");
        case ObjectColumn::SCCost:
            return object("SCCost", "УПКС действующий (руб./м2)");
        case ObjectColumn::Cost:
            return object("Cost", "КС действующая (руб.)");
        case ObjectColumn::Rate:
            return object("Rate", "Ставка налога действующая (%)");
        case ObjectColumn::Deduction:
            return object("Deduction", "Налоговый вычет (м2)");
        case ObjectColumn::DocDate:
            return object("DocDateXML", "Дата документа");
        case ObjectColumn::ExportDate:
            return object("DateSaveXML", "Дата выгрузки");
        case ObjectColumn::Block:
            return object("CadastralBlock", "Кадастровый квартал");
        case ObjectColumn::Payer:
            return object("Payer", "Плательщик налога");
        case ObjectColumn::Number: {
            // The number as typed and its normal form.
            ColumnOfARecord number = object("CadastralNo2", "Кадастровый номер");
            number.sql = QStringLiteral(
                "SELECT quote(CadastralNo2) || ' ' || quote(CadastralNo) FROM Buildings WHERE ID = ?");
            return number;
        }
        }
        return {};
    }

private Q_SLOTS:
    void initTestCase() {
        STEP(StartBuildingProgram(m_run, QStringLiteral("Замены"), [this](db::Connection& project) {
            m_a = AddSampleRegionRates(project);
            // As typed by a user, so that an object's row passes its rules when posted.
            project.execute(
                QStringLiteral("UPDATE Buildings SET CadastralNo2 = CadastralNo, ObjectTypeID = 3"));
            project.execute(QStringLiteral(
                "UPDATE Buildings SET Deduction = 5, YearBuilt = 1990, DegreeReadiness = 50 WHERE ID = 1"));
            project.execute(QStringLiteral("UPDATE Buildings SET Deduction = 10 WHERE ID = 2"));
        }));
    }

    void cleanupTestCase() { EndBuildingProgram(m_run); }

    // Each summing tab shown first, then object 1's cost replaced 500 000 -> 300 000 (levy
    // 275 000 x 0,5 % = 1375, total 2275), then typed into its cell as 400 000 (1875, total
    // 2775): every tab shows the figures of the stored objects when it is shown again.
    void summingTabsShowTheStoredObjectsAfterAWrite() {
        ShowForm(WndMain, BuildingForm::Rates);
        SelectMunicipality(m_a);
        QCOMPARE(shownFigures(), (QStringList{"2375", "3275", "2375", "2375", "2375"}));
        QCOMPARE(replace(QStringLiteral("КС действующая (руб.)"), QStringLiteral("500000"),
                         QStringLiteral("300000"), true),
                 QStringList{QStringLiteral("Поиск закончен! Произведена 1 замена.")});
        QCOMPARE(shownFigures(), (QStringList{"1375", "2275", "1375", "1375", "1375"}));

        ShowForm(WndMain, BuildingForm::Buildings);
        TVantDBGrid* grid =
            GridInEditModeAboveARow(WndMain, BuildingForm::Buildings, QStringLiteral("ID"), 1);
        const EnteredValue entered =
            EnterValueThenDown(grid, "Cost", Gesture::Typed, QStringLiteral("400000"));
        QVERIFY2(entered.entered, qPrintable(entered.editorText));
        QCOMPARE(entered.messages, QStringList());
        GridInBrowseMode(WndMain, BuildingForm::Buildings);
        QCOMPARE(shownFigures(), (QStringList{"1875", "2775", "1875", "1875", "1875"}));
    }

    // Object 2's deduction of 10 m2 replaced by nothing: the object is taxed on its whole cost,
    // 200 000 x 0,5 % = 1000, and the objects tab shows that levy.
    void aPayersLevyStaysAfterItsDeductionIsEmptied() {
        QCOMPARE(replace(QStringLiteral("Налоговый вычет (м2)"), QStringLiteral("10,0"), QString(), true),
                 QStringList{QStringLiteral("Поиск закончен! Произведена 1 замена.")});
        const QString deduction = QStringLiteral("SELECT ifnull(Deduction, 'NULL') FROM Buildings WHERE ID = 2");
        QCOMPARE(StoredValue(path(), deduction, {}).toString(), QStringLiteral("0"));
        QCOMPARE(shownLevy(BuildingForm::Buildings, QStringLiteral("ID"), 2), QStringLiteral("1000"));
    }

    // An empty, blank or zero replacement of object 1's numbers stores 0, as its cell does, by
    // either button.
    void anEmptyNumberIsStoredAsTheCellStoresIt_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<bool>("all");
        QTest::addColumn<QString>("column");
        QTest::newRow("deduction, empty, all") << "Налоговый вычет (м2)" << "5,0" << "" << true << "Deduction";
        QTest::newRow("specific cost, empty, one") << "УПКС действующий (руб./м2)" << "5000" << "" << false << "SCCost";
        QTest::newRow("area, blank, all") << "Площадь (м2)" << "100,00" << "   " << true << "Area";
        QTest::newRow("planned cost, 0, one") << "КС планируемая (руб.)" << "600000" << "0" << false << "NewCost";
        QTest::newRow("year, empty, all") << "Год завершения строительства" << "1990" << "" << true << "YearBuilt";
        QTest::newRow("readiness, blank, one") << "Степень готовности (%)" << "50" << " " << false << "DegreeReadiness";
        QTest::newRow("rate, empty, all") << "Ставка налога действующая (%)" << "0,50" << "" << true << "Rate";
    }
    void anEmptyNumberIsStoredAsTheCellStoresIt() {
        QFETCH(QString, caption);
        QFETCH(QString, find);
        QFETCH(QString, replacement);
        QFETCH(bool, all);
        QFETCH(QString, column);
        // Only the end of the search is told, no refusal.
        const QStringList messages = replace(caption, find, replacement, all);
        for (const QString& message : messages)
            QVERIFY2(message.startsWith(QStringLiteral("Поиск закончен!")), qPrintable(message));
        const QString stored = QStringLiteral("SELECT ifnull(%1, 'NULL') FROM Buildings WHERE ID = 1").arg(column);
        QCOMPARE(StoredValue(path(), stored, {}).toString(), QStringLiteral("0"));
    }

    // A text entered into a column of object 1 gets one verdict by its cell and by both buttons of
    // the find dialog: stored alike (an empty number as 0), or refused alike in the cell's words
    // before anything is written. A year or the readiness takes a whole number of its type's range
    // and no other text; a text wider than its column is refused, never cut.
    void aTextGetsTheCellsVerdictByEitherButton_data() {
        AddTextVerdictColumns();
        const auto row = [](ObjectColumn column, const QVariant& held, const char* text,
                            const QString& refusal, const char* stored) {
            const QString name = QStringLiteral("%1: «%2»").arg(int(column)).arg(QString::fromUtf8(text));
            QTest::newRow(qPrintable(name))
                << int(column) << held << QString::fromUtf8(text) << refusal << QString::fromUtf8(stored);
        };
        const auto notA = [](const char* text, const char* what, const char* name) {
            return QStringLiteral("«%1» не является %2 (поле «%3»)")
                .arg(QString::fromUtf8(text), QString::fromUtf8(what), QString::fromUtf8(name));
        };
        const auto format = [](const char* text, const char* name, const QString& why) {
            return QStringLiteral("«%1»: в поле «%2» %3")
                .arg(QString::fromUtf8(text), QString::fromUtf8(name), why);
        };
        const auto wholeNumbers = [&](ObjectColumn column, const char* name) {
            const QVariant held = qint64(1234);
            row(column, held, "", {}, "0");
            row(column, held, "  ", {}, "0");
            row(column, held, "0", {}, "0");
            row(column, held, "-5", {}, "-5");
            row(column, held, "3000000000",
                QStringLiteral("Значение «3000000000» вне допустимого диапазона от -2147483648 до 2147483647 "
                               "(поле «%1»)")
                    .arg(QString::fromUtf8(name)),
                "");
            for (const char* text : {"12 345", "1950,0", "1,0", "1,23456789", "abc"})
                row(column, held, text, notA(text, "целым числом", name), "");
        };
        wholeNumbers(ObjectColumn::YearBuilt, "Год завершения строительства");
        wholeNumbers(ObjectColumn::YearUsed, "Год ввода в эксплуатацию");
        wholeNumbers(ObjectColumn::Readiness, "Степень готовности (%)");

        // Edited at two and four decimals, no sign, ten digits before the point.
        const QVariant held = 4321.5;
        const auto formatted = [&](ObjectColumn column, const char* name, const char* decimals) {
            row(column, held, "", {}, "0.0");
            row(column, held, "  ", {}, "0.0");
            row(column, held, "0", {}, "0.0");
            row(column, held, "-5", format("-5", name, QStringLiteral("не допускается отрицательное число")),
                "");
            row(column, held, "12345678901",
                format("12345678901", name, QStringLiteral("допускается цифр до запятой не больше 10")), "");
            row(column, held, "12 345", {}, "12345.0");
            row(column, held, "1950,0", {}, "1950.0");
            row(column, held, "1,23456789",
                format("1,23456789", name,
                       QStringLiteral("допускается знаков после запятой не больше ") +
                           QString::fromLatin1(decimals)),
                "");
            row(column, held, "abc", notA("abc", "числом", name), "");
        };
        formatted(ObjectColumn::Area, "Площадь (м2)", "2");
        formatted(ObjectColumn::SCCost, "УПКС действующий (руб./м2)", "4");

        // Any number, as the cell is edited or whole.
        const auto free = [&](ObjectColumn column, const QVariant& held, const char* name) {
            row(column, held, "", {}, "0.0");
            row(column, held, "0", {}, "0.0");
            row(column, held, "-5", {}, "-5.0");
            row(column, held, "1950,0", {}, "1950.0");
            row(column, held, "1,23456789", {}, "1.23456789");
            row(column, held, "abc", notA("abc", "числом", name), "");
        };
        free(ObjectColumn::Cost, held, "КС действующая (руб.)");
        free(ObjectColumn::Deduction, 43.2, "Налоговый вычет (м2)");

        // A rate: no sign, three digits before the point and two after it.
        const QVariant rate = 4.32;
        const char* rateName = "Ставка налога действующая (%)";
        row(ObjectColumn::Rate, rate, "", {}, "0.0");
        row(ObjectColumn::Rate, rate, "0", {}, "0.0");
        row(ObjectColumn::Rate, rate, "12,5", {}, "12.5");
        row(ObjectColumn::Rate, rate, "-5",
            format("-5", rateName, QStringLiteral("не допускается отрицательное число")), "");
        row(ObjectColumn::Rate, rate, "1950,0",
            format("1950,0", rateName, QStringLiteral("допускается цифр до запятой не больше 3")), "");
        row(ObjectColumn::Rate, rate, "1,23456789",
            format("1,23456789", rateName, QStringLiteral("допускается знаков после запятой не больше 2")),
            "");
        row(ObjectColumn::Rate, rate, "abc", notA("abc", "числом", rateName), "");

        const QVariant day = 43210.0; // 20.04.2018
        for (const auto& [column, name] : {std::pair{ObjectColumn::DocDate, "Дата документа"},
                                           std::pair{ObjectColumn::ExportDate, "Дата выгрузки"}}) {
            row(column, day, "", {}, "NULL");
            row(column, day, "01.02.2003", {}, "37653.0");
            for (const char* text : {"0", "-5", "1950,0", "abc"})
                row(column, day, text, notA(text, "датой", name), "");
        }

        // A text of 15 characters at most, never cut short.
        const QVariant block = QStringLiteral("kv-777");
        row(ObjectColumn::Block, block, "", {}, "NULL");
        row(ObjectColumn::Block, block, "12 345", {}, "'12 345'");
        row(ObjectColumn::Block, block, "1234567890123456",
            QStringLiteral(
                "Значение «1234567890123456» длиннее 15 символов, допустимых в поле «Кадастровый квартал»."),
            "");

        // One of the list's answers, in any letter case; an object left without one pays.
        const QString notListed =
            QStringLiteral("Значение «%1» отсутствует в списке: «Плательщик налога» выбирается из списка");
        row(ObjectColumn::Payer, false, "", {}, "1");
        row(ObjectColumn::Payer, true, "нет", {}, "0");
        row(ObjectColumn::Payer, false, "да", {}, "1");
        row(ObjectColumn::Payer, true, "0", notListed.arg(QStringLiteral("0")), "");
        row(ObjectColumn::Payer, true, "abc", notListed.arg(QStringLiteral("abc")), "");

        // A number that reads as one is stored as typed beside its normal form; any other text is
        // refused in the words of the object's row, one wider than the column in the width's.
        const QVariant number = QStringLiteral("50:01:0000000:3");
        const QString fillIn = QStringLiteral("Заполните поле \"Кадастровый номер\"!");
        const QString wrong = QStringLiteral("Введите правильно кадастровый номер!");
        row(ObjectColumn::Number, number, "", fillIn, "");
        row(ObjectColumn::Number, number, "   ", fillIn, "");
        for (const char* text : {"abc", "50:01:7", "50:01:0000000:3/1", "-50:01:0000000:3"})
            row(ObjectColumn::Number, number, text, wrong, "");
        row(ObjectColumn::Number, number, "50 : 01 : 0000007 : 12",
            QStringLiteral(
                "Значение «50 : 01 : 0000007 : 12» длиннее 20 символов, допустимых в поле «Кадастровый "
                "номер»."),
            "");
        row(ObjectColumn::Number, number, "50:1:7:12", {}, "'50:1:7:12' '50:01:0000007:0012'");
    }
    void aTextGetsTheCellsVerdictByEitherButton() {
        QFETCH(int, column);
        CheckTextVerdictOfTheRow(columnOfARecord(ObjectColumn(column)));
    }

    // Every column the find dialog replaces with a typed text in the objects' grid, lists
    // included: each text gets the verdict of object 1's cell by both buttons, and typed key by key
    // into the cell what the paste stored, the whole row compared.
    void everyTypedColumnGetsTheCellsVerdict_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        columnOfARecord(ObjectColumn::Block).openGrid();
        for (const TypedReplaceColumn& column : TypedReplaceColumns(frmBuildings->tbFind))
            for (const QString& text : TextsForEveryColumn())
                QTest::newRow(qPrintable(QStringLiteral("%1: «%2»").arg(column.field, text.left(12))))
                    << column.caption << column.field << text;
    }
    void everyTypedColumnGetsTheCellsVerdict() {
        QFETCH(QString, caption);
        QFETCH(QString, field);
        QFETCH(QString, text);
        ColumnOfARecord column = columnOfARecord(ObjectColumn::Block);
        column.field = field;
        column.caption = caption;
        column.sql = WholeRowSql(path(), QStringLiteral("Buildings"));
        CheckWaysGiveTheCellsVerdict(column, ValueToHold(column.openGrid(), field), text);
    }

    // With a second object of object 1's number that has no export date, object 1's date may not
    // be emptied, by its cell or by either button, and says why; another date goes in.
    void anExportDateIsAKeyWithTheNumberByEitherButton_data() {
        AddTextVerdictColumns();
        const int column = int(ObjectColumn::ExportDate);
        QTest::newRow("empty") << column << QVariant(43210.0) << QString() << DateSaveXMLTakenText()
                               << QString();
        QTest::newRow("a date") << column << QVariant(43210.0) << "01.02.2003" << QString() << "37653.0";
    }
    void anExportDateIsAKeyWithTheNumberByEitherButton() {
        db::Connection project(path());
        project.execute(
            QStringLiteral("INSERT INTO Buildings (ID, CadastralNo, CadastralNo2) SELECT 99, CadastralNo, "
                           "CadastralNo2 FROM Buildings WHERE ID = 1"));
        CheckTextVerdictOfTheRow(columnOfARecord(ObjectColumn::ExportDate));
        project.execute(QStringLiteral("DELETE FROM Buildings WHERE ID = 99"));
    }

    // A button of the find dialog pressed right after an edit of object 1 posts the edit first: a
    // text (its number), valid and refused, and a number (its area; the cell refuses at the key
    // what is no number, and the row's rules refuse none). Refused by the object's rule, the edit
    // shows that one box and the button ends there, the cell still edited with the focus in it and
    // nothing written. Valid, it is stored and the button does its work on object 2, whose cost
    // holds the searched text, saying nothing but the count of «Заменить все».
    void aButtonOverAnEditPostsItFirst_data() {
        AddFindOverAnEditColumns();
        const int objects = int(BuildingForm::Buildings);
        AddFindOverAnEditRows("a number", objects, "CadastralNo2", QStringLiteral("50:01:0000000:9"), {},
                              QStringLiteral("'50:01:0000000:9'"), 1, 2);
        AddFindOverAnEditRows("a number", objects, "CadastralNo2", QStringLiteral("abc"),
                              QStringLiteral("Введите правильно кадастровый номер!"),
                              QStringLiteral("'50:01:0000000:3'"), 1, 2);
        AddFindOverAnEditRows("an area", objects, "Area", QStringLiteral("150"), {}, QStringLiteral("150.0"),
                              1, 2);
    }
    void aButtonOverAnEditPostsItFirst() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        QFETCH(FindButton, button);
        QFETCH(qint64, at);
        QFETCH(QString, stored);
        const auto putBack = qScopeGuard([] {
            db::Connection(path()).exec(
                QStringLiteral("UPDATE Buildings SET CadastralNo = '50:01:0000000:3', CadastralNo2 = "
                               "'50:01:0000000:3', Area = 100 "
                               "WHERE ID = 1; UPDATE Buildings SET Cost = 200000 WHERE ID = 2;"));
            frmBuildings->ReloadData(true);
        });
        const QStringList rows = StoredProjectRows(path());
        ShowForm(WndMain, BuildingForm::Buildings);
        TVantDBGrid* grid =
            GridInEditModeAboveARow(WndMain, BuildingForm::Buildings, QStringLiteral("ID"), 1);
        const FindDialogEntry entry{QStringLiteral("КС действующая (руб.)"), QStringLiteral("200"),
                                    QStringLiteral("300000")};
        const AfterFindOverAnEdit after = PressFindButtonOverAnEdit(
            grid, frmBuildings->tbFind, field.toLatin1().constData(), typed, button, entry);
        CheckFindOverAnEdit(after, typed, refusal, button, at);
        if (QTest::currentTestFailed()) return;
        if (!refusal.isEmpty()) {
            QCOMPARE(StoredProjectRows(path()), rows);
            return;
        }
        QCOMPARE(
            StoredValue(path(), QStringLiteral("SELECT quote(%1) FROM Buildings WHERE ID = 1").arg(field), {})
                .toString(),
            stored);
        QCOMPARE(StoredValue(path(), QStringLiteral("SELECT quote(Cost) FROM Buildings WHERE ID = 2"), {})
                     .toString(),
                 button == FindButton::ReplaceAll ? "300000.0" : "200000.0");
    }

    // The grid on an object whose area is edited, then «Найти далее» pressed on the costs that
    // hold «00» (objects 1 and 2): the search goes on from where the search before the edit left
    // it, or, afresh «Вниз», starts at the edited object.
    void theSearchGoesOnFromThePlaceThePostLeft_data() {
        QTest::addColumn<qint64>("edited"); // the object the grid stands on before the dialog opens
        QTest::addColumn<FindDialogEntry>("entry");
        QTest::addColumn<QVariant>("before"); // the object the search before the edit went to
        QTest::addColumn<qint64>("at");
        const QString cost = QStringLiteral("КС действующая (руб.)");
        QTest::newRow("«Все» again after the found object's area was stored: the next object")
            << qint64(1) << FindDialogEntry{cost, "00", {}, "Все", true} << QVariant(1) << qint64(2);
        QTest::newRow("«Вниз» afresh over an edit below a match: the edited object first")
            << qint64(2) << FindDialogEntry{cost, "00", {}, "Вниз", false} << QVariant() << qint64(2);
    }
    void theSearchGoesOnFromThePlaceThePostLeft() {
        QFETCH(qint64, edited);
        QFETCH(FindDialogEntry, entry);
        QFETCH(QVariant, before);
        QFETCH(qint64, at);
        const auto fixtureAreas = [] {
            db::Connection(path()).exec(QStringLiteral("UPDATE Buildings SET Area = 100 WHERE ID IN (1, 2)"));
            frmBuildings->ReloadData(true);
        };
        fixtureAreas();
        const auto putBack = qScopeGuard(fixtureAreas);
        ShowForm(WndMain, BuildingForm::Buildings);
        TVantDBGrid* grid = GridInEditModeAboveARow(WndMain, BuildingForm::Buildings);
        QVERIFY(grid->GetDataSource()->locate(QStringLiteral("ID"), {edited}));
        const AfterFindOverAnEdit after = PressFindButtonOverAnEdit(grid, frmBuildings->tbFind, "Area",
                                                                    QStringLiteral("150"), FindButton::FindNext, entry);
        QVERIFY2(after.failure.isEmpty(), qPrintable(after.failure));
        QCOMPARE(after.before, before);
        QCOMPARE(after.boxes, QStringList());
        QCOMPARE(after.key, QVariant(at));
        QCOMPARE(after.active, QStringLiteral("dialog"));
        const qint64 object = before.isNull() ? edited : before.toLongLong();
        QCOMPARE(StoredValue(path(), QStringLiteral("SELECT Area FROM Buildings WHERE ID = ?"), {object}),
                 QVariant(150.0));
    }
};

QTEST_MAIN(TestBuildingReplacements)
#include "tst_building_replacements.moc"
