// What the find dialog's replacements do to the land program's figures, after the real start-up
// and opening of a project with plots and rates: a replacement of a plot's number is refused
// where the plot's cell refuses it, in the cell's words, and otherwise stores what the cell
// stores, in the plots' and the land users' soils' grids alike; and a replacement or an edit of a cost shows
// its new figures in every tab that sums the plots, when that tab is next shown. A real box of the
// dialog leaves it active once answered. A button pressed over a cell being edited posts the edit
// first: a refused one is told once and mended in the cell, a stored one is followed by the search.
#include "common/db/Connection.h"
#include "common/grid/VantDBGrid.h"
#include "common/ui/AppMessageBox.h"
#include "land/WndMain.h"
#include "land/formParcels.h"
#include "land/formZorPochvy.h"

#include "tests/fixtures/EnteredValues.h"
#include "tests/fixtures/FindDialogTyping.h"
#include "tests/fixtures/FindOverAnEdit.h"
#include "tests/fixtures/RealMessageBoxes.h"
#include "tests/fixtures/ShownFigures.h"
#include "tests/fixtures/TableRows.h"
#include "tests/land_app/LandProgramRun.h"
#include "tests/land_tabs/LandTabFixture.h"
#include "tests/land_tabs/SoilTabsFixture.h"

#include <QComboBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

// On the project of kLandTabFixtureSql (LandTabFixture.h) and kSoilTabsFixtureSql: the levies of "Город" 30
// 000 (plots 1 and 4, 1 000 000 at 1,5 % each, all in settlement 1 and use kind 15 of category 3), of "Район"
// 6000 (plot 2); total 36 000.
class TestLandReplacements : public QObject {
    Q_OBJECT

    ProgramRun m_run;

    static QString path() { return TDatabaseModule::DatabasePath(); }

    // Through the plots tab's find dialog (ReplaceAndClose).
    static QStringList replace(const QString& caption, const QString& find, const QString& replacement,
                               bool all) {
        ShowForm(WndMain, LandForm::Parcels);
        return ReplaceAndClose(frmParcels->tbFind, caption, find, replacement, all, [] {
            return StoredValue(
                path(), QStringLiteral("SELECT group_concat(quote(Area) || quote(Cost) || quote(NewCost)) FROM Parcels"),
                {});
        });
    }

    // The levy a summing tab shows: its total, or the row whose keyField holds key.
    static QString shownLevy(LandForm form, const QString& keyField = {}, const QVariant& key = {}) {
        return ShownGridFigure(GridInBrowseMode(WndMain, form), "Sbor", keyField, key);
    }

    // Every summing tab's figures of "Город" and its settlement, and the total; the rates tab on
    // the town's rates of category 3.
    static QStringList shownFigures() {
        return {shownLevy(LandForm::MOs, QStringLiteral("Name"), QStringLiteral("Город")),
                shownLevy(LandForm::MOs),
                shownLevy(LandForm::Posels, QStringLiteral("ID"), 1),
                shownLevy(LandForm::Rates, QStringLiteral("VRIsID"), 15),
                shownLevy(LandForm::Rates)};
    }

    // The columns a text is entered into, of plot 1 and of soil 1.
    enum class LandColumn {
        Zor,
        AgroZone,
        CalcPrigodn,
        SoilArea,
        SoilCost,
        PlotArea,
        PlotCost,
        DocDate,
        Block,
        Payer,
        Name
    };

