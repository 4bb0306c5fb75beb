// The soils of the region and land users' soils tabs and the soil charts over SoilTabsFixture.h:
// listing, filters, pick lists, adding and deleting with their questions, what a deletion takes
// along, the charts' groupings, and the restricted mode.
#include "tests/fixtures/AdministratorSession.h"
#include "SoilTabsFixture.h"

#include "common/dialogs/ChartLook.h"
#include "common/dialogs/formTableView.h"
#include "common/excel/SheetReader.h"
#include "common/grid/VantDBGrid.h"
#include "common/grid/VantHeaderView.h"
#include "common/kladr/frameKLADR.h"
#include "land/SoilCharts.h"
#include "land/SoilLinks.h"
#include "land/formZPGraph.h"

#include "common/ui/FileChooser.h"
#include "tests/fixtures/FindDialogTyping.h"
#include "tests/fixtures/GridTyping.h"
#include "tests/fixtures/PieMarkFaults.h"
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPieSeries>
#include <QPieSlice>
#include <QValueAxis>

#include <QDir>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QHeaderView>
#include <QScopeGuard>
#include <QTableView>
#include <QTextDocumentFragment>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

namespace {

// The lines a pie slice's label reads as (its label is rich text, whose plain text writes the
// no-break space between thousands as a space).
QStringList labelLines(const QPieSlice* slice) {
    return QTextDocumentFragment::fromHtml(slice->label()).toPlainText().replace(QChar(0x2028), u'\n').split(u'\n');
}

// The soil chart of every land user under the first district, in a window of `size`.
bool showAddressPie(const QSize& size) {
    frmZorPochvy->FormShow();
    SoilTabsFixture::chooseAddress(frmZorPochvy->frmKLADR, QStringLiteral("7600100000000"));
    frmZorPochvy->cbZors->setCurrentIndex(-1);
    frmZorPochvy->cbZorsSelect();
    frmZPGraph->resize(size);
    frmZPGraph->show();
    return QTest::qWaitForWindowExposed(frmZPGraph);
}

} // namespace

class TestSoilTabs : public QObject {
    Q_OBJECT

    SoilTabsFixture f;

    db::TDataSet& regionSoils() const { return *dm->adsRegPochvy; }
    db::TDataSet& landUserSoils() const { return *dm->adsZorPochvy; }
    int count(const char* sql) const { return f.scalar(QString::fromUtf8(sql)).toInt(); }
    void chooseLandUser(const QString& name) {
        frmZorPochvy->cbZors->setCurrentIndex(frmZorPochvy->cbZors->findText(name));
        frmZorPochvy->cbZorsSelect();
    }

private Q_SLOTS:
    void init() { f.start(); }
    void cleanup() { f.stop(); }

    // --- soils of the region ---------------------------------------------------------------

    void regionSoilsGridListsByCodeWithItsPickLists() {
        TVantDBGrid* grid = frmRegPochvy->Grid;
        QCOMPARE(grid->objectName(), QStringLiteral("DBRegPochvy"));
        QCOMPARE(grid->GetColCount(), 26);
        QCOMPARE(SoilTabsFixture::idsOf(regionSoils()), (QList<qint64>{1, 2, 3, 4}));
        QCOMPARE(grid->Column(4).KeyFieldName, QStringLiteral("PochvaID"));
        QCOMPARE(grid->Column(23).KeyFieldName, QStringLiteral("PriznID6"));
        QVERIFY(grid->GetHeaderCell(1, 0)->Vertical);
        QVERIFY(!grid->GetHeaderCell(2, 0)->Vertical);
        QCOMPARE(grid->GetHeaderCell(25, 1)->Text, QStringLiteral("26"));
        QCOMPARE(regionSoils().fieldByName(QStringLiteral("Prizn3Name"))->asString(), QString());
    }

    // Every turned title shows whole: its header cell is as high as its longest line and the
    // painting's margins, in the font the grid has and after it takes a larger one.
    void turnedTitlesFitTheirHeaderCells() {
        TVantDBGrid* grid = frmRegPochvy->Grid;
        const auto unfitting = [grid] {
            QStringList cut;
            const QFontMetrics fm(grid->View()->horizontalHeader()->viewport()->font());
            for (int col = 0; col < grid->GetColCount(); ++col) {
                if (!grid->GetHeaderCell(col, 0)->Vertical) continue;
                // The painting leaves 3 pixels each side and a pixel of border.
                for (const QString& line : grid->Column(col).Field.GetTitle().split(QStringLiteral("\r\n")))
                    if (fm.horizontalAdvance(line) + 8 > grid->RowHeight(0)) cut << line;
            }
            return cut;
        };
        QCOMPARE(grid->Column(12).Field.GetTitle(), QStringLiteral("Код дополнитель-\r\nного признака 1"));
        QCOMPARE(unfitting(), QStringList());
        QVERIFY(grid->RowHeight(0) >= 110); // never lower than the tab asks
        QFont larger = grid->font();
        larger.setPointSizeF(larger.pointSizeF() * 1.6);
        grid->setFont(larger);
        QCOMPARE(unfitting(), QStringList());
        QVERIFY(grid->RowHeight(0) > 110);
    }

