/*
 * Drives the filter dialog the way a user would, by choosing items, typing values and clicking
 * buttons, and checks both its controls and the filter it produces. Each test starts with a new
 * fixture and a new dialog attached to the fixture's grid. The data-driven tests turn a list of
 * conditions into widget actions, let the dialog build its text and parameters, then run these
 * against the real tables and compare the plots' IDs. Other tests cover which columns are offered,
 * when OK is enabled, how wrong values are refused and what survives a repeated attachment of a
 * grid.
 */
#include "PlotsFixture.h"

#include "common/dialogs/formFilter.h"
#include "common/dialogs/frameFilter.h"
#include "common/ui/AppMessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

namespace {

// One condition as the user sets it: column caption, operator, value ("dd.MM.yyyy" for dates) and
// the connector to the next condition ("" none, "И", "ИЛИ").
struct Condition {
    QString column;
    QString op;
    QString value;
    // When not empty, the next frame is opened too, and a further condition has to fill it before
    // OK is enabled.
    QString next = {};
};

// Captions as the dialog shows them, made from the fixture's labels: "||" and line breaks read as
// a space, the hyphenated break is joined, and a group caption comes first, followed by a full
// stop.
const QString kName = QStringLiteral("Наименование участка");
const QString kArea = QStringLiteral("Характеристики участка. Площадь");
const QString kFloors = QStringLiteral("Характеристики участка. Этажи");
const QString kPayer = QStringLiteral("Плательщик налога");
const QString kDate = QStringLiteral("Дата выгрузки");

} // namespace

// Lets QtTest carry lists of conditions in its data tables. The macro has to stand outside any
// namespace and after the type.
Q_DECLARE_METATYPE(QList<Condition>)

class TestFilter : public QObject {
    Q_OBJECT

    std::unique_ptr<PlotsFixture> f;
    // Declared after the fixture so that it is destroyed first, as it is attached to the fixture's
    // grid.
    std::unique_ptr<TfrmFilter> filter;

    // The plots tab's query narrows to its territory and adds the filter with AND; its names for
    // the columns are the tables'.
    const QString baseQuery = QStringLiteral("SELECT Plots.*, MOs.Name AS MOsName FROM Plots"
                                             " LEFT JOIN MOs ON MOs.ID = Plots.MOsID WHERE Plots.MOsID = 1");
    // Name occurs in both joined tables and would be ambiguous without its table. Floors, Payer
    // and DateSaveXML are columns of Plots alone and have no entry here.
    const QHash<QString, QString> columnSql = {{QStringLiteral("Name"), QStringLiteral("Plots.Name")},
                                               {QStringLiteral("Area"), QStringLiteral("Plots.Area")}};

    // Setting the index from code does not emit activated(), which Qt sends only for a user's
    // choice, so it is emitted by hand. A text that is not in the list fails the test and leaves
    // the box as it was.
    void choose(QComboBox* box, const QString& text) {
        const int at = box->findText(text);
        QVERIFY2(at >= 0, qPrintable(text));
        box->setCurrentIndex(at);
        Q_EMIT box->activated(at);
    }
    void setCondition(int index, const Condition& c) {
        TfrFilter* frame = filter->Frames[std::size_t(index)];
        // The column comes first, since it decides which operators are listed and whether the
        // value is a text or a date.
        choose(frame->cbFields, c.column);
        choose(frame->cbOp, c.op);
        // isHidden() rather than isVisible(): some tests fill the frames without showing the
        // dialog, and then no child counts as visible.
        if (frame->dt->isHidden())
            frame->cbData->setEditText(c.value);
        else
            frame->dt->setDate(QDate::fromString(c.value, QStringLiteral("dd.MM.yyyy")));
        // The click toggles the box, so a frame whose box is already ticked must get an empty
        // `next`. It also enables the connector buttons, which ignore clicks while disabled, so
        // the order matters.
        if (!c.next.isEmpty()) {
            frame->cbNext->click();
            (c.next == QStringLiteral("ИЛИ") ? frame->rbOr : frame->rbAnd)->click();
        }
    }
    // Runs the dialog's current filter as a tab would and returns the keys found.
    // BuildFilterText() must have succeeded before, or the text is not that of the conditions. The
    // order by ID lets the result be compared with a plain ascending list.
    QList<qint64> filteredIds() {
        db::TDataSet& ds = f->plots;
        ds.close();
        ds.setCommandText(baseQuery + QStringLiteral(" AND ") + filter->FilterText +
                              QStringLiteral(" ORDER BY Plots.ID"),
                          filter->FilterParams);
        ds.open();
        QList<qint64> ids;
        for (ds.first(); !ds.eof(); ds.next())
            ids << ds.currentKey().toLongLong();
        return ids;
    }

private Q_SLOTS:
    // Called before each test function and before each row of a data-driven one, so no condition
    // leaks from one case to the next.
    void init() {
        f = std::make_unique<PlotsFixture>();
        filter = std::make_unique<TfrmFilter>();
        filter->SetGrid(f->grid.get(), columnSql);
    }
    // The dialog goes before the fixture that owns its grid.
    void cleanup() {
        filter.reset();
        f.reset();
    }

