// The map-service comparison of the objects tab against a local stand-in of the service: what a
// reply shows and writes for an object, and what it is refused.
#include "tests/fixtures/AdministratorSession.h"
#include "BuildingTabFixture.h"
#include "building/formGetInetData.h"
#include "tests/exchange/MapServiceServer.h"

#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

namespace {

// Percent-encoding turns the colons of a number into %3A, so 76:01:0000001:0001 is answered under
// /plots/76%3A01%3A0000001%3A0001.
QString objectPath(const char* number) {
    return QStringLiteral("/plots/") + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(number)));
}

const char* const kObject1 = "76:01:0000001:0001";

} // namespace

// Each test calls start() with the reply for object 1, then compares the dialog's boxes with what
// is stored in Buildings. cleanup() runs after every test, also after a failed one.
class TestBuildingInetData : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void comparesTheObjectAndWritesTheTickedValues();
    void valuesThatAreNoValuesAreNeverWritten();
    void restrictedUserWritesNothing();

private:
    void start(const QByteArray& reply, bool restricted = false);
    // The service's value stands in the box whose name ends in 2: "Area" reads edArea2. The box
    // without the 2 holds the object's own value.
    QString right(const char* name) const {
        return dlg->Box(QStringLiteral("ed") + QLatin1String(name) + QStringLiteral("2"))->text();
    }
    // Reads object 1 from the database itself, so a value counts as written only once it is
    // stored.
    QVariant column(const char* column) const {
        return f.scalar(QStringLiteral("SELECT [%1] FROM Buildings WHERE ID = 1").arg(QLatin1String(column)));
    }

    BuildingTabFixture f;
    std::unique_ptr<MapServiceServer> server;
    // Created anew by start() with WndMain as its parent; cleanup() only forgets the pointer and
    // does not delete the dialog.
    TfrmGetInetData* dlg = nullptr;
};