    // Where a title shows flat, in the column chooser and the header of the Excel export, a word
    // that a turned title divides at its line break reads whole.
    void flatTitlesJoinTheWordsTurnedTitlesDivide() {
        const QString litology = QStringLiteral("Код литологического строения");
        QStringList listed;
        QTimer::singleShot(0, [&] {
            for (int i = 0; i < frmTableView->clbColumns->count(); ++i)
                listed << frmTableView->clbColumns->item(i)->text();
            frmTableView->reject();
        });
        frmRegPochvy->tbGridViewClick();
        QVERIFY(listed.contains(litology));
        QCOMPARE(listed.filter(QStringLiteral("- ")), QStringList());

        const QString path = f.dir.filePath(QStringLiteral("soils.xlsx"));
        SetFileChooserHandler([&](const FileDialogRequest&) { return QStringList{path}; });
        const auto restore = qScopeGuard([] { SetFileChooserHandler({}); });
        frmRegPochvy->tbImportExcelClick();
        const auto sheet = excel::SheetReader::Open(path);
        excel::SheetRow titles;
        QVERIFY(sheet->NextRow(titles) && titles.index == 0);
        QStringList header;
        for (const excel::SheetCell& cell : titles.cells)
            header << cell.text;
        QVERIFY2(header.contains(litology), qPrintable(header.join(u'|')));
        QCOMPARE(header.filter(QStringLiteral("- ")), QStringList());
    }

    // The ready-made filters find the template's soil types that need liming and its sign of
    // drained soils.
    void readyMadeFiltersShowLimingAndDrainedSoils() {
        frmRegPochvy->tbZIClick(); // "Дерново-подзолистые" and "Торфяно-болотные"
        QCOMPARE(SoilTabsFixture::idsOf(regionSoils()), (QList<qint64>{1, 2}));
        QVERIFY(frmRegPochvy->tbFilter->isChecked());
        frmRegPochvy->tbZOClick(); // "Осушенные" in any additional sign; replaces the liming filter
        QCOMPARE(SoilTabsFixture::idsOf(regionSoils()), (QList<qint64>{2, 3}));
        frmRegPochvy->tbFilterClick(); // turns filtering off, whichever filter is on
        QCOMPARE(SoilTabsFixture::idsOf(regionSoils()), (QList<qint64>{1, 2, 3, 4}));
        QVERIFY(!frmRegPochvy->tbFilter->isChecked());
    }

    void aNewSoilGoesAgainWhenDeletedOrCancelled_data() {
        QTest::addColumn<bool>("byDelete");
        QTest::newRow("Delete, answered Yes") << true;
        QTest::newRow("Escape") << false;
    }
    void aNewSoilGoesAgainWhenDeletedOrCancelled() {
        QFETCH(bool, byDelete);
        frmRegPochvy->tbAddClick();
        QVERIFY(frmRegPochvy->tbEdit->isChecked());
        QVERIFY(regionSoils().isEditing());
        QVERIFY(regionSoils().fieldByName(QStringLiteral("PochvaID"))->isNull());
        QCOMPARE(count("SELECT COUNT(*) FROM RegPochvy WHERE Code = 'a123454321f' AND PochvaID = 171"), 1);
        if (byDelete)
            frmRegPochvy->tbDeleteClick(frmRegPochvy->tbDelete);
        else
            regionSoils().cancel();
        QCOMPARE(f.boxes->shown().size(), byDelete ? 1 : 0);
        QCOMPARE(count("SELECT COUNT(*) FROM RegPochvy"), 4);
        QCOMPARE(SoilTabsFixture::idsOf(regionSoils()), (QList<qint64>{1, 2, 3, 4}));
    }

