// The building data module's row rules: what an edited row must hold before it is posted, the
// explicit writes of the municipalities, settlements and rates, and the fields the module fills
// or shows in its own way.
#include "building/DataMode.h"
#include "building/FunctionData.h"
#include "building/RateBands.h"
#include "common/core/CadastralNo.h"
#include "common/core/Kladr.h"
#include "common/db/BulkSavepoint.h"
#include "common/db/ColumnRule.h"
#include "common/db/Transaction.h"
#include "common/dialogs/DatabaseSession.h"
#include "common/dialogs/ProjectDecimals.h"
#include "common/kladr/KladrTree.h"
#include "common/ui/ErrorMessage.h"
#include "common/ui/ProjectFieldTexts.h"

#include <array>

namespace {

db::TField* field(const db::TDataSet& ds, const char* name) {
    return ds.fieldByName(QString::fromLatin1(name));
}

bool isBlank(const db::TField* f) {
    return f->isNull() || f->asString().trimmed().isEmpty();
}

void setCalculated(db::TDataSet& ds, const char* name, const QVariant& value) {
    field(ds, name)->setValue(value);
}

// The highest functional group.
constexpr int kLastGroup = 13;

db::ColumnRule zeroWhenEmpty(const char* name) {
    return {.field = QString::fromLatin1(name), .whenEmpty = 0};
}

// The number as typed is read strictly: a number with a sign or further text ("123/1") is refused
// rather than cut to the number of another object; the row rule applies it first. The object's
// numbers and costs that may be left empty are stored as 0: the tax sums count no empty cost, rate
// or deduction. An object without a word on its payer pays.
const std::array<db::ColumnRule, 13> kBuildingsRules = {
    db::ColumnRule{.field = QStringLiteral("CadastralNo2"),
                   .emptyRefused = QStringLiteral("Заполните поле \"Кадастровый номер\"!"),
                   .hasForm = IsCadastralNo,
                   .formRefused = QStringLiteral("Введите правильно кадастровый номер!")},
    zeroWhenEmpty("Area"),   zeroWhenEmpty("YearBuilt"), zeroWhenEmpty("YearUsed"), zeroWhenEmpty("DegreeReadiness"),
    zeroWhenEmpty("SCCost"), zeroWhenEmpty("Cost"),      zeroWhenEmpty("NewSCCost"), zeroWhenEmpty("NewCost"),
    zeroWhenEmpty("Rate"),   zeroWhenEmpty("NewRate"),   zeroWhenEmpty("Deduction"),
    db::ColumnRule{.field = QStringLiteral("Payer"), .whenEmpty = true},
};

} // namespace

std::span<const db::ColumnRule> BuildingsColumnRules() {
    return kBuildingsRules;
}

QString Tdm::ObjectSettlementText(const QString& code) const {
    if (!m_regionTree) return QString();
    const bool unspecified = code.size() < 4 || IsPlaceholderSettlementCode(code);
    return unspecified ? UnspecifiedMOName : m_regionTree->AddressByKLADR(code).left(52);
}

void Tdm::SetUpFieldEvents() {
    for (db::TDataSet* ds : {adsBuildings, adsMOs, adsPosels})
        SetRunningNumberText(field(*ds, "No"));
    HidePlaceholderSettlementCode(field(*adsBuildings, "KLADR"));
    HidePlaceholderSettlementCode(field(*adsPosels, "KLADR"));
    SetDateSaveXMLTexts(field(*adsBuildings, "DateSaveXML"), ADOKadastrConnection, QStringLiteral("Buildings"));

    adsBuildings->OnCalcFields = [this](db::TDataSet& ds) {
        if (m_regionTree) setCalculated(ds, "AddrPosel", ObjectSettlementText(field(ds, "KLADR")->asString()));
    };
    adsPosels->OnCalcFields = [this](db::TDataSet& ds) {
        if (!m_regionTree) return;
        const QString code = field(ds, "KLADR")->asString().trimmed();
        const bool unspecified = code.isEmpty() || IsPlaceholderSettlementCode(code);
        setCalculated(ds, "KLADRAddress",
                      unspecified ? UnspecifiedMOName : m_regionTree->AddressByKLADR(code).left(60));
    };
    // Each group's share of the municipality's tax potential, once the rates tab has summed it.
    adsRates->OnCalcFields = [](db::TDataSet& ds) {
        if (TotalSbor > 0) setCalculated(ds, "Dolya", field(ds, "Sbor")->asFloat() / TotalSbor * 100);
        if (TotalNewSbor > 0) setCalculated(ds, "NewDolya", field(ds, "NewSbor")->asFloat() / TotalNewSbor * 100);
    };
}

