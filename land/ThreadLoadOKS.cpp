/*
 * Copies building names and purposes into the plots that list those buildings. The plots and their
 * lists are first read into memory, then each listed number is looked up in the building file and
 * the joined texts are written back to the plot. Both databases stay open for the whole run, with
 * one prepared statement for the lookup and one for the update. A cancel or a failure keeps the
 * plots already written where the database still allows a commit.
 */
#include "land/ThreadLoadOKS.h"

#include "common/core/EchoedValue.h"
#include "common/core/Plural.h"
#include "common/db/Connection.h"
#include "common/db/Statement.h"
#include "common/db/Transaction.h"
#include "land/PlotLoadRules.h"
#include "land/PlotLoader.h"

#include <QStringList>

#include <utility>
#include <vector>

namespace {

// The names and purposes of a plot's buildings, "; " between two; a building the file does not
// hold (or an item that is no cadastral number) leaves an empty place.
struct InnerObjectTexts {
    QString names;
    QString dests;
};

// A text that holds nothing but separators and blanks counts as empty.
QString Finished(const QString& text) {
    // Every item added "; " at the end, so the two characters cut off are the last separator; "; ;
    // " alone gives an empty text.
    for (QChar c : text)
        if (c != u';' && c != u' ') return text.chopped(2);
    return QString();
}

} // namespace

TLoadOKS::TLoadOKS(Pass pass, QObject* owner) : Worker(pass, owner) {}

void TLoadOKS::Execute() {
    db::Connection buildings;
    buildings.open(BuildingsFile, db::OpenMode::ReadOnly, QStringLiteral("Buildings"));
    // If the building file holds a number more than once, the row with the lowest ID is taken.
    db::Statement find(buildings, QStringLiteral("SELECT BuildingName, Assignation FROM Buildings WHERE CadastralNo = "
                                                 "? ORDER BY ID LIMIT 1"));
    db::Connection& project = Db();
    std::vector<std::pair<qint64, QString>> plots;
    {
        // Read to the end in a block of its own, so that this statement is gone before the updates
        // and batch commits on the same table begin. The count also sets the progress range.
        db::Statement rows(project, QStringLiteral("SELECT ID, InnerCadastralNos FROM Parcels WHERE "
                                                   "InnerCadastralNos IS NOT NULL AND InnerCadastralNos <> '' "
                                                   "ORDER BY ID"));
        while (rows.step())
            plots.emplace_back(rows.columnInt64(0), rows.columnText(1));
    }
    db::Statement update(project, QStringLiteral("UPDATE Parcels SET InnerNames = ?, InnerDests = ? WHERE ID = ?"));
    ReportRange(0, int(plots.size()));
    int changed = 0;
    db::Transaction transaction(project, db::Transaction::Bulk);
    const auto label = [&changed] {
        return QStringLiteral("Изменено: %1").arg(changed) + PlotsNoun().of(changed);
    };
    try {
        for (std::size_t i = 0; i < plots.size() && !Cancelled(); ++i) {
            const QStringList items = plots[i].second.split(u';');
            InnerObjectTexts texts;
            for (const QString& item : items) {
                const QString trimmed = item.trimmed();
                if (trimmed.isEmpty()) continue;
                QString name, dest;
                // An item that is no cadastral number has no key of its own: it counts as not found.
                if (const auto number = ParseCadastralNo(trimmed)) {
                    // SQLite refuses new bindings on a statement that has been stepped and not
                    // reset; the reset after the lookup also ends its read.
                    find.reset();
                    find.bind(1, QString::fromLatin1(NormalCadastralNoText(*number)));
                    if (find.step()) {
                        name = find.columnText(0);
                        dest = find.columnText(1);
                    }
                    find.reset();
                }
                // Added for a missing building too, so names and purposes stay aligned by
                // position. With "Дом" found first and the second building missing, the names
                // become "Дом; ; " and end as "Дом; ".
                texts.names += name + QStringLiteral("; ");
                texts.dests += dest + QStringLiteral("; ");
            }
            texts.names = Finished(texts.names);
            texts.dests = Finished(texts.dests);
            // A plot for which nothing was found keeps its stored texts; if just one of the two is
            // empty, that column is set to NULL.
            if (!texts.names.isEmpty() || !texts.dests.isEmpty()) {
                update.reset();
                update.bindAll({texts.names.isEmpty() ? QVariant() : QVariant(CutToColumn(texts.names)),
                                texts.dests.isEmpty() ? QVariant() : QVariant(CutToColumn(texts.dests)),
                                plots[i].first});
                update.exec();
                ++changed;
                ReportProtocolLine(EchoedValue(items.last().trimmed()) + QStringLiteral(": ") +
                                   (texts.names.isEmpty() ? QString() : QStringLiteral("+ названия")) +
                                   (texts.dests.isEmpty() ? QString() : QStringLiteral(" + назначения")));
                // Counts changed plots, not examined ones: 25000 changes are committed at 10000
                // and 20000, and the last 5000 after the loop, which a cancel also reaches.
                if (changed % kBatchRows == 0) transaction.commitAndContinue();
            }
            ReportProgress(int(i) + 1, label());
        }
        transaction.commit();
    } catch (...) {
        // What was written before the failure stays.
        if (project.inTransaction()) {
            // An error of this commit is swallowed so that the rethrow below reports the first
            // failure. If the database has already ended the transaction, there is nothing left to
            // commit.
            try {
                transaction.commit();
            } catch (...) {
            }
        }
        throw;
    }
    ReportProtocolLine(PlotsNoun().countedAfter(Participle(QStringLiteral("Изменен")), changed));
}
