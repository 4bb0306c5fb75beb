#include "building/ThreadFillRates.h"

#include "building/RateBands.h"
#include "common/db/SqlError.h"
#include "common/db/Statement.h"
#include "common/db/Transaction.h"
#include "common/kladr/KladrTree.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/ErrorMessage.h"

#include <optional>
#include <vector>

namespace {

// A rate row read into its statements once, for every settlement of the municipality.
struct GroupPlan {
    int group = 0;
    std::vector<RateStatement> statements; // the settlement code is parameter 2 of each
    QString refused;                      // why the texts cannot be spread, or empty
};

// The settlement code is the second bound value of every band statement.
constexpr int kSettlementParam = 1;

} // namespace

TFillObjectsRates::TFillObjectsRates(Pass pass, QObject* owner) : Worker(pass, owner) {}

void TFillObjectsRates::Execute() {
    ReportRange(0, int(Municipalities.size()));
    for (int i = 0; i < Municipalities.size(); ++i) {
        ReportProgress(i + 1);
        if (Cancelled() || !FillMunicipality(Municipalities.at(i))) {
            m_stopped = true;
            return;
        }
    }
}

bool TFillObjectsRates::AskToGoOn(int group, const QString& cause) {
    const QString question = QStringLiteral("Ошибка при задании ставок налогов по ВИ ") + QString::number(group) +
                             QStringLiteral(".\r\nПродолжить выполнение команды?\r\n\r\n") + cause;
    return AppMessageBox(question, AppMsg::ErrorYesNo) != AppMsg::No;
}

bool TFillObjectsRates::FillMunicipality(int moId) {
    db::Connection& db = Db();
    QStringList settlements;
    {
        db::Statement st(db, QStringLiteral("SELECT KLADR FROM Posels WHERE MOsID = ? ORDER BY KLADR"));
        st.bind(1, moId);
        while (st.step())
            settlements << st.columnText(0);
    }
    std::vector<GroupPlan> plans;
    {
        db::Statement st(db, QStringLiteral("SELECT VRIsNo, Rate, NewRate FROM Rates WHERE MOsID = ? ORDER BY VRIsNo"));
        st.bind(1, moId);
        while (st.step()) {
            GroupPlan plan;
            plan.group = st.columnInt(0);
            try {
                plan.statements = RateBandStatements(QString(), plan.group, st.columnText(1), st.columnText(2));
            } catch (const RateTextError& e) {
                plan.refused = e.message();
            }
            plans.push_back(std::move(plan));
        }
    }
    if (settlements.isEmpty()) return true;
    // A text that cannot be spread is asked about once, not once per settlement.
    for (GroupPlan& plan : plans)
        if (!plan.refused.isEmpty() && !AskToGoOn(plan.group, plan.refused)) return false;

    RateBandWriter writer(db);
    for (const QString& code : settlements) {
        const QString address = RegionTree ? RegionTree->AddressByKLADR(code) : code;
        for (GroupPlan& plan : plans) {
            if (!plan.refused.isEmpty()) continue;
            ReportLabel(address + QStringLiteral(": ВИ ") + QString::number(plan.group));
            if (Cancelled()) return false;
            for (RateStatement& st : plan.statements)
                st.params[kSettlementParam] = code;
            try {
                db::Transaction transaction(db);
                writer.Run(plan.statements);
                transaction.commit();
                m_written = true;
            } catch (const db::SqlError& e) {
                if (!AskToGoOn(plan.group, ::ErrorText(e))) return false;
            }
        }
    }
    return true;
}
