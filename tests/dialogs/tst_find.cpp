/*
 * Drives the find-and-replace dialog over a grid of plots and checks where the search lands, what
 * is written and which messages appear. Each test builds a replace target, opens the dialog on the
 * fixture's grid, picks a column, fills in the search fields and clicks the buttons. Results are
 * read back from the dataset's current record, from stored values and from snapshots of the table.
 * The fixture, the dialog and the write permission are shared members, renewed around every test
 * and every data row, so no test depends on what another left behind.
 */
#include "PlotsFixture.h"

#include "common/dialogs/formFind.h"
#include "common/ui/AppMessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <QtTest>

namespace {

const QString kNotFound = QStringLiteral("Поиск закончен! Соответствие не обнаружено.");

// Dates are stored as day numbers, so the expected values of date columns go through the same
// conversion.
QVariant days(int y, int m, int d) {
    return DaysFromDate(QDate(y, m, d));
}

} // namespace

class TestFind : public QObject {
    Q_OBJECT

    std::unique_ptr<PlotsFixture> f;
    // Declared after the fixture, so it is destroyed first: the dialog holds a raw pointer to the
    // fixture's grid.
    std::unique_ptr<TfrmFind> find;
    // Read through the target's callback, so a test can withdraw the permission while the dialog
    // is already open.
    bool writable = true;

    // The plots' columns as the tab writes them; the municipality's name is the table's own only
    // when a test picks it.
    TReplaceTarget target() {
        TReplaceTarget t;
        t.table = QStringLiteral("Plots");
        // Each entry gives the shown column, the stored column and the kind of value. Area and
        // Floors are both numbers here, yet Floors refuses a fraction, so the kind alone does not
        // decide what a cell accepts.
        t.columns = {
            {QStringLiteral("Name"), QStringLiteral("Name"), TReplaceKind::Text},
            {QStringLiteral("Area"), QStringLiteral("Area"), TReplaceKind::Number},
            {QStringLiteral("Floors"), QStringLiteral("Floors"), TReplaceKind::Number},
            {QStringLiteral("Payer"), QStringLiteral("Payer"), TReplaceKind::YesNo},
            {QStringLiteral("DateSaveXML"), QStringLiteral("DateSaveXML"), TReplaceKind::Date},
        };
        // Captures the test object and not the value: the answer is the one current at the time of
        // the call.
        t.mayWrite = [this] { return writable; };
        return t;
    }

    // The grid is set before the dialog is shown, and a test that changes the target hides the
    // dialog first. The target is taken by value because its callbacks must live as long as the
    // dialog keeps them.
    void open(TReplaceTarget t) {
        find = std::make_unique<TfrmFind>();
        find->SetGrid(f->grid.get(), std::move(t));
        find->show();
    }
    void replaceTab() {
        // The second tab exists only when the target names a table and the user may write.
        find->TabControl->setCurrentIndex(1);
    }
    // Picks a column as a user would. Setting the index in code does not make a combo box emit
    // activated, so the signal is sent by hand for the dialog to react to the new column.
    void choose(const QString& caption) {
        const int at = find->cbWhere->findText(caption);
        QVERIFY2(at >= 0, qPrintable(caption));
        find->cbWhere->setCurrentIndex(at);
        Q_EMIT find->cbWhere->activated(at);
    }
    // direction: 0 Все, 1 Вниз, 2 Вверх; mode: 0 any part, 1 whole field, 2 start of the field.
    void set(const QString& findText, const QString& replaceText, int mode, bool caseSensitive, int direction = 0) {
        find->cbFind->setEditText(findText);
        find->cbReplace->setEditText(replaceText);
        find->cbCompare->setCurrentIndex(mode);
        find->cbCaseSens->setChecked(caseSensitive);
        find->cbWatch->setCurrentIndex(direction);
    }
    // The plot's ID, which is not its record number: the territory's third record is plot 4.
    qint64 currentId() { return f->plots.currentKey().toLongLong(); }

private Q_SLOTS:
    // Qt Test calls this before every test function and again before each data row, so a
    // replacement made by one row is not seen by the next.
    void init() {
        f = std::make_unique<PlotsFixture>();
        writable = true;
    }
    void cleanup() {
        // The dialog goes before the grid it points to.
        find.reset();
        f.reset();
    }

