// The data module's row rules: what an edited row must hold before it is posted, how a row whose
// joined columns changed is written back, and how a placeholder row is removed again when its
// first edit is cancelled. The rules show nothing themselves: what a window must show or do they
// say through the module's signals.
#include "land/DataMode.h"

#include "common/core/CadastralNo.h"
#include "common/db/ColumnRule.h"
#include "common/db/SqlError.h"
#include "common/dialogs/DatabaseSession.h"
#include "common/ui/ErrorMessage.h"

#include <array>

namespace {

// A field's value changed since the edit began; a null counts as a value of its own.
bool changed(const db::TDataSet& ds, const char* field) {
    const db::TField* f = ds.fieldByName(QString::fromLatin1(field));
    const QVariant now = f->value();
    const QVariant before = f->oldValue();
    if (now.isNull() || before.isNull()) return now.isNull() != before.isNull();
    return now != before;
}

bool anyChanged(const db::TDataSet& ds, std::initializer_list<const char*> fields) {
    for (const char* field : fields)
        if (changed(ds, field)) return true;
    return false;
}

// A text field holding no text counts as empty, as a null does.
bool isBlank(const db::TField* field) {
    return field->isNull() || field->asString().trimmed().isEmpty();
}

// Highest segment number allowed in each stored category (index = category); a row without a
// category allows segment 0 only.
constexpr std::array<int, 10> kHighestSegment = {0, 6, 3, 17, 6, 2, 1, 6, 1, 1};

int highestSegment(const db::TField* category) {
    if (category->isNull()) return 0;
    const int c = category->asInteger();
    return c >= 1 && c <= 9 ? kHighestSegment[std::size_t(c)] : -1;
}

// The number as typed first: the row rule applies it before the others, when it changed.
const std::array<db::ColumnRule, 3> kParcelsRules = {{
    {.field = QStringLiteral("CadastralNo2"),
     .emptyRefused = QStringLiteral("Заполните поле \"Кадастровый номер\"!"),
     .hasForm = IsCadastralNo,
     .formRefused = QStringLiteral("Введите правильно значение в поле \"Кадастровый номер\"!")},
    {.field = QStringLiteral("Area"),
     .emptyRefused = QStringLiteral("Заполните поле \"Площадь ЗУ\"!"),
     .least = 0.0001,
     .belowRefused = QStringLiteral("Введите правильно площадь участка!")},
    {.field = QStringLiteral("Payer"), .emptyRefused = QStringLiteral("Заполните поле \"Плательщик налога\"!")},
}};

const std::array<db::ColumnRule, 1> kZorPochvyRules = {{
    {.field = QStringLiteral("Area"),
     .emptyRefused = QStringLiteral("Укажите площадь почвенной разновидности!!!"),
     .least = 0.000001,
     .leastRefused = true,
     .belowRefused = QStringLiteral("Укажите площадь почвенной разновидности!!!")},
}};

// Refuses the row when a changed field of a ruled column holds what its rule refuses (every ruled
// field when onlyChanged is false).
void applyColumnRules(Tdm& module, db::TDataSet& ds, std::span<const db::ColumnRule> rules, bool onlyChanged) {
    for (const db::ColumnRule& rule : rules) {
        const QByteArray name = rule.field.toLatin1();
        if (onlyChanged && !changed(ds, name.constData())) continue;
        if (const QString refusal = db::ApplyColumnRule(rule, *ds.fieldByName(rule.field)); !refusal.isEmpty())
            module.RejectRow(ds, refusal, rule.field);
    }
}

} // namespace

std::span<const db::ColumnRule> ParcelsColumnRules() {
    return kParcelsRules;
}

std::span<const db::ColumnRule> ZorPochvyColumnRules() {
    return kZorPochvyRules;
}

bool Tdm::PassInsert(db::TDataSet& ds) {
    ValidationFailed = false;
    if (ds.state() != db::TDataSet::State::Insert) return false;
    PostAborted.set(&ds);
    return true;
}

void Tdm::RefuseRestricted() {
    if (MayWrite()) return;
    ValidationFailed = true;
    db::Abort();
}

void Tdm::WriteBack(db::TDataSet& ds) {
    ds.writeEdits();
    PostAborted.clear(&ds);
    ds.cancel();
    Q_EMIT RowWrittenBack(&ds);
    db::Abort();
}

