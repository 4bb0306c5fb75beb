/*
 * Exercises the typed view of a cadastral XML list: XML is parsed, its nodes are bound to types,
 * and the values are read back through accessors. One test walks a whole list loaded from a
 * fixture. The others mostly parse small inline documents, where one deviation at a time can be
 * put in and its result pinned. Expected failures are caught as message text and compared, so the
 * wording of the messages is part of the tested contract. The last test takes the opposite
 * direction and writes through the same accessors, then reads the result back.
 */
#include "common/xml/ListForRating.h"
#include "common/xml/XMLDocument.h"

#include "XMLFailure.h"

#include <QTest>

namespace {

// The loaded document is a temporary here, so the tests rely on the returned node staying usable
// after this call ends.
TXMLNode documentElement(const QByteArray& xml) {
    return TXMLNode::DocumentElement(LoadXMLDocumentFromData(xml));
}

// Parses afresh on every call, so changes made through one result do not reach another. The root's
// tag need not match T: the tests bind roots named P, Z, L or A and care about the content.
template <class T> T bound(const QByteArray& xml) {
    return documentElement(xml).Bind<T>();
}

// Holds several special cases at once: Name occurs twice, Category has a child element in place of
// text, CadastralBlock is CDATA with angle brackets inside, three inner numbers give valid indexes
// 0 to 2, and CadastralCost has attributes but no child elements. Several tests depend on these
// details, so an edit here can break more than one of them.
const QByteArray kParcel = R"(<Parcel CadastralNumber="52:18:0060201:12">
  <Name>Сад</Name>
  <Name>второе имя</Name>
  <Category><Code>003</Code></Category>
  <CadastralBlock><![CDATA[52:18:<0060201>]]></CadastralBlock>
  <InnerCadastralNumbers>
    <CadastralNumber>1</CadastralNumber><CadastralNumber>2</CadastralNumber><CadastralNumber>3</CadastralNumber>
  </InnerCadastralNumbers>
  <CadastralCost Value="100" Unit="383"/>
  <FacilityCadastralNumber><CadastralNumber>52:1:2:3</CadastralNumber><Purpose>дорога</Purpose></FacilityCadastralNumber>
</Parcel>)";

} // namespace

// Qt Test runs the private slots in declaration order and feeds numbers() and booleans() the rows
// of the slot with the same name plus _data. There are no data members, so no test depends on what
// another one left behind.
class TestXMLBinding : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void wholeListReadsThroughTheModel();
    void textMembers();
    void absentMembersReadEmptyWithoutGrowingTheDocument();
    void numbers_data();
    void numbers();
    void booleans_data();
    void booleans();
    void malformedContentFails();
    void listsIndexAndBindTheirItems();
    void derivedTypesAnswerBothInterfaces();
    void writersCreateWhatIsMissing();
};

