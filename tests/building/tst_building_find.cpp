/*
 * Drives the find and replace dialog of the objects grid by its own widgets and checks the outcome
 * in three places: the grid's current row, the recorded message boxes and the Buildings table. A
 * case usually prepares rows, opens the dialog, chooses a column, fills in the texts and options,
 * sets the starting object and then clicks a button. The column comes before the texts, because
 * choosing it can turn the text boxes into fixed lists and clears them. The dialog, the progress
 * form and the account are shared by the whole program, so init and cleanup bring the account back
 * to the administrator around each case.
 */
#include "tests/fixtures/AdministratorSession.h"
#include "BuildingTabFixture.h"

#include "building/BuildingsSearch.h"
#include "common/core/Plural.h"
#include "common/db/Statement.h"
#include "common/grid/VantDBGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>

namespace {

// Expected when a find has no further match and when replace-all matched no object. A replace-all
// that matched objects but changed none ends with replaced(0) instead.
const QString kNotFound = QStringLiteral("Поиск закончен! Соответствие не обнаружено.");

// Participle and noun both agree with the count, so the phrase is built by the plural helpers and
// not by gluing a number in. The stop case further down spells out the form for 2 as a literal.
QString replaced(int count) {
    return QStringLiteral("Поиск закончен! ") +
           ReplacementsNoun().countedAfter(Participle(QStringLiteral("Произведен")), count) + u'.';
}

// Keeps the order of the box, so comparing the result with a list checks the order of the entries
// as well as their presence.
QStringList itemsOf(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// 05.03.2012 and 05.03.2013 as stored days.
constexpr double kMarch2012 = 40973;
// 365 days after the date above. The two dates differ only in the year, which lets the cases tell
// them apart by searching for a year.
constexpr double kMarch2013 = 41338;

} // namespace

// Find, replace and replace-all of the objects tab through the real dialog, on the fixture of
// BuildingTabFixture.h (objects 1-7 in the grid in that order).
class TestBuildingFind : public QObject {
    Q_OBJECT

    BuildingTabFixture f;

    TfrmBuildings* tab() { return f.tab(); }
    // Goes through the tab's own find handler, so the dialog gets its grid and columns as in the
    // program. Page 1 is the replace page; it is selected only after the dialog is up.
    void open(bool replacing) {
        tab()->tbFindClick();
        QVERIFY(frmFind->isVisible());
        if (replacing) frmFind->TabControl->setCurrentIndex(1);
    }
    // Selects a column the way a user does. The caption must match an entry exactly, and a missing
    // one fails with the list of what was offered.
    void choose(const QString& caption) {
        const int at = frmFind->cbWhere->findText(caption);
        QVERIFY2(at >= 0, qPrintable(caption + " not in " + itemsOf(frmFind->cbWhere).join(" | ")));
        frmFind->cbWhere->setCurrentIndex(at);
        // QComboBox sends activated only for a user's choice, not for setCurrentIndex, so the
        // signal is sent by hand for the dialog to react to the new column.
        Q_EMIT frmFind->cbWhere->activated(at);
    }
    // The text boxes are editable for free text and fixed lists for the object kind. In a fixed
    // list a text that is not an entry gives index -1, which leaves nothing selected.
    static void setText(QComboBox* box, const QString& text) {
        if (box->isEditable())
            box->setEditText(text);
        else
            box->setCurrentIndex(box->findText(text));
    }
    // mode: 0 any part, 1 whole field, 2 start of the field; direction: 0 Все, 1 Вниз, 2 Вверх.
    void set(const QString& findText, const QString& replaceText, int mode = 0, bool caseSensitive = false,
             int direction = 0) {
        // Relies on choose() having run: whether the boxes can be typed into depends on the
        // column.
        setText(frmFind->cbFind, findText);
        setText(frmFind->cbReplace, replaceText);
        frmFind->cbCompare->setCurrentIndex(mode);
        frmFind->cbCaseSens->setChecked(caseSensitive);
        frmFind->cbWatch->setCurrentIndex(direction);
    }
    // A find reports its hit by moving the grid's current row, so the key of that row is the
    // result of the search.
    qint64 currentId() { return f.objects().currentKey().toLongLong(); }
    // The column name is put into the SQL text because an identifier cannot be bound; it comes
    // only from literals in this class. The ID is bound.
    QVariant stored(qint64 id, const char* column) {
        return f.scalar(QStringLiteral("SELECT %1 FROM Buildings WHERE ID = ?").arg(QLatin1String(column)), {id});
    }
    // Dumps the table as one string, rows in ID order, to be compared before and after an action.
    // It reads through a connection of its own, so it shows what reached the database file and not
    // what the grid holds.
    QString table() {
        db::Connection c(f.path);
        QString rows;
        db::Statement st(c, QStringLiteral("SELECT * FROM Buildings ORDER BY ID"));
        while (st.step())
            for (int i = 0; i < st.columnCount(); ++i)
                rows += st.columnText(i) + (i + 1 < st.columnCount() ? u'|' : u'\n');
        return rows;
    }
    // Stands in for the window in which the user picks a group. The number is captured by value,
    // since the picker is called long after this helper has returned.
    void pickGroup(int group) {
        tab()->Pickers.Group = [group] { return std::optional<int>(group); };
    }

private Q_SLOTS:
    // QTest runs this before each test function and each of its data rows, and the rows count on
    // the fixture's starting values: a replacement made by one row must not be met by the next.
    void init() {
        f.start();
        SettleProgramAccount(ProjectAccount::Administrator);
    }
    // Runs after a failed case too, so a case that stopped while the restricted account was set
    // does not pass it on.
    void cleanup() {
        SettleProgramAccount(ProjectAccount::Administrator);
        f.stop();
    }