    static ColumnOfARecord columnOfARecord(LandColumn column) {
        const auto soils = [](const char* field, const char* caption) {
            return ColumnOfARecord{[] {
                                       ShowForm(WndMain, LandForm::ZorPochvy);
                                       return GridInEditModeAboveARow(WndMain, LandForm::ZorPochvy,
                                                                      QStringLiteral("ID"), 1);
                                   },
                                   [] { return frmZorPochvy->tbFind; },
                                   QString::fromLatin1(field),
                                   QString::fromUtf8(caption),
                                   QStringLiteral("SELECT quote(%1) FROM ZorPochvy WHERE ID = ?")
                                       .arg(QString::fromLatin1(field)),
                                   1};
        };
        const auto plots = [](const char* field, const char* stored, const char* caption) {
            return ColumnOfARecord{
                [] {
                    ShowForm(WndMain, LandForm::Parcels);
                    return GridInEditModeAboveARow(WndMain, LandForm::Parcels, QStringLiteral("ID"), 1);
                },
                [] { return frmParcels->tbFind; },
                QString::fromLatin1(field),
                QString::fromUtf8(caption),
                QStringLiteral("SELECT quote(%1) FROM Parcels WHERE ID = ?").arg(QString::fromLatin1(stored)),
                1};
        };
        switch (column) {
        case LandColumn::Zor:
            return soils("ZOR", "ЗОР");
        case LandColumn::AgroZone:
            return soils("AgroZoneNo", "Агроподзона");
        case LandColumn::CalcPrigodn:
            return soils("CalcPrigodn", "Пригодность (расчетная)");
        case LandColumn::SoilArea:
            return soils("Area", "Площадь га");
        case LandColumn::SoilCost:
            return soils("SCCost", "УПКСЗ (руб./га)");
        case LandColumn::PlotArea:
            return plots("Area", "Area", "Площадь ЗУ (м2)");
        case LandColumn::PlotCost:
            return plots("PCost", "Cost", "КС ЗУ действующая (руб.)");
        case LandColumn::DocDate:
            return plots("DocDateXML", "DocDateXML", "Дата документа");
        case LandColumn::Block:
            return plots("CadastralBlock", "CadastralBlock", "Кадастровый квартал");
        case LandColumn::Payer:
            return plots("Payer", "Payer", "Плательщик налога");
        case LandColumn::Name:
            return plots("ParcelsName", "Name", "Наименование");
        }
        return {};
    }

private Q_SLOTS:
    void initTestCase() {
        STEP(StartLandProgram(m_run, QStringLiteral("Замены"), [](db::Connection& project) {
            project.exec(QString::fromUtf8(kLandTabFixtureSql) + QString::fromUtf8(kSoilTabsFixtureSql));
        }));
    }

    void cleanupTestCase() { EndLandProgram(m_run); }

    // Each summing tab shown first, then the current cost 1 000 000 of plots 1, 4 and 5 replaced
    // by 2 000 000 (plots 1 and 4 pay 30 000 each: "Город" 60 000, total 66 000), then plot 1's
    // typed into its cell as 3 000 000 (45 000: "Город" 75 000, total 81 000): every tab shows
    // the figures of the stored plots when it is shown again.
    void summingTabsShowTheStoredPlotsAfterAWrite() {
        ShowForm(WndMain, LandForm::Rates);
        ChooseTownRatesOfCategory3();
        QCOMPARE(shownFigures(), (QStringList{"30000", "36000", "30000", "30000", "30000"}));
        QCOMPARE(replace(QStringLiteral("КС ЗУ действующая (руб.)"), QStringLiteral("1000000"),
                         QStringLiteral("2000000"), true),
                 QStringList{QStringLiteral("Поиск закончен! Произведены 3 замены.")});
        QCOMPARE(shownFigures(), (QStringList{"60000", "66000", "60000", "60000", "60000"}));

        ShowForm(WndMain, LandForm::Parcels);
        TVantDBGrid* grid = GridInEditModeAboveARow(WndMain, LandForm::Parcels, QStringLiteral("ID"), 1);
        const EnteredValue entered =
            EnterValueThenDown(grid, "PCost", Gesture::Typed, QStringLiteral("3000000"));
        QVERIFY2(entered.entered, qPrintable(entered.editorText));
        QCOMPARE(entered.messages, QStringList());
        GridInBrowseMode(WndMain, LandForm::Parcels);
        QCOMPARE(shownFigures(), (QStringList{"75000", "81000", "75000", "75000", "75000"}));
    }