// A list with one object of each kind, written as a real list would be: each member read through
// its generated accessor, so a tag spelt differently from the document's is caught.
void TestXMLBinding::wholeListReadsThroughTheModel() {
    // TEST_SOURCE_DIR has to be a string literal supplied by the build, because it is joined to
    // the path at compile time. The values expected below are those of this fixture, so the two
    // must be edited together.
    const IXMLListForRating root =
        LoadListForRating(QStringLiteral(TEST_SOURCE_DIR "/fixtures/list_objects.xml"));
    // Stops the test here if loading gave a null root, since member access on a null node raises
    // an error.
    QVERIFY(!root.IsNull());
    QCOMPARE(root.Version(), QStringLiteral("04"));
    const IXMLListForRating_ListInfo info = root.ListInfo();
    QCOMPARE(info.GUID(), QStringLiteral("A1B2C3D4-0000-1111-2222-333344445555"));
    QCOMPARE(info.Categories().Count(), 2);
    // Indexes count from zero, so 1 is the second of the two categories.
    QCOMPARE(info.Categories().Category(1), QStringLiteral("003002000000"));
    // Quantity is read as an unsigned number, hence the 7u to compare like with like.
    QCOMPARE(info.Quantity(), 7u);
    const IXMLListForRating_Objects objects = root.Objects();

    const IXMLtBuilding building = objects.Buildings().Building(0);
    QCOMPARE(building.DateCreated(), QStringLiteral("2012-05-14"));
    QCOMPARE(building.ParentCadastralNumbers().CadastralNumber(0), QStringLiteral("76:23:0010101:3"));
    QCOMPARE(building.AssignationBuilding(), QStringLiteral("204002000000"));
    QCOMPARE(building.ElementsConstruct().Count(), 2);
    QCOMPARE(building.ElementsConstruct().Material(1).Wall(), QStringLiteral("052"));
    QCOMPARE(building.ExploitationChar().YearUsed(), 1977);
    QCOMPARE(building.Floors().UndergroundFloors(), QStringLiteral("1"));
    // Areas and costs are read as text, so the decimals compare exactly as the document spells
    // them, with no rounding.
    QCOMPARE(building.Area(), QStringLiteral("3120.4"));
    const IXMLtAddress address = building.Location();
    QCOMPARE(address.AddressOrLocation(), QStringLiteral("1"));
    QCOMPARE(address.OKATO(), QStringLiteral("78401000000"));
    QCOMPARE(address.PostalCode(), QStringLiteral("150000"));
    QCOMPARE(address.City().Name(), QStringLiteral("Ярославль"));
    QCOMPARE(address.Level1().Value(), QStringLiteral("5"));
    QCOMPARE(address.Apartment().Type(), QStringLiteral("кв"));
    QCOMPARE(building.ObjectPermittedUses().ObjectPermittedUse(0), QStringLiteral("Многоквартирный дом"));
    QCOMPARE(building.CadastralCost().Value(), QStringLiteral("48123456.78"));
    QCOMPARE(building.CadastralCost().DateValuation(), QStringLiteral("2014-01-01"));
    QCOMPARE(building.CadastralCost().DocNumber(), QStringLiteral("12-п"));
    // The encumbrance hangs on the sub-building, not on the building itself, so this also covers a
    // list nested inside an item of another list.
    const IXMLtEncumbranceOKS lease = building.SubBuildings().SubBuilding(0).Encumbrances().Encumbrance(0);
    QCOMPARE(building.SubBuildings().SubBuilding(0).Area(), QStringLiteral("15.5"));
    QCOMPARE(lease.Name(), QStringLiteral("Аренда"));
    QCOMPARE(lease.Registration().RightNumber(), QStringLiteral("76-76/001-1/2013-1"));
    QCOMPARE(lease.Registration().RegistrationDate(), QStringLiteral("2013-02-01"));
    QCOMPARE(lease.Document().CodeDocument(), QStringLiteral("558203000000"));
    QCOMPARE(lease.Document().Date(), QStringLiteral("2013-01-15"));
    QCOMPARE(building.FlatsCadastralNumbers().Count(), 2);
    QCOMPARE(building.CulturalHeritage().InclusionEGROKN().NameCultural(), QStringLiteral("Дом купца"));
    QCOMPARE(building.CulturalHeritage().RequirementsEnsure(), QStringLiteral("сохранить фасад"));

    const IXMLtConstruction construction = objects.Constructions().Construction(0);
    QCOMPARE(construction.AssignationName(), QStringLiteral("Газопровод"));
    QCOMPARE(construction.KeyParameters().Count(), 2);
    QCOMPARE(construction.KeyParameters().KeyParameter(1).Value(), QStringLiteral("0.3"));
    QCOMPARE(construction.SubConstructions().SubConstruction(0).NumberRecord(), QStringLiteral("2"));
    // A sub-construction has a single KeyParameter, while the construction above holds an indexed
    // KeyParameters list.
    QCOMPARE(construction.SubConstructions().SubConstruction(0).KeyParameter().Value(),
             QStringLiteral("100"));
    QCOMPARE(construction.FacilityCadastralNumber().CadastralNumber(), QStringLiteral("76:23:0000000:901"));
    QCOMPARE(construction.FacilityCadastralNumber().Purpose(), QStringLiteral("линейный объект"));

    QCOMPARE(objects.Uncompleteds().Uncompleted(0).DegreeReadiness(), 40);

    const IXMLtFlat flat = objects.Flats().Flat(0);
    QCOMPARE(flat.CadastralNumberOKS(), QStringLiteral("76:23:0010101:55"));
    QCOMPARE(flat.ParentOKS().ExploitationChar().YearBuilt(), 1975);
    // The outer Floors is the container and the inner one its member of the same name;
    // UndergroundFloors, read above for the building, is its sibling.
    QCOMPARE(flat.ParentOKS().Floors().Floors(), QStringLiteral("5"));
    QCOMPARE(flat.Assignation().AssignationType(), QStringLiteral("205001000000"));
    // An absent flag raises an error instead of reading as false, so a false result shows that the
    // member was really found in the document.
    QCOMPARE(flat.Assignation().TotalAssets(), false);
    QCOMPARE(flat.Assignation().AuxiliaryFlat(), true);
    QCOMPARE(flat.PositionInObject().Levels().Count(), 2);
    QCOMPARE(flat.PositionInObject().Levels().Level(0).Position().Description(), QStringLiteral("квартира"));
    QCOMPARE(flat.PositionInObject().Levels().Level(1).Number(), QStringLiteral("4"));
    QCOMPARE(flat.SubFlats().SubFlat(0).Area(), QStringLiteral("2.5"));

    const IXMLtCarParkingSpace space = objects.CarParkingSpaces().CarParkingSpace(0);
    QCOMPARE(space.Area(), QStringLiteral("13.25"));
    QCOMPARE(space.PositionInObject().Type(), QStringLiteral("04"));
    QCOMPARE(space.PositionInObject().Position().NumberOnPlan(), QStringLiteral("М-7"));
    QCOMPARE(space.UnitedCadastralNumber().CadastralNumber(), QStringLiteral("76:23:0010101:300"));

    const IXMLtUnifiedComplex complex = objects.UnifiedRealEstateComplex().UnifiedComplex(0);
    // This CadastralNumber takes no index, unlike the one under the building's
    // ParentCadastralNumbers: the same tag is bound to a different type depending on its parent.
    QCOMPARE(complex.ParentCadastralNumbers().CadastralNumber(), QStringLiteral("76:23:0000000:999"));
    QCOMPARE(complex.Locations().Other(), QStringLiteral("вдоль дороги"));
    QCOMPARE(complex.CompositionENK().CadastralNumber(1), QStringLiteral("76:23:0000000:900"));

    const IXMLtParcel parcel = objects.Parcels().Parcel(0);
    QCOMPARE(parcel.DateCreated(), QStringLiteral("2005-11-30"));
    QCOMPARE(parcel.ObjectType(), QStringLiteral("002001001000"));
    QCOMPARE(parcel.Area().Inaccuracy(), QStringLiteral("17"));
    // The lower-case first letter is the tag's own spelling. Since tags are matched by letter
    // case, renaming the accessor's tag to InBounds would make this read empty.
    QCOMPARE(parcel.Location().inBounds(), QStringLiteral("1"));
    QCOMPARE(parcel.Location().Placed(), QStringLiteral("0"));
    QCOMPARE(parcel.Location().Elaboration().ReferenceMark(), QStringLiteral("школа"));
    QCOMPARE(parcel.Location().Elaboration().Direction(), QStringLiteral("на север"));
    QCOMPARE(parcel.Location().Address().District().Type(), QStringLiteral("р-н"));
    // Here Category is a leaf with text. In kParcel it wraps a Code element, and there the same
    // accessor raises an error.
    QCOMPARE(parcel.Category(), QStringLiteral("003002000000"));
    QCOMPARE(parcel.Utilization().Utilization(), QStringLiteral("142002000000"));
    QCOMPARE(parcel.Utilization().LandUse(), QStringLiteral("2.1"));
    QCOMPARE(parcel.Utilization().PermittedUseText(), QStringLiteral("малоэтажная застройка"));
    const IXMLtNaturalObject nature = parcel.NaturalObjects().NaturalObject(0);
    QCOMPARE(nature.Kind(), QStringLiteral("101002000000"));
    QCOMPARE(nature.ForestUse(), QStringLiteral("101"));
    QCOMPARE(nature.ForestEncumbrances().ForestEncumbrance(1), QStringLiteral("охранная зона"));
    QCOMPARE(nature.WaterObject(), QStringLiteral("пруд"));
    QCOMPARE(parcel.CadastralCost().DocName(), QStringLiteral("постановление"));
    const IXMLtSubParcel part = parcel.SubParcels().SubParcel(0);
    QCOMPARE(part.Area().Area(), QStringLiteral("15"));
    QCOMPARE(part.Encumbrances().Encumbrance(0).CadastralNumberRestriction(),
             QStringLiteral("76:23:0010101:4"));
    const IXMLtZoneAndTerritory zone = parcel.ZonesAndTerritories().ZoneAndTerritory(0);
    QCOMPARE(zone.Description(), QStringLiteral("водоохранная зона"));
    QCOMPARE(zone.FullPartly(), true);
    QCOMPARE(zone.Document().IssueOrgan(), QStringLiteral("управление"));
    const IXMLtSupervisionEvent event = parcel.GovernmentLandSupervision().SupervisionEvent(0);
    QCOMPARE(event.Agency(), QStringLiteral("Росреестр"));
    QCOMPARE(event.ResultsEvent().AvailabilityViolations(), true);
    QCOMPARE(event.ResultsEvent().IdentifiedViolations().TypeViolations(), QStringLiteral("самозахват"));
    QCOMPARE(event.Elimination().EliminationMark(), false);
    QCOMPARE(event.Elimination().EliminationAgency(), QStringLiteral("суд"));
    QCOMPARE(parcel.SurveyingProject().SurveyProjectNum(), QStringLiteral("ПМ-4"));
    QCOMPARE(parcel.HiredHouse().MunicipalHouse().ActBuilding(), true);
    QCOMPARE(parcel.HiredHouse().MunicipalHouse().ContractBuilding().ContractName(),
             QStringLiteral("договор 5"));
    QCOMPARE(parcel.HiredHouse().OwnerHouse().OwnerDecision(), false);
    QCOMPARE(parcel.LimitedCirculation().RightNumber(), QStringLiteral("76-01/2005-9"));
}