void Tdm::WriteBackRefusingOnError(db::TDataSet& ds) {
    try {
        WriteBack(ds);
    } catch (const db::SqlError& e) {
        RejectRowOnError(ds, e);
    }
}

void Tdm::adsParcelsBeforePost(db::TDataSet& ds) {
    if (PassInsert(ds)) return;
    RefuseRestricted();
    auto reject = [&](const char* message, const char* field) {
        RejectRow(ds, QString::fromUtf8(message), QString::fromLatin1(field));
    };

    // The number as typed is read again only when it changed: other edits keep the
    // normalised number and with it a duplicate mark.
    const std::span<const db::ColumnRule> rules = kParcelsRules;
    if (changed(ds, "CadastralNo2")) {
        applyColumnRules(*this, ds, rules.first(1), false);
        ds.fieldByName(QStringLiteral("CadastralNo"))
            ->setValue(NormalizeCadastralNo(ds.fieldByName(QStringLiteral("CadastralNo2"))->asString()));
    }

    const db::TField* category = ds.fieldByName(QStringLiteral("CategoryID"));
    if (changed(ds, "CategoryID")) {
        if (category->isNull()) reject("Заполните поле \"Категория\"!", "CategoryID");
        if (category->asInteger() < 1 || category->asInteger() > 9)
            reject("Введите правильно категорию (1...8)!", "CategoryID");
    }
    const db::TField* segment = ds.fieldByName(QStringLiteral("SegmentNo"));
    if (changed(ds, "SegmentNo")) {
        if (segment->isNull()) reject("Заполните поле \"Номер сегмента\"!", "SegmentNo");
        if (segment->asInteger() < 0 || segment->asInteger() > highestSegment(category))
            reject("Введите правильно номер сегмента!", "SegmentNo");
    }
    const db::TField* settlement = ds.fieldByName(QStringLiteral("KLADR"));
    if (changed(ds, "KLADR") && isBlank(settlement)) reject("Заполните поле \"Населенный пункт\"!", "KLADR");
    applyColumnRules(*this, ds, rules.subspan(1), true);

    // Every column the tax sums read: the area, the costs, whether and how the plot pays (its
    // name may exclude it), and where it counts (the settlement moves its tax to another
    // municipality's totals as well).
    if (anyChanged(ds, {"Area", "PSCCost", "PNewSCCost", "PCost", "PNewCost", "Payer", "ParcelsName", "SegmentNo",
                        "CategoryID", "KLADR"}))
        Q_EMIT TablesChanged(nullptr);

    if (!anyChanged(ds, {"SegmentNo", "CategoryID", "KLADR"})) {
        PostAborted.clear(&ds);
        return; // the dataset writes the changed plot columns itself
    }
    // The use kind of the segment in the category, and the settlement of the code (the one
    // the row names when several share it): a pair or code that matches none is refused
    // rather than stored as a link to nothing.
    const QVariant useKind = ADOKadastrConnection.scalar(
        QStringLiteral("SELECT ID FROM VRIs WHERE \"No\" = ? AND CategoryID = ? ORDER BY ID LIMIT 1"),
        {segment->value(), category->value()});
    if (useKind.isNull())
        reject("Вид разрешенного использования с таким номером сегмента в этой категории не найден!",
               "SegmentNo");
    db::TField* poselsId = ds.fieldByName(QStringLiteral("PoselsID"));
    const QVariant settlementId = ADOKadastrConnection.scalar(
        QStringLiteral("SELECT ID FROM Posels WHERE KLADR = ? ORDER BY ID = ? DESC, ID LIMIT 1"),
        {settlement->asString(), poselsId->value()});
    if (settlementId.isNull()) reject("Населенный пункт с таким кодом КЛАДР не найден!", "KLADR");
    ds.fieldByName(QStringLiteral("VRIsID"))->setValue(useKind);
    poselsId->setValue(settlementId);
    WriteBack(ds);
}

void Tdm::adsPoselsBeforePost(db::TDataSet& ds) {
    if (PassInsert(ds)) return;
    RefuseRestricted();
    const db::TField* code = ds.fieldByName(QStringLiteral("KLADR"));
    if (code->isNull() || code->asString().trimmed().size() < 5)
        RejectRow(ds, QStringLiteral("Заполните поле \"Населенный пункт\"!!!"),
                  QStringLiteral("KLADRAddress"));
    if (ds.fieldByName(QStringLiteral("MOsID"))->isNull())
        RejectRow(ds, QStringLiteral("Заполните поле \"Муниципальное образование\"!!!"),
                  QStringLiteral("Name"));
    if (changed(ds, "MOsID")) Q_EMIT TablesChanged(nullptr);
    WriteBack(ds);
}