    void replacingOffersOnlyColumnsOfTheTable() {
        // Setting the checked state sends no clicked signal, so the handler is called directly
        // after it.
        tab()->tbEdit->setChecked(false);
        tab()->tbEditClick(); // browse mode: the computed columns are shown
        open(false);
        const QStringList findable = itemsOf(frmFind->cbWhere);
        const QStringList readOnly = {"Муниципальное образование", "КЛАДР населенного пункта",
                                      "Наименование подгруппы по МУ", "Потенциал cбора действующий (руб.)",
                                      "Изменение (руб.)"};
        for (const QString& caption : readOnly)
            QVERIFY2(findable.contains(caption), qPrintable(caption));
        // The same open dialog is used: changing the page alone has to shorten the list of
        // columns.
        frmFind->TabControl->setCurrentIndex(1);
        const QStringList replaceable = itemsOf(frmFind->cbWhere);
        for (const QString& caption : readOnly)
            QVERIFY2(!replaceable.contains(caption), qPrintable(caption));
        // The opposite check, over columns of different types. Without it an empty list would also
        // satisfy the loop above.
        for (const char* caption : {"Кадастровый номер", "Вид объекта недвижимости", "Материалы стен",
                                    "КС действующая (руб.)", "Дата выгрузки", "Плательщик налога"})
            QVERIFY2(replaceable.contains(QString::fromUtf8(caption)), caption);

        // The restricted user only finds.
        frmFind->close();
        // The dialog was closed first, so that the next opening takes the new account into
        // account.
        SettleProgramAccount(ProjectAccount::Restricted);
        open(false);
        // The page left is the find page; there is no page 1 for open(true) to select.
        QCOMPARE(frmFind->TabControl->count(), 1);
    }