// Covers the sources a text member can come from: CadastralNumber is an attribute, Name a child
// element, and CadastralBlock a CDATA section whose angle brackets must arrive as plain
// characters.
void TestXMLBinding::textMembers() {
    const IXMLtParcel parcel = bound<TXMLtParcel>(kParcel);
    QCOMPARE(parcel.CadastralNumber(), QStringLiteral("52:18:0060201:12"));
    QCOMPARE(parcel.Name(), QStringLiteral("Сад")); // the first of two
    QCOMPARE(parcel.CadastralBlock(), QStringLiteral("52:18:<0060201>"));
    // Tags are matched with their letter case.
    QCOMPARE(bound<TXMLtLocation>("<Location><InBounds>1</InBounds></Location>").inBounds(), QString());
    // Text is kept exactly, blanks and a decimal comma included.
    QCOMPARE(bound<TXMLtFlat>("<Flat><Area> 45,3 </Area></Flat>").Area(), QStringLiteral(" 45,3 "));
}

// Reading must never create what it looks for. The second pass repeats the reads because an
// element created by the first would make Exists() true, and the checks after the loop look for
// leftovers in the parcel itself.
void TestXMLBinding::absentMembersReadEmptyWithoutGrowingTheDocument() {
    const IXMLtParcel parcel = bound<TXMLtParcel>("<Parcel/>");
    for (int pass = 0; pass < 2; ++pass) {
        QCOMPARE(parcel.CadastralNumber(), QString());
        QCOMPARE(parcel.ObjectType(), QString());
        // Neither Location nor Address is in the document, yet the chain gives a usable handle:
        // IsNull() is false, Exists() is false, and its members read as empty. Callers can
        // therefore chain accessors without testing every step.
        const IXMLtAddress address = parcel.Location().Address();
        QVERIFY(!address.IsNull());
        QVERIFY(!address.Exists());
        QCOMPARE(address.KLADR(), QString());
        QCOMPARE(address.Street().Name(), QString());
        QCOMPARE(address.Level1().Value(), QString());
        QCOMPARE(parcel.InnerCadastralNumbers().Count(), 0);
        QCOMPARE(parcel.SubParcels().Count(), 0);
    }
    // No child and no attribute has appeared after two passes. FindChildNode differs from the
    // typed accessors in that it gives a null node for a missing child.
    QCOMPARE(parcel.ChildNodes().Count(), 0);
    QVERIFY(!parcel.HasAttribute("CadastralNumber"));
    QVERIFY(parcel.FindChildNode("Location").IsNull());
    // A cost with only its attributes reads its nine elements as empty texts.
    const IXMLtCadastralCostExt cost = bound<TXMLtParcel>(kParcel).CadastralCost();
    QCOMPARE(cost.Value(), QStringLiteral("100"));
    QCOMPARE(cost.DocName(), QString());
}