    // Five of the eight grid columns are offered: the calculated row number, the joined
    // municipality name and the hidden note are left out.
    void offersDataColumnsUnderTheirGroupCaptions() {
        QCOMPARE(itemTexts(filter->frFilter0->cbFields),
                 QStringList({kName, kArea, kFloors, kPayer, kDate}));
        QCOMPARE(filter->frFilter0->cbFields->currentIndex(), -1);
        // The building program's grid ends its offer before a column.
        TfrmFilter building;
        // The stop field is set before the grid is attached. The stop column itself is left out as
        // well: with Payer, the list ends at Floors.
        building.SetStopFieldName(QStringLiteral("Payer"));
        building.SetGrid(f->grid.get());
        QCOMPARE(itemTexts(building.frFilter0->cbFields), QStringList({kName, kArea, kFloors}));
    }

    // Numbers have 6 operators, texts 12 and yes/no columns 2. Going from one number column to
    // another keeps the chosen operator, going from a number to a text clears it.
    void operatorsAndValueFollowTheColumnsType() {
        TfrFilter* frame = filter->frFilter0;
        choose(frame->cbFields, kArea);
        QCOMPARE(frame->cbOp->count(), 6);
        choose(frame->cbOp, QStringLiteral("больше"));
        choose(frame->cbFields, kFloors); // the same family keeps the operator
        QCOMPARE(frame->cbOp->currentText(), QStringLiteral("больше"));
        choose(frame->cbFields, kName);
        QCOMPARE(frame->cbOp->count(), 12);
        QCOMPARE(frame->cbOp->currentIndex(), -1);
        choose(frame->cbFields, kDate);
        QVERIFY(!frame->dt->isHidden() && frame->cbData->isHidden());
        QCOMPARE(frame->dt->date(), QDate::currentDate());
        choose(frame->cbFields, kPayer);
        QVERIFY(frame->dt->isHidden() && !frame->cbData->isHidden());
        QCOMPARE(itemTexts(frame->cbOp), QStringList({QStringLiteral("равно"), QStringLiteral("не равно")}));
        // The list offers the no first, the reverse of the order in the field's display values
        // "Да;Нет".
        QCOMPARE(itemTexts(frame->cbData), QStringList({QStringLiteral("Нет"), QStringLiteral("Да")}));
    }

    void nextShowsAFrameAndOkWaitsForEveryShownFrame() {
        filter->show();
        QVERIFY(!filter->BitBtn1->isEnabled());
        setCondition(0, {kArea, QStringLiteral("больше"), QStringLiteral("1")});
        QVERIFY(filter->BitBtn1->isEnabled());
        filter->frFilter0->cbNext->click();
        QVERIFY(!filter->Frames[1]->isHidden());
        QVERIFY(filter->frFilter0->rbAnd->isChecked() && filter->frFilter0->rbAnd->isEnabled());
        // The frame just opened is still empty, which is enough to disable OK again.
        QVERIFY(!filter->BitBtn1->isEnabled());
        setCondition(1, {kName, QStringLiteral("содержит"), QStringLiteral("дом"), QStringLiteral("И")});
        setCondition(2, {kFloors, QStringLiteral("равно"), QStringLiteral("2")});
        QVERIFY(filter->BitBtn1->isEnabled());
        // Taken with three frames showing, to be compared with the height once only one is left.
        const int tall = filter->height();
        // Clearing the first "Далее:" hides every frame below and the dialog shrinks to the first.
        filter->frFilter0->cbNext->click();
        for (int i = 1; i < TfrmFilter::kFrameCount; ++i)
            QVERIFY(filter->Frames[std::size_t(i)]->isHidden());
        // A hidden frame also loses its own tick and connector, so the chain below it is undone
        // and not merely out of sight.
        QVERIFY(!filter->Frames[1]->cbNext->isChecked() && !filter->Frames[1]->rbAnd->isEnabled());
        QVERIFY(filter->height() < tall);
        QVERIFY(filter->BitBtn1->isEnabled());
        // The last frame has nothing after it to open.
        QVERIFY(filter->Frames.back()->cbNext->isHidden());
    }