void Tdm::SetUpRowRules() {
    // Each rule starts with no rejection on record.
    auto rule = [this](void (Tdm::*check)(db::TDataSet&)) {
        return [this, check](db::TDataSet& ds) {
            ValidationFailed = false;
            (this->*check)(ds);
        };
    };
    adsBuildings->BeforePost = rule(&Tdm::adsBuildingsBeforePost);
    adsMOs->BeforePost = rule(&Tdm::adsMOsBeforePost);
    adsPosels->BeforePost = rule(&Tdm::adsPoselsBeforePost);
    adsRates->BeforePost = rule(&Tdm::adsRatesBeforePost);
    adtPodgrups->BeforePost = rule(&Tdm::adtPodgrupsBeforePost);
}

void Tdm::adsBuildingsBeforePost(db::TDataSet& ds) {
    auto reject = [&](const char* message, const char* fieldName) {
        RejectRow(ds, QString::fromUtf8(message), QString::fromLatin1(fieldName));
    };

    const std::span<const db::ColumnRule> rules = kBuildingsRules;
    db::TField* typedNo = field(ds, "CadastralNo2");
    if (const QString refusal = db::ApplyColumnRule(rules.front(), *typedNo); !refusal.isEmpty())
        RejectRow(ds, refusal, typedNo->fieldName());
    field(ds, "CadastralNo")->setValue(NormalizeCadastralNo(typedNo->asString()));

    const db::TField* group = field(ds, "VRIsNo");
    if (group->isNull() || group->asInteger() == -1) reject("Заполните поле \"ВРИ\"!", "VRIsNo");
    if (group->asInteger() < 0 || group->asInteger() > kLastGroup) reject("Введите правильно номер ВРИ (0-13)!", "VRIsNo");

    if (isBlank(field(ds, "KLADR"))) reject("Заполните поле \"Населенный пункт\"!", "AddrPosel");

    for (const db::ColumnRule& rule : rules.subspan(1))
        if (const QString refusal = db::ApplyColumnRule(rule, *ds.fieldByName(rule.field)); !refusal.isEmpty())
            RejectRow(ds, refusal, rule.field);

    Q_EMIT TablesChanged(&ds);
    // The dataset writes the row into Buildings itself.
}

void Tdm::adsMOsBeforePost(db::TDataSet& ds) {
    db::TField* name = field(ds, "Name");
    if (!MayWrite())
        RejectRow(ds,
                  QStringLiteral(
                      "Пользователь с ограниченными правами не может изменять муниципальные образования"),
                  name->fieldName());
    if (isBlank(name))
        RejectRow(ds, QStringLiteral("Укажите название муниципального образования!!!"), name->fieldName());
    Q_EMIT TablesChanged(&ds);
    try {
        if (ds.state() == db::TDataSet::State::Insert) {
            // A new municipality comes with its rates, or not at all.
            field(ds, "ID")->setValue(db::CreateMunicipality(ADOKadastrConnection, name->asString(), CopyRatesToMO));
        } else {
            if (ADOKadastrConnection.execute(QStringLiteral("UPDATE MOs SET Name = ? WHERE ID = ?"),
                                             {name->asString(), field(ds, "ID")->value()}) == 0)
                ds.failRowGone();
        }
    } catch (const std::exception& e) {
        RejectRowOnError(ds, e);
    }
    // The dataset keeps the posted values in its own rows only.
}