void TestXMLBinding::numbers_data() {
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<qint64>("expected");
    QTest::addColumn<QString>("error");
    // Three failures are told apart: nothing to convert, text that is no whole number, and a
    // number outside the target's range. The placeholder takes the name of the target type.
    const QString null = QStringLiteral("Could not convert variant of type (Null) into type (%1)");
    const QString text = QStringLiteral("Could not convert variant of type (OleStr) into type (%1)");
    const QString overflow =
        QStringLiteral("Overflow while converting variant of type (OleStr) into type (%1)");
    // Integer is the signed 32-bit range, -2147483648 to 2147483647, and LongWord the unsigned
    // one, 0 to 4294967295. The rows below test the edges of both.
    const QString i = QStringLiteral("Integer"), u = QStringLiteral("LongWord");

    QTest::newRow("attribute") << QByteArray("<E YearBuilt='1975'/>") << 1975LL << QString();
    QTest::newRow("blanks and sign") << QByteArray("<E YearBuilt=' -7 '/>") << -7LL << QString();
    QTest::newRow("lowest") << QByteArray("<E YearBuilt='-2147483648'/>") << -2147483648LL << QString();
    QTest::newRow("zero") << QByteArray("<E YearBuilt='0'/>") << 0LL << QString();
    // The element has another attribute but not YearBuilt. A missing number fails as null, where a
    // missing text would read as empty; the next row shows that an empty attribute counts as null
    // too.
    QTest::newRow("absent") << QByteArray("<E YearUsed='1'/>") << 0LL << null.arg(i);
    QTest::newRow("empty") << QByteArray("<E YearBuilt=''/>") << 0LL << null.arg(i);
    QTest::newRow("letters") << QByteArray("<E YearBuilt='19x5'/>") << 0LL << text.arg(i);
    QTest::newRow("fraction") << QByteArray("<E YearBuilt='1975.5'/>") << 0LL << text.arg(i);
    // One more than the largest Integer, 2147483647.
    QTest::newRow("too big") << QByteArray("<E YearBuilt='2147483648'/>") << 0LL << overflow.arg(i);
    // Too large even for 64 bits. It must still be reported as overflow and not as text that is no
    // number.
    QTest::newRow("far too big") << QByteArray("<E YearBuilt='99999999999999999999999'/>") << 0LL
                                 << overflow.arg(i);
    // The largest LongWord, with a leading blank that the conversion has to skip.
    QTest::newRow("unsigned leaf") << QByteArray("<I><Quantity> 4294967295</Quantity></I>") << 4294967295LL
                                   << QString();
    // A negative value must be refused as overflow. A plain cast would wrap -1 round to
    // 4294967295.
    QTest::newRow("unsigned negative")
        << QByteArray("<I><Quantity>-1</Quantity></I>") << 0LL << overflow.arg(u);
    QTest::newRow("unsigned too big")
        << QByteArray("<I><Quantity>4294967296</Quantity></I>") << 0LL << overflow.arg(u);
    QTest::newRow("unsigned empty leaf") << QByteArray("<I><Quantity/></I>") << 0LL << null.arg(u);
    QTest::newRow("integer leaf") << QByteArray("<U><DegreeReadiness>75</DegreeReadiness></U>") << 75LL
                                  << QString();
}

