/*
 * Checks the path of an address code from the classifier database through the tree to the widgets
 * that show it. Tdmk reads the entries, TfrmTreeKLADR turns them into nodes with parallel lists of
 * codes and address texts, and TfrmKLADR takes the chosen node and passes it on through OnChange.
 * initTestCase opens the sample database and builds one tree, which later tests share; tests that
 * rebuild or walk a tree make a window of their own. The tests of start-up replace the global dmk
 * for a while and put the former one back.
 */
#include "common/core/Cp1251.h"
#include "common/core/Kladr.h"
#include "common/db/Connection.h"
#include "common/db/Statement.h"
#include "common/kladr/DataModeKLADR.h"
#include "common/kladr/formKLADRs.h"
#include "common/kladr/formTreeKLADR.h"
#include "common/kladr/frameKLADR.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/FileChooser.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>

namespace {

// One expected node. Its place in the array matters as much as its texts, since the array is
// compared with the tree's lists position by position.
struct Expected {
    const char* code;
    const char* address;
};

// The sample region in tree order: codes and address texts. Ярославль is the centre of the region
// and of its district (status 3), so it stands beside the region node and not under it; centres
// of districts stand under the region node; entries with actuality digits other than "00" never
// appear.
const Expected kSampleTree[] = {
    {"7600000100000", "Ярославль г"},
    {"7600000100100", "Дядьково д"},
    {"7600000100200", "Творогово д"},
    {"7600000000000", "Ярославская обл"},
    {"7600100000000", "Большесельский р-н"},
    {"7600100000200", "Большесельский р-н, Варегово с"},
    {"7600100000300", "Большесельский р-н, Дунилово д"},
    {"7600100000100", "Большое Село с"},
    {"7600200000000", "Борисоглебский р-н"},
    {"7600200000200", "Борисоглебский р-н, Высоково д"},
    {"7600200100000", "Борисоглебский п"},
    {"7600200100100", "Борисоглебский п, Вощажниково с"},
    {"7600400100000", "Гаврилов-Ям г"},
    {"7600400000000", "Гаврилов-Ямский р-н"},
    {"7600400000100", "Гаврилов-Ямский р-н, Великое с"},
    {"7600400000200", "Гаврилов-Ямский р-н, Шопша с"},
    {"7600000000100", "Лесная Поляна п"},
    {"7600000300000", "Переславль-Залесский г"},
    {"7601300100000", "Ростов г"},
    {"7601300000000", "Ростовский р-н"},
    {"7601300200000", "Ростовский р-н, Петровское рп"},
    {"7601300200200", "Ростовский р-н, Петровское рп, Деболовское с"},
    {"7601300200100", "Ростовский р-н, Петровское рп, Мосейцево д"},
    {"7601300200300", "Ростовский р-н, Петровское рп, Сулость с"},
    {"7601300000300", "Ростовский р-н, Поречье-Рыбное с"},
    {"7601300300000", "Ростовский р-н, Семибратово рп"},
    {"7601300000100", "Ростовский р-н, Угодичи с"},
    {"7601300000200", "Ростовский р-н, Шурскол с"},
    {"7600000200000", "Рыбинск г"},
    {"7600000200100", "Рыбинск г, Ермаково п"},
    {"7601400000000", "Рыбинский р-н"},
    {"7601400000200", "Рыбинский р-н, Глебово с"},
    {"7601400000300", "Рыбинский р-н, Макарово д"},
    {"7601400100000", "Рыбинский р-н, Песочное рп"},
    {"7601400100100", "Рыбинский р-н, Песочное рп, Михайловское с"},
    {"7601500100000", "Тутаев г"},
    {"7601500000000", "Тутаевский р-н"},
    {"7601500000200", "Тутаевский р-н, Емишево д"},
    {"7601500200000", "Тутаевский р-н, Константиновский рп"},
    {"7601500000100", "Тутаевский р-н, Чебаково с"},
    {"7601600100000", "Углич г"},
    {"7601600000000", "Угличский р-н"},
    {"7601600000300", "Угличский р-н, Золоторучье с"},
    {"7601600000200", "Угличский р-н, Отрадный п"},
    {"7601600000100", "Угличский р-н, Улейма с"},
    {"7601700000000", "Ярославский р-н"},
    {"7601700000200", "Ярославский р-н, Карабиха д"},
    {"7601700100000", "Ярославский р-н, Красные Ткачи рп"},
    {"7601700100100", "Ярославский р-н, Красные Ткачи рп, Мокеевское д"},
    {"7601700000300", "Ярославский р-н, Кузнечиха с"},
    {"7601700000100", "Ярославский р-н, Туношна с"},
};

// Makes an entry for trees built without a database. The two fields between code and status stay
// empty, so a test can vary just the name, the code and the status.
KladrEntry Entry(const char* name, const char* code, const char* status) {
    return {QString::fromUtf8(name), QString::fromLatin1(code), {}, {}, QString::fromLatin1(status)};
}

// Creates an empty file, which is enough for tests that look for a file by its name. A failed
// QVERIFY here marks the running test as failed but returns from this helper alone, so the caller
// goes on.
void Touch(const QString& path) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

} // namespace

