#include "building/ThreadFillRates.h"

#include "building/RateBands.h"
#include "common/db/SqlError.h"
#include "common/db/Statement.h"
#include "common/db/Transaction.h"
#include "common/kladr/KladrTree.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/ErrorMessage.h"

#include <QElapsedTimer>
#include <QScopeGuard>

#include <optional>
#include <vector>

namespace {

// A rate row read into its statement once, for every settlement of the municipality.
struct GroupPlan {
    int group = 0;
    RateStatement statement; // the row's bands; the settlement code is set for each settlement
    QString rateRefused;     // why the current rate text cannot be spread, or empty
    QString newRateRefused;  // the same for the planned one
    bool skipped = false;    // nothing of the row is written
};

// The row's statement of the texts that can be spread; a refused text is left out, and its
// objects keep their rate.
GroupPlan planGroup(int group, const QString& rate, const QString& newRate) {
    GroupPlan plan;
    plan.group = group;
    plan.rateRefused = CheckRateText(rate);
    plan.newRateRefused = CheckRateText(newRate);
    plan.skipped = !plan.rateRefused.isEmpty() && !plan.newRateRefused.isEmpty();
    if (!plan.skipped)
        plan.statement = RateRowStatement(
            QString(), group, plan.rateRefused.isEmpty() ? std::optional(rate) : std::nullopt,
            plan.newRateRefused.isEmpty() ? std::optional(newRate) : std::nullopt);
    return plan;
}

// What a refused rate text leaves unwritten, said in the question: the text or texts refused, for
// every settlement of the municipality.
QString refusedTextsLoss(const GroupPlan& plan, const QString& municipality) {
    const QString group = QStringLiteral("ВИ ") + QString::number(plan.group);
    const QString what = plan.skipped ? QStringLiteral("ни действующая, ни планируемая ставка ")
                         : plan.rateRefused.isEmpty() ? QStringLiteral("планируемая ставка ")
                                                      : QStringLiteral("действующая ставка ");
    QString loss = QStringLiteral("«Да»: объектам ") + group + QStringLiteral(" в МО «") + municipality +
                   QStringLiteral("» не будет задана ") + what + QStringLiteral("(у них останется прежняя)");
    if (!plan.skipped)
        loss += plan.rateRefused.isEmpty() ? QStringLiteral(", действующая будет задана")
                                           : QStringLiteral(", планируемая будет задана");
    return loss + u'.';
}

// The settlement code is the first bound value of a rate row's statement.
constexpr int kSettlementParam = 0;

// How long finished pairs may wait in the open transaction before they are committed.
constexpr qint64 kCommitIntervalMs = 2000;

// The pages a batch of pairs changes stay in memory until its commit writes each of them once, and
// the objects' pages that later settlements reach again are read from memory: at a region's size
// a settlement's objects lie all over the table.
constexpr int kSpreadCacheKiB = 256 * 1024;

} // namespace

// Every settlement and group is kept or undone as a whole: it is one statement (the database
// undoes a statement it refuses entirely), run in a transaction that gathers the finished pairs
// and is committed every few seconds and at every end (a stop, No to the question, a failure). A
// stop thus keeps exactly the pairs finished before it, as a commit per pair would, without a
// commit, and a pass of the shared pages through the write-ahead log, for each of tens of
// thousands of pairs.
class TFillObjectsRates::PairBatch {
public:
    explicit PairBatch(db::Connection& db) : m_db(db) {}

    // Runs one pair's statement; when it fails, nothing of the pair stays and the error passes on.
    void Run(RateBandWriter& writer, const RateStatement& statement) {
        if (!m_transaction) {
            m_transaction.emplace(m_db, db::Transaction::Bulk);
            m_age.start();
        }
        m_changed += writer.Run(statement);
    }
    // Commits the finished pairs once they have waited long enough.
    void CommitWhenDue() {
        if (m_transaction && m_age.hasExpired(kCommitIntervalMs)) Commit();
    }
    // Makes every finished pair durable; the next pair opens a new transaction, so nothing is
    // held while the user reads a question.
    void Commit() {
        if (!m_transaction) return;
        m_transaction->commit();
        m_transaction.reset();
        if (m_changed > 0) m_written = true;
        m_changed = 0;
    }
    // Whether the finished pairs are still waiting: the engine itself rolls the whole
    // transaction back on a few failures (a full disk, an I/O error), which then end the command.
    bool Intact() const { return !m_transaction || m_db.inTransaction(); }
    // Commit on the way out of a failure: the failure is what gets reported, not this.
    void CommitAfterFailure() noexcept {
        try {
            if (Intact()) Commit();
        } catch (...) {
        }
        m_transaction.reset();
    }
    bool Written() const { return m_written; }

private:
    db::Connection& m_db;
    std::optional<db::Transaction> m_transaction;
    QElapsedTimer m_age;
    qint64 m_changed = 0; // object rates changed by the pairs waiting for the commit
    bool m_written = false;
};