void Tdm::adsPoselsBeforePost(db::TDataSet& ds) {
    if (!MayWrite())
        RejectRow(ds,
                  QStringLiteral("Пользователь с ограниченными правами не может изменять населенные пункты"),
                  QStringLiteral("Name"));
    const db::TField* municipality = field(ds, "MOsID");
    if (municipality->isNull())
        RejectRow(ds, QStringLiteral("Укажите муниципальное образование!!!"), QStringLiteral("Name"));
    const db::TField* code = field(ds, "KLADR");
    if (code->isNull() || code->asString().size() < 5)
        RejectRow(ds, QStringLiteral("Укажите населенный пункт!!!"), QStringLiteral("KLADRAddress"));
    Q_EMIT TablesChanged(&ds);

    const QVariant previous = code->oldValue();
    try {
        if (ds.state() == db::TDataSet::State::Insert) {
            ADOKadastrConnection.execute(QStringLiteral("INSERT INTO Posels (MOsID, KLADR) VALUES (?, ?)"),
                                         {municipality->value(), code->asString()});
        } else if (previous.toString() == code->asString()) {
            if (ADOKadastrConnection.execute(QStringLiteral("UPDATE Posels SET MOsID = ? WHERE KLADR = ?"),
                                             {municipality->value(), code->asString()}) == 0)
                ds.failRowGone();
        } else {
            // The settlement and its objects move to the new code together: a settlement whose
            // objects stayed behind would lose them from every sum. A city's objects may be much of
            // a project: a bulk transaction, unless the caller holds one.
            db::BulkSavepoint savepoint(ADOKadastrConnection);
            if (ADOKadastrConnection.execute(QStringLiteral("UPDATE Posels SET MOsID = ?, KLADR = ? WHERE KLADR = ?"),
                                             {municipality->value(), code->asString(), previous}) == 0)
                ds.failRowGone();
            ADOKadastrConnection.execute(QStringLiteral("UPDATE Buildings SET KLADR = ? WHERE KLADR = ?"),
                                         {code->asString(), previous});
            savepoint.release();
        }
    } catch (const std::exception& e) {
        RejectRowOnError(ds, e);
    }
}

void Tdm::adsRatesBeforePost(db::TDataSet& ds) {
    if (!MayWrite())
        RejectRow(ds, QStringLiteral("Пользователь с ограниченными правами не может изменять ставки налога"),
                  QStringLiteral("Rate"));
    // A text that could not be spread is refused here, where the user typed it, not later in the
    // middle of spreading it over the region. A text the user changed also keeps to the project's
    // decimals of rates; a text stored before stays as it is.
    const int rateDecimals = ProjectDecimals(this, "LenRate", 2);
    for (const char* name : {"Rate", "NewRate"}) {
        db::TField* rate = field(ds, name);
        const bool entered = rate->value() != rate->oldValue();
        if (const QString why =
                CheckRateText(rate->asString(), entered ? std::optional(rateDecimals) : std::nullopt);
            !why.isEmpty())
            RejectRow(ds, why, QString::fromLatin1(name));
        // Typed with a point or a comma, a rate is kept in the one form the tab shows.
        if (const QString text = RateTextWithComma(rate->asString());
            !rate->isNull() && text != rate->asString())
            rate->setValue(text);
    }
    Q_EMIT TablesChanged(&ds);
    try {
        if (ADOKadastrConnection.execute(
                QStringLiteral("UPDATE Rates SET Rate = ?, NewRate = ? WHERE VRIsNo = ? AND MOsID = ?"),
                {SQLText(field(ds, "Rate")->asString()), SQLText(field(ds, "NewRate")->asString()),
                 field(ds, "VRIsNo")->value(), field(ds, "MOsID")->value()}) == 0)
            ds.failRowGone();
    } catch (const std::exception& e) {
        RejectRowOnError(ds, e);
    }
}

void Tdm::adtPodgrupsBeforePost(db::TDataSet& ds) {
    // The table is written straight from its grid: a restricted user changes no sub-group.
    if (!MayWrite())
        RejectRow(ds, QStringLiteral("Пользователь с ограниченными правами не может изменять подгруппы"),
                  QStringLiteral("PodgrNo"));
    const db::TField* number = field(ds, "PodgrNo");
    if (ds.state() != db::TDataSet::State::Edit || number->value() == number->oldValue()) return;
    // A renumbered sub-group takes its objects along in the same transaction, so that no object
    // keeps a number that names no sub-group; a number already taken refuses both. Done here, not
    // by the database, so that every project file behaves alike whatever template made it.
    {
        db::BulkSavepoint savepoint(ADOKadastrConnection);
        ADOKadastrConnection.execute(QStringLiteral("UPDATE Buildings SET PodgrNo = ? WHERE PodgrNo = ?"),
                                     {number->value(), number->oldValue()});
        ds.writeEdits();
        savepoint.release();
    }
    ds.cancel();
    // The tabs that show objects read them again.
    Q_EMIT TablesChanged(&ds);
}