    // Plot 1's area (10 000) and planned cost (1 500 000) replaced by either button: an empty,
    // blank or zero area is refused in the words of its cell before anything is written, and the
    // area stays; a cost the cell may leave empty is stored empty.
    void aReplacementIsRefusedOrStoredAsTheCellDoes_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<bool>("all");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");
        const QString area = QStringLiteral("Площадь ЗУ (м2)");
        const QString fill = QStringLiteral("Заполните поле \"Площадь ЗУ\"!");
        const QString wrong = QStringLiteral("Введите правильно площадь участка!");
        QTest::newRow("area, empty, all") << area << "10000,00" << "" << true << fill << "Area" << "10000";
        QTest::newRow("area, empty, one") << area << "10000,00" << "" << false << fill << "Area" << "10000";
        QTest::newRow("area, blank, all") << area << "10000,00" << "  " << true << fill << "Area" << "10000";
        QTest::newRow("area, 0, one") << area << "10000,00" << "0" << false << wrong << "Area" << "10000";
        QTest::newRow("area, 0, all") << area << "10000,00" << "0,00" << true << wrong << "Area" << "10000";
        QTest::newRow("planned cost, empty, all") << "КС ЗУ планируемая (руб.)" << "1500000" << "" << true
                                                  << "Поиск закончен! Произведена 1 замена." << "NewCost" << "NULL";
    }
    void aReplacementIsRefusedOrStoredAsTheCellDoes() {
        QFETCH(QString, caption);
        QFETCH(QString, find);
        QFETCH(QString, replacement);
        QFETCH(bool, all);
        QFETCH(QString, message);
        QFETCH(QString, column);
        QFETCH(QString, stored);
        QCOMPARE(replace(caption, find, replacement, all), QStringList{message});
        const QString read = QStringLiteral("SELECT ifnull(%1, 'NULL') FROM Parcels WHERE ID = 1").arg(column);
        QCOMPARE(StoredValue(path(), read, {}).toString(), stored);
    }

    // A box of the find dialog (a refused replacement, the end of a search) is the program's real
    // box, which takes the activation: once it is answered the dialog is the active window again,
    // its focus on the button pressed, so that what the user types next goes where it did before;
    // nothing is written.
    void theDialogIsActiveAgainAfterItsBox_data() {
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<bool>("all");
        QTest::addColumn<QString>("box");
        const QString refused = QStringLiteral("«-5»: в поле «Площадь ЗУ (м2)» не допускается отрицательное число");
        QTest::newRow("a refused text, one") << "10000,00" << "-5" << false << refused;
        QTest::newRow("a refused text, all") << "10000,00" << "-5" << true << refused;
        QTest::newRow("nothing found, all") << "99999" << "7" << true
                                            << "Поиск закончен! Соответствие не обнаружено.";
    }
    void theDialogIsActiveAgainAfterItsBox() {
        QFETCH(QString, find);
        QFETCH(QString, replacement);
        QFETCH(bool, all);
        QFETCH(QString, box);
        const QString areas = QStringLiteral("SELECT group_concat(Area) FROM Parcels");
        const QVariant stored = StoredValue(path(), areas, {});
        ShowForm(WndMain, LandForm::Parcels);
        GridInEditModeAboveARow(WndMain, LandForm::Parcels, QStringLiteral("ID"), 1);
        TfrmFind* dialog = OpenFindDialog(frmParcels->tbFind);
        QVERIFY(dialog);
        const auto close = qScopeGuard([dialog] { dialog->close(); });
        QVERIFY(ReplaceThroughDialog(dialog, QStringLiteral("Площадь ЗУ (м2)"), find, replacement, nullptr));
        dialog->activateWindow();
        QVERIFY(WaitUntilActive(dialog));
        QPushButton* button = all ? dialog->btReplaceAll : dialog->btReplace;
        RealMessageBoxes boxes;
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return !boxes.texts.isEmpty(); }, 3000));
        QCOMPARE(boxes.texts, QStringList{box});
        QCOMPARE(boxes.unfocused, QStringList());
        QVERIFY(WaitUntilActive(dialog, 1000));
        QCOMPARE(QApplication::focusWidget(), button);
        QCOMPARE(StoredValue(path(), areas, {}), stored);
    }

    // A text entered into a column of plot 1 or of land user 1's soil 1 gets one verdict by its
    // cell and by both buttons of the find dialog: stored alike, or refused alike in the cell's
    // words before anything is written. The soils' whole numbers take their type's range (ЗОР 0
    // to 255, the others a small integer) and no other text; a currency keeps four decimals; a
    // text wider than its column is refused, never cut.
    void aTextGetsTheCellsVerdictByEitherButton_data() {
        AddTextVerdictColumns();
        const auto row = [](LandColumn column, const QVariant& held, const char* text, const QString& refusal,
                            const char* stored) {
            const QString name = QStringLiteral("%1: «%2»").arg(int(column)).arg(QString::fromUtf8(text));
            QTest::newRow(qPrintable(name))
                << int(column) << held << QString::fromUtf8(text) << refusal << QString::fromUtf8(stored);
        };
        const auto range = [](const char* text, const char* from, const char* to, const char* name) {
            return QStringLiteral("Значение «%1» вне допустимого диапазона от %2 до %3 (поле «%4»)")
                .arg(QString::fromUtf8(text), QString::fromUtf8(from), QString::fromUtf8(to),
                     QString::fromUtf8(name));
        };
        const auto notA = [](const char* text, const char* what, const char* name) {
            return QStringLiteral("«%1» не является %2 (поле «%3»)")
                .arg(QString::fromUtf8(text), QString::fromUtf8(what), QString::fromUtf8(name));
        };
        const auto format = [](const char* text, const char* name, const char* why) {
            return QStringLiteral("«%1»: в поле «%2» %3")
                .arg(QString::fromUtf8(text), QString::fromUtf8(name), QString::fromUtf8(why));
        };
        const auto wholeNumbers = [&](LandColumn column, const char* name, const char* low, const char* high,
                                      const char* negative, const char* beyond) {
            const QVariant held = qint64(123);
            row(column, held, "", {}, "NULL");
            row(column, held, "  ", {}, "NULL");
            row(column, held, "0", {}, "0");
            row(column, held, "-5", negative ? range("-5", low, high, name) : QString(),
                negative ? "" : "-5");
            row(column, held, beyond, range(beyond, low, high, name), "");
            for (const char* text : {"12 345", "1950,0", "1,23456789", "abc"})
                row(column, held, text, notA(text, "целым числом", name), "");
        };
        wholeNumbers(LandColumn::Zor, "Почвенные разности. ЗОР", "0", "255", "-5", "300");
        wholeNumbers(LandColumn::AgroZone, "Почвенные разности. Агроподзона", "-32768", "32767", nullptr,
                     "40000");
        wholeNumbers(LandColumn::CalcPrigodn, "Почвенные разности. Пригодность (расчетная)", "-32768",
                     "32767", nullptr, "40000");

        const QVariant soilHeld = 43.21;
        const char* soilArea = "Почвенные разности. Площадь га";
        const QString noArea = QStringLiteral("Укажите площадь почвенной разновидности!!!");
        row(LandColumn::SoilArea, soilHeld, "", noArea, "");
        row(LandColumn::SoilArea, soilHeld, "  ", noArea, "");
        row(LandColumn::SoilArea, soilHeld, "0", noArea, "");
        row(LandColumn::SoilArea, soilHeld, "-5",
            format("-5", soilArea, "не допускается отрицательное число"), "");
        row(LandColumn::SoilArea, soilHeld, "1234567890",
            format("1234567890", soilArea, "допускается цифр до запятой не больше 9"), "");
        row(LandColumn::SoilArea, soilHeld, "12 345", {}, "12345.0");
        row(LandColumn::SoilArea, soilHeld, "1950,0", {}, "1950.0");
        row(LandColumn::SoilArea, soilHeld, "1,23456789",
            format("1,23456789", soilArea, "допускается знаков после запятой не больше 6"), "");
        row(LandColumn::SoilArea, soilHeld, "abc", notA("abc", "числом", soilArea), "");

        const QVariant soilCost = 4321.0;
        row(LandColumn::SoilCost, soilCost, "", {}, "NULL");
        row(LandColumn::SoilCost, soilCost, "  ", {}, "NULL");
        row(LandColumn::SoilCost, soilCost, "0", {}, "0.0");
        row(LandColumn::SoilCost, soilCost, "-5", {}, "-5.0");
        row(LandColumn::SoilCost, soilCost, "12 345", {}, "12345.0");
        row(LandColumn::SoilCost, soilCost, "1950,0", {}, "1950.0");
        row(LandColumn::SoilCost, soilCost, "1,23456789", {}, "1.2346");
        row(LandColumn::SoilCost, soilCost, "abc", notA("abc", "числом", "УПКСЗ (руб./га)"), "");

        const QVariant plotHeld = 4321.5;
        const char* plotArea = "Площадь ЗУ (м2)";
        const QString fill = QStringLiteral("Заполните поле \"Площадь ЗУ\"!");
        row(LandColumn::PlotArea, plotHeld, "", fill, "");
        row(LandColumn::PlotArea, plotHeld, "  ", fill, "");
        row(LandColumn::PlotArea, plotHeld, "0", QStringLiteral("Введите правильно площадь участка!"), "");
        row(LandColumn::PlotArea, plotHeld, "-5",
            format("-5", plotArea, "не допускается отрицательное число"), "");
        row(LandColumn::PlotArea, plotHeld, "12345678901",
            format("12345678901", plotArea, "допускается цифр до запятой не больше 10"), "");
        row(LandColumn::PlotArea, plotHeld, "12 345", {}, "12345.0");
        row(LandColumn::PlotArea, plotHeld, "1950,0", {}, "1950.0");
        row(LandColumn::PlotArea, plotHeld, "1,23456789",
            format("1,23456789", plotArea, "допускается знаков после запятой не больше 2"), "");
        row(LandColumn::PlotArea, plotHeld, "abc", notA("abc", "числом", plotArea), "");

        const char* plotCost = "КС ЗУ действующая (руб.)";
        row(LandColumn::PlotCost, plotHeld, "", {}, "NULL");
        row(LandColumn::PlotCost, plotHeld, "0", {}, "0.0");
        row(LandColumn::PlotCost, plotHeld, "-5", {}, "-5.0");
        row(LandColumn::PlotCost, plotHeld, ",5", {}, "0.5");
        row(LandColumn::PlotCost, plotHeld, "-,5", {}, "-0.5");
        row(LandColumn::PlotCost, plotHeld, "+5", {}, "5.0");
        row(LandColumn::PlotCost, plotHeld, "1950,0", {}, "1950.0");
        row(LandColumn::PlotCost, plotHeld, "1,23456789", {}, "1.23456789");
        row(LandColumn::PlotCost, plotHeld, "abc", notA("abc", "числом", plotCost), "");

        const QVariant dayHeld = 43210.0; // 20.04.2018
        const char* docDate = "Выгрузка в XML по датам. Дата документа";
        row(LandColumn::DocDate, dayHeld, "", {}, "NULL");
        row(LandColumn::DocDate, dayHeld, "01.02.2003", {}, "37653.0");
        for (const char* text : {"0", "-5", "1950,0", "abc"})
            row(LandColumn::DocDate, dayHeld, text, notA(text, "датой", docDate), "");

        // A text of 40 characters at most, never cut short.
        const QVariant block = QStringLiteral("kv-777");
        row(LandColumn::Block, block, "", {}, "NULL");
        row(LandColumn::Block, block, "12 345", {}, "'12 345'");
        const QByteArray wide = QByteArray(41, '7');
        row(LandColumn::Block, block, wide.constData(),
            QStringLiteral("Значение «%1» длиннее 40 символов, допустимых в поле «Кадастровый квартал».")
                .arg(QString::fromLatin1(wide)),
            "");

        // One of the list's answers, in any letter case; a plot's payer is never left unsaid.
        const QString notListed =
            QStringLiteral("Значение «%1» отсутствует в списке: «Плательщик налога» выбирается из списка");
        row(LandColumn::Payer, true, "", QStringLiteral("Заполните поле \"Плательщик налога\"!"), "");
        row(LandColumn::Payer, true, "нет", {}, "0");
        row(LandColumn::Payer, false, "да", {}, "1");
        row(LandColumn::Payer, true, "0", notListed.arg(QStringLiteral("0")), "");
        row(LandColumn::Payer, true, "abc", notListed.arg(QStringLiteral("abc")), "");

        // A name is an item of its list, in the list's spelling whatever the letter case; a blank
        // leaves the plot without one.
        const QVariant name = QStringLiteral("Условный участок");
        const QString notNamed =
            QStringLiteral("Значение «%1» отсутствует в списке: «Наименование» выбирается из списка");
        row(LandColumn::Name, name, "abc", notNamed.arg(QStringLiteral("abc")), "");
        row(LandColumn::Name, name, "0", notNamed.arg(QStringLiteral("0")), "");
        row(LandColumn::Name, name, "землепользование", {}, "'Землепользование'");
        row(LandColumn::Name, name, "", {}, "NULL");
        row(LandColumn::Name, name, "   ", {}, "NULL");
    }
    void aTextGetsTheCellsVerdictByEitherButton() {
        QFETCH(int, column);
        CheckTextVerdictOfTheRow(columnOfARecord(LandColumn(column)));
    }

    // Every column the find dialog replaces with a typed text, in the plots' and the land users'
    // soils' grids, lists included: each text gets the verdict of plot 1's or soil 1's cell by
    // both buttons, and typed key by key into the cell what the paste stored, the whole row
    // compared.
    void everyTypedColumnGetsTheCellsVerdict_data() {
        QTest::addColumn<int>("form");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        for (const auto& [form, button] : {std::pair{LandForm::Parcels, frmParcels->tbFind},
                                           std::pair{LandForm::ZorPochvy, frmZorPochvy->tbFind}}) {
            ShowForm(WndMain, form);
            GridInEditModeAboveARow(WndMain, form, QStringLiteral("ID"), 1);
            for (const TypedReplaceColumn& column : TypedReplaceColumns(button))
                for (const QString& text : TextsForEveryColumn())
                    QTest::newRow(qPrintable(
                        QStringLiteral("%1 %2: «%3»")
                            .arg(form == LandForm::Parcels ? "plot" : "soil", column.field, text.left(12))))
                        << int(form) << column.caption << column.field << text;
        }
    }
    void everyTypedColumnGetsTheCellsVerdict() {
        QFETCH(int, form);
        QFETCH(QString, caption);
        QFETCH(QString, field);
        QFETCH(QString, text);
        const LandForm tab = LandForm(form);
        const bool plots = tab == LandForm::Parcels;
        const auto openGrid = [tab] {
            ShowForm(WndMain, tab);
            return GridInEditModeAboveARow(WndMain, tab, QStringLiteral("ID"), 1);
        };
        const ColumnOfARecord column{
            openGrid,
            [plots] { return plots ? frmParcels->tbFind : frmZorPochvy->tbFind; },
            field,
            caption,
            WholeRowSql(path(), plots ? QStringLiteral("Parcels") : QStringLiteral("ZorPochvy")),
            1};
        CheckWaysGiveTheCellsVerdict(column, ValueToHold(openGrid(), field), text);
    }

    // A button of the find dialog pressed while a cell of plot 1 or of soil 1 is being edited posts
    // the edit first. Stored, also where the row's rule writes the row itself (a plot's segment, a
    // soil's area), it is followed by «Найти далее»'s search, which goes to the record that matches
    // without a word, the dialog active again. Refused by the row's rule, it shows that one box
    // and the button ends there: the cell still edited with the refused text and the focus in it,
    // the grid's window active, nothing written.
    // The soils tab narrowed to land user 1: soil 1 given to another land user by its cell leaves
    // the tab's list. «Найти далее» pressed over that edit reads the list again before it searches
    // and goes, without a word, to the soil that matches among those then listed.
    void theSearchReadsTheListThePostLeft() {
        ShowForm(WndMain, LandForm::ZorPochvy);
        GridInBrowseMode(WndMain, LandForm::ZorPochvy);
        QComboBox* users = frmZorPochvy->cbZors;
        const int all = users->currentIndex();
        const auto putBack = qScopeGuard([users, all] {
            db::Connection(path()).execute(QStringLiteral("UPDATE ZorPochvy SET ZorID = 1 WHERE ID = 1"));
            GridInBrowseMode(WndMain, LandForm::ZorPochvy);
            users->setCurrentIndex(all);
            frmZorPochvy->ReloadData();
        });
        users->setCurrentIndex(users->findData(1));
        frmZorPochvy->ReloadData();
        TVantDBGrid* grid = GridInEditModeAboveARow(WndMain, LandForm::ZorPochvy, QStringLiteral("ID"), 1);
        QCOMPARE(grid->GetDataSource()->recordCount(), 3);
        const AfterFindOverAnEdit after =
            PressFindButtonOverAnEdit(grid, frmZorPochvy->tbFind, "ZorsName", QStringLiteral("Артель"),
                                      FindButton::FindNext, {QStringLiteral("ЗОР"), QStringLiteral("2"), {}});
        CheckFindOverAnEdit(after, QStringLiteral("Артель"), {}, FindButton::FindNext, 3);
        if (QTest::currentTestFailed()) return;
        QCOMPARE(grid->GetDataSource()->recordCount(), 2);
        QCOMPARE(StoredValue(path(), QStringLiteral("SELECT ZorID FROM ZorPochvy WHERE ID = 1"), {}),
                 QVariant(2));
    }

    // The soils tab narrowed to land user 1 (soils 1, 2 and 3 of ZOR 1, 1 and 2), the grid on a
    // soil whose cell is edited, then «Найти далее» pressed: the search goes on from where the
    // search before the edit left it, or starts afresh, whatever the edit's post did to the list.
    // A soil given to another land user leaves the list, and the soil that took its place is the
    // next one tested; «Соответствие не обнаружено» only when no soil matched.
    void theSearchGoesOnFromThePlaceThePostLeft_data() {
        QTest::addColumn<qint64>("edited"); // the soil the grid stands on before the dialog opens
        QTest::addColumn<FindDialogEntry>("entry");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("before"); // the soil the search before the edit went to
        QTest::addColumn<qint64>("at");
        QTest::addColumn<QStringList>("boxes");
        const QString zor = QStringLiteral("ЗОР");
        const QString user = QStringLiteral("Артель");
        const QStringList none;
        const QStringList notFound{QStringLiteral("Поиск закончен! Соответствие не обнаружено.")};
        QTest::newRow("«Все» again after the found soil left the list: the soil in its place")
            << qint64(1) << FindDialogEntry{zor, "1", {}, "Все", true} << "ZorsName" << user << QVariant(1)
            << qint64(2) << none;
        QTest::newRow("«Все» again after the found soil's area was stored: the next soil")
            << qint64(1) << FindDialogEntry{zor, "1", {}, "Все", true} << "Area" << "12,5" << QVariant(1)
            << qint64(2) << none;
        QTest::newRow("«Все» again after the last match left the list: nothing found")
            << qint64(1) << FindDialogEntry{zor, "2", {}, "Все", true} << "ZorsName" << user << QVariant(3)
            << qint64(2) << notFound;
        QTest::newRow("«Вверх» again after the found soil left the list: the soil above")
            << qint64(2) << FindDialogEntry{zor, "1", {}, "Вверх", true} << "ZorsName" << user << QVariant(2)
            << qint64(1) << none;
        QTest::newRow("«Вниз» afresh over an edit below a match: the edited soil first")
            << qint64(2) << FindDialogEntry{zor, "1", {}, "Вниз", false} << "Area" << "6" << QVariant() << qint64(2)
            << none;
        QTest::newRow("«Вниз» afresh after the edited soil left the list: the soil in its place")
            << qint64(2) << FindDialogEntry{zor, "2", {}, "Вниз", false} << "ZorsName" << user << QVariant()
            << qint64(3) << none;
    }
    void theSearchGoesOnFromThePlaceThePostLeft() {
        QFETCH(qint64, edited);
        QFETCH(FindDialogEntry, entry);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QVariant, before);
        QFETCH(qint64, at);
        QFETCH(QStringList, boxes);
        // Land user 1's soils as the fixture has them, whatever the cases before wrote.
        const auto fixtureSoils = [] {
            db::Connection(path()).exec(QStringLiteral(
                "UPDATE ZorPochvy SET ZorID = 1, ZOR = 1, Area = 10.4 WHERE ID = 1;"
                "UPDATE ZorPochvy SET ZorID = 1, ZOR = 1, Area = 5.5 WHERE ID = 2;"
                "UPDATE ZorPochvy SET ZorID = 1, ZOR = 2, Area = 2.5 WHERE ID = 3"));
        };
        fixtureSoils();
        ShowForm(WndMain, LandForm::ZorPochvy);
        GridInBrowseMode(WndMain, LandForm::ZorPochvy);
        QComboBox* users = frmZorPochvy->cbZors;
        const int all = users->currentIndex();
        const auto putBack = qScopeGuard([users, all, fixtureSoils] {
            fixtureSoils();
            GridInBrowseMode(WndMain, LandForm::ZorPochvy);
            users->setCurrentIndex(all);
            frmZorPochvy->ReloadData();
        });
        users->setCurrentIndex(users->findData(1));
        frmZorPochvy->ReloadData();
        TVantDBGrid* grid = GridInEditModeAboveARow(WndMain, LandForm::ZorPochvy);
        QVERIFY(grid->GetDataSource()->locate(QStringLiteral("ID"), {edited}));
        QCOMPARE(grid->GetDataSource()->recordCount(), 3);
        const AfterFindOverAnEdit after = PressFindButtonOverAnEdit(
            grid, frmZorPochvy->tbFind, field.toLatin1().constData(), typed, FindButton::FindNext, entry);
        QVERIFY2(after.failure.isEmpty(), qPrintable(after.failure));
        QCOMPARE(after.before, before);
        QCOMPARE(after.boxes, boxes);
        QCOMPARE(after.key, QVariant(at));
        QCOMPARE(after.active, QStringLiteral("dialog"));
        // The edit was stored: on the soil the search before it went to, else on the one edited.
        const qint64 soil = before.isNull() ? edited : before.toLongLong();
        const QString stored = field == QLatin1String("ZorsName") ? QStringLiteral("ZorID") : field;
        QCOMPARE(StoredValue(path(), QStringLiteral("SELECT %1 FROM ZorPochvy WHERE ID = ?").arg(stored), {soil}),
                 field == QLatin1String("ZorsName") ? QVariant(2) : QVariant(typed.replace(u',', u'.').toDouble()));
    }

    // A button of the find dialog pressed right after an edit of plot 1 or of soil 1 posts the edit
    // first: a plain text, a number, and a column whose row the rule writes itself (a plot's
    // segment, a soil's area), each valid and refused. Refused by the row's rule, the edit shows
    // that one box and the button ends there, the cell still edited with the focus in it and
    // nothing written. Valid, it is stored and the button does its work on the record that matches
    // (plot 3's area 5000, soil 3's ZOR 2), saying nothing but the count of «Заменить все».
    void aButtonOverAnEditPostsItFirst_data() {
        AddFindOverAnEditColumns();
        const int plots = int(LandForm::Parcels), soils = int(LandForm::ZorPochvy);
        const auto rows = [](const char* name, int form, const char* field, const char* valid,
                             const char* stored, const char* refused, const char* held, const char* refusal) {
            AddFindOverAnEditRows(name, form, field, QString::fromUtf8(valid), {}, QString::fromUtf8(stored),
                                  1, 3);
            if (*refused)
                AddFindOverAnEditRows(name, form, field, QString::fromUtf8(refused),
                                      QString::fromUtf8(refusal), QString::fromUtf8(held), 1, 3);
        };
        // A note has no rule to refuse it.
        rows("a plot's note", plots, "Note", "второй", "'второй'", "", "", "");
        rows("a plot's number", plots, "CadastralNo2", "76:01:0000001:0009", "'76:01:0000001:0009'", "abc",
             "'76:01:0000001:0001'", "Введите правильно значение в поле \"Кадастровый номер\"!");
        rows("a plot's area", plots, "Area", "1234", "1234.0", "0", "10000.0",
             "Введите правильно площадь участка!");
        rows("a plot's segment", plots, "SegmentNo", "7", "7", "-5", "3",
             "Введите правильно номер сегмента!");
        rows("a soil's area", soils, "Area", "12,5", "12.5", "0", "10.4",
             "Укажите площадь почвенной разновидности!!!");
    }
    void aButtonOverAnEditPostsItFirst() {
        QFETCH(int, form);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        QFETCH(FindButton, button);
        QFETCH(qint64, at);
        QFETCH(QString, stored);
        const bool onPlots = LandForm(form) == LandForm::Parcels;
        // The edited value of record 1 and the value of record 3 a replacement writes, as quoted.
        const QString storedSql =
            onPlots
                ? QStringLiteral("SELECT %1 FROM Parcels JOIN VRIs ON VRIs.ID = VRIsID WHERE Parcels.ID = ?")
                      .arg(field == QLatin1String("SegmentNo")
                               ? QStringLiteral("VRIs.\"No\"")
                               : QStringLiteral("quote(Parcels.%1)").arg(field))
                : QStringLiteral("SELECT quote(%1) FROM ZorPochvy WHERE ID = ?").arg(field);
        const QString replacedSql = onPlots ? QStringLiteral("SELECT quote(Area) FROM Parcels WHERE ID = 3")
                                            : QStringLiteral("SELECT quote(ZOR) FROM ZorPochvy WHERE ID = 3");
        const auto putBack = qScopeGuard([onPlots] {
            db::Connection project(path());
            if (onPlots) {
                project.exec(QStringLiteral(
                    "UPDATE Parcels SET VRIsID = 15, Area = 10000, Note = 'первый', CadastralNo = "
                    "'76:01:0000001:0001', CadastralNo2 = '76:01:0000001:0001' WHERE ID = 1;"
                    "UPDATE Parcels SET Area = 5000 WHERE ID = 3;"));
                frmParcels->ReloadData(true);
            } else {
                project.exec(QStringLiteral("UPDATE ZorPochvy SET Area = 10.4 WHERE ID = 1;"
                                            "UPDATE ZorPochvy SET ZOR = 2 WHERE ID = 3;"));
                frmZorPochvy->ReloadData();
            }
        });
        const QStringList rows = StoredProjectRows(path());
        ShowForm(WndMain, LandForm(form));
        TVantDBGrid* grid = GridInEditModeAboveARow(WndMain, LandForm(form), QStringLiteral("ID"), 1);
        const FindDialogEntry entry =
            onPlots ? FindDialogEntry{QStringLiteral("Площадь ЗУ (м2)"), QStringLiteral("5000"),
                                      QStringLiteral("6000")}
                    : FindDialogEntry{QStringLiteral("ЗОР"), QStringLiteral("2"), QStringLiteral("3")};
        const AfterFindOverAnEdit after =
            PressFindButtonOverAnEdit(grid, onPlots ? frmParcels->tbFind : frmZorPochvy->tbFind,
                                      field.toLatin1().constData(), typed, button, entry);
        CheckFindOverAnEdit(after, typed, refusal, button, at);
        if (QTest::currentTestFailed()) return;
        if (!refusal.isEmpty()) {
            QCOMPARE(StoredProjectRows(path()), rows);
            return;
        }
        QCOMPARE(StoredValue(path(), storedSql, {1}).toString(), stored);
        const bool replaced = button == FindButton::ReplaceAll;
        QCOMPARE(StoredValue(path(), replacedSql, {}).toString(),
                 onPlots ? (replaced ? "6000.0" : "5000.0") : (replaced ? "3" : "2"));
    }
};

QTEST_MAIN(TestLandReplacements)
#include "tst_land_replacements.moc"