class TestKladr : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs this slot first and skips the test slots if it fails, so they can rely on an
    // open classifier and a built tree.
    void initTestCase() {
        QVERIFY2(QFile::exists(QStringLiteral(KLADR_SAMPLE_DB)), KLADR_SAMPLE_DB);
        QCOMPARE(classifier_.OpenFile(QStringLiteral(KLADR_SAMPLE_DB)), Tdmk::OpenResult::Opened);
        // The code is that of a village, yet the whole region is loaded: the next test expects
        // nodes from all its districts. Other tests pass the region's full code or just 76.
        tree_.BuildTree(true, QStringLiteral("7601300000100"), &classifier_);
    }

    void sampleRegionTreeHasCodesAndAddressTexts() {
        QStringList codes, names;
        for (const Expected& e : kSampleTree) {
            codes << QString::fromLatin1(e.code);
            names << QString::fromUtf8(e.address);
        }
        QCOMPARE(tree_.Codes(), codes);
        QCOMPARE(tree_.Names(), names);
        QCOMPARE(tree_.NodeCount(), codes.size());
        // The two are 7600000100000, which holds its own two villages, and the region node, which
        // holds the rest. Address texts name neither of them as a parent: Дядьково, under
        // Ярославль, reads just "Дядьково д".
        QCOMPARE(tree_.TreeKLADR->topLevelItemCount(), 2);
        // The lists agree with the nodes: entry i is the node at position i.
        for (int i = 0; i < tree_.NodeCount(); ++i)
            QCOMPARE(tree_.GetNodeAddress(tree_.NodeAt(i)), names[i]);
    }

    // A code is made of region (2 digits), district (3), city (3), locality (3) and actuality (2):
    // 7601300200300 is 76, 013, 002, 003, 00. Whatever the tree can't find gives an empty text,
    // not an error.
    void addressByCode_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("address");
        QTest::newRow("13 digits") << "7601300200300"
                                   << "Ростовский р-н, Петровское рп, Сулость с";
        // Eleven digits lack just the actuality part, so 00 is added: 76013002003 becomes
        // 7601300200300. Twelve digits are not completed and find nothing.
        QTest::newRow("11 digits completed") << "76013002003"
                                             << "Ростовский р-н, Петровское рп, Сулость с";
        QTest::newRow("region") << "7600000000000"
                                << "Ярославская обл";
        QTest::newRow("12 digits") << "760130020030"
                                   << "";
        QTest::newRow("other region") << "7700000000000"
                                      << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("outdated code") << "7601300100051"
                                       << "";
    }
    void addressByCode() {
        QFETCH(QString, code);
        QFETCH(QString, address);
        QCOMPARE(tree_.GetAddressByKLADR(code), address);
    }

    // The search takes the program's own folder first and then up to three parents. From
    // p1/p2/p3/p4/bin these are p4, p3 and p2, so a file in p1 is one step too far. The files are
    // added from the farthest folder to the nearest, because each nearer one hides those before
    // it.
    void missingClassifierIsDetected() {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString program = root.filePath(QStringLiteral("p1/p2/p3/p4/bin"));
        QVERIFY(QDir().mkpath(program));
        // Paths are compared as text, so the expected folder is brought to its absolute form
        // first.
        const auto folder = [&](const char* relative) {
            return QDir(root.filePath(QString::fromLatin1(relative))).absolutePath();
        };

        // Only in the fourth parent: not found, and start-up must end after the message.
        Touch(root.filePath(QStringLiteral("p1/KLADR.mdb")));
        QCOMPARE(Tdmk::FindKLADRFolder(program), QString());
        {
            ScriptedMessageBoxes boxes;
            // With dmk empty, CreateKLADRModule sets up a module of its own, and the test can look
            // at it without touching the one that was there before.
            Tdmk* previous = std::exchange(dmk, nullptr);
            QVERIFY(!CreateKLADRModule(program, this));
            QCOMPARE(boxes.shown().size(), 1);
            QCOMPARE(boxes.shown()[0].text, QStringLiteral("Отсутствует файл KLADR.mdb"));
            QCOMPARE(boxes.shown()[0].flags, AppMsg::Error);
            // The module exists even though the call returned false; it is just not open.
            QVERIFY(!dmk->IsOpen());
            // exchange puts the former module back and hands over the one made here, which is then
            // deleted. After this line dmk no longer points to the deleted object.
            delete std::exchange(dmk, previous);
        }
        // In the third parent: found.
        Touch(root.filePath(QStringLiteral("p1/p2/KLADR.mdb")));
        QCOMPARE(Tdmk::FindKLADRFolder(program), folder("p1/p2"));
        // Beside the program: taken from there although a parent holds another copy.
        Touch(root.filePath(QStringLiteral("p1/p2/p3/p4/bin/KLADR.mdb")));
        QCOMPARE(Tdmk::FindKLADRFolder(program), folder("p1/p2/p3/p4/bin"));
    }

    void unreadableClassifierShowsConnectionErrorAndGoesOn() {
        QTemporaryDir folder;
        QFile file(folder.filePath(QStringLiteral("KLADR.mdb")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file exists under the right name, so the folder search succeeds and the failure
        // comes from opening it as a database.
        file.write("this is not a database file at all, only some text that is long enough");
        file.close();

        ScriptedMessageBoxes boxes;
        Tdmk* previous = std::exchange(dmk, nullptr);
        // The result is true although nothing could be opened: a damaged file lets start-up
        // continue, while a missing one, in the test above, ends it.
        QVERIFY(CreateKLADRModule(folder.path(), this));
        // The message, the file, then why it cannot be read.
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Ошибка при соединении с базой КЛАДР.\n") +
                                            QDir::toNativeSeparators(folder.filePath(QStringLiteral("KLADR.mdb"))) +
                                            QStringLiteral("\n\nФайл не является базой данных программы или "
                                                           "поврежден.\n\nfile is not a database")});
        QVERIFY(!dmk->IsOpen());
        // Both reads on a closed module return empty results, so the code that goes on after the
        // message gets no regions and no entries.
        QVERIFY(dmk->adqRegions().isEmpty());
        QVERIFY(dmk->ReadRegionEntries(QStringLiteral("76")).empty());
        delete std::exchange(dmk, previous);
    }

    void regionsAreListed() {
        QCOMPARE(classifier_.adqRegions().size(), 1);
        QCOMPARE(classifier_.adqRegions()[0].RNAME, QStringLiteral("Ярославская обл"));
        QCOMPARE(classifier_.adqRegions()[0].CODE, QStringLiteral("7600000000000"));
    }

    // The objects "under" a code, selected on the classifier by the LIKE mask and by its range
    // form, agree and are the ones the code's level means.
    void maskSelectsObjectsUnderCode_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("outsider"); // a code the selection must not hold
        // The region selects 54 rows while kSampleTree has 51 nodes: the selection works on the
        // table itself and also takes rows that the tree leaves out. The same holds for the
        // district, with 12 rows against 10 nodes.
        QTest::newRow("region") << "7600000000000" << 54 << "";
        QTest::newRow("district") << "7601300000000" << 12 << "7601400000000";
        QTest::newRow("city of a district") << "7601300200000" << 4 << "7601300000100";
        // At the lowest level the last two digits count too, so 7601300000151 is not under
        // 7601300000100 and just the object itself is left.
        QTest::newRow("locality") << "7601300000100" << 1 << "7601300000151";
        QTest::newRow("region centre") << "7600000100000" << 4 << "7600000200000";
    }
    void maskSelectsObjectsUnderCode() {
        QFETCH(QString, code);
        QFETCH(int, count);
        QFETCH(QString, outsider);
        db::Connection connection(QStringLiteral(KLADR_SAMPLE_DB), db::OpenMode::ReadOnly);
        QStringList byMask, byRange;
        // Both queries sort by code, so the two lists can be compared entry by entry. One lets the
        // database apply the mask; the other reads all the codes and tests each with the range.
        db::Statement like(connection,
                           QStringLiteral("SELECT CODE FROM KLADR WHERE CODE LIKE ? ORDER BY CODE"));
        like.bind(1, KLADRToLikeMask(code));
        while (like.step())
            byMask << like.columnText(0);
        const KLADRRange range = KLADRToRange(code);
        db::Statement all(connection, QStringLiteral("SELECT CODE FROM KLADR ORDER BY CODE"));
        while (all.step())
            if (range.matches(all.columnText(0))) byRange << all.columnText(0);
        QCOMPARE(byMask.size(), count);
        QCOMPARE(byRange, byMask);
        // The selection holds the object itself as well as what lies under it.
        QVERIFY(byMask.contains(code));
        QVERIFY(!byMask.contains(outsider));
    }

    void altNamesMapOldCodesToNew_data() {
        QTest::addColumn<QString>("oldCode");
        QTest::addColumn<QString>("newCode");
        QTest::newRow("renamed district centre") << "7601300100051"
                                                 << "7601300100000";
        // The new code need not be on the level of the old one. Here locality 004 directly in the
        // district becomes locality 003 of city 002; in the last row a locality becomes the city
        // itself.
        QTest::newRow("locality moved into a city") << "7601300000451"
                                                    << "7601300200300";
        QTest::newRow("locality merged into the region centre") << "7600000100351"
                                                                << "7600000100000";
    }
    void altNamesMapOldCodesToNew() {
        QFETCH(QString, oldCode);
        QFETCH(QString, newCode);
        // The marker text shows that the call really wrote its result; in the next test the same
        // marker shows that a miss leaves the variable alone.
        QString found = QStringLiteral("untouched");
        QVERIFY(classifier_.LocateAltName(oldCode, &found));
        QCOMPARE(found, newCode);
        // The old code is no object of the region; the new one is.
        QVERIFY(tree_.Codes().indexOf(oldCode) < 0);
        QVERIFY(tree_.Codes().indexOf(newCode) >= 0);
    }
    void unknownOldCodeIsNotReplaced() {
        QString found = QStringLiteral("untouched");
        // This code is a current one and stands in the tree, but it is no old code, so there is
        // nothing to replace it with.
        QVERIFY(!classifier_.LocateAltName(QStringLiteral("7601300000100"), &found));
        QCOMPARE(found, QStringLiteral("untouched"));
    }

    // A district that is the centre of the region lists only its objects outside cities.
    void districtRegionCentreListsObjectsOutsideCities() {
        // No region entry is given, so the district itself becomes the first node. Дальнее has
        // city digits 000 and is kept; Заречный and the village under it have city digits 001 and
        // are dropped. Опытное also has 000, but its status is 1, and it is left out as well.
        const std::vector<KladrEntry> entries = {
            Entry("Центральный р-н", "7700100000000", "2"), Entry("Дальнее д", "7700100000100", "0"),
            Entry("Заречный г", "7700100100000", "0"),      Entry("Заречная слобода д", "7700100100100", "0"),
            Entry("Опытное п", "7700100000200", "1"),
        };
        const KladrTree tree = KladrTree::Build(entries);
        QCOMPARE(tree.Codes(), (QStringList{"7700100000000", "7700100000100"}));
        QCOMPARE(tree.Names(), (QStringList{"Центральный р-н", "Дальнее д"}));
    }

    // The nodes are 0 Край, 1 Район and 2 Село. Two steps lead from the start to node 2, and the
    // third returns false, reports nothing and leaves the current node where it is. Край does not
    // appear in the reported addresses.
    void selectNextWalksTreeOrder() {
        TfrmTreeKLADR window;
        window.BuildTree(std::vector<KladrEntry>{Entry("Край", "7700000000000", "0"),
                                                 Entry("Район р-н", "7700100000000", "0"),
                                                 Entry("Село с", "7700100000100", "0")});
        QStringList fired;
        window.OnSelect = [&](TfrmTreeKLADR*, const QString& code, const QString& address) {
            fired << code + QLatin1Char('|') + address;
        };
        QVERIFY(window.SelectNext()); // nothing selected: the second node
        QVERIFY(window.SelectNext());
        QVERIFY(!window.SelectNext()); // at the last node
        QCOMPARE(fired, (QStringList{"7700100000000|Район р-н", "7700100000100|Район р-н, Село с"}));
        QCOMPARE(window.TreeKLADR->currentItem(), window.NodeAt(2));

        window.SelectKLADR(QStringLiteral("7700000000000"));
        QCOMPARE(window.TreeKLADR->currentItem(), window.NodeAt(0));
        QCOMPARE(fired.size(), 2);                         // selecting a code fires nothing
        window.SelectKLADR(QStringLiteral("77000000000")); // no completion here
        QCOMPARE(window.TreeKLADR->currentItem(), window.NodeAt(0));
    }

    void buildWithoutDatabaseEmptiesListsAndKeepsTree() {
        TfrmTreeKLADR window;
        QStringList splash;
        window.SplashLine = [&](int line, const QString& text) { splash << QString::number(line) + text; };
        window.BuildTree(true, QStringLiteral("7600000000000"), &classifier_);
        const int nodes = window.NodeCount();
        QVERIFY(nodes > 0);
        QCOMPARE(splash.first(), QStringLiteral("1Загрузка КЛАДРа региона..."));
        QVERIFY(splash.contains(QStringLiteral("2Ростовский р-н...")));

        splash.clear();
        // The first argument false means building without the database. The code and address lists
        // are emptied but the nodes stay, so from here on a node's position must not be used as an
        // index into the lists without checking their size.
        window.BuildTree(false, QString(), &classifier_);
        QCOMPARE(splash, QStringList{QStringLiteral("1Загрузка КЛАДРа региона...")});
        QVERIFY(window.Codes().isEmpty());
        QVERIFY(window.Names().isEmpty());
        QCOMPARE(window.NodeCount(), nodes);
        // The address is looked up through the lists and not through the nodes, so even a district
        // still visible in the tree has none.
        QCOMPARE(window.GetAddressByKLADR(QStringLiteral("7601300000000")), QString());
        // A node chosen from the kept tree reports no code rather than a stale one.
        QString code = QStringLiteral("untouched");
        window.OnSelect = [&](TfrmTreeKLADR*, const QString& c, const QString&) { code = c; };
        QVERIFY(window.SelectNext());
        QCOMPARE(code, QString());
    }

    void clickChoosesOnlyOnNodeText() {
        TfrmTreeKLADR window;
        window.BuildTree(std::vector<KladrEntry>{Entry("Край", "7700000000000", "0"),
                                                 Entry("Район р-н", "7700100000000", "0"),
                                                 Entry("Село с", "7700100000100", "0")});
        window.resize(300, 300);
        window.show();
        // The position of a node is known once the window is laid out, so the test waits for it to
        // appear. The tree is then expanded, because a node inside a closed parent has no
        // rectangle to click on.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.TreeKLADR->expandAll();
        QString chosen;
        window.OnSelect = [&](TfrmTreeKLADR*, const QString& code, const QString&) { chosen = code; };

        QTreeWidgetItem* district = window.NodeAt(1);
        // The rectangle begins after the indentation. A point 8 pixels to its left therefore falls
        // on the expand sign, and one 6 pixels inside it falls on the node.
        const QRect rect = window.TreeKLADR->visualItemRect(district);
        QWidget* viewport = window.TreeKLADR->viewport();
        // On the expand sign (left of the text): the tree stays open, nothing is chosen.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(rect.left() - 8, rect.center().y()));
        QVERIFY(window.isVisible());
        QVERIFY(chosen.isEmpty());
        // On the text: the window hides and reports the node.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(rect.left() + 6, rect.center().y()));
        QVERIFY(!window.isVisible());
        QCOMPARE(chosen, QStringLiteral("7700100000000"));
    }

    void frameShowsChosenAddress() {
        TfrmKLADR frame;
        frame.Tree = &tree_;
        QStringList changes;
        frame.OnChange = [&](TfrmKLADR*, const QString& code, const QString& address) {
            changes << code + QLatin1Char('|') + address;
        };
        // The frame asks its tree for the text, so Tree must be set before a code can be shown
        // with an address.
        frame.SetKLADR(QStringLiteral("7601300200100"));
        QCOMPARE(frame.GetAddress(), QStringLiteral("Ростовский р-н, Петровское рп, Мосейцево д"));
        // A code of another region keeps the code and shows no text.
        frame.SetKLADR(QStringLiteral("7700000000000"));
        // The frame must hand back the code it was given even when the loaded tree can't name it;
        // otherwise showing such a record would lose its code.
        QCOMPARE(frame.GetKLADR(), QStringLiteral("7700000000000"));
        QCOMPARE(frame.GetAddress(), QString());
        QVERIFY(changes.isEmpty()); // setting from code fires nothing

        // Delete clears the choice and reports empty texts, even with nothing chosen.
        QTest::keyClick(frame.edAddress, Qt::Key_Delete);
        QTest::keyClick(frame.edAddress, Qt::Key_Delete);
        // Each press adds an entry made of an empty code, the bar and an empty address. The second
        // press proves that Delete reports even when there is nothing left to clear.
        QCOMPARE(changes, (QStringList{"|", "|"}));
        QCOMPARE(frame.GetKLADR(), QString());
    }

    void frameButtonDropsTreeDownAndTakesChoice() {
        // The window is declared before the frame and so is destroyed after it, which keeps the
        // frame's Tree pointer valid for the frame's whole life.
        TfrmTreeKLADR window;
        TfrmKLADR frame;
        frame.Tree = &window;
        frame.resize(300, 24);
        QString reported;
        frame.OnChange = [&](TfrmKLADR*, const QString& code, const QString&) { reported = code; };

        // An empty tree: the button does nothing.
        QTest::mouseClick(frame.sbViewTree, Qt::LeftButton);
        QVERIFY(!window.isVisible());
        QVERIFY(!frame.sbViewTree->isChecked());

        window.BuildTree(true, QStringLiteral("76"), &classifier_);
        frame.SetKLADR(QStringLiteral("7601600000000"));
        // A press without a release is enough to open the tree, and the button stays down as long
        // as the tree is open.
        QTest::mousePress(frame.sbViewTree, Qt::LeftButton);
        QVERIFY(window.isVisible());
        QVERIFY(frame.sbViewTree->isChecked());
        QCOMPARE(window.PopupButton.data(), frame.sbViewTree);
        // The tree opens with the frame's code selected. Codes and nodes share their positions, so
        // the index of the code is also the index of the node.
        QCOMPARE(window.TreeKLADR->currentItem(), window.NodeAt(window.Codes().indexOf("7601600000000")));
        QCOMPARE(window.width(), frame.width());
        // The width follows the frame, which is 300 wide, while the height is the tree's own and
        // has nothing to do with the frame's 24.
        QCOMPARE(window.height(), 300);

        // Choosing the next node: the frame takes it and the button comes up.
        QVERIFY(window.SelectNext());
        // The next node comes from the tree order, which goes by name: after the district stands
        // Золоторучье with 300, not the locality with 100.
        QCOMPARE(reported, QStringLiteral("7601600000300"));
        QCOMPARE(frame.GetKLADR(), QStringLiteral("7601600000300"));
        QCOMPARE(frame.GetAddress(), QStringLiteral("Угличский р-н, Золоторучье с"));
        QVERIFY(!frame.sbViewTree->isChecked());

        // A press on the button while it is down (the tree just closed) only releases it.
        frame.sbViewTree->setChecked(true);
        QTest::mousePress(frame.sbViewTree, Qt::LeftButton);
        QVERIFY(!frame.sbViewTree->isChecked());
        window.hide();

        // The tree outlives a frame that opened it: walking on reports to no one.
        {
            // This frame is destroyed at the closing brace while the window it opened is still
            // showing, which is the case the checks after the block need.
            TfrmKLADR gone;
            gone.Tree = &window;
            QTest::mousePress(gone.sbViewTree, Qt::LeftButton);
            QVERIFY(window.isVisible());
        }
        // PopupButton clears itself when its button is destroyed, so the tree is not left with a
        // pointer to a dead widget.
        QVERIFY(!window.PopupButton);
        window.hide();
        // The step still moves to another node and succeeds; what matters is that it does not call
        // into the frame that is gone.
        QVERIFY(window.SelectNext());
    }

    // Clicks as the window system delivers them while the tree is open: a click on the button
    // closes the tree and leaves the button up, the next click opens it again, and a click
    // elsewhere closes the tree and releases the button too.
    void buttonClickClosesOpenTreeAndNextClickReopensIt() {
        TfrmTreeKLADR window;
        window.BuildTree(std::vector<KladrEntry>{Entry("Край", "7700000000000", "0"),
                                                 Entry("Район р-н", "7700100000000", "0")});
        TfrmKLADR frame;
        frame.Tree = &window;
        frame.resize(300, 24);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        // Clicks go to the native window instead of a single widget, so Qt itself decides whether
        // the open tree or the frame receives them.
        QWindow* host = frame.windowHandle();
        // geometry() is relative to the parent widget, so this point is right for the window as
        // long as the button lies directly in the frame.
        const QPoint button = frame.sbViewTree->geometry().center();
        const auto click = [&](const QPoint& at) {
            QCursor::setPos(host->mapToGlobal(at)); // where the window system's cursor would be
            QTest::mouseClick(host, Qt::LeftButton, {}, at);
            // Runs the events the click has queued, so the checks that follow see the final state
            // of window and button.
            QCoreApplication::processEvents();
        };

        click(button);
        QVERIFY(window.isVisible());
        QVERIFY(frame.sbViewTree->isChecked());
        click(button);
        QVERIFY(!window.isVisible());
        QVERIFY(!frame.sbViewTree->isChecked());
        // Closing also clears the link to the button, so the next click starts from the same state
        // as the very first one.
        QVERIFY(!window.PopupButton);
        click(button);
        QVERIFY(window.isVisible());
        QVERIFY(frame.sbViewTree->isChecked());
        click(frame.edAddress->geometry().center());
        QVERIFY(!window.isVisible());
        QVERIFY(!frame.sbViewTree->isChecked());
    }

    void codeListShowsTreeAndSavesIt() {
        TfrmKLADRs dialog;
        dialog.Tree = &tree_;
        // Called directly, so the list is filled without showing the dialog. Row i stands for node
        // i, with the address text in column 0 and the code in column 1.
        dialog.FormShow();
        QCOMPARE(dialog.vle->rowCount(), tree_.NodeCount());
        QCOMPARE(dialog.vle->item(1, 0)->text(), QStringLiteral("Дядьково д"));
        QCOMPARE(dialog.vle->item(1, 1)->text(), QStringLiteral("7600000100100"));

        QTemporaryDir folder;
        const QString target = folder.filePath(QStringLiteral("list.txt"));
        FileDialogRequest asked;
        // The replacement answers at once with the target file, so no dialog waits for a user, and
        // it keeps a copy of the request for the checks below. The former handler must be put
        // back, or later callers would get this lambda with references to dead variables.
        const FileChooserHandler previous = SetFileChooserHandler([&](const FileDialogRequest& request) {
            asked = request;
            return QStringList{target};
        });
        QVERIFY(dialog.btSaveClick());
        SetFileChooserHandler(previous);
        // The suggested file name begins with the text of the first node, here the city and not
        // the region.
        QVERIFY(asked.startPath.endsWith(QStringLiteral("Ярославль г (Кладеры объектов)")));
        QCOMPARE(asked.defaultSuffix, QStringLiteral("txt"));

        QFile file(target);
        // Opened without the Text flag, so the line ends arrive as they were written and can be
        // counted.
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith(EncodeCp1251(u"Ярославль г=7600000100000\r\nДядьково д=7600000100100\r\n")));
        // One line end for each node means that the last line is closed too.
        QCOMPARE(bytes.count("\r\n"), tree_.NodeCount());
    }

private:
    // Declared before the tree, so it is created first and destroyed last, after the tree that was
    // built from it.
    Tdmk classifier_;
    TfrmTreeKLADR tree_;
};

// Creates an application object before the tests run, which the widgets here can't do without.
QTEST_MAIN(TestKladr)
#include "tst_kladr.moc"