void TestXMLBinding::numbers() {
    QFETCH(QByteArray, xml);
    QFETCH(qint64, expected);
    QFETCH(QString, error);
    const TXMLNode node = documentElement(xml);
    // Wide enough for both the signed and the unsigned results, so 4294967295 and -2147483648 are
    // kept unchanged.
    qint64 value = 0;
    const QString failure = failureOf([&] {
        if (node.NodeName() == QLatin1String("E")) value = node.Bind<TXMLtExploitationChar>().YearBuilt();
        if (node.NodeName() == QLatin1String("I")) value = node.Bind<TXMLListForRating_ListInfo>().Quantity();
        if (node.NodeName() == QLatin1String("U")) value = node.Bind<TXMLtUncompleted>().DegreeReadiness();
    });
    // An empty error column means the read must succeed, since failureOf returns an empty string
    // when nothing is raised.
    QCOMPARE(failure, error);
    QCOMPARE(value, expected);
}

// Words are accepted in any letter case and numbers count as true unless zero, so -1 is true and
// 0.0 is false. Other words, nan, inf and an empty element are errors, not false.
void TestXMLBinding::booleans_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<bool>("fails");
    QTest::newRow("true") << QByteArray("<FullPartly>true</FullPartly>") << true << false;
    QTest::newRow("TRUE") << QByteArray("<FullPartly>TRUE</FullPartly>") << true << false;
    QTest::newRow("False") << QByteArray("<FullPartly>False</FullPartly>") << false << false;
    QTest::newRow("0") << QByteArray("<FullPartly>0</FullPartly>") << false << false;
    QTest::newRow("1") << QByteArray("<FullPartly>1</FullPartly>") << true << false;
    QTest::newRow("-1") << QByteArray("<FullPartly>-1</FullPartly>") << true << false;
    QTest::newRow("0.0") << QByteArray("<FullPartly>0.0</FullPartly>") << false << false;
    QTest::newRow("yes") << QByteArray("<FullPartly>yes</FullPartly>") << false << true;
    QTest::newRow("nan") << QByteArray("<FullPartly>nan</FullPartly>") << false << true;
    QTest::newRow("inf") << QByteArray("<FullPartly>inf</FullPartly>") << false << true;
    QTest::newRow("empty") << QByteArray("<FullPartly/>") << false << true;
    // With no content, what remains is the FullPartly attribute that booleans() puts on the root,
    // and it must not stand in for the missing child element.
    QTest::newRow("attribute is no member") << QByteArray() << false << true;
}