    void offersShownColumnsAndForReplacingOnlyThoseTheTargetWrites() {
        open(target());
        const QStringList findable = {QStringLiteral("Наименование участка"),
                                      QStringLiteral("Площадь"),
                                      QStringLiteral("Этажи"),
                                      QStringLiteral("Плательщик налога"),
                                      QStringLiteral("Дата выгрузки"),
                                      QStringLiteral("Муниципальное образование")};
        QCOMPARE(itemTexts(find->cbWhere), findable);
        QCOMPARE(find->TabControl->count(), 2);
        replaceTab();
        // The municipality drops out because the target has no column for it; the five that stay
        // keep the grid's order.
        QCOMPARE(itemTexts(find->cbWhere), findable.mid(0, 5));

        // A grid whose tab gives no table, and a user who may not write, only find.
        find->hide();
        // An empty target has neither table nor columns, which leaves the dialog with its find tab
        // alone.
        find->SetGrid(f->grid.get(), {});
        find->show();
        QCOMPARE(find->TabControl->count(), 1);
        QCOMPARE(itemTexts(find->cbWhere), findable);
        // Here the table and the columns are given, so the missing tab comes from the refused
        // permission alone.
        writable = false;
        find->hide();
        find->SetGrid(f->grid.get(), target());
        find->show();
        QCOMPARE(find->TabControl->count(), 1);
    }

    void findsInTheChosenDirection_data() {
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("startRecNo");
        QTest::addColumn<QList<int>>("found"); // record numbers, then "not found"
        // Records of the territory: 1 "Жилой дом", 2 "жилой участок", 3 "Дом жилой, дом", 4 empty.
        QTest::newRow("all from the first") << 0 << 0 << false << "жилой" << 3 << QList<int>{1, 2, 3};
        // The current record counts as part of the range: starting on record 2 finds 2 itself and
        // then 3.
        QTest::newRow("down from the current") << 1 << 0 << false << "жилой" << 2 << QList<int>{2, 3};
        QTest::newRow("up towards the first") << 2 << 0 << false << "жилой" << 3 << QList<int>{3, 2, 1};
        // Record 1 is written with a capital letter and drops out.
        QTest::newRow("letter case counts") << 0 << 0 << true << "жилой" << 1 << QList<int>{2, 3};
        // Record 3 contains the word but begins with another one, so it does not match.
        QTest::newRow("start of the field") << 0 << 2 << false << "жилой" << 1 << QList<int>{1, 2};
        // No name in the territory is exactly this word. Plot 6 has it but lies outside the grid's
        // rows, which shows that the search covers the shown records and not the whole table.
        QTest::newRow("whole field, outside the territory") << 0 << 1 << false << "дом" << 1 << QList<int>{};
        // An empty text would be a part of every string; in this mode it means an empty cell
        // instead, while the row below keeps the literal meaning.
        QTest::newRow("empty text finds empty cells") << 0 << 0 << false << "" << 1 << QList<int>{4};
        QTest::newRow("empty start matches every cell") << 0 << 2 << false << "" << 1 << QList<int>{1, 2, 3, 4};
    }
    void findsInTheChosenDirection() {
        QFETCH(int, direction);
        QFETCH(int, mode);
        QFETCH(bool, caseSensitive);
        QFETCH(QString, text);
        QFETCH(int, startRecNo);
        QFETCH(QList<int>, found);
        open(target());
        choose(QStringLiteral("Наименование участка"));
        set(text, {}, mode, caseSensitive, direction);
        f->plots.setRecNo(startRecNo);
        ScriptedMessageBoxes boxes;
        // Each click must go one match further without a message. For "down from the current" the
        // first click stays on record 2, the second reaches 3, and the click after the loop
        // reports the end.
        for (int recNo : found) {
            find->btFind->click();
            QCOMPARE(f->plots.recNo(), recNo);
            QVERIFY(boxes.shown().isEmpty());
        }
        find->btFind->click();
        QCOMPARE(boxes.texts(), QStringList{kNotFound});
        QCOMPARE(boxes.shown().first().flags, AppMsg::Information);
        QCOMPARE(f->grid->Col(), int(PlotsFixture::cName));
    }