    // In each row start is the object that is current before the first click, and found lists the
    // objects hit by the following clicks, in order. An empty found means that the first click
    // already reports no match.
    void findsByTheChosenComparison_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<int>("direction");
        QTest::addColumn<qint64>("start");
        QTest::addColumn<QList<qint64>>("found");
        const QString wall = QStringLiteral("Материалы стен");
        const QString assignation = QStringLiteral("Назначение");
        QTest::newRow("any part, any case") << wall << "кирп" << 0 << false << 0 << 5LL << QList<qint64>{1};
        // Same column and text as the row above; only the letter case flag turns the hit on object
        // 1 into none.
        QTest::newRow("letter case counts") << wall << "кирп" << 0 << true << 0 << 1LL << QList<qint64>{};
        // Objects 3 and 4 lie above the starting object 7, so a search in all directions has to
        // reach them too, each once.
        QTest::newRow("whole field") << assignation << "жилой ДОМ" << 1 << false << 0 << 7LL << QList<qint64>{3, 4};
        // Going up from 7 meets object 2 (Квартира) before object 1 (Комната). Object 5 (Склад)
        // has its letter inside the word and in lower case, so it is passed over.
        QTest::newRow("start of the field, up") << assignation << "К" << 2 << true << 2 << 7LL << QList<qint64>{2, 1};
        // Objects 1 and 2 also contain the letter but lie above the starting object 3, so only 5,
        // 6 and 7 are hit.
        QTest::newRow("down from the current") << assignation << "а" << 0 << false << 1 << 3LL
                                               << QList<qint64>{5, 6, 7};
        // Although the mode is any part, an empty text does not match filled cells: object 1, the
        // one with a wall material, is left out.
        QTest::newRow("an empty text finds empty cells") << wall << "" << 0 << false << 0 << 1LL
                                                         << QList<qint64>{2, 3, 4, 5, 6, 7};
        // The kinds are found by their stored number, whatever the reference table spells.
        QTest::newRow("object kind") << "Вид объекта недвижимости" << "Помещение" << 0 << false << 0 << 4LL
                                     << QList<qint64>{1, 2};
        // Numbers are compared as the grid shows them, here with a decimal comma.
        QTest::newRow("a number as shown") << "Площадь (м2)" << "123,45" << 1 << false << 0 << 1LL
                                           << QList<qint64>{7};
        // The stored day is 41338, which holds no such text; the match is on the shown 05.03.2013.
        // Object 1, with the year 2012, is not hit.
        QTest::newRow("a date as shown") << "Дата выгрузки" << ".2013" << 0 << false << 0 << 1LL
                                         << QList<qint64>{2};
    }
    void findsByTheChosenComparison() {
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(int, mode);
        QFETCH(bool, caseSensitive);
        QFETCH(int, direction);
        QFETCH(qint64, start);
        QFETCH(QList<qint64>, found);
        f.scalar(QStringLiteral("UPDATE Buildings SET DateSaveXML = ? WHERE ID = 1"), {kMarch2012});
        f.scalar(QStringLiteral("UPDATE Buildings SET DateSaveXML = ? WHERE ID = 2"), {kMarch2013});
        // The dates were written past the grid, so it has to be reloaded before the search can see
        // them.
        tab()->ReloadData(false);
        open(false);
        choose(column);
        set(text, {}, mode, caseSensitive, direction);
        // The starting row is set last, just before the clicks, because the hits are counted from
        // it.
        QVERIFY(f.objects().locateKey(start));
        for (qint64 id : found) {
            frmFind->btFind->click();
            QCOMPARE(currentId(), id);
        }
        // No box may appear while there are still hits; only the extra click after the last one
        // reports the end.
        QVERIFY(f.boxes->texts().isEmpty());
        frmFind->btFind->click();
        QCOMPARE(f.boxes->texts(), QStringList{kNotFound});
    }

    void objectKindColumnListsTheKindsAndGivesTheHistoriesBack() {
        open(true);
        choose(QStringLiteral("Назначение"));
        set(QStringLiteral("Склад"), QStringLiteral("База"));
        frmFind->btFind->click(); // the searched text joins the history
        choose(QStringLiteral("Вид объекта недвижимости"));
        const QStringList kinds = {"Здание", "Помещение", "Сооружение", "Объект незавершённого строительства"};
        for (QComboBox* box : {frmFind->cbFind, frmFind->cbReplace}) {
            QVERIFY(!box->isEditable());
            QCOMPARE(itemsOf(box), kinds);
            // Nothing is preselected, so the text typed for the previous column does not turn into
            // some kind.
            QCOMPARE(box->currentText(), QString());
        }
        choose(QStringLiteral("Назначение"));
        QVERIFY(frmFind->cbFind->isEditable() && frmFind->cbReplace->isEditable());
        // The history holds just the text that was searched: neither the four kinds nor the
        // replacement text got into it.
        QCOMPARE(itemsOf(frmFind->cbFind), QStringList{"Склад"});
        QCOMPARE(frmFind->cbFind->currentText(), QString());
    }