void TestXMLBinding::booleans() {
    QFETCH(QByteArray, content);
    QFETCH(bool, expected);
    QFETCH(bool, fails);
    // The attribute says true in every row, so an accessor that wrongly fell back on it would
    // return true where a failure is expected.
    const auto zone = bound<TXMLtZoneAndTerritory>("<Z FullPartly='true'>" + content + "</Z>");
    bool value = false;
    const QString failure = failureOf([&] { value = zone.FullPartly(); });
    QCOMPARE(!failure.isEmpty(), fails);
    // The source type in the middle of the message is left unchecked, because the rows fail for
    // different reasons; the target type must be Boolean.
    if (fails)
        QVERIFY(failure.startsWith(QStringLiteral("Could not convert variant of type (")) &&
                failure.endsWith(QStringLiteral(") into type (Boolean)")));
    // In the failing rows this confirms that value kept its initial false.
    QCOMPARE(value, expected);
}

// Separates the ways a read can fail: a leaf with element content, an index out of range, and a
// null handle.
void TestXMLBinding::malformedContentFails() {
    const IXMLtParcel parcel = bound<TXMLtParcel>(kParcel);
    // Category holds a Code element, so it has no text of its own to return.
    QCOMPARE(failureOf([&] { parcel.Category(); }),
             QStringLiteral("Element \"Category\" does not contain a single text node"));
    // Text on both sides of a child element is refused as a whole; neither the first piece nor a
    // joined "ac" is returned. The next case puts the child element first.
    QCOMPARE(failureOf([] { bound<TXMLtParcel>("<P><Name>a<b/>c</Name></P>").Name(); }),
             QStringLiteral("Element \"Name\" does not contain a single text node"));
    QCOMPARE(failureOf([] { bound<TXMLtParcel>("<P><Name><b/>c</Name></P>").Name(); }),
             QStringLiteral("Element \"Name\" does not contain a single text node"));
    // List items read by index follow the same rule as single leaves, and the message names the
    // item's tag.
    QCOMPARE(failureOf([] {
                 bound<TXMLtCadastralNumbers>("<L><CadastralNumber><x/></CadastralNumber></L>").Items(0);
             }),
             QStringLiteral("Element \"CadastralNumber\" does not contain a single text node"));

    const IXMLtCadastralNumbers numbers = parcel.InnerCadastralNumbers();
    QCOMPARE(numbers.CadastralNumber(2), QStringLiteral("3"));
    // With three items the last valid index is 2, so 3 is the first one past the end. The message
    // repeats the index asked for.
    QCOMPARE(failureOf([&] { numbers.CadastralNumber(3); }), QStringLiteral("List index out of bounds (3)"));
    QCOMPARE(failureOf([&] { numbers.CadastralNumber(-1); }),
             QStringLiteral("List index out of bounds (-1)"));
    // SubParcels is missing from the document, so it acts as an empty list: even index 0 is out of
    // bounds, and the error is not the one for a null node.
    QCOMPARE(failureOf([&] { parcel.SubParcels().SubParcel(0); }),
             QStringLiteral("List index out of bounds (0)"));
    // A default-constructed handle refers to no node and raises on access, unlike the handle of an
    // absent element, which reads as empty.
    QCOMPARE(failureOf([] { IXMLtParcel().Name(); }), QStringLiteral("Access to a null XML node"));
}