    void closingTheDialogEndsASearchWithoutAMessage() {
        open(target());
        choose(QStringLiteral("Наименование участка"));
        set(QStringLiteral("нигде нет"), {}, 0, false);
        f->plots.setRecNo(2);
        ScriptedMessageBoxes boxes;
        // The zero timer fires only when events are processed. If the search did not let events
        // through, the dialog would still be open after the click and the "not found" message
        // would have been shown.
        QTimer::singleShot(0, find.get(), &QDialog::close); // closed while the search looks at input
        find->btFind->click();
        QVERIFY(!find->isVisible());
        QVERIFY(boxes.shown().isEmpty());
        // An abandoned search leaves the user on the record where it started.
        QCOMPARE(f->plots.recNo(), 2);
    }

    // The comparison uses the cell's shown text: the stored 100.5 matches as a whole field only
    // when written "100,50", and a date can be found by a part such as its year.
    void findsNumbersAndDatesAsShown() {
        open(target());
        ScriptedMessageBoxes boxes;
        choose(QStringLiteral("Площадь"));
        set(QStringLiteral("100,50"), {}, 1, true);
        find->btFind->click();
        QCOMPARE(currentId(), 1);
        find->btFind->click();
        QCOMPARE(currentId(), 4);
        // Plot 2 comes before plot 4, the record reached by the previous search, so it is found
        // only because the search in a new column covers the records from the first again.
        choose(QStringLiteral("Дата выгрузки"));
        set(QStringLiteral(".2013"), {}, 0, true);
        find->btFind->click();
        QCOMPARE(currentId(), 2);
        QVERIFY(boxes.shown().isEmpty());
    }