    // One replacement in the first matching object, checked against the table.
    void replacesTheObjectFound_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("columns"); // stored columns of the object, ';'-separated
        QTest::addColumn<QVariantList>("expected");
        // Empty when the replacement must be written. Otherwise it is the text of the single error
        // box, and expected then holds the values that must have stayed.
        QTest::addColumn<QString>("refusal");
        const QString number = QStringLiteral("Кадастровый номер");
        const QString cost = QStringLiteral("КС действующая (руб.)");
        // The stored value is the number of the kind, not its place in the list: Сооружение is the
        // third entry and is stored as 5.
        QTest::newRow("kind from its list") << "Вид объекта недвижимости" << "Помещение" << 0 << "Сооружение" << 1LL
                                            << "ObjectTypeID" << QVariantList{5} << QString();
        // Groups are padded with zeros to 2, 7 and 4 digits, so 76:2:1:22 becomes
        // 76:02:0000001:0022 in CadastralNo, while CadastralNo2 keeps what was typed.
        QTest::newRow("cadastral number normalised, typed kept")
            << number << "76:02:0000001:0002" << 1 << "76:2:1:22" << 2LL << "CadastralNo;CadastralNo2"
            << QVariantList{"76:02:0000001:0022", "76:2:1:22"} << QString();
        QTest::newRow("cadastral number of three groups")
            << number << "76:02:0000001:0002" << 1 << "76:2:1" << 2LL << "CadastralNo;CadastralNo2"
            << QVariantList{"76:02:0000001:0002", "76:02:0000001:0002"}
            << QStringLiteral("Введите правильно кадастровый номер!");
        QTest::newRow("a cost is a number") << cost << "" << 2 << "1500000,5" << 1LL << "Cost"
                                            << QVariantList{1500000.5} << QString();
        QTest::newRow("a cost never runs as SQL")
            << cost << "" << 2 << "Cost*2" << 1LL << "Cost" << QVariantList{1000000.0}
            << QStringLiteral("«Cost*2» не является числом (поле «КС действующая (руб.)»)");
        // Only the matched digit is exchanged inside the shown number, so the stored rate becomes
        // 0.4 and not 4.
        QTest::newRow("a rate keeps its fraction") << "Ставка налога действующая (%)" << "3" << 0 << "4" << 1LL
                                                   << "Rate" << QVariantList{0.4} << QString();
        QTest::newRow("payer") << "Плательщик налога" << "Да" << 1 << "нет" << 1LL << "Payer" << QVariantList{0}
                               << QString();
        // The unmatched ending stays: кирпич is exchanged for Блоч and the rest, ные, is kept.
        QTest::newRow("part of a text") << "Материалы стен" << "кирпич" << 0 << "Блоч" << 1LL << "Wall"
                                        << QVariantList{"Блочные"} << QString();
        QTest::newRow("nothing left is no value") << "Материалы стен" << "кирпичные" << 1 << "" << 1LL << "Wall"
                                                  << QVariantList{QVariant()} << QString();
        // The year is exchanged inside the shown date: 05.03.2012 becomes 05.03.2014, which is
        // 41338 + 365 = 41703.
        QTest::newRow("export date") << "Дата выгрузки" << "2012" << 0 << "2014" << 1LL << "DateSaveXML"
                                     << QVariantList{41703.0} << QString();
        // Object 5 carries object 1's number with the date of 2013.
        QTest::newRow("export date the number already has")
            << "Дата выгрузки" << "2012" << 0 << "2013" << 1LL << "DateSaveXML" << QVariantList{kMarch2012}
            << QStringLiteral("Такой кадастровый номер и дата выхрузки в XML уже существуют!");
        // Exchanging day and month in 05.03.2012 gives 31.02.2012, a day that does not exist. The
        // message quotes the whole resulting date, not just the typed part.
        QTest::newRow("export date that is none")
            << "Дата выгрузки" << "05.03" << 0 << "31.02" << 1LL << "DateSaveXML" << QVariantList{kMarch2012}
            << QStringLiteral("«31.02.2012» не является датой (поле «Дата выгрузки»)");
    }
    void replacesTheObjectFound() {
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(int, mode);
        QFETCH(QString, replacement);
        QFETCH(qint64, id);
        QFETCH(QString, columns);
        QFETCH(QVariantList, expected);
        QFETCH(QString, refusal);
        f.scalar(QStringLiteral("UPDATE Buildings SET DateSaveXML = ? WHERE ID = 1"), {kMarch2012});
        // Done for all rows, though only the row about a date already taken depends on it.
        f.scalar(QStringLiteral("UPDATE Buildings SET CadastralNo = '76:01:0000001:0001', DateSaveXML = ? WHERE ID = 5"),
                 {kMarch2013});
        tab()->ReloadData(false);
        open(true);
        choose(column);
        set(text, replacement, mode);
        // The starting object itself matches, and a single click must replace it rather than move
        // on to the next match.
        QVERIFY(f.objects().locateKey(id));
        // Taken after the preparing updates, so a difference can come only from the click.
        const QString before = table();
        frmFind->btReplace->click();
        const QStringList names = columns.split(u';');
        // The names and the expected values are paired by position.
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(stored(id, qPrintable(names.at(i))), expected.at(i));
        if (refusal.isEmpty()) {
            // Other messages are allowed after a successful replacement; only an error box fails
            // the case.
            for (const ScriptedMessageBoxes::Shown& box : f.boxes->shown())
                QVERIFY2(box.flags != AppMsg::Error, qPrintable(box.text));
            QVERIFY(table() != before);
        } else {
            QCOMPARE(f.boxes->texts(), QStringList{refusal});
            QCOMPARE(f.boxes->shown().first().flags, AppMsg::Error);
            // The whole table is compared, so a refused replacement may not have touched another
            // column or object either.
            QCOMPARE(table(), before);
        }
    }

    void replaceAllTakesEachObjectOnceAndCountsOnlyChanges_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<int>("direction");
        QTest::addColumn<qint64>("start");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("assignations"); // objects 1-7 afterwards
        const QString assignation = QStringLiteral("Назначение");
        const QString untouched = QStringLiteral("Комната|Квартира|Жилой дом|Жилой дом|Склад|Гараж|Магазин");
        // The new text still holds the searched one: the starting object must not be taken twice.
        QTest::newRow("all, from the last match") << assignation << "жилой" << 0 << false << "Нежилой" << 0 << 4LL
                                                  << replaced(2)
                                                  << "Комната|Квартира|Нежилой дом|Нежилой дом|Склад|Гараж|Магазин";
        // The current object 4 is included, while object 3 matches too but lies above it, so the
        // count is 1.
        QTest::newRow("down from the current") << assignation << "жилой" << 0 << false << "Нежилой" << 1 << 4LL
                                               << replaced(1)
                                               << "Комната|Квартира|Жилой дом|Нежилой дом|Склад|Гараж|Магазин";
        // Found whatever the letter case, but the objects already hold the new text.
        QTest::newRow("matched but unchanged") << assignation << "ЖИЛОЙ ДОМ" << 1 << false << "Жилой дом" << 0 << 1LL
                                               << replaced(0) << untouched;
        // The stored texts begin with a capital letter, so there is no match at all, and the
        // message is the one for nothing found, not the one for zero replacements.
        QTest::newRow("letter case counts") << assignation << "жилой" << 0 << true << "Нежилой" << 0 << 1LL
                                            << kNotFound << untouched;
        // 1e400 is beyond the range of a double (about 1.8e308), so it is refused although it is
        // written like a number.
        QTest::newRow("a refusal writes nothing")
            << "КС действующая (руб.)" << "" << 2 << false << "1e400" << 0 << 1LL
            << QStringLiteral("«1e400» не является числом (поле «КС действующая (руб.)»)") << untouched;
    }
    void replaceAllTakesEachObjectOnceAndCountsOnlyChanges() {
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(int, mode);
        QFETCH(bool, caseSensitive);
        QFETCH(QString, replacement);
        QFETCH(int, direction);
        QFETCH(qint64, start);
        QFETCH(QString, message);
        QFETCH(QString, assignations);
        open(true);
        choose(column);
        set(text, replacement, mode, caseSensitive, direction);
        QVERIFY(f.objects().locateKey(start));
        const QString costs = f.scalar("SELECT group_concat(Cost, '|') FROM Buildings").toString();
        frmFind->btReplaceAll->click();
        // One box for the whole run, also when several objects match or a value is refused.
        QCOMPARE(f.boxes->texts(), QStringList{message});
        QCOMPARE(f.scalar("SELECT group_concat(Assignation, '|') FROM (SELECT Assignation FROM Buildings ORDER BY ID)")
                     .toString(),
                 assignations);
        // Holds for all rows: the cost column keeps its values both when another column is
        // replaced and when the new cost is refused.
        QCOMPARE(f.scalar("SELECT group_concat(Cost, '|') FROM Buildings").toString(), costs);
        QCOMPARE(f.text(3, "Assignation"), assignations.split(u'|').at(2)); // the grid shows the new values
    }

    void groupReplacementNeedsAPickAndClearsASubgroupOfAnotherGroup() {
        pickGroup(3);
        open(true);
        choose(QStringLiteral("Номер группы по МУ"));
        // The group to search for can be typed, but the new one has to come from the picker.
        QVERIFY(!frmFind->edPickListFind->isReadOnly() && frmFind->btPickListFind->isHidden());
        frmFind->edPickListFind->setText(QStringLiteral("2"));
        const QString before = table();
        frmFind->btReplaceAll->click();
        QCOMPARE(f.boxes->texts(), QStringList{"Не выбрано значение для замены."});
        QCOMPARE(table(), before);

        frmFind->btPickListReplace->click();
        QCOMPARE(frmFind->edPickListReplace->text(), QStringLiteral("3 ВИ"));
        frmFind->btReplaceAll->click();
        QCOMPARE(f.boxes->texts().last(), replaced(2));
        // Each entry is ID, group and sub-group, with a dash for no sub-group. Four objects end up
        // in group 3 while the message counts 2, because the other two were in it already.
        QCOMPARE(f.scalar("SELECT group_concat(ID || ':' || VRIsNo || ':' || ifnull(PodgrNo, '-'), ' ') FROM "
                          "(SELECT * FROM Buildings ORDER BY ID)")
                     .toString(),
                 QStringLiteral("1:3:- 2:3:- 3:3:301 4:3:- 5:5:- 6:5:- 7:5:-"));

        // The same group again changes nothing; a sub-group of the group stays.
        frmFind->edPickListFind->setText(QStringLiteral("3"));
        // Only the searched group was changed; the replacement is still the group 3 picked before.
        frmFind->btReplaceAll->click();
        QCOMPARE(f.boxes->texts().last(), replaced(0));
        QCOMPARE(stored(3, "PodgrNo"), QVariant(301));
    }

    void settlementIsPickedForFindingAndReplacing() {
        int picks = 0;
        tab()->Pickers.Settlement = [&picks] {
            // The first call answers for the search field and the second for the replacement, so
            // the order of the two button clicks below matters.
            return std::optional<QString>(++picks == 1 ? QStringLiteral("7600100000100") : QStringLiteral("7600200000200"));
        };
        open(true);
        choose(QStringLiteral("Населенный пункт (по КЛАДР)"));
        QVERIFY(frmFind->edPickListFind->isReadOnly());
        frmFind->btPickListFind->click();
        // The field shows the settlement as the grid does, not the code returned by the picker.
        QCOMPARE(frmFind->edPickListFind->text(), f.text(1, "AddrPosel"));
        frmFind->btReplaceAll->click();
        QCOMPARE(f.boxes->texts(), QStringList{"Укажите КЛАДР населенного пункта для замены!!!"});
        frmFind->btPickListReplace->click();
        frmFind->btReplaceAll->click();
        QCOMPARE(f.boxes->texts().last(), replaced(4));
        // All seven objects now have the second code although 4 were replaced: the other three had
        // it before.
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM Buildings WHERE KLADR = '7600200000200'"), QVariant(7));
    }

    void theStopButtonEndsARunAndTheDialogStaysOpen() {
        open(true);
        choose(QStringLiteral("Назначение"));
        set(QStringLiteral("нигде нет"), QStringLiteral("x"));
        // Closing is refused while the search runs; the stop button ends it.
        QTimer::singleShot(0, frmFind, [] {
            frmFind->close();
            QCOMPARE(frmFind->btCancel->text(), QStringLiteral("Остановить"));
            QVERIFY(!frmFind->btFind->isEnabled());
            frmFind->btCancel->click();
        });
        // The click returns only when the search has ended. The timer set before it fires inside
        // the search, while that handles events, which is how the stop gets in.
        frmFind->btFind->click();
        QVERIFY(frmFind->isVisible());
        QCOMPARE(frmFind->btCancel->text(), QStringLiteral("Отмена"));
        QVERIFY(frmFind->btFind->isEnabled());
        QCOMPARE(f.boxes->texts(), QStringList{"Поиск прерван!"});

        set(QStringLiteral("жилой"), QStringLiteral("Нежилой"));
        const QString before = table();
        QTimer::singleShot(0, frmFind, [] { frmFind->btCancel->click(); });
        frmFind->btReplaceAll->click();
        // The stop came before the first match, so the message tells of both the break and no
        // match, and the table stays as it was.
        QCOMPARE(f.boxes->texts().last(), QStringLiteral("Поиск прерван! Соответствие не обнаружено."));
        QCOMPARE(table(), before);
        frmFind->btCancel->click(); // no run: closes
        QVERIFY(!frmFind->isVisible());
    }

    // The stop button pressed while replace-all writes: the objects written before it keep their
    // new values, the rest stay as they were, and the message counts only the objects changed.
    void aStopDuringTheWriteKeepsWhatWasWrittenAndCountsIt() {
        // Object 2 already holds the new text, so it is matched without being counted as changed.
        db::Connection(f.path).execute(QStringLiteral("UPDATE Buildings SET Note = 'x' WHERE ID = 2"));
        // The note was written through another connection, so the grid has to read its rows again.
        f.objects().requery();
        open(true);
        // The stop comes while object 3 is written, as a user's press would come at any row.
        TReplaceTarget target = BuildingsReplaceTarget(tab()->Pickers);
        for (TReplaceColumn& column : target.columns)
            if (column.fieldName == QLatin1String("Note"))
                column.refuseRow = [](db::Connection&, qint64 id, const QVariant&) {
                    if (id == 3) frmProgress->Cancelled = true;
                    return QString();
                };
        // Set after open() and before choose(), so that the chosen column is the one carrying the
        // hook.
        frmFind->SetGrid(tab()->Grid, target);
        choose(QStringLiteral("Примечание"));
        set(QString(), QStringLiteral("x"), 2); // every object from the start of the field
        frmFind->btReplaceAll->click();
        // Three objects hold x afterwards, but only 1 and 3 were changed, hence 2.
        QCOMPARE(f.boxes->texts(), QStringList{"Поиск прерван! Произведены 2 замены."});
        QCOMPARE(f.scalar("SELECT group_concat(ID || ':' || ifnull(Note, '-'), ' ') FROM "
                          "(SELECT * FROM Buildings ORDER BY ID)")
                     .toString(),
                 QStringLiteral("1:x 2:x 3:x 4:- 5:- 6:- 7:-"));
        QCOMPARE(f.text(3, "Note"), QStringLiteral("x")); // the grid shows what was written
        QCOMPARE(f.text(4, "Note"), QString());
    }

    void theRestrictedUserReplacesNothing() {
        open(true);
        choose(QStringLiteral("Назначение"));
        set(QStringLiteral("жилой"), QStringLiteral("Нежилой"));
        // The account changes after the dialog was opened for the administrator, so the replace
        // page and its buttons are there. The refusal has to come at the click, not from a hidden
        // page.
        SettleProgramAccount(ProjectAccount::Restricted);
        const QString before = table();
        frmFind->btReplace->click();
        frmFind->btReplaceAll->click();
        QCOMPARE(table(), before);
    }
};

// The class with Q_OBJECT is declared in a .cpp, so its moc output has to be included below the
// class for the program to link.
QTEST_MAIN(TestBuildingFind)
#include "tst_building_find.moc"