TFillObjectsRates::TFillObjectsRates(Pass pass, QObject* owner) : Worker(pass, owner) {}

void TFillObjectsRates::Execute() {
    db::Connection& db = Db();
    // Where the database journals a pair's statement to undo it alone: in memory, not in a
    // temporary file.
    db.exec(QStringLiteral("PRAGMA temp_store = MEMORY"));
    db.exec(QStringLiteral("PRAGMA cache_size = -%1").arg(kSpreadCacheKiB));
    RateBandWriter writer(db);
    PairBatch batch(db);
    const auto written = qScopeGuard([this, &batch] { m_written = batch.Written(); });
    try {
        ReportRange(0, int(Municipalities.size()));
        for (int i = 0; i < Municipalities.size(); ++i) {
            ReportProgress(i + 1);
            if (Cancelled() ||
                !FillMunicipality(Municipalities.at(i), i + 1 < Municipalities.size(), writer, batch)) {
                m_stopped = true;
                break;
            }
        }
        batch.Commit();
    } catch (...) {
        batch.CommitAfterFailure();
        throw;
    }
}

bool TFillObjectsRates::AskToGoOn(int group, const QString& cause, const QString& yesLoses,
                                  const QString& noLoses) {
    const QString question = QStringLiteral("Ошибка при задании ставок налогов по ВИ ") +
                             QString::number(group) +
                             QStringLiteral(".\r\nПродолжить выполнение команды?\r\n\r\n") + cause +
                             QStringLiteral("\r\n\r\n") + yesLoses + QStringLiteral("\r\n") + noLoses;
    return AppMessageBox(question, AppMsg::ErrorYesNo) != AppMsg::No;
}

bool TFillObjectsRates::FillMunicipality(int moId, bool moreFollow, RateBandWriter& writer,
                                         PairBatch& batch) {
    db::Connection& db = Db();
    const QString municipality =
        db.scalar(QStringLiteral("SELECT Name FROM MOs WHERE ID = ?"), {moId}).toString();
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
        while (st.step())
            plans.push_back(planGroup(st.columnInt(0), st.columnText(1), st.columnText(2)));
    }
    if (settlements.isEmpty()) return true;
    // A text that cannot be spread is asked about once, not once per settlement, before anything
    // of the municipality is written: No leaves the whole municipality as it was.
    const QString later = moreFollow ? QStringLiteral(" и следующих МО") : QString();
    const QString noneHere = QStringLiteral("«Нет»: команда будет прервана, объектам МО «") + municipality +
                             QStringLiteral("»") + later + QStringLiteral(" не будет задана ни одна ставка.");
    for (const GroupPlan& plan : plans) {
        QStringList causes;
        for (const QString& cause : {plan.rateRefused, plan.newRateRefused})
            if (!cause.isEmpty()) causes << cause;
        if (!causes.isEmpty() && !AskToGoOn(plan.group, causes.join(QStringLiteral("\r\n")),
                                            refusedTextsLoss(plan, municipality), noneHere))
            return false;
    }

    for (const QString& code : settlements) {
        const QString address = RegionTree ? RegionTree->AddressByKLADR(code) : code;
        for (GroupPlan& plan : plans) {
            if (plan.skipped) continue;
            ReportLabel(address + QStringLiteral(": ВИ ") + QString::number(plan.group));
            if (Cancelled()) return false;
            plan.statement.params[kSettlementParam] = code;
            try {
                batch.Run(writer, plan.statement);
            } catch (const db::SqlError& e) {
                if (!batch.Intact()) throw;
                batch.Commit();
                const QString here = QStringLiteral("объектам ВИ ") + QString::number(plan.group) +
                                     QStringLiteral(" в поселении «") + address + QStringLiteral("»");
                const QString yes =
                    QStringLiteral("«Да»: ") + here +
                    QStringLiteral(" ставки не будут заданы (у них останутся прежние), команда "
                                   "продолжится со следующего ВИ.");
                const QString no =
                    QStringLiteral("«Нет»: команда будет прервана; ставки, заданные до этой ошибки, "
                                   "останутся, а ") +
                    here + QStringLiteral(", следующих ВИ и поселений МО «") + municipality +
                    QStringLiteral("»") + later + QStringLiteral(" они заданы не будут.");
                if (!AskToGoOn(plan.group, ::ErrorText(e), yes, no)) return false;
            }
            batch.CommitWhenDue();
        }
    }
    return true;
}