void TestBuildingInetData::start(const QByteArray& reply, bool restricted) {
    f.start();
    SettleProgramAccount(restricted);
    server = std::make_unique<MapServiceServer>();
    server->SetJson(objectPath(kObject1), reply);
    // RequestFormat is shared state outside this class, so it is emptied before the address of
    // this test's server is put into URL.txt.
    RequestFormat.clear();
    QFile file(f.dir.filePath(QStringLiteral("URL.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(server->Format().toUtf8());
    // Closing flushes the text to disk before the dialog is pointed at the folder.
    file.close();
    dlg = new TfrmGetInetData(WndMain);
    dlg->ProgramFolder = f.dir.path();
    frmBuildings->tbGetInetInfoClick();
    // The query finishes in the event loop, which this wait keeps running; the boxes are compared
    // only afterwards.
    QTRY_VERIFY(!dlg->IsQuerying());
    QCOMPARE(dlg->edCadastralNo->text(), QString::fromLatin1(kObject1));
}

void TestBuildingInetData::cleanup() {
    dlg = nullptr;
    f.stop();
    // The server goes after the fixture, so it is still there while the windows that query it are
    // taken down.
    server.reset();
    SettleProgramAccount(ProjectAccount::Administrator);
}

void TestBuildingInetData::comparesTheObjectAndWritesTheTickedValues() {
    start(QStringLiteral(
              R"({"feature":{"attrs":{"OKS_TYPE_ONLINE":"building","AREA_VALUE":1.5,"AREA_UNIT":"059",)"
              R"("YEAR_BUILT":"1985","OKS_YEAR_USED":"1987","OKS_FLOORS":"5","OKS_U_FLOORS":"1",)"
              R"("OKS_ELEMENTS_CONSTRUCT":"061001001001, 061001002000","CAD_COST":1250.5,"CAD_UNIT":"384",)"
              R"("DISTRICT_TYPE":"р-н","OBJECT_DISTRICT":"Ярославский","PLACE_TYPE":"г","OBJECT_PLACE":"Ярославль",)"
              R"("STREET_TYPE":"ул","OBJECT_STREET":"Мира","OBJECT_HOUSE":"5","OBJECT_APARTMENT":"12",)"
              R"("OBJECT_ADDRESS":"обл. Ярославская, ул. 'Мира'"}}})")
              .toUtf8());
    QCOMPARE(dlg->Box(QStringLiteral("edObjectTypeName"))->text(), QStringLiteral("Помещение"));
    QCOMPARE(dlg->Box(QStringLiteral("edWall"))->text(), QStringLiteral("Кирпичные"));
    // Units scale the numbers: 1.5 with unit 059 shows as 15000, and 1250.5 with unit 384 as
    // 1250500. Several wall codes become names joined by a comma.
    const QStringList shown{right("ObjectTypeName"), right("Area"), right("YearBuilt"), right("Wall"), right("Cost"),
                            right("District"), right("City"), right("Street"), right("Dom")};
    QCOMPARE(shown, (QStringList{"Здание", "15000", "1985", "Кирпичные, Деревянные", "1250500", "р-н Ярославский",
                                 "г. Ярославль", "ул. Мира", "д. 5, кв. 12"}));
    QCOMPARE(dlg->Box(QStringLiteral("edAddressNote2"))->toolTip(), QStringLiteral("обл. Ярославская, ул. 'Мира'"));
    QCOMPARE(dlg->Box(QStringLiteral("edFloors2"))->toolTip(), QString());

    dlg->btReplace->click();
    const QVariantList written{column("ObjectTypeID"), column("Area"),  column("YearBuilt"), column("YearUsed"),
                               column("Floors"),       column("Wall"),  column("Cost"),      column("District"),
                               column("City"),         column("Locality"), column("Street"), column("Dom"),
                               column("AddressNote")};
    // The missing locality stays NULL, and the quotes in the address note are stored unchanged.
    QCOMPARE(written, (QVariantList{3, 15000.0, 1985, 1987, QStringLiteral("5"), QStringLiteral("Кирпичные, Деревянные"),
                                    1250500.0, QStringLiteral("р-н Ярославский"), QStringLiteral("г. Ярославль"),
                                    QVariant(), QStringLiteral("ул. Мира"), QStringLiteral("д. 5, кв. 12"),
                                    QStringLiteral("обл. Ярославская, ул. 'Мира'")}));
    // After writing, the dialog has moved on to the next object.
    QCOMPARE(dlg->edCadastralNo->text(), QStringLiteral("76:02:0000001:0002"));
}

void TestBuildingInetData::valuesThatAreNoValuesAreNeverWritten() {
    const QString longWall = QStringLiteral("061001007005,").repeated(5);
    // This reply has its fields at the top level, without the feature and attrs wrapping of the
    // other test, and is read all the same.
    start(QStringLiteral(R"({"OKS_TYPE_ONLINE":"garage","AREA_VALUE":70,"AREA_UNIT":"999",)"
                         R"("YEAR_BUILT":"1985); DROP TABLE Buildings; --","OKS_YEAR_USED":"неопр",)"
                         R"("OKS_ELEMENTS_CONSTRUCT":"999999999999, 061001009000","CAD_COST":"1e3 OR 1=1",)"
                         R"("CAD_UNIT":"383"})")
              .toUtf8());
    // An unknown kind and a malformed building year are shown as received, though neither is
    // written. The values compared below leave their boxes empty, and of the two wall codes only
    // the known one gives a name.
    QCOMPARE(right("ObjectTypeName"), QStringLiteral("garage"));
    QCOMPARE(right("YearBuilt"), QStringLiteral("1985); DROP TABLE Buildings; --"));
    QCOMPARE((QStringList{right("Area"), right("YearUsed"), right("Wall"), right("Cost")}),
             (QStringList{"", "", "Металлические", ""}));
    dlg->btReplace->click();
    QCOMPARE(column("ObjectTypeID").toInt(), 4); // an unknown kind writes no kind
    QVERIFY(column("YearBuilt").isNull());
    QCOMPARE(column("Area").toDouble(), 50.0);
    QCOMPARE(column("Cost").toDouble(), 1000000.0);
    QCOMPARE(column("Wall").toString(), QStringLiteral("Металлические"));
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM Buildings")).toInt(), 7);

    // Wall names stop before the column's 150 characters.
    dlg->close();
    server->SetJson(objectPath(kObject1), (R"({"OKS_ELEMENTS_CONSTRUCT":")" + longWall + R"("})").toUtf8());
    // Replacing moved the dialog to another object, so object 1 is selected again before the
    // second query.
    f.objects().locateKey(1);
    frmBuildings->tbGetInetInfoClick();
    QTRY_VERIFY(!dlg->IsQuerying());
    // Five codes arrive, but each name has 43 characters: three with separators make 133, and a
    // fourth would make 178.
    QCOMPARE(right("Wall"), QStringList(3, QStringLiteral("Из унифицированных железобетонных элементов"))
                                .join(QStringLiteral(", ")));
}

void TestBuildingInetData::restrictedUserWritesNothing() {
    start(R"({"OKS_TYPE_ONLINE":"building","AREA_VALUE":70,"AREA_UNIT":"055"})", true);
    QCOMPARE(right("Area"), QStringLiteral("70"));
    QVERIFY(!dlg->btReplace->isEnabled() && !dlg->btReplaceAll->isEnabled());
    // A disabled button ignores click(), so the handlers are called directly: they must refuse by
    // themselves.
    dlg->btReplaceClick();
    dlg->btReplaceAllClick();
    // Replacing all may still be running after its handler returns, so the wait comes before the
    // columns are read. A write would have changed the area from 50 to 70 and the kind from 4 to
    // 3.
    QTRY_VERIFY(!dlg->IsQuerying() && !dlg->IsReplaceAllRunning());
    QCOMPARE(column("Area").toDouble(), 50.0);
    QCOMPARE(column("ObjectTypeID").toInt(), 4);
}

QTEST_MAIN(TestBuildingInetData)
#include "tst_building_inet_data.moc"