void TestXMLBinding::listsIndexAndBindTheirItems() {
    // Five children, of which three are Parcel. Note has another name and the lower-case parcel
    // differs in letter case, so the typed list must skip both without leaving gaps in its
    // indexes.
    const IXMLListForRating root = LoadListForRatingFromData(
        "<ListForRating><Objects><Parcels><Parcel CadastralNumber='1'/><Note/><Parcel CadastralNumber='2'/>"
        "<parcel CadastralNumber='x'/><Parcel CadastralNumber='3'/></Parcels></Objects></ListForRating>");
    const IXMLListForRating_Objects_Parcels parcels = root.Objects().Parcels();
    QCOMPARE(parcels.Count(), 3);
    QStringList numbers;
    for (int i = 0; i < parcels.Count(); ++i)
        numbers << parcels.Parcel(i).CadastralNumber();
    QCOMPARE(numbers, QStringList({"1", "2", "3"}));

    // Child nodes are every child element, each bound as its parent registers it.
    const TXMLNodeList children = parcels.ChildNodes();
    QCOMPARE(children.Count(), 5);
    // ChildNodes counts every element, so the second parcel is at 2 here but at 1 in the typed
    // list. As gives a null handle for Note and for the lower-case parcel instead of raising an
    // error.
    QCOMPARE(children[2].As<TXMLtParcel>().CadastralNumber(), QStringLiteral("2"));
    QVERIFY(children[1].As<TXMLtParcel>().IsNull());
    QVERIFY(children[3].As<TXMLtParcel>().IsNull());
    QCOMPARE(failureOf([&] { children[5]; }), QStringLiteral("List index out of bounds (5)"));

    // A sub-building under "SubFlats" is no sub-flat.
    const IXMLtFlat flat =
        bound<TXMLtFlat>("<Flat><SubFlats><SubFlat NumberRecord='1'><Area>5</Area></SubFlat>"
                         "<SubBuilding NumberRecord='2'/></SubFlats></Flat>");
    // Count ignores the SubBuilding, which would otherwise make it 2.
    QCOMPARE(flat.SubFlats().Count(), 1);
    QCOMPARE(flat.SubFlats().SubFlat(0).Area(), QStringLiteral("5"));
}

// A node keeps the type its parent bound it to. Viewing it through the base interface loses
// nothing, while asking for a type it was not bound to gives null.
void TestXMLBinding::derivedTypesAnswerBothInterfaces() {
    const IXMLtParcel parcel = bound<TXMLtParcel>(kParcel);
    const IXMLtCadastralCost plainCost = parcel.CadastralCost().As<TXMLtCadastralCost>();
    QVERIFY(!plainCost.IsNull());
    QCOMPARE(plainCost.Unit(), QStringLiteral("383"));
    // The way back from the base view works because the node was bound as the extended cost from
    // the start.
    QVERIFY(!plainCost.As<TXMLtCadastralCostExt>().IsNull());

    const IXMLtCadastralNumber number = parcel.FacilityCadastralNumber().As<TXMLtCadastralNumber>();
    QCOMPARE(number.CadastralNumber(), QStringLiteral("52:1:2:3"));
    QCOMPARE(number.As<TXMLtFacilityCadastralNumber>().Purpose(), QStringLiteral("дорога"));
    // A plain cadastral number is no facility number.
    QVERIFY(bound<TXMLtFlat>("<Flat/>").UnitedCadastralNumber().As<TXMLtFacilityCadastralNumber>().IsNull());

    // A parking space's position is one level; a flat's position holds a list of them.
    const IXMLtCarParkingSpace space =
        bound<TXMLtCarParkingSpace>("<CarParkingSpace><PositionInObject Number='2' Type='03'><Position "
                                    "NumberOnPlan='7'/></PositionInObject>"
                                    "</CarParkingSpace>");
    QCOMPARE(space.PositionInObject().Number(), QStringLiteral("2"));
    QCOMPARE(space.PositionInObject().Position().NumberOnPlan(), QStringLiteral("7"));
    // The shared tag PositionInObject does not make the types interchangeable: the cast is null in
    // both directions, for the parking space here and for the flat on the next line.
    QVERIFY(space.PositionInObject().As<TXMLtPositionNoPlans>().IsNull());
    QVERIFY(bound<TXMLtFlat>("<Flat/>").PositionInObject().As<TXMLtLevel>().IsNull());
    // The flat has no Assignation element, yet the cast succeeds, so the type comes from the
    // parent's registration and not from the content.
    QVERIFY(!bound<TXMLtFlat>("<Flat/>").Assignation().As<TXMLtAssignationFlatFull>().IsNull());
}