    void conditionsSelectTheRowsOfTheTerritory_data() {
        QTest::addColumn<QList<Condition>>("conditions");
        QTest::addColumn<QList<qint64>>("ids");
        // The territory holds plots 1 "Жилой дом" (100,5; 2 floors; payer; 05.03.2012),
        // 2 "жилой участок" (200; 1; not; 10.01.2013), 4 "Дом жилой, дом" (100,5; -; not; 05.03.2012)
        // and 5 with nothing; 3 "Склад" and 6 "Дом" (both payers) lie outside.
        using L = QList<Condition>;
        using I = QList<qint64>;
        const QString eq = QStringLiteral("равно");
        QTest::newRow("contains, any case") << L{{kName, QStringLiteral("содержит"), QStringLiteral("ЖИЛОЙ")}}
                                            << I{1, 2, 4};
        // An empty value looks for plots with nothing stored. Plot 5 has NULL there, which an
        // ordinary SQL comparison would never match.
        QTest::newRow("empty text equals") << L{{kName, eq, {}}} << I{5};
        QTest::newRow("empty text not equal") << L{{kName, QStringLiteral("не равно"), {}}} << I{1, 2, 4};
        QTest::newRow("starts with") << L{{kName, QStringLiteral("начинается с"), QStringLiteral("дом")}} << I{4};
        QTest::newRow("ends with") << L{{kName, QStringLiteral("заканчивается на"), QStringLiteral("ДОМ")}}
                                   << I{1, 4};
        // Taken as a LIKE wildcard, the sign would match every name and return 1, 2 and 4.
        QTest::newRow("per cent is a plain character")
            << L{{kName, QStringLiteral("содержит"), QStringLiteral("%")}} << I{};
        QTest::newRow("apostrophe is a plain character") << L{{kName, eq, QStringLiteral("Жилой' дом")}} << I{};
        QTest::newRow("text equal, any case") << L{{kName, eq, QStringLiteral("жилой ДОМ")}} << I{1};
        // 100.5 and 200 pass; plot 5, with no area, fails any comparison in SQL.
        QTest::newRow("number greater") << L{{kArea, QStringLiteral("больше"), QStringLiteral("100")}}
                                        << I{1, 2, 4};
        QTest::newRow("number with decimal comma") << L{{kArea, eq, QStringLiteral("100,5")}} << I{1, 4};
        QTest::newRow("empty number") << L{{kArea, eq, {}}} << I{5};
        QTest::newRow("number not empty") << L{{kFloors, QStringLiteral("не равно"), {}}} << I{1, 2};
        // Only plot 2, with one floor. Plots 4 and 5 have no floor count and do not pass as zero.
        QTest::newRow("at most") << L{{kFloors, QStringLiteral("меньше или равно"), QStringLiteral("1")}} << I{2};
        QTest::newRow("yes in lower case") << L{{kPayer, eq, QStringLiteral("да")}} << I{1};
        QTest::newRow("yes capitalised") << L{{kPayer, eq, QStringLiteral("Да")}} << I{1};
        QTest::newRow("not no") << L{{kPayer, QStringLiteral("не равно"), QStringLiteral("НЕТ")}} << I{1};
        QTest::newRow("date equal") << L{{kDate, eq, QStringLiteral("05.03.2012")}} << I{1, 4};
        QTest::newRow("date later") << L{{kDate, QStringLiteral("больше"), QStringLiteral("05.03.2012")}} << I{2};
        // Plot 2 meets the first pair (200 is above 150) and plot 1 the last condition as a payer.
        // Plots 3 and 6 are payers too and would appear if the OR were not kept in brackets behind
        // the territory's AND.
        QTest::newRow("AND before OR, inside the territory")
            << L{{kName, QStringLiteral("содержит"), QStringLiteral("жилой"), QStringLiteral("И")},
                 {kArea, QStringLiteral("больше"), QStringLiteral("150"), QStringLiteral("ИЛИ")},
                 {kPayer, eq, QStringLiteral("Да")}}
            << I{1, 2};
        // Both names exist, as plots 3 and 6, but in municipality 2. Without brackets around the
        // filter, the second half of the OR would bring in plot 6.
        QTest::newRow("OR of plots outside the territory")
            << L{{kName, eq, QStringLiteral("Склад"), QStringLiteral("ИЛИ")}, {kName, eq, QStringLiteral("Дом")}}
            << I{};
    }
    void conditionsSelectTheRowsOfTheTerritory() {
        QFETCH(QList<Condition>, conditions);
        QFETCH(QList<qint64>, ids);
        filter->show();
        for (int i = 0; i < conditions.size(); ++i)
            setCondition(i, conditions[i]);
        QVERIFY(filter->BitBtn1->isEnabled());
        // In place before the build, so that a message raised by it is recorded; a valid set of
        // conditions must raise none.
        ScriptedMessageBoxes boxes;
        QVERIFY(filter->BuildFilterText());
        QVERIFY(boxes.shown().isEmpty());
        QCOMPARE(filteredIds(), ids);
    }