void Tdm::adsMOsBeforePost(db::TDataSet& ds) {
    if (PassInsert(ds)) return;
    RefuseRestricted();
    if (changed(ds, "Name")) Q_EMIT TablesChanged(nullptr);
    PostAborted.clear(&ds);
}

void Tdm::adsRatesBeforePost(db::TDataSet& ds) {
    if (PassInsert(ds)) return;
    RefuseRestricted();
    if (anyChanged(ds, {"Rate", "NewRate"})) Q_EMIT TablesChanged(nullptr);
    PostAborted.clear(&ds);
}

void Tdm::adsRegPochvyBeforePost(db::TDataSet& ds) {
    RefuseRestricted();
    if (PassInsert(ds)) return;
    const std::pair<const char*, const char*> mandatory[] = {{"PochvaID", "PochvaName"},
                                                             {"LitologyID", "LitologyName"},
                                                             {"PriznakPrigodnID", "PriznakPrigodnName"}};
    const char* messages[] = {"Укажите тип почвы!!!", "Укажите литологическое строение!!!",
                              "Укажите пригодность почвы!!!"};
    for (std::size_t i = 0; i < std::size(mandatory); ++i)
        if (ds.fieldByName(QString::fromLatin1(mandatory[i].first))->isNull())
            RejectRow(ds, QString::fromUtf8(messages[i]), QString::fromLatin1(mandatory[i].second));
    if (!anyChanged(ds, {"PochvaName", "LitologyName", "PriznakPrigodnName", "Prizn1Name", "Prizn2Name",
                         "Prizn3Name", "Prizn4Name", "Prizn5Name", "Prizn6Name"})) {
        PostAborted.clear(&ds);
        return;
    }
    WriteBackRefusingOnError(ds);
}

void Tdm::adsZorPochvyBeforePost(db::TDataSet& ds) {
    RefuseRestricted();
    if (PassInsert(ds)) return;
    applyColumnRules(*this, ds, kZorPochvyRules, false);
    if (!anyChanged(ds, {"ZorID", "RegPochvaID", "AgroZoneNo", "Area"})) {
        PostAborted.clear(&ds);
        return;
    }
    WriteBackRefusingOnError(ds);
}

void Tdm::SetUpRowRules() {
    adsParcels->BeforePost = [this](db::TDataSet& ds) { adsParcelsBeforePost(ds); };
    adsPosels->BeforePost = [this](db::TDataSet& ds) { adsPoselsBeforePost(ds); };
    adsMOs->BeforePost = [this](db::TDataSet& ds) { adsMOsBeforePost(ds); };
    adsRates->BeforePost = [this](db::TDataSet& ds) { adsRatesBeforePost(ds); };
    adsRegPochvy->BeforePost = [this](db::TDataSet& ds) { adsRegPochvyBeforePost(ds); };
    adsZorPochvy->BeforePost = [this](db::TDataSet& ds) { adsZorPochvyBeforePost(ds); };
    // Only a restricted user is refused: the datasets post these rows themselves.
    adsMaxRates->BeforePost = [this](db::TDataSet&) { RefuseRestricted(); };
    adsZors->BeforePost = [this](db::TDataSet&) { RefuseRestricted(); };

    // Cancelling the first edit of a placeholder row: the row should go again (the window deletes
    // it through the tab that shows it).
    for (db::TDataSet* ds : {adsParcels, adsPosels, adsMOs, adsRegPochvy, adsZorPochvy}) {
        ds->BeforeCancel = [this](db::TDataSet& cancelled) {
            if (!PostAborted.isSet(&cancelled)) return;
            PostAborted.clear(&cancelled);
            Q_EMIT PlaceholderCancelled(&cancelled);
        };
    }

    // A restricted user deletes nothing; rates and use kinds are never deleted row by row.
    auto restrictedGuard = [this](db::TDataSet&) {
        if (!MayWrite()) db::Abort();
    };
    for (db::TDataSet* ds : {adsParcels, adsPosels, adsMOs, adsDictionary, adsRegPochvy, adsZors, adsZorPochvy})
        ds->BeforeDelete = restrictedGuard;
    for (db::TDataSet* ds : {adsRates, adsMaxRates})
        ds->BeforeDelete = [](db::TDataSet&) { db::Abort(); };
}
