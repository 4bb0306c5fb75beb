#include "tests/fixtures/AdministratorSession.h"
#include "BuildingFixture.h"
#include "RatesFixture.h"

#include "building/DataMode.h"
#include "building/Function.h"
#include "building/WindowMain.h"
#include "building/formEditRates.h"
#include "building/formFillObjectsRates.h"
#include "building/formRates.h"
#include "common/db/Connection.h"
#include "common/dialogs/DatabaseSession.h"
#include "common/dialogs/TabForm.h"
#include "common/dialogs/formFillRates.h"
#include "common/dialogs/formGraph.h"
#include "common/dialogs/formTableView.h"
#include "common/dialogs/frameMO.h"
#include "common/grid/VantDBGrid.h"
#include "common/kladr/frameKLADR.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/formProgress.h"
#include "tests/fixtures/GridTyping.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

// The tax rates tab on the small project of RatesFixture.h, whose figures were worked out by
// hand: the rate texts spread onto the objects, then the sums, shares, changes and footer.
class TestBuildingRates : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<Tdm> m_dm;
    std::unique_ptr<QWidget> m_owner; // parent of the forms and dialogs
    TfrmRates* m_rates = nullptr;
    db::Connection m_db; // the test's own connection
    int m_a = 0;
    int m_b = 0;

    QVariant Scalar(const QString& sql, const QVariantList& params = {}) { return m_db.scalar(sql, params); }

    void SetRates(int mo, int group, const QString& rate, const QString& newRate) {
        SetRateTexts(m_db, mo, group, rate, newRate);
    }

    void ChooseMO(int id) {
        TfrmMO* frame = m_rates->frmMO;
        frame->cbList->setCurrentIndex(frame->cbList->findData(id));
        QCOMPARE(frame->GetMOID(), id);
        m_rates->MOChanged(id);
    }

    void Browse() {
        m_rates->tbEdit->setChecked(false);
        m_rates->tbEditClick();
        QVERIFY(!m_rates->IsEditMode());
    }

    // The grid's text of a column in the row of a group, and of the footer.
    QString Cell(int group, const char* field) {
        db::TDataSet* ds = m_dm->adsRates;
        if (!ds->locate(QStringLiteral("VRIsNo"), {group})) return QStringLiteral("<no row>");
        return ds->fieldByName(QString::fromLatin1(field))->displayText();
    }
    QString Footer(const char* field) {
        TVantDBGrid* grid = m_rates->Grid;
        for (int col = 0; col < grid->GetColCount(); ++col)
            if (grid->Column(col).Field.FieldName == QLatin1String(field)) return grid->Footer.Cell(col, 0)->Text;
        return QStringLiteral("<no column>");
    }
    double ObjectRate(int id, const char* column) {
        return Scalar(QStringLiteral("SELECT %1 FROM Buildings WHERE ID = ?").arg(QLatin1String(column)), {id}).toDouble();
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        SetProgramSettingsFile(m_dir.filePath("settings.ini"));
    }

    void init() {
        RatesProject project = OpenRatesProject(m_dir);
        m_path = project.path;
        m_a = project.ids.a;
        m_b = project.ids.b;
        m_dm = std::move(project.module);
        m_db.open(m_path);
        SettleProgramAccount(ProjectAccount::Administrator);
        m_owner = std::make_unique<QWidget>();
        frmProgress = new TfrmProgress(m_owner.get());
        new TfrmEditRates(m_owner.get());
        new TfrmFillObjectsRates(m_owner.get());
        m_rates = new TfrmRates(m_owner.get());
        m_rates->ApplyProjectData(QStringLiteral("5000000000000"), -1);
        m_rates->LoadTable();
        QVERIFY(m_rates->Grid);
        TotalSbor = TotalNewSbor = -1;
    }

    void cleanup() {
        frmTableView = nullptr; // went with its owner
        m_owner.reset();
        frmProgress = nullptr;
        m_rates = nullptr;
        dm = nullptr;
        m_dm.reset();
        m_db.close();
        QFile::remove(m_path);
    }

    // Spreading writes each band's rate into the objects it reaches, current and planned; the
    // tab then shows the sums worked out above.
    void spreadRatesAndTheirSums() {
        ChooseMO(m_a);
        QCOMPARE(m_dm->adsRates->recordCount(), 13); // edit mode: the groups above 0
        QVERIFY(m_rates->ApplyRatesToMOs({m_a, m_b}));
        const struct {
            int id;
            double rate, newRate;
        } objects[] = {{1, 0.4, 0.3}, {2, 0.2, 0.3}, {3, 0.2, 0.3}, {4, 0.2, 0.3},
                       {5, 1, 2},     {6, 0.5, 0.5}, {7, 0.5, 1},   {8, 0.5, 1}};
        for (const auto& o : objects) {
            QCOMPARE(ObjectRate(o.id, "Rate"), o.rate);
            QCOMPARE(ObjectRate(o.id, "NewRate"), o.newRate);
        }

        Browse();
        QCOMPARE(m_dm->adsRates->recordCount(), 13);
        QCOMPARE(Cell(3, "Sbor"), QStringLiteral("2502"));
        QCOMPARE(Cell(3, "NewSbor"), QStringLiteral("2704"));
        QCOMPARE(Cell(3, "ChangeRub"), QStringLiteral("202"));
        QCOMPARE(Cell(3, "ChangeRaz"), QStringLiteral("1,08"));
        QCOMPARE(Cell(3, "VRIsArea"), QStringLiteral("500,00"));
        QCOMPARE(Cell(3, "MinSCCost"), QStringLiteral("25,0000"));
        QCOMPARE(Cell(3, "MaxNewSCCost"), QStringLiteral("6000,0000"));
        QCOMPARE(Cell(3, "AVSCCost"), QStringLiteral("1802,5000"));
        QCOMPARE(Cell(3, "AVNewSCCost"), QStringLiteral("2122,5000"));
        QCOMPARE(Cell(3, "Dolya"), QStringLiteral("20,01"));
        QCOMPARE(Cell(6, "NewSbor"), QStringLiteral("20000"));
        QCOMPARE(Cell(6, "ChangeRaz"), QStringLiteral("2,00"));
        QCOMPARE(Cell(6, "NewDolya"), QStringLiteral("88,09"));
        QCOMPARE(Cell(1, "Sbor"), QString()); // no object of group 1
        QCOMPARE(Cell(1, "MinSCCost"), QString());

        const QList<QPair<const char*, QString>> footer{
            {"Sbor", "12502"},          {"NewSbor", "22704"},          {"ChangeRub", "10202"},
            {"ChangeRaz", "1,82"},      {"VRIsArea", "600,00"},        {"MinSCCost", "25,0000"},
            {"AVSCCost", "3168,7500"},  {"AVNewSCCost", "3435,4167"}, {"MaxSCCost", "10000,0000"},
            {"MaxNewSCCost", "10000,0000"}, {"Dolya", ""}};
        for (const auto& [field, text] : footer)
            QCOMPARE(Footer(field), text);
        QCOMPARE(TotalSbor, 12502.0);
        QCOMPARE(m_rates->Grid->Footer.Cell(0, 0)->Text, QStringLiteral("Итого"));

        // Without a municipality the sums cover the whole region, objects without a settlement
        // too; the rates shown are the first municipality's.
        m_rates->frmMO->cbList->setCurrentIndex(-1);
        m_rates->MOChanged(-1);
        QCOMPARE(Cell(3, "Rate"), QStringLiteral("КС: 0,2-500000; 0,4"));
        QCOMPARE(Cell(3, "Sbor"), QStringLiteral("4002"));
        QCOMPARE(Cell(3, "NewSbor"), QStringLiteral("4704"));
        QCOMPARE(Footer("Sbor"), QStringLiteral("14002"));
        // A district's territory leaves out the other district and the objects without settlement.
        m_rates->frmKLADR->SetKLADR(QStringLiteral("5000100000000"));
        m_rates->TerritoryChanged(QStringLiteral("5000100000000"));
        QCOMPARE(Cell(3, "Sbor"), QStringLiteral("2502"));
    }

    // A click into a rate cell offers its whole text, so that what is typed replaces it; the text
    // is kept with the decimal comma the column shows, however it was typed.
    void typingIntoARateCellReplacesItsText() {
        ChooseMO(m_a);
        QVERIFY(ShowGridPage(m_rates->Grid));
        QVERIFY(m_dm->adsRates->locate(QStringLiteral("VRIsNo"), {3}));
        const GridTyping typing =
            EnterGridCellAndType(m_rates->Grid, "Rate", CellEntry::Click, QStringLiteral("0.3"));
        QCOMPARE(typing.before, QStringLiteral("КС: 0,2-500000; 0,4"));
        QCOMPARE(typing.after, QStringLiteral("0.3"));
        QVERIFY(PostGridEdit(m_rates->Grid));
        QCOMPARE(Scalar("SELECT Rate FROM Rates WHERE MOsID = ? AND VRIsNo = 3", {m_a}).toString(),
                 QStringLiteral("0,3"));
        QCOMPARE(Cell(3, "Rate"), QStringLiteral("0,3"));
    }

    // Edit mode shows the rate texts only, whatever the column chooser showed in browse mode, and
    // no total of the sums it does not list; browse mode brings the chosen columns back with the
    // totals of the rows listed.
    void editModeHidesWhatTheChooserShowed() {
        ChooseMO(m_a);
        Browse();
        frmTableView = new TfrmTableView(m_owner.get());
        QTimer::singleShot(0, frmTableView, [] {
            frmTableView->btSelectAll->click();
            frmTableView->accept();
        });
        m_rates->tbGridViewClick();
        TVantDBGrid* grid = m_rates->Grid;
        const int area = GridColumnOf(grid, "VRIsArea");
        QVERIFY(grid->GetColWidth(area) > 0);
        QCOMPARE(Footer("VRIsArea"), QStringLiteral("600,00"));
        m_rates->tbEdit->setChecked(true);
        m_rates->tbEditClick();
        for (int col = 4; col < grid->GetColCount(); ++col) {
            QCOMPARE(grid->GetColWidth(col), -1);
            QCOMPARE(grid->Footer.Cell(col, 0)->Text, QString());
        }
        Browse();
        QVERIFY(grid->GetColWidth(area) > 0);
        QCOMPARE(Footer("VRIsArea"), QStringLiteral("600,00"));
    }

    // A text that cannot be spread is asked about once for its municipality; a statement the
    // database refuses is asked about; No ends the command, keeping every settlement and group
    // finished before and nothing of the refused one.
    // The rates chart opens naming the levy it shows, with the levy's unit on the value axis.
    void chartOpensOnTheLevyWithItsUnit() {
        frmGraph = new TfrmGraph(m_owner.get());
        ChooseMO(m_a);
        QVERIFY(m_rates->ApplyRatesToMOs({m_a, m_b}));
        Browse();
        m_rates->IdleUpdate();
        QVERIFY(m_rates->tbGraph->isEnabled());
        QString indicator, unit;
        int points = 0;
        QTimer::singleShot(0, frmGraph, [&] {
            indicator = frmGraph->cbParam->currentText();
            unit = frmGraph->LeftAxisTitle();
            points = frmGraph->PointCount(0);
            frmGraph->reject();
        });
        m_rates->tbGraph->click();
        QCOMPARE(indicator, QStringLiteral("Сбор"));
        QCOMPARE(unit, QStringLiteral("руб."));
        QCOMPARE(points, 13);
        frmGraph = nullptr;
    }

    void spreadingAsksAndStops() {
        SetRates(m_a, 6, QStringLiteral("КС: 1-100 OR 1=1; 2"), QStringLiteral("1"));
        // The settlements go by code: S2 (5000100000100) before S1, where the planned rate fails.
        m_db.execute(QStringLiteral("CREATE TRIGGER NoS1 BEFORE UPDATE OF NewRate ON Buildings WHEN "
                                    "NEW.KLADR = '5000100100000' BEGIN SELECT RAISE(ABORT, 'refused here'); END"));
        ScriptedMessageBoxes boxes;
        boxes.Answer(AppMsg::Yes); // go on without group 6 of A
        boxes.Answer(AppMsg::No);  // the refused statement in S1 ends the command
        QVERIFY(m_rates->ApplyRatesToMOs({m_a, m_b}));
        QCOMPARE(boxes.texts().size(), 2);
        QVERIFY(boxes.texts().at(0).startsWith(
            QStringLiteral("Ошибка при задании ставок налогов по ВИ 6.\r\nПродолжить выполнение команды?")));
        QVERIFY(boxes.texts().at(0).contains(QStringLiteral("«100 OR 1=1» не число")));
        QVERIFY(boxes.texts().at(1).contains(QStringLiteral("refused here")));
        QCOMPARE(ObjectRate(4, "Rate"), 0.2);  // S2 came first and was finished
        QCOMPARE(ObjectRate(4, "NewRate"), 0.3);
        QCOMPARE(ObjectRate(1, "Rate"), 0.5);  // S1's group 3 rolled back as a whole
        QCOMPARE(ObjectRate(1, "NewRate"), 1.0);
        QCOMPARE(ObjectRate(6, "Rate"), 0.5);  // B untouched
        QCOMPARE(ObjectRate(6, "NewRate"), 1.0);
    }

    // A refused rate text is asked about before its municipality is begun, the question saying
    // what each answer leaves unwritten: Yes writes everything but that text (the group's other
    // text included), No ends the command with the municipality as it was.
    void refusedTextSaysWhatStaysUnwritten_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QList<double>>("rates"); // Rate, NewRate of o1 (A g3), o5 (A g6), o6 (B)
        QTest::newRow("yes") << int(AppMsg::Yes) << QList<double>{0.4, 0.3, 0.5, 3, 0.5, 0.5};
        QTest::newRow("no") << int(AppMsg::No) << QList<double>{0.5, 1, 0.5, 1, 0.5, 1};
    }
    void refusedTextSaysWhatStaysUnwritten() {
        QFETCH(int, answer);
        QFETCH(QList<double>, rates);
        SetRates(m_a, 6, QStringLiteral("-1"), QStringLiteral("3"));
        ScriptedMessageBoxes boxes;
        boxes.Answer(answer);
        QVERIFY(m_rates->ApplyRatesToMOs({m_a, m_b}));
        QCOMPARE(boxes.texts().size(), 1);
        const QString question = boxes.texts().first();
        QVERIFY2(
            question.startsWith(QStringLiteral("Ошибка при задании ставок налогов по ВИ 6.\r\n"
                                               "Продолжить выполнение команды?\r\n\r\nСтавка налога «-1»")),
            qPrintable(question));
        QVERIFY2(question.contains(
                     QStringLiteral("«Да»: объектам ВИ 6 в МО «А-поселение» не будет задана "
                                    "действующая ставка (у них останется прежняя), планируемая будет "
                                    "задана.")),
                 qPrintable(question));
        QVERIFY2(
            question.endsWith(QStringLiteral("«Нет»: команда будет прервана, объектам МО «А-поселение» и "
                                             "следующих МО не будет задана ни одна ставка.")),
            qPrintable(question));
        QList<double> stored;
        for (int id : {1, 5, 6})
            stored << ObjectRate(id, "Rate") << ObjectRate(id, "NewRate");
        QCOMPARE(stored, rates);
    }

    // What a stop or a failure in the middle of spreading leaves: every settlement and group
    // finished before it, nothing of the one under way, nothing after it; the other tabs are
    // marked only when an object's rate changed. The question about a statement refused in a
    // settlement is where the user acts: S2 (5000100000100) goes before S1.
    void stopOrFailureKeepsTheFinishedPairs_data() {
        QTest::addColumn<QString>("refusedIn");   // the settlement whose planned rates of group 3 are refused
        QTest::addColumn<bool>("breakRates");     // at the question: the rate table goes, and Yes
        QTest::addColumn<QList<double>>("rates"); // Rate, NewRate of o4 (S2), o1 (S1 g3), o5 (S1 g6), o6 (B)
        QTest::addColumn<bool>("succeeded");
        QTest::addColumn<bool>("marked");
        // S2 finished; S1 stopped at its group 3, so its group 6 and B are never reached.
        QTest::newRow("stop after finished pairs")
            << "5000100100000" << false << QList<double>{0.2, 0.3, 0.5, 1, 0.5, 1, 0.5, 1} << true << true;
        // S2's groups 1 and 2 have no objects and its group 3 is refused: nothing changed.
        QTest::newRow("stop before any change")
            << "5000100000100" << false << QList<double>{0.5, 1, 0.5, 1, 0.5, 1, 0.5, 1} << true << false;
        // Yes goes on with S1's later groups, not yet committed when B's rates cannot be read:
        // the failure is shown and keeps them.
        QTest::newRow("failure after finished pairs")
            << "5000100100000" << true << QList<double>{0.2, 0.3, 0.5, 1, 1, 2, 0.5, 1} << false << true;
    }
    void stopOrFailureKeepsTheFinishedPairs() {
        QFETCH(QString, refusedIn);
        QFETCH(bool, breakRates);
        QFETCH(QList<double>, rates);
        QFETCH(bool, succeeded);
        QFETCH(bool, marked);
        TWndMain window; // the tabs that spreading marks
        WndMain = &window;
        m_db.execute(QStringLiteral("CREATE TRIGGER Refused BEFORE UPDATE OF NewRate ON Buildings WHEN NEW.KLADR = '") +
                     refusedIn + QStringLiteral("' AND NEW.VRIsNo = 3 BEGIN SELECT RAISE(ABORT, 'refused here'); END"));
        QStringList texts;
        const AppMessageBoxHandler previous = SetAppMessageBoxHandler([&](const QString& text, int) {
            texts << text;
            if (texts.size() == 1) {
                if (breakRates)
                    m_db.exec(QStringLiteral("ALTER TABLE Rates RENAME TO Gone"));
                else
                    frmProgress->btClick(); // the progress dialog's stop button
            }
            return AppMsg::Yes;
        });
        const bool result = m_rates->ApplyRatesToMOs({m_a, m_b});
        SetAppMessageBoxHandler(previous);
        WndMain = nullptr;
        if (breakRates) m_db.exec(QStringLiteral("ALTER TABLE Gone RENAME TO Rates"));

        QCOMPARE(result, succeeded);
        QCOMPARE(texts.size(), breakRates ? 2 : 1);
        QVERIFY(texts.first().contains(QStringLiteral("refused here")));
        if (breakRates) QVERIFY2(texts.last().contains(QStringLiteral("Rates")), qPrintable(texts.last()));
        QList<double> stored;
        for (int id : {4, 1, 5, 6})
            stored << ObjectRate(id, "Rate") << ObjectRate(id, "NewRate");
        QCOMPARE(stored, rates);
        QCOMPARE(window.Form(BuildingForm::Buildings)->NeedsReload, marked);
        QCOMPARE(window.Form(BuildingForm::MOs)->NeedsReload, marked);
    }

    // A failure outside the statements is shown and ends the command as a failure; with nothing
    // written the other tabs are not marked.
    void spreadingFailureIsShown() {
        m_db.execute(QStringLiteral("ALTER TABLE Posels RENAME TO Gone"));
        ScriptedMessageBoxes boxes;
        QVERIFY(!m_rates->ApplyRatesToMOs({m_a}));
        QCOMPARE(boxes.texts().size(), 1);
        QVERIFY(boxes.texts().first().contains(QStringLiteral("Posels")));
        QCOMPARE(ObjectRate(1, "Rate"), 0.5);
    }

    // Spreading the shown rates to other municipalities: the district's list, an empty list (a
    // message and nothing written), and the restricted mode (refused).
    void fillToOtherMunicipalities() {
        ChooseMO(m_a);
        ScriptedMessageBoxes boxes;
        QVERIFY(!m_rates->FillRatesToMOs(false, {}));
        QCOMPARE(boxes.texts().size(), 1);
        QCOMPARE(Scalar("SELECT Rate FROM Rates WHERE MOsID = ? AND VRIsNo = 3", {m_b}).toString(), QStringLiteral("0,5"));
        QVERIFY(m_rates->Grid->OptionsCopy.testFlag(goEditing)); // the tab starts in edit mode
        SettleProgramAccount(ProjectAccount::Restricted);
        // The rate cells of a restricted user take no typing.
        m_rates->IdleUpdate();
        QVERIFY(!m_rates->Grid->OptionsCopy.testFlag(goEditing));
        QVERIFY(!m_rates->FillRatesToMOs(true, {}));
        QVERIFY(!m_rates->ApplyRatesToMOs({m_a}));
        SettleProgramAccount(ProjectAccount::Administrator);
        QCOMPARE(boxes.texts().size(), 3);
        QCOMPARE(ObjectRate(1, "Rate"), 0.5);
        QCOMPARE(Scalar("SELECT COUNT(*) FROM Rates WHERE Rate = '0,5'").toInt(), 1);
        // A refused statement: shown, nothing written, the grid back in order.
        m_db.execute(QStringLiteral("CREATE TRIGGER NoRates BEFORE UPDATE ON Rates WHEN NEW.VRIsNo = 6 "
                                    "BEGIN SELECT RAISE(ABORT, 'rates refused'); END"));
        QVERIFY(!m_rates->FillRatesToMOs(true, {}));
        QVERIFY(boxes.texts().last().contains(QStringLiteral("rates refused")));
        QVERIFY(!m_dm->adsRates->controlsDisabled());
        QCOMPARE(Scalar("SELECT COUNT(*) FROM Rates WHERE Rate = 'КС: 0,2-500000; 0,4'").toInt(), 1);
        m_db.execute(QStringLiteral("DROP TRIGGER NoRates"));
        QVERIFY(m_rates->FillRatesToMOs(false, {m_b}));
        QCOMPARE(Scalar("SELECT Rate FROM Rates WHERE MOsID = ? AND VRIsNo = 3", {m_b}).toString(),
                 QStringLiteral("КС: 0,2-500000; 0,4"));
        QCOMPARE(Scalar("SELECT NewRate FROM Rates WHERE MOsID = ? AND VRIsNo = 6", {m_b}).toString(),
                 QStringLiteral("ПЛ: 1-100; 2"));
        QVERIFY(!m_dm->adsRates->controlsDisabled());
    }

    // The objects' dialog lists the territory's municipalities with the tab's one ticked.
    void objectsDialogListsTheTerritory() {
        ChooseMO(m_b);
        TfrmFillObjectsRates* dialog = frmFillObjectsRates;
        dialog->Connection = &m_dm->ADOKadastrConnection;
        dialog->TerritoryKLADR = QStringLiteral("5000200000000");
        dialog->ChosenMO = m_b;
        dialog->rbFillSelectMO->setChecked(true);
        dialog->FormShow();
        QCOMPARE(dialog->cbMOs->count(), 1);
        QCOMPARE(dialog->CheckedMOs(), QList<int>{m_b});
        QVERIFY(dialog->BitBtn1->isEnabled());
        dialog->cbMOs->item(0)->setCheckState(Qt::Unchecked);
        QVERIFY(!dialog->BitBtn1->isEnabled());
        dialog->TerritoryKLADR.clear();
        dialog->FormShow();
        QCOMPARE(dialog->cbMOs->count(), 2);
    }

    // Both spreading dialogs list the municipalities as a Russian reader looks for them: by name,
    // letter case aside, whatever order they were made in.
    void spreadingDialogsListByRussianName() {
        int settlement = 0;
        for (const char* name : {"Ярославский МР", "г. Ярославль", "вахромеево", "Борисоглебский МР"}) {
            m_db.execute(QStringLiteral("INSERT INTO MOs (Name) VALUES (?)"), {QString::fromUtf8(name)});
            m_db.execute(
                QStringLiteral("INSERT INTO Posels (MOsID, KLADR) VALUES (?, ?)"),
                {m_db.lastInsertId(),
                 QStringLiteral("50004%1").arg(++settlement, 3, 10, QChar(u'0')) + QStringLiteral("00000")});
        }
        const QStringList others{"Б-поселение", "Борисоглебский МР", "вахромеево", "г. Ярославль",
                                 "Ярославский МР"};
        const auto listed = [](const QListWidget* list) {
            QStringList names;
            for (int i = 0; i < list->count(); ++i)
                names << list->item(i)->text();
            return names;
        };
        m_rates->frmMO->FillList();
        ChooseMO(m_a);
        TfrmFillRates rates(m_owner.get());
        rates.Source = m_rates->frmMO;
        rates.FormShow();
        QCOMPARE(listed(rates.cbMOs), others); // the tab's own municipality is not offered

        TfrmFillObjectsRates* objects = frmFillObjectsRates;
        objects->Connection = &m_dm->ADOKadastrConnection;
        objects->TerritoryKLADR.clear();
        objects->FormShow();
        QCOMPARE(listed(objects->cbMOs), QStringList{"А-поселение"} + others);
        objects->TerritoryKLADR = QStringLiteral("5000400000000");
        objects->FormShow();
        QCOMPARE(listed(objects->cbMOs), others.mid(1));
    }

    // The machine's locales the editor must not depend on: one with a decimal point, one with a
    // comma.
    static QList<QLocale> Locales() { return {QLocale::c(), QLocale(QLocale::Russian, QLocale::Russia)}; }

    // The rate editor: a text shown as rows, the rows edited, and the text composed on OK.
    void rateEditor_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("rows"); // "from|to|rate" of each shown row
        QTest::addColumn<QString>("composed");
        QTest::newRow("bands") << "КС: 0,1-300000; 0,3-1000000; 0,5"
                               << QStringList{"0|300000|0,1", "300000|1000000|0,3", "1000000||0,5"}
                               << "КС: 0,1-300000; 0,3-1000000; 0,5";
        QTest::newRow("written with points") << "ПЛ: 0.1-10.5; 0.3" << QStringList{"0|10,5|0,1", "10,5||0,3"}
                                             << "ПЛ: 0,1-10,5; 0,3";
        QTest::newRow("single rate") << "0,5" << QStringList{"0||0,5"} << "0,5";
        QTest::newRow("last band with a bound") << "ПЛ: 1-100; 2-200; "
                                                << QStringList{"0|100|1", "100|200|2"} << "ПЛ: 1-100; 2-200; ";
        QTest::newRow("empty") << "" << QStringList{"||"} << "";
    }
    void rateEditor() {
        QFETCH(QString, text);
        QFETCH(QStringList, rows);
        QFETCH(QString, composed);
        TfrmEditRates* editor = frmEditRates;
        const QLocale before;
        for (const QLocale& locale : Locales()) {
            QLocale::setDefault(locale);
            editor->RateText = text;
            editor->FormShow();
            QStringList shown;
            for (int row = 0; row < TfrmEditRates::kRows; ++row)
                if (!editor->RateEdits[std::size_t(row)]->isHidden())
                    shown << editor->FromEdits[std::size_t(row)]->text() + u'|' +
                                 editor->ToEdits[std::size_t(row)]->text() + u'|' +
                                 editor->RateEdits[std::size_t(row)]->text();
            QCOMPARE(shown, rows);
            ScriptedMessageBoxes boxes;
            QCOMPARE(editor->FormCloseQuery(), !composed.isEmpty());
            if (!composed.isEmpty()) QCOMPARE(editor->RateText, composed);
            else QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Введите правильно дробное число!!!")});
        }
        QLocale::setDefault(before);
    }

    // A rate or bound typed with a decimal comma or point is taken whatever the machine's locale;
    // what the rate text cannot hold is refused.
    void rateEditorReadsCommaAndPoint_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("taken");
        QTest::newRow("comma") << "0,3" << true;
        QTest::newRow("point") << "0.3" << true;
        QTest::newRow("whole") << "2" << true;
        QTest::newRow("group blank") << "1 000" << false;
        QTest::newRow("two separators") << "0,3.1" << false;
        QTest::newRow("sign") << "+0,3" << false;
        QTest::newRow("exponent") << "3e-1" << false;
        QTest::newRow("letters") << "0,3%" << false;
    }
    void rateEditorReadsCommaAndPoint() {
        QFETCH(QString, typed);
        QFETCH(bool, taken);
        TfrmEditRates* editor = frmEditRates;
        const QLocale before;
        for (const QLocale& locale : Locales()) {
            QLocale::setDefault(locale);
            editor->RateText = QStringLiteral("КС: 0,1-300000; 0,5");
            editor->FormShow();
            for (QLineEdit* box : {editor->RateEdits[1], editor->ToEdits[0]}) {
                ScriptedMessageBoxes boxes;
                box->setText(box == editor->ToEdits[0] ? typed + u'0' : typed);
                QCOMPARE(editor->FormCloseQuery(), taken);
                QCOMPARE(boxes.texts(), taken ? QStringList() : QStringList{"Введите правильно дробное число!!!"});
                // Written in the one form the rates tab shows.
                if (taken) QVERIFY2(!editor->RateText.contains(u'.'), qPrintable(editor->RateText));
                box->setText(box == editor->ToEdits[0] ? QStringLiteral("300000") : QStringLiteral("0,5"));
            }
        }
        QLocale::setDefault(before);
    }

    // Every caption of the rate editor shows whole, whatever width the font gives it.
    void rateEditorShowsItsCaptionsWhole() {
        TfrmEditRates* editor = frmEditRates;
        for (int item : {0, 1}) {
            editor->cbParam->setCurrentIndex(item);
            editor->cbParamSelect();
            for (const QLabel* label : {editor->Label1, editor->lb1, editor->lb2, editor->lb3}) {
                QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
                QVERIFY2(label->geometry().right() < editor->width(), qPrintable(label->text()));
            }
        }
        QVERIFY(editor->BitBtn2->geometry().right() < editor->width());
        QVERIFY(editor->bbOk->geometry().right() < editor->BitBtn2->x());
    }

    void rateEditorRefusesBoundsAndNumbers() {
        TfrmEditRates* editor = frmEditRates;
        editor->RateText = QStringLiteral("КС: 0,1-300000; 0,5");
        editor->FormShow();
        ScriptedMessageBoxes boxes;
        editor->ToEdits[0]->setText(QStringLiteral("0"));
        QVERIFY(!editor->FormCloseQuery());
        editor->ToEdits[0]->setText(QStringLiteral("1 000"));
        QVERIFY(!editor->FormCloseQuery());
        editor->ToEdits[0]->setText(QStringLiteral("1000"));
        editor->RateEdits[1]->setText(QStringLiteral("0.5 OR 1=1"));
        QVERIFY(!editor->FormCloseQuery());
        QCOMPARE(boxes.texts(), (QStringList{"Задайте число, больше предыдущего!!!", "Введите правильно дробное число!!!",
                                             "Введите правильно дробное число!!!"}));
        // Typing a bound in the last row adds a row; emptying a bound hides the rows after it.
        editor->RateEdits[1]->setText(QStringLiteral("0.5"));
        editor->ToEdits[1]->setText(QStringLiteral("5000"));
        QVERIFY(!editor->RateEdits[2]->isHidden());
        QCOMPARE(editor->FromEdits[2]->text(), QStringLiteral("5000"));
        QVERIFY(!editor->bbOk->isEnabled()); // the new row has no rate yet
        editor->ToEdits[0]->clear();
        QVERIFY(editor->RateEdits[1]->isHidden());
        QVERIFY(editor->bbOk->isEnabled());
        QVERIFY(editor->FormCloseQuery());
        QCOMPARE(editor->RateText, QStringLiteral("0,1"));
    }
};

QTEST_MAIN(TestBuildingRates)
#include "tst_building_rates.moc"