    // One replacement in the current record (the first), by the kind of its column. A refusal
    // names the column as its cell does, under the caption of its group.
    void replacesTheCurrentRecordByItsColumnsKind_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QVariant>("expected"); // stored value of plot 1 afterwards
        QTest::addColumn<QString>("refusal");   // the message, when the value is refused
        const QString name = QStringLiteral("Наименование участка");
        // The name holds this letter twice, and only the one in the first word changes.
        QTest::newRow("text: first occurrence only")
            << name << "Name" << 0 << "о" << "0" << QVariant(QStringLiteral("Жил0й дом")) << QString();
        QTest::newRow("text: whole field, any case")
            << name << "Name" << 1 << "жилой ДОМ" << "Дача" << QVariant(QStringLiteral("Дача")) << QString();
        QTest::newRow("text: start of the field")
            << name << "Name" << 2 << "жил" << "Нежил" << QVariant(QStringLiteral("Нежилой дом")) << QString();
        // Replacing the whole name by an empty text stores a null, not an empty string.
        QTest::newRow("text: nothing left is no value") << name << "Name" << 1 << "жилой дом" << "" << QVariant()
                                                        << QString();
        // The result is measured, not the typed text: "Жилой очень длинный дом" has 23 characters
        // against the 20 allowed. The old name stays.
        QTest::newRow("text: wider than the field")
            << name << "Name" << 0 << "дом" << "очень длинный дом" << QVariant(QStringLiteral("Жилой дом"))
            << QStringLiteral("Значение «Жилой очень длинный дом» длиннее 20 символов, допустимых в поле "
                              "«Наименование участка».");
        // If the message were filled by successive arg calls, the "%2" inside the value could be
        // taken for a placeholder and replaced by the next argument.
        QTest::newRow("text: wider than the field, a percent sign shown as typed")
            << name << "Name" << 0 << "дом" << "50%2 длинный дом" << QVariant(QStringLiteral("Жилой дом"))
            << QStringLiteral("Значение «Жилой 50%2 длинный дом» длиннее 20 символов, допустимых в поле "
                              "«Наименование участка».");
        // The cell shows "100,50" and only "100" is searched, yet the result is 12.5 and not
        // "12,5,50": a number is replaced as a whole even when a part of it matched.
        QTest::newRow("number with a decimal comma")
            << "Площадь" << "Area" << 0 << "100" << "12,5" << QVariant(12.5) << QString();
        QTest::newRow("number refused")
            << "Площадь"
            << "Area" << 0 << "100"
            << "12 кв" << QVariant(100.5)
            << QStringLiteral("«12 кв» не является числом (поле «Характеристики участка. Площадь»)");
        QTest::newRow("whole number") << "Этажи" << "Floors" << 1 << "2" << "4" << QVariant(4LL) << QString();
        QTest::newRow("whole number refused")
            << "Этажи"
            << "Floors" << 1 << "2"
            << "2,5" << QVariant(2LL)
            << QStringLiteral("«2,5» не является целым числом (поле «Характеристики участка. Этажи»)");
        // The words are accepted in any letter case and stored as 1 and 0.
        QTest::newRow("yes/no in lower case")
            << "Плательщик налога" << "Payer" << 1 << "да" << "нет" << QVariant(0LL) << QString();
        QTest::newRow("yes/no refused")
            << "Плательщик налога" << "Payer" << 1 << "Да" << "может быть" << QVariant(1LL)
            << QStringLiteral("«может быть» не является логическим значением (поле «Плательщик налога»)");
        // Unlike a number, a date is edited inside its shown text: 05.03.2012 becomes 05.03.2014
        // and is then read back as a date.
        QTest::newRow("date: part of the shown date")
            << "Дата выгрузки" << "DateSaveXML" << 0 << "2012" << "2014" << days(2014, 3, 5) << QString();
        // The edited text is 31.02.2012, a day that does not exist. The message quotes this whole
        // result, not the "31.02" that was typed.
        QTest::newRow("date refused")
            << "Дата выгрузки" << "DateSaveXML" << 0 << "05.03" << "31.02" << days(2012, 3, 5)
            << QStringLiteral("«31.02.2012» не является датой (поле «Дата выгрузки»)");
    }
    void replacesTheCurrentRecordByItsColumnsKind() {
        QFETCH(QString, column);
        QFETCH(QString, stored);
        QFETCH(int, mode);
        QFETCH(QString, text);
        QFETCH(QString, replacement);
        QFETCH(QVariant, expected);
        QFETCH(QString, refusal);
        open(target());
        replaceTab();
        choose(column);
        set(text, replacement, mode, false);
        // With a column name the snapshot leaves that column out; it must come out equal after the
        // replacement, which proves that no other column was touched.
        const QString others = f->snapshot(stored);
        ScriptedMessageBoxes boxes;
        find->btReplace->click();
        QCOMPARE(f->value(1, qPrintable(stored)), expected);
        QCOMPARE(f->snapshot(stored), others);
        if (refusal.isEmpty()) {
            QVERIFY(!boxes.texts().contains(refusal));
        } else {
            QCOMPARE(boxes.texts(), QStringList{refusal});
            QCOMPARE(boxes.shown().first().flags, AppMsg::Error);
        }
    }

    // Each click replaces the current match and then moves to the next. As a replaced plot drops
    // out of the filter, the next one slides into its record number; a search that simply stepped
    // one record on would jump over plot 2.
    void replaceShowsTheNextMatchFirstAndNeverSkipsOne() {
        open(target());
        replaceTab();
        choose(QStringLiteral("Наименование участка"));
        // The tab shows only what still holds the text, so each replaced plot leaves the grid.
        f->plots.setFilter(QStringLiteral("Name LIKE '%жилой%'"));
        f->plots.last();
        set(QStringLiteral("жилой"), QStringLiteral("дачный"), 0, false, 1);
        ScriptedMessageBoxes boxes;
        f->plots.first();
        find->btReplace->click(); // plot 1 replaced; plot 2 took its place and is the next match
        QCOMPARE(f->value(1, "Name"), QVariant(QStringLiteral("дачный дом")));
        QCOMPARE(currentId(), 2);
        find->btReplace->click();
        QCOMPARE(currentId(), 4);
        QCOMPARE(f->value(2, "Name"), QVariant(QStringLiteral("дачный участок")));
        find->btReplace->click();
        QCOMPARE(f->value(4, "Name"), QVariant(QStringLiteral("Дом дачный, дом")));
        QCOMPARE(boxes.texts(), QStringList{kNotFound});

        // Not on a match: the first click only shows the record to replace.
        f->plots.setFilter({});
        set(QStringLiteral("дачный"), QStringLiteral("жилой"), 0, false);
        // The name of record 4 is empty, so there is nothing to replace there. The search over all
        // records then stops at plot 1 and must leave its text alone until another click.
        f->plots.setRecNo(4);
        find->btReplace->click();
        QCOMPARE(currentId(), 1);
        QCOMPARE(f->value(1, "Name"), QVariant(QStringLiteral("дачный дом")));
    }

    void replaceAllReplacesEachRecordOfTheRangeOnce_data() {
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("startRecNo");
        QTest::addColumn<QList<int>>("replaced"); // plot ids
        QTest::newRow("all") << 0 << 3 << QList<int>{1, 2, 4};
        // Starts on record 2 and includes it; the third record is plot 4, hence the IDs 2 and 4.
        QTest::newRow("down") << 1 << 2 << QList<int>{2, 4};
        QTest::newRow("up") << 2 << 2 << QList<int>{1, 2};
    }
    void replaceAllReplacesEachRecordOfTheRangeOnce() {
        QFETCH(int, direction);
        QFETCH(int, startRecNo);
        QFETCH(QList<int>, replaced);
        open(target());
        replaceTab();
        choose(QStringLiteral("Наименование участка"));
        // The replacement still holds the text: it must not be found and replaced again.
        set(QStringLiteral("жилой"), QStringLiteral("нежилой"), 0, false, direction);
        f->plots.setRecNo(startRecNo);
        const QString before = f->snapshot(QStringLiteral("Name"));
        // Plots 3 and 6 are not in the grid and must keep their names in every row of the data.
        const QMap<int, QString> names = {{1, QStringLiteral("Жилой дом")},
                                          {2, QStringLiteral("жилой участок")},
                                          {3, QStringLiteral("Склад")},
                                          {4, QStringLiteral("Дом жилой, дом")},
                                          {6, QStringLiteral("Дом")}};
        ScriptedMessageBoxes boxes;
        find->btReplaceAll->click();
        QCOMPARE(boxes.texts(),
                 QStringList{QStringLiteral("Поиск закончен! Произведены %1 замены.").arg(replaced.size())});
        // Builds the expected name by hand, one replacement of the five letters wherever they
        // stand: "Жилой дом" becomes "нежилой дом". A record visited twice would read "ненежилой
        // дом".
        for (auto it = names.cbegin(); it != names.cend(); ++it) {
            QString expected = it.value();
            if (replaced.contains(it.key()))
                expected.replace(expected.indexOf(QStringLiteral("жилой"), 0, Qt::CaseInsensitive), 5,
                                 QStringLiteral("нежилой"));
            QCOMPARE(f->value(it.key(), "Name").toString(), expected);
        }
        QCOMPARE(f->snapshot(QStringLiteral("Name")), before);
    }

    // All replacements of one run stand or fall together: when the table's constraint rejects a
    // negative area, the full snapshot must equal the one taken before. The single message is the
    // error, with no count of replacements after it.
    void replaceAllWritesNothingWhenTheTableRefusesOneRow() {
        open(target());
        replaceTab();
        choose(QStringLiteral("Площадь"));
        set(QStringLiteral("0"), QStringLiteral("-1"), 0, false);
        const QString before = f->snapshot();
        ScriptedMessageBoxes boxes;
        find->btReplaceAll->click();
        QCOMPARE(boxes.shown().size(), 1);
        QCOMPARE(boxes.shown().first().flags, AppMsg::Error);
        QVERIFY2(boxes.texts().first().contains(QStringLiteral("CHECK")), qPrintable(boxes.texts().first()));
        QCOMPARE(f->snapshot(), before);
    }

    void pickedColumnWritesThePickedValue() {
        TReplaceTarget t = target();
        int picks = 0;
        // The grid shows the municipality's name while the table stores its ID. The callback
        // stands in for the pick dialog and returns both: the text for the edit and the key to
        // write.
        t.columns.push_back({QStringLiteral("MOsName"), QStringLiteral("MOsID"), TReplaceKind::Picked, {},
                             [&picks]() -> std::optional<TFindPick> {
                                 ++picks;
                                 return TFindPick{QStringLiteral("Южный район"), 2};
                             }});
        open(std::move(t));
        choose(QStringLiteral("Муниципальное образование"));
        // The searched value is typed into the pick edit and compared whole, letter case counting.
        QVERIFY(find->cbFind->isHidden() && find->cbCompare->isHidden() && find->cbCaseSens->isHidden());
        QVERIFY(!find->edPickListFind->isHidden() && !find->edPickListFind->isReadOnly());
        QVERIFY(find->btPickListFind->isHidden());
        replaceTab();
        // The two tabs offer different lists of columns, so the column is chosen again after the
        // switch.
        choose(QStringLiteral("Муниципальное образование"));
        // Differs from the stored name in its first letter's case only, so nothing is found and
        // nothing is written.
        find->edPickListFind->setText(QStringLiteral("северный район"));
        find->btPickListReplace->click();
        QCOMPARE(picks, 1);
        QCOMPARE(find->edPickListReplace->text(), QStringLiteral("Южный район"));
        ScriptedMessageBoxes boxes;
        find->btReplaceAll->click();
        QCOMPARE(boxes.texts(), QStringList{kNotFound});
        find->edPickListFind->setText(QStringLiteral("Северный район"));
        find->btPickListReplace->click();
        find->btReplaceAll->click();
        QCOMPARE(boxes.texts().last(), QStringLiteral("Поиск закончен! Произведены 4 замены."));
        // Four plots were moved by the replacement; the other two of the six already belonged to
        // municipality 2.
        QCOMPARE(f->conn.scalar(QStringLiteral("SELECT COUNT(*) FROM Plots WHERE MOsID = 2")), QVariant(6LL));
        QCOMPARE(f->plots.recordCount(), 0); // the territory's query no longer holds them
    }

    void nothingIsWrittenWhenTheUserMayNotWrite() {
        open(target());
        replaceTab();
        choose(QStringLiteral("Наименование участка"));
        set(QStringLiteral("жилой"), QStringLiteral("нежилой"), 0, false);
        // Withdrawn after the replace tab was offered, so hiding the tab is not enough: the
        // buttons must ask again at the moment of the click.
        writable = false;
        const QString before = f->snapshot();
        ScriptedMessageBoxes boxes;
        find->btReplace->click();
        find->btReplaceAll->click();
        QCOMPARE(f->snapshot(), before);
    }
};

// The moc output is included below because the class with Q_OBJECT is defined in this source file
// and not in a header.
QTEST_MAIN(TestFind)
#include "tst_find.moc"