// Setters create the missing elements on the path to the value, and setting again replaces the
// value instead of adding a second element.
void TestXMLBinding::writersCreateWhatIsMissing() {
    IXMLtParcel parcel = bound<TXMLtParcel>("<Parcel/>");
    const IXMLtAreaInaccuracy area = parcel.Area(); // absent for now
    parcel.Area().SetArea(QStringLiteral("12,5"));
    // A single call has to create Location, Address and Street before Name can be written.
    parcel.Location().Address().Street().SetName(QStringLiteral("Ленина"));
    parcel.SetCadastralNumber(QStringLiteral("1:2:3:4"));
    parcel.SetName(QStringLiteral("Сад"));
    // The second call must overwrite the first Name. A duplicate would show in the child count
    // below, and the accessor, which reads the first match, would still return the old text.
    parcel.SetName(QStringLiteral("Огород"));

    QVERIFY(area.Exists()); // created through another handle, seen by this one
    QCOMPARE(area.Area(), QStringLiteral("12,5"));
    QCOMPARE(parcel.Location().Address().Street().Name(), QStringLiteral("Ленина"));
    QCOMPARE(parcel.CadastralNumber(), QStringLiteral("1:2:3:4"));
    QCOMPARE(parcel.Name(), QStringLiteral("Огород"));
    // CadastralNumber was written as an attribute, so it adds nothing to this count.
    QCOMPARE(parcel.ChildNodes().Count(), 3); // Area, Location, Name: each once

    IXMLtCadastralNumbers numbers = parcel.InnerCadastralNumbers();
    // The list grows as b, then a b, then a b d, and the insert at 2 puts c before d. This covers
    // inserting at the front and in the middle as well as appending.
    numbers.Add(QStringLiteral("b"));
    numbers.Insert(0, QStringLiteral("a"));
    numbers.Add(QStringLiteral("d"));
    numbers.Insert(2, QStringLiteral("c"));
    QCOMPARE(numbers.Count(), 4);
    QStringList texts;
    for (int i = 0; i < numbers.Count(); ++i)
        texts << numbers.CadastralNumber(i);
    QCOMPARE(texts, QStringList({"a", "b", "c", "d"}));
    // With four items, index 5 lies beyond the position just after the last one.
    QCOMPARE(failureOf([&] { numbers.Insert(5, QStringLiteral("x")); }),
             QStringLiteral("List index out of bounds (5)"));

    IXMLtParcel_SubParcels subParcels = parcel.SubParcels();
    // Add and Insert return the new item, so its members can be set at once. The item inserted at
    // 0 moves the earlier one to index 1.
    subParcels.Add().SetNumberRecord(QStringLiteral("2"));
    subParcels.Insert(0).SetNumberRecord(QStringLiteral("1"));
    QCOMPARE(subParcels.SubParcel(0).NumberRecord(), QStringLiteral("1"));
    QCOMPARE(subParcels.SubParcel(1).NumberRecord(), QStringLiteral("2"));

    IXMLtExploitationChar exploitation = bound<TXMLtExploitationChar>("<E/>");
    // A negative year makes no sense as a date, but it checks that the sign survives being written
    // as text and read back.
    exploitation.SetYearBuilt(-1975);
    QCOMPARE(exploitation.YearBuilt(), -1975);
    IXMLtAssignationFlatFull assignation = bound<TXMLtAssignationFlatFull>("<A/>");
    // False has to be written out as a value. If the setter skipped it, the read below would raise
    // an error for a missing flag.
    assignation.SetTotalAssets(false);
    assignation.SetAuxiliaryFlat(true);
    QCOMPARE(assignation.TotalAssets(), false);
    QCOMPARE(assignation.AuxiliaryFlat(), true);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included after
// it because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestXMLBinding)
#include "tst_xmlbinding.moc"