    void valuesThatAreNotOfTheColumnsTypeKeepTheDialogOpen_data() {
        QTest::addColumn<Condition>("condition");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a number") << Condition{kArea, QStringLiteral("больше"), QStringLiteral("сто")}
                                      << kArea + QStringLiteral(": Значение «сто» не является числом.");
        QTest::newRow("comparison without a value")
            << Condition{kFloors, QStringLiteral("меньше"), QString()}
            << kFloors + QStringLiteral(": Не указано значение для сравнения.");
        // Payer is stored as 1, yet the user has to answer in words: the stored number is refused.
        QTest::newRow("neither yes nor no")
            << Condition{kPayer, QStringLiteral("равно"), QStringLiteral("1")}
            << kPayer + QStringLiteral(": Значение «1» не является ответом «Да» или «Нет».");
    }
    void valuesThatAreNotOfTheColumnsTypeKeepTheDialogOpen() {
        QFETCH(Condition, condition);
        QFETCH(QString, message);
        // A marker text: if it is still there afterwards, the refused attempt did not touch the
        // previous filter.
        filter->FilterText = QStringLiteral("(kept)");
        filter->show();
        setCondition(0, condition);
        ScriptedMessageBoxes boxes;
        // Asks the dialog to close as accepted; the refusal shows in its staying visible, with
        // exactly one message that starts with the column's caption.
        filter->done(QDialog::Accepted);
        QVERIFY(filter->isVisible());
        QCOMPARE(boxes.texts(), QStringList{message});
        QCOMPARE(filter->FilterText, QStringLiteral("(kept)"));
        // Cancel changes nothing either.
        filter->BitBtn2->click();
        QVERIFY(!filter->isVisible());
        QCOMPARE(filter->FilterText, QStringLiteral("(kept)"));
    }

    void conditionsStayWithTheSameGrid() {
        setCondition(0, {kArea, QStringLiteral("больше"), QStringLiteral("150")});
        filter->SetGrid(f->grid.get(), columnSql);
        QCOMPARE(filter->frFilter0->cbFields->currentText(), kArea);
        QCOMPARE(filter->frFilter0->cbOp->currentText(), QStringLiteral("больше"));
        // A grid without bound columns: the offer becomes empty instead of keeping the previous
        // grid's columns.
        TVantDBGrid other;
        filter->SetGrid(&other);
        QCOMPARE(filter->frFilter0->cbFields->count(), 0);
        // The local grid is destroyed when this function returns, while the dialog lives on until
        // cleanup(), so it is detached first.
        filter->SetGrid(nullptr);
    }

    // The same grid showing other columns (a tab's mode hides some): the lists follow, a chosen
    // column still shown stays chosen, a hidden one is chosen no more.
    void columnsFollowWhatTheGridShows() {
        setCondition(0, {kArea, QStringLiteral("больше"), QStringLiteral("150"), QStringLiteral("И")});
        setCondition(1, {kFloors, QStringLiteral("больше"), QStringLiteral("1")});
        // A reference to the grid's own field, so the change is made in the grid; the dialog's
        // lists take it up at the next SetGrid().
        TVantField& floors = f->grid->Column(PlotsFixture::cFloors).Field;
        floors.SetVisible(false);
        filter->SetGrid(f->grid.get(), columnSql);
        for (TfrFilter* frame : {filter->Frames[0], filter->Frames[1]})
            QCOMPARE(itemTexts(frame->cbFields), QStringList({kName, kArea, kPayer, kDate}));
        QCOMPARE(filter->Frames[0]->cbFields->currentText(), kArea);
        QCOMPARE(filter->Frames[1]->cbFields->currentIndex(), -1);
        // The second frame is still shown but has lost its column, so it counts as unfilled.
        QVERIFY(!filter->BitBtn1->isEnabled());
        floors.SetVisible(true);
        filter->SetGrid(f->grid.get(), columnSql);
        QCOMPARE(itemTexts(filter->Frames[1]->cbFields), QStringList({kName, kArea, kFloors, kPayer, kDate}));
        // The first frame's choice has come through both changes, as its column was shown all
        // along.
        QCOMPARE(filter->Frames[0]->cbOp->currentText(), QStringLiteral("больше"));
    }
};

// Supplies main() with the application object that widgets need. The generated moc code is
// included after it because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TestFilter)
#include "tst_filter.moc"