    // Every title of the land users' soils reads whole on its line: no column is narrower than a
    // line of its title ("Агропод-" above "зона").
    void landUsersSoilsTitlesFitTheirColumns() {
        TVantDBGrid* grid = frmZorPochvy->Grid;
        QVERIFY(ShowGridPage(grid));
        auto* header = static_cast<TVantHeaderView*>(grid->View()->horizontalHeader());
        const QFontMetrics metrics(header->viewport()->font());
        const int row = grid->Header.TitleRow;
        QStringList cut;
        for (int col = grid->GetFixedCols(); col < grid->GetColCount(); ++col) {
            const TVantHeaderColumn* anchor = grid->Header.Anchor(col, row);
            if (header->isSectionHidden(col) || !anchor || anchor->Vertical || anchor->Left != anchor->Right) continue;
            // The text keeps 3 pixels from either side of its cell.
            for (const QString& line : header->CellLines(*anchor, col, row))
                if (metrics.horizontalAdvance(line) + 6 > header->sectionSize(col)) cut << line;
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
    }

    // A new soil's row shows nothing of the placeholder it was written with: its codes and their
    // names are empty until the user chooses them, and what is chosen is written.
    void aNewSoilShowsEmptyCodesAndNames() {
        frmRegPochvy->tbAddClick();
        TVantDBGrid* grid = frmRegPochvy->Grid;
        const int row = regionSoils().currentViewRow();
        QStringList shown;
        for (const char* field : {"Code", "PochvaID", "PochvaName", "LitologyID", "LitologyName", "PriznakPrigodnID",
                                  "PriznakPrigodnName"})
            shown << grid->Model()->index(row, GridColumnOf(grid, field)).data().toString();
        QCOMPARE(shown, QStringList(7, QString()));

        // As the pick lists choose: the name and its code.
        const auto choose = [this](const char* key, const char* name, int value) {
            regionSoils().fieldByName(QString::fromLatin1(key))->setValue(value);
            regionSoils().fieldByName(QString::fromLatin1(name))->setValue(QStringLiteral("выбрано"));
        };
        choose("PochvaID", "PochvaName", 2);
        choose("LitologyID", "LitologyName", 1);
        choose("PriznakPrigodnID", "PriznakPrigodnName", 1);
        regionSoils().fieldByName(QStringLiteral("Code"))->setValue(QStringLiteral("E5"));
        // The row is written back by the tab's own statement, which ends the post quietly.
        QCOMPARE(regionSoils().post(), db::TDataSet::Outcome::Aborted);
        QVERIFY(!dm->ValidationFailed);
        QCOMPARE(count("SELECT COUNT(*) FROM RegPochvy WHERE Code = 'E5' AND PochvaID = 2 AND LitologyID = 1"
                       " AND PriznakPrigodnID = 1"),
                 1);
    }

    // The question's verb agrees with the count of the land users' soils, as their noun does.
    void aSoilGoesWithTheLandUsersSoilsThatReferToIt_data() {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("soilsLeft");
        QTest::newRow("four land users' soils")
            << qint64(1)
            << QStringLiteral("При удалении почвенной разновидности будут удалены 4 почвенные разности "
                              "землепользований.\r\n\r\nПродолжить удаление выделенной записи?")
            << 4;
        QTest::newRow("one land user's soil")
            << qint64(4)
            << QStringLiteral("При удалении почвенной разновидности будет удалена 1 почвенная разность "
                              "землепользований.\r\n\r\nПродолжить удаление выделенной записи?")
            << 7;
        QTest::newRow("none") << qint64(5) << QString() << 8;
    }
    void aSoilGoesWithTheLandUsersSoilsThatReferToIt() {
        QFETCH(qint64, id);
        QFETCH(QString, question);
        QFETCH(int, soilsLeft);
        if (id == 5) { // the fixture has no soil that nobody refers to: one is added
            db::Connection c(f.path);
            c.execute(QStringLiteral("INSERT INTO RegPochvy (ID, Code, PochvaID, LitologyID, PriznakPrigodnID) "
                                     "VALUES (5, 'E5', 1, 1, 1)"));
            regionSoils().requery();
            question = QStringLiteral("Вы действительно хотите удалить выделенную запись?");
        }
        QVERIFY(regionSoils().locateKey(id));
        f.boxes->Answer(AppMsg::No);
        frmRegPochvy->tbDeleteClick(frmRegPochvy->tbDelete);
        QCOMPARE(f.boxes->texts(), QStringList{question});
        QCOMPARE(count("SELECT COUNT(*) FROM ZorPochvy"), 8);

        frmRegPochvy->tbDeleteClick(frmRegPochvy->tbDelete); // the script is used up: Yes
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM RegPochvy WHERE ID = ?"), {id}).toInt(), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM ZorPochvy"), soilsLeft);
        QCOMPARE(count("SELECT COUNT(*) FROM ZorPochvy WHERE RegPochvaID NOT IN (SELECT ID FROM RegPochvy)"), 0);
    }

    void replacingTheRegionSoilsCountsAndTakesTheLandUsersSoils() {
        db::Connection& c = dm->ADOKadastrConnection;
        QCOMPARE(LandUserSoilsOfRegionalSoil(c, QVariant()), 8);
        DeleteRegionalSoil(c, QVariant());
        QCOMPARE(count("SELECT COUNT(*) FROM RegPochvy"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM ZorPochvy"), 0);
    }

    void fixedDescriptionKeepsTheCurrentColumnOutOfTheFixedOnes() {
        TVantDBGrid* grid = frmRegPochvy->Grid;
        grid->SetCol(1);
        frmRegPochvy->cbDescription->setChecked(true);
        frmRegPochvy->cbDescriptionClick();
        QCOMPARE(grid->GetFixedCols(), 3);
        QCOMPARE(grid->Col(), 3);
        frmRegPochvy->cbDescription->setChecked(false);
        frmRegPochvy->cbDescriptionClick();
        QCOMPARE(grid->GetFixedCols(), 1);
    }

    // --- land users' soils ---------------------------------------------------------------------

    void landUsersSoilsFollowTheAddressAndTheLandUser() {
        frmZorPochvy->FormShow();
        // Soils without a land user, or whose land user has no code, are never listed.
        QCOMPARE(SoilTabsFixture::sortedIdsOf(landUserSoils()), (QList<qint64>{1, 2, 3, 4, 5, 6}));
        SoilTabsFixture::chooseAddress(frmZorPochvy->frmKLADR, QStringLiteral("7600100000000"));
        QCOMPARE(frmZorPochvy->cbZors->count(), 3); // Артель, Бригада, Колхоз
        QCOMPARE(SoilTabsFixture::sortedIdsOf(landUserSoils()), (QList<qint64>{1, 2, 3, 4}));
        chooseLandUser(QStringLiteral("Колхоз"));
        QCOMPARE(SoilTabsFixture::sortedIdsOf(landUserSoils()), (QList<qint64>{1, 2, 3}));
        // The tab's filter narrows its own query.
        frmZorPochvy->FilterText = QStringLiteral("(Area > ?)");
        frmZorPochvy->FilterParams = {5};
        frmZorPochvy->ReloadData();
        QCOMPARE(SoilTabsFixture::sortedIdsOf(landUserSoils()), (QList<qint64>{1, 2}));
        frmZorPochvy->mFilterOffClick();
        QCOMPARE(frmZorPochvy->FilterText, QString());
        // Delete in the box clears the choice: every land user under the address again.
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QCoreApplication::sendEvent(frmZorPochvy->cbZors, &del);
        QCOMPARE(frmZorPochvy->cbZors->currentIndex(), -1);
        QCOMPARE(SoilTabsFixture::sortedIdsOf(landUserSoils()), (QList<qint64>{1, 2, 3, 4}));
        // The cost column repeats the specific cost.
        QVERIFY(landUserSoils().locateKey(1));
        QCOMPARE(landUserSoils().fieldByName(QStringLiteral("Cost"))->asFloat(), 1000.5);
        QCOMPARE(landUserSoils().fieldByName(QStringLiteral("Code"))->asString(), QStringLiteral("A1"));
    }

    // Land user Колхоз's soil 1 (10,4 ha): an area its cell refuses, empty or 0, is refused by
    // either replace button in the cell's words, and nothing is written.
    void aSoilAreaReplacementIsRefusedAsItsCellRefusesIt_data() {
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<bool>("all");
        QTest::newRow("empty, all") << "" << true;
        QTest::newRow("blank, one") << " " << false;
        QTest::newRow("0, all") << "0" << true;
    }
    void aSoilAreaReplacementIsRefusedAsItsCellRefusesIt() {
        QFETCH(QString, replacement);
        QFETCH(bool, all);
        frmZorPochvy->FormShow();
        SoilTabsFixture::chooseAddress(frmZorPochvy->frmKLADR, QStringLiteral("7600100000000"));
        chooseLandUser(QStringLiteral("Колхоз"));
        const auto areas = [this] { return f.scalar(QStringLiteral("SELECT group_concat(ifnull(Area, 'NULL')) FROM ZorPochvy")); };
        const QVariant before = areas();
        QCOMPARE(ReplaceAndClose(frmZorPochvy->tbFind, QStringLiteral("Площадь га"), QStringLiteral("10,4"),
                                 replacement, all, areas),
                 QStringList{QStringLiteral("Укажите площадь почвенной разновидности!!!")});
        QCOMPARE(areas(), before);
    }

    void theLandUserPickListOffersTheRowsDistrict() {
        frmZorPochvy->FormShow();
        QVERIFY(landUserSoils().locateKey(5)); // land user 3, district 002
        TVantDBGrid* grid = frmZorPochvy->Grid;
        grid->SetCol(7);
        frmZorPochvy->GridFillPickList(grid);
        QCOMPARE(grid->Column(7).PickList->Texts(), (QStringList{"Пустой", "Совхоз"}));
        QVERIFY(landUserSoils().locateKey(1));
        frmZorPochvy->GridFillPickList(grid);
        QCOMPARE(grid->Column(7).PickList->Texts(), (QStringList{"Артель", "Бригада", "Колхоз"}));
    }

    void addingNeedsTheRegionsSoils() {
        frmZorPochvy->FormShow();
        db::Connection(f.path).exec(QStringLiteral("DELETE FROM RegPochvy"));
        frmZorPochvy->tbAddClick();
        QCOMPARE(f.boxes->texts(), QStringList{QStringLiteral("Заполните таблицу почв региона!!!")});
        QCOMPARE(f.boxes->shown().value(0).flags, AppMsg::Error);
        QCOMPARE(count("SELECT COUNT(*) FROM ZorPochvy"), 8);
    }

    void aNewLandUsersSoilTakesTheChosenLandUserAndGoesWhenCancelled() {
        frmZorPochvy->FormShow();
        chooseLandUser(QStringLiteral("Артель"));
        frmZorPochvy->tbAddClick();
        QVERIFY(landUserSoils().isEditing());
        QCOMPARE(frmZorPochvy->Grid->Col(), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM ZorPochvy WHERE ZorID = 2 AND Area = 0"), 1);
        frmZorPochvy->tbDeleteClick(frmZorPochvy->tbDelete); // answered Yes
        QCOMPARE(count("SELECT COUNT(*) FROM ZorPochvy"), 8);
        QCOMPARE(SoilTabsFixture::idsOf(landUserSoils()), QList<qint64>{4});

        frmZorPochvy->tbAddClick();
        landUserSoils().cancel();
        QCOMPARE(count("SELECT COUNT(*) FROM ZorPochvy"), 8);
    }

    void deletingALandUsersSoilAsksFirst() {
        frmZorPochvy->FormShow();
        QVERIFY(landUserSoils().locateKey(2));
        f.boxes->Answer(AppMsg::No);
        frmZorPochvy->tbDeleteClick(frmZorPochvy->tbDelete);
        QCOMPARE(count("SELECT COUNT(*) FROM ZorPochvy"), 8);
        frmZorPochvy->tbDeleteClick(frmZorPochvy->tbDelete);
        QCOMPARE(f.boxes->texts(), (QStringList(2, QStringLiteral("Вы действительно хотите удалить выделенную запись?"))));
        QCOMPARE(count("SELECT COUNT(*) FROM ZorPochvy WHERE ID = 2"), 0);
    }

    // One workbook per land user that has soils, from the chosen one to the last of the district,
    // then, for the region, through the next district from its first land user.
    void exportWalksTheLandUsers_data() {
        QTest::addColumn<bool>("wholeRegion");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("district") << false
                                  << QStringList{"Почвенные разности (Первый р-н - Артель).xlsx",
                                                 "Почвенные разности (Первый р-н - Колхоз).xlsx"};
        QTest::newRow("region") << true
                                << QStringList{"Почвенные разности (Второй р-н - Пустой).xlsx",
                                               "Почвенные разности (Второй р-н - Совхоз).xlsx",
                                               "Почвенные разности (Первый р-н - Артель).xlsx",
                                               "Почвенные разности (Первый р-н - Колхоз).xlsx"};
    }
    void exportWalksTheLandUsers() {
        QFETCH(bool, wholeRegion);
        QFETCH(QStringList, files);
        const QString folder = f.dir.filePath(QStringLiteral("export"));
        QDir().mkpath(folder);
        SetFileChooserHandler([&](const FileDialogRequest& request) {
            return QStringList{QDir(folder).filePath(QFileInfo(request.startPath).fileName() + QStringLiteral(".xlsx"))};
        });
        frmZorPochvy->FormShow();
        SoilTabsFixture::chooseAddress(frmZorPochvy->frmKLADR, QStringLiteral("7600100000000"));
        chooseLandUser(QStringLiteral("Артель"));
        QTimer::singleShot(0, [wholeRegion] {
            QVERIFY(frmWhatZPToExcel->rbDistrictAll->isEnabled());
            (wholeRegion ? frmWhatZPToExcel->rbRegionAll : frmWhatZPToExcel->rbDistrictAll)->setChecked(true);
            frmWhatZPToExcel->accept();
        });
        frmZorPochvy->tbImportExcelClick();
        SetFileChooserHandler({});
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), files);
    }

    void aRestrictedUserWritesNoSoil() {
        SettleProgramAccount(ProjectAccount::Restricted);
        frmRegPochvy->IdleUpdate();
        frmZorPochvy->IdleUpdate();
        for (QToolButton* b : {frmRegPochvy->tbAdd, frmRegPochvy->tbEdit, frmRegPochvy->tbDelete, frmZorPochvy->tbAdd,
                               frmZorPochvy->tbEdit, frmZorPochvy->tbDelete})
            QVERIFY(!b->isEnabled());
        frmRegPochvy->tbAddClick();
        frmRegPochvy->tbDeleteClick(frmRegPochvy->tbDelete);
        frmZorPochvy->FormShow();
        frmZorPochvy->tbAddClick();
        frmZorPochvy->tbDeleteClick(frmZorPochvy->tbDelete);
        QVERIFY(f.boxes->shown().isEmpty());
        QVERIFY(regionSoils().locateKey(1));
        regionSoils().edit();
        regionSoils().fieldByName(QStringLiteral("Description"))->setValue(QStringLiteral("иная"));
        QCOMPARE(regionSoils().post(), db::TDataSet::Outcome::Aborted);
        regionSoils().cancel();
        QCOMPARE(regionSoils().deleteRecord(), db::TDataSet::Outcome::Aborted);
        QCOMPARE(count("SELECT COUNT(*) FROM RegPochvy"), 4);
        QCOMPARE(count("SELECT COUNT(*) FROM ZorPochvy"), 8);
        QCOMPARE(f.scalar(QStringLiteral("SELECT Description FROM RegPochvy WHERE ID = 1")).toString(),
                 QStringLiteral("первая"));
    }

    // --- soil charts ------------------------------------------------------------------------------

    void chartGroupsTheSoils_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("zorId");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QList<double>>("values");
        // Areas and costs are whole numbers, halves going to the even neighbour.
        // The soil's own sign is named by the classifier; a soil without one by "?????".
        const QStringList signs{"?????", "Пригодные под пашню", "Пригодные под многолетние насаждения",
                                "Пригодные под сенокосы"};
        QTest::newRow("0 area by sign") << 0 << -1 << signs << QList<double>{2, 14, 7, 7};
        QTest::newRow("1 number by sign") << 1 << -1 << signs << QList<double>{1, 2, 2, 1};
        QTest::newRow("2 area by calculated suitability")
            << 2 << -1 << QStringList{"?????", "Пашня", "Сенокос", "Пастбище", "?????"}
            << QList<double>{2, 12, 6, 4, 7};
        QTest::newRow("3 number by calculated suitability")
            << 3 << -1 << QStringList{"?????", "Пашня", "Сенокос", "Пастбище", "?????"}
            << QList<double>{1, 2, 1, 1, 1};
        QTest::newRow("4 area by agro sub-zone") << 4 << -1 << QStringList{"1", "2", "3"} << QList<double>{18, 4, 8};
        QTest::newRow("5 number by agro sub-zone") << 5 << -1 << QStringList{"1", "2", "3"} << QList<double>{3, 1, 2};
        QTest::newRow("6 cost by soil") << 6 << -1 << QStringList{"A1", "C3", "A1", "B2", "D4"}
                                        << QList<double>{1000, 1000, 1500, 2000, 3000};
        QTest::newRow("7 area by soil") << 7 << -1 << QStringList{"A1", "C3", "A1", "B2", "D4"}
                                        << QList<double>{10, 2, 4, 7, 7};
        QTest::newRow("9 area by cost") << 9 << -1 << QStringList{"1000", "1000", "1500", "2000", "3000"}
                                        << QList<double>{10, 2, 4, 7, 7};
        QTest::newRow("0 of one land user") << 0 << 1 << signs.mid(0, 3) << QList<double>{2, 10, 6};
        QTest::newRow("4 of one land user") << 4 << 2 << QStringList{"2"} << QList<double>{4};
    }
    void chartGroupsTheSoils() {
        QFETCH(int, kind);
        QFETCH(int, zorId);
        QFETCH(QStringList, labels);
        QFETCH(QList<double>, values);
        const std::vector<SoilChartPoint> points =
            SoilChartPoints(dm->ADOKadastrConnection, kind, zorId, QStringLiteral("7600000000000"));
        QStringList gotLabels;
        QList<double> gotValues;
        for (const SoilChartPoint& p : points) {
            gotLabels << p.label;
            gotValues << p.value;
        }
        QCOMPARE(gotLabels, labels);
        QCOMPARE(gotValues, values);
    }

    void chartWindowFollowsTheTab() {
        frmZorPochvy->FormShow();
        SoilTabsFixture::chooseAddress(frmZorPochvy->frmKLADR, QStringLiteral("7600100000000"));
        chooseLandUser(QStringLiteral("Колхоз"));
        frmZPGraph->show();
        const QString address = frmZorPochvy->frmKLADR->edAddress->text();
        QCOMPARE(frmZPGraph->Chart->chart()->title(), address + QStringLiteral(", Колхоз"));
        QCOMPARE(frmZPGraph->Series1->count(), 3);
        QCOMPARE(labelLines(frmZPGraph->Series1->slices().at(1)).first(), QStringLiteral("10"));
        QCOMPARE(labelLines(frmZPGraph->Series1->slices().at(1)).mid(1).join(u' '), QStringLiteral("Пригодные под пашню"));

        // Kind 8 draws both bar series with the legend; "В процентах" is for the pies only.
        frmZPGraph->cbTypeGraph->setCurrentIndex(8);
        frmZPGraph->cbTypeGraphSelect();
        QVERIFY(!frmZPGraph->cbPercent->isEnabled());
        QVERIFY(frmZPGraph->Chart->chart()->legend()->isVisible());
        QCOMPARE(frmZPGraph->Series2->count(), 3);
        QCOMPARE(frmZPGraph->Series3->count(), 3);
        QCOMPARE(frmZPGraph->Series2->at(0), 1000.0);
        QCOMPARE(frmZPGraph->Series3->at(0), 10.0);
        QCOMPARE(frmZPGraph->Series3->label(), QStringLiteral("Площадь"));

        // Clearing the land user in the tab reloads the open window for the whole address.
        frmZorPochvy->cbZors->setCurrentIndex(-1);
        frmZorPochvy->cbZorsSelect();
        QCOMPARE(frmZPGraph->Chart->chart()->title(), address);
        QCOMPARE(frmZPGraph->Series2->count(), 4); // (1000.5 A1), (1000.5 C3), (1500 A1), (2000 B2)
        frmZPGraph->cbTypeGraph->setCurrentIndex(7);
        frmZPGraph->cbTypeGraphSelect();
        QVERIFY(!frmZPGraph->Chart->chart()->legend()->isVisible());
        frmZPGraph->hide();
    }

    // The bars' marks write whole numbers with the thousands apart, each over its own bar and
    // clear of the others; the value axis steps on round numbers; the pies' marks are dark.
    void soilChartsAreReadable() {
        frmZorPochvy->FormShow();
        SoilTabsFixture::chooseAddress(frmZorPochvy->frmKLADR, QStringLiteral("7600100000000"));
        frmZorPochvy->cbZors->setCurrentIndex(-1);
        frmZorPochvy->cbZorsSelect();
        frmZPGraph->resize(800, 560);
        frmZPGraph->show();
        QVERIFY(QTest::qWaitForWindowExposed(frmZPGraph));
        for (QPieSlice* slice : frmZPGraph->Series1->slices())
            QCOMPARE(slice->labelColor(), QColor(Qt::black));
        frmZPGraph->cbTypeGraph->setCurrentIndex(6);
        frmZPGraph->cbTypeGraphSelect();
        // Costs 1000.5 (to the even 1000) twice, 1500 and 2000.
        QTRY_COMPARE(int(frmZPGraph->Marks().Shown().size()), 4);
        QStringList marks;
        const QRectF plot = frmZPGraph->Chart->chart()->plotArea();
        std::vector<QRectF> boxes;
        for (const BarMarks::Mark& mark : frmZPGraph->Marks().Shown()) {
            marks << mark.text;
            QVERIFY(plot.contains(mark.box));
            for (const QRectF& other : boxes)
                QVERIFY(!other.intersects(mark.box));
            boxes.push_back(mark.box);
        }
        QCOMPARE(marks, (QStringList{"1\u00A0000", "1\u00A0000", "1\u00A0500", "2\u00A0000"}));
        QCOMPARE(frmZPGraph->LeftAxis->min(), 0.0);
        QCOMPARE(frmZPGraph->LeftAxis->max(), 2500.0);
        QCOMPARE(frmZPGraph->LeftAxis->tickCount(), 6);
        frmZPGraph->hide();
    }

    // A slice's label leads with its value and wraps its group's name under it; in a narrow window
    // the name is cut, never the value. Soil A1 takes suitability 6, the longest name, and 6789.4
    // m2 of land user 1: with land user 2's 3.5 m2 the address has 6792.9 m2 of it, shown 6 793.
    void soilPieLabelsKeepTheirValuesWhole() {
        {
            db::Connection c(f.path);
            c.exec("UPDATE RegPochvy SET PriznakPrigodnID = 6 WHERE ID = 1;"
                   "UPDATE ZorPochvy SET Area = 6789.4 WHERE ID = 1;");
        }
        QVERIFY(showAddressPie(QSize(520, 380)));
        const auto hide = qScopeGuard([] { frmZPGraph->hide(); });
        QTRY_VERIFY(!frmZPGraph->SliceMarks().Shown().empty());
        QStringList values;
        for (const PieMarks::Mark& mark : frmZPGraph->SliceMarks().Shown())
            values << labelLines(frmZPGraph->Series1->slices().at(mark.slice)).first();
        QVERIFY2(values.contains(QStringLiteral("6 793")), qPrintable(values.join(u' ')));
        const QStringList faults = PieMarkFaults(frmZPGraph->Chart->chart(), frmZPGraph->Series1, frmZPGraph->SliceMarks());
        QVERIFY2(faults.isEmpty(), qPrintable(u'\n' + faults.join(u'\n')));
    }

    // Small areas of five suitability signs beside one large one: their slices lie side by side
    // at the top of the pie. Every mark is shown whole and apart from the others, each joined to its
    // own slice by an arm that runs apart from its neighbours' arms.
    void tinySoilSlicesKeepTheirMarksApart() {
        {
            db::Connection c(f.path);
            c.exec("UPDATE RegPochvy SET PriznakPrigodnID = 6 WHERE ID = 1;"
                   "UPDATE ZorPochvy SET Area = 6789.4 WHERE ID = 1;"
                   "INSERT INTO RegPochvy (ID, Code, Description, PochvaID, LitologyID, PriznakPrigodnID, PercentGl)"
                   " VALUES (5, 'E5', 'пятая', 2, 1, 4, 10), (6, 'F6', 'шестая', 2, 1, 5, 10),"
                   " (7, 'G7', 'седьмая', 2, 1, 1, 10);"
                   "INSERT INTO ZorPochvy (ID, ZorID, RegPochvaID, AgroZoneNo, Area, CalcPrigodn, SCCost, ZOR)"
                   " VALUES (9, 1, 5, 1, 1.2, 1, 1000, 1), (10, 1, 6, 1, 0.8, 1, 1000, 1),"
                   " (11, 1, 7, 1, 2.4, 1, 1000, 1);");
        }
        const auto restore = qScopeGuard([this] {
            db::Connection c(f.path);
            c.exec("DELETE FROM ZorPochvy WHERE ID IN (9, 10, 11); DELETE FROM RegPochvy WHERE ID IN (5, 6, 7);");
        });
        QVERIFY(showAddressPie(QSize(800, 560)));
        const auto hide = qScopeGuard([] { frmZPGraph->hide(); });
        const QList<QPieSlice*> slices = frmZPGraph->Series1->slices();
        QCOMPARE(slices.size(), 6);
        // There is room beside the pie: every slice keeps its mark.
        QTRY_COMPARE(frmZPGraph->SliceMarks().Shown().size(), std::size_t(slices.size()));
        const QStringList faults = PieMarkFaults(frmZPGraph->Chart->chart(), frmZPGraph->Series1, frmZPGraph->SliceMarks());
        QVERIFY2(faults.isEmpty(), qPrintable(u'\n' + faults.join(u'\n')));
    }

    void percentChangesOnlyThePiesMarks() {
        frmZorPochvy->FormShow();
        frmZPGraph->show();
        frmZPGraph->cbPercent->setChecked(true);
        frmZPGraph->cbPercentClick();
        // Area 30 in all: "Пригодные под пашню" 14 of it.
        QCOMPARE(labelLines(frmZPGraph->Series1->slices().at(1)).first(), QStringLiteral("47%"));
        QCOMPARE(labelLines(frmZPGraph->Series1->slices().at(1)).mid(1).join(u' '), QStringLiteral("Пригодные под пашню"));
        frmZPGraph->cbMarks->setChecked(false);
        frmZPGraph->cbMarksClick();
        QVERIFY(!frmZPGraph->Series1->slices().at(1)->isLabelVisible());
        frmZPGraph->hide();
    }
};

QTEST_MAIN(TestSoilTabs)
#include "tst_soil_tabs.moc"
