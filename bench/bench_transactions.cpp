// What a db::Transaction costs: the same rows written through it and through a plain
// BEGIN IMMEDIATE ... COMMIT on the same connection, in three shapes (many transactions of one row,
// fewer of a hundred, a few of five thousand), each shape N rounds of both, taken in turn so that a
// busy disk weighs on both alike. Each run starts from an empty journal, so that the engine's own
// checkpoints fall alike in both. Per shape (txA_B for A transactions of B rows): the seconds of
// each in all rounds, and the ratio of the two, the median of the rounds' ratios (a burst of the
// disk's other work in one round does not decide it).
//   bench_transactions <work folder> [rounds = 21]

#include "bench/BenchReport.h"
#include "bench/ProcessSetUp.h"
#include "common/db/Connection.h"
#include "common/db/SqlError.h"
#include "common/db/Statement.h"
#include "common/db/Transaction.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Shape {
    int transactions;
    int rows;
};

constexpr Shape kShapes[] = {{1000, 1}, {200, 100}, {20, 5000}};

// A row about the size of a settlement's or a rate's: a key, a code, a name and two amounts.
class RowWriter {
public:
    explicit RowWriter(db::Connection& connection)
        : m_insert(connection, QStringLiteral("INSERT INTO Rows(Code, Name, Rate, NewRate) VALUES (?, ?, ?, ?)")) {}

    void Write() {
        ++m_written;
        m_insert.reset();
        m_insert.bind(1, QStringLiteral("76%1").arg(m_written % 100000000, 11, 10, QLatin1Char('0')));
        m_insert.bind(2, QStringLiteral("Населенный пункт № %1").arg(m_written));
        m_insert.bind(3, 0.1 + double(m_written % 13) / 10.);
        m_insert.bind(4, 0.3 + double(m_written % 7) / 10.);
        m_insert.exec();
    }

private:
    db::Statement m_insert;
    qint64 m_written = 0;
};

// What earlier runs left in the journal goes into the database before a run is timed.
void EmptyJournal(db::Connection& connection) {
    connection.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

double Plain(db::Connection& connection, RowWriter& writer, const Shape& shape) {
    EmptyJournal(connection);
    return bench::Seconds([&] {
        for (int t = 0; t < shape.transactions; ++t) {
            connection.exec(QStringLiteral("BEGIN IMMEDIATE"));
            for (int r = 0; r < shape.rows; ++r)
                writer.Write();
            connection.exec(QStringLiteral("COMMIT"));
        }
    });
}

double Through(db::Connection& connection, RowWriter& writer, const Shape& shape) {
    EmptyJournal(connection);
    return bench::Seconds([&] {
        for (int t = 0; t < shape.transactions; ++t) {
            db::Transaction transaction(connection);
            for (int r = 0; r < shape.rows; ++r)
                writer.Write();
            transaction.commit();
        }
    });
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bench::SetUpLikeThePrograms(app);
    const auto args = bench::ParseArguments(argc, argv, 21, "rounds");
    if (!args) return 2;
    try {
        db::Connection connection(args->folder.filePath(QStringLiteral("transactions.mds")), db::OpenMode::Create);
        connection.exec(QStringLiteral("CREATE TABLE Rows(ID INTEGER PRIMARY KEY AUTOINCREMENT, Code TEXT, Name TEXT,"
                                       " Rate REAL, NewRate REAL);"
                                       "CREATE INDEX Rows_Code ON Rows(Code)"));
        RowWriter writer(connection);
        bench::Report("rounds", double(args->size), 0);
        for (const Shape& shape : kShapes) {
            double plain = 0, through = 0;
            std::vector<double> ratios;
            for (qint64 round = 0; round < args->size; ++round) {
                double plainRound = 0, throughRound = 0;
                if (round % 2 == 0) {
                    plainRound = Plain(connection, writer, shape);
                    throughRound = Through(connection, writer, shape);
                } else {
                    throughRound = Through(connection, writer, shape);
                    plainRound = Plain(connection, writer, shape);
                }
                plain += plainRound;
                through += throughRound;
                ratios.push_back(throughRound / plainRound);
            }
            std::sort(ratios.begin(), ratios.end());
            const std::size_t middle = ratios.size() / 2;
            const double median =
                ratios.size() % 2 ? ratios[middle] : (ratios[middle - 1] + ratios[middle]) / 2;
            const std::string key = "tx_" + std::to_string(shape.transactions) + "x" + std::to_string(shape.rows);
            bench::Report((key + "_s").c_str(), through);
            bench::Report((key + "_plain_s").c_str(), plain);
            bench::Report((key + "_ratio").c_str(), median);
        }
    } catch (const db::SqlError& e) {
        std::fprintf(stderr, "database error: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
