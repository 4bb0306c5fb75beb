/*
 * Loads a sheet of settlements into the Posels and MOs tables. The run first reads the codes and
 * names already stored into two hashes, then takes the sheet row by row: it checks the mapped
 * cells, resolves the code within the region, finds or creates the municipality, and updates or
 * inserts the settlement. The hashes must keep matching the tables, because later rows look up
 * there what earlier rows added; each change to them is therefore paired with an undo step.
 */
#include "common/exchange/ExcelPosels.h"

#include "common/core/EchoedValue.h"
#include "common/core/Kladr.h"
#include "common/db/Connection.h"
#include "common/db/Statement.h"
#include "common/exchange/ThreadLoadExcel.h"
#include "common/kladr/KladrTree.h"
#include "common/ui/ErrorMessage.h"

#include <exception>

// Without a region tree no code counts as in the region and the result is empty. Only one
// old-to-new step is followed, and the new code must itself be in the region.
QString CurrentRegionCode(const TLoadExcelData& worker, const QString& code) {
    const auto inRegion = [&worker](const QString& c) { return worker.RegionTree && worker.RegionTree->Contains(c); };
    if (inRegion(code)) return code;
    const auto alt = worker.AltNames.constFind(code);
    if (alt != worker.AltNames.constEnd() && alt->size() == 13 && inRegion(*alt)) return *alt;
    return QString();
}

namespace {

class PoselsSheetRun {
public:
    PoselsSheetRun(TLoadExcelData& worker, db::CopyRatesRoutine copyRates, int* inserted)
        : m_worker(worker), m_db(worker.Connection()), m_copyRates(copyRates), m_inserted(inserted) {
        // The row's own id: a settlement of either program, with or without an ID column.
        db::Statement posels(m_db, QStringLiteral("SELECT rowid, KLADR FROM Posels ORDER BY rowid"));
        // Rows come in rowid order and a code already listed is passed over, so among duplicates
        // the lowest rowid is the one updated later.
        while (posels.step())
            if (!posels.isNull(1) && !m_posels.contains(posels.columnText(1)))
                m_posels.insert(posels.columnText(1), posels.columnInt64(0));
        db::Statement mos(m_db, QStringLiteral("SELECT ID, Name FROM MOs ORDER BY ID"));
        while (mos.step())
            if (!mos.isNull(1) && !m_mos.contains(mos.columnText(1)))
                m_mos.insert(mos.columnText(1), mos.columnInt64(0));
    }

    void Run() {
        m_worker.SetCountNoun(SettlementsNoun());
        while (m_worker.NextRow())
            LoadRow();
        m_worker.ProtocolLine(SettlementsNoun().countedAfter(Participle(QStringLiteral("Загружен")), m_loaded));
        // Reached only when the whole sheet has been read, so an exception on the way leaves the
        // caller's count unchanged.
        if (m_inserted) *m_inserted += m_added;
    }

private:
    void LoadRow() {
        QString code;
        QString moName;
        bool nameMapped = false;
        for (const RELATION& relation : *m_worker.Relations) {
            const bool isName = relation.FieldName == QLatin1StringView("Name");
            const bool isKLADR = relation.FieldName == QLatin1StringView("KLADR");
            if (!isName && !isKLADR) continue;
            // The returns in this loop come before the row's write begins, so a refused row
            // changes neither the tables nor the counters.
            if (m_worker.CellAt(relation.ExcelColumn).kind == excel::CellKind::Error) {
                m_worker.CellLine(relation.ExcelColumn, QStringLiteral("содержит неверные данные"), true);
                return;
            }
            const QString text = m_worker.CellText(relation.ExcelColumn);
            if (isName) {
                moName = text;
                nameMapped = true;
                continue;
            }
            const QString padded = PadKLADRCode(text);
            code = padded.size() == 13 ? CurrentRegionCode(m_worker, padded) : QString();
            if (code.isEmpty()) {
                m_worker.CellLine(relation.ExcelColumn,
                                  QStringLiteral("содержит неверный КЛАДР (") + EchoedValue(padded) + u')',
                                  true);
                return;
            }
        }
        if (code.isEmpty()) return; // the mapping has no code: nothing to load
        if (moName.isEmpty()) {
            moName = db::UnspecifiedMOName;
            // The note is made only for a mapped column; otherwise it would repeat for each row of
            // a sheet without names. The row is loaded either way.
            if (nameMapped)
                m_worker.ProtocolLine(QStringLiteral("Строка %1 -> Не содержит наименование муниципального образования")
                                          .arg(m_worker.Row()));
        }
        TExcelRowWrite write(m_db);
        try {
            qint64 moId = m_mos.value(moName, -1);
            if (moId == -1) {
                m_db.execute(QStringLiteral("INSERT INTO MOs (Name) VALUES (?)"), {moName});
                // Taken before the rates are copied, since inserts made there could change the
                // last id.
                moId = m_db.lastInsertId();
                m_copyRates(int(moId), m_db);
                // Listed only after the rates are copied, so a failure there leaves no entry for a
                // municipality that is being undone.
                m_mos.insert(moName, moId);
                write.OnUndo([this, moName] { m_mos.remove(moName); });
            }
            // A new code that stands twice in the sheet is inserted by its first row and updated
            // by its second, whose municipality stays: m_loaded grows by 2, m_added by 1.
            if (const auto found = m_posels.constFind(code); found != m_posels.constEnd()) {
                m_db.execute(QStringLiteral("UPDATE Posels SET KLADR = ?, MOsID = ? WHERE rowid = ?"),
                             {code, moId, *found});
            } else {
                m_db.execute(QStringLiteral("INSERT INTO Posels (KLADR, MOsID) VALUES (?, ?)"), {code, moId});
                m_posels.insert(code, m_db.lastInsertId());
                write.OnUndo([this, code] { m_posels.remove(code); });
                ++m_added;
                write.OnUndo([this] { --m_added; });
            }
        } catch (const std::exception& e) {
            // When the error has already closed the transaction, there is nothing left to undo the
            // row within, so the load stops instead of skipping the row.
            if (!m_db.inTransaction()) throw;
            write.Undo();
            m_worker.SkipRow(ErrorLine(e));
            return;
        }
        // The row's write ends before the batch commit is offered, so a batch does not end in the
        // middle of a row.
        write.Commit();
        m_worker.ShowProgress(++m_loaded);
        m_worker.CommitInBatches();
    }

    TLoadExcelData& m_worker;
    db::Connection& m_db;
    db::CopyRatesRoutine m_copyRates;
    int* m_inserted;
    int m_added = 0;                 // settlements inserted
    QHash<QString, qint64> m_posels; // KLADR -> rowid
    QHash<QString, qint64> m_mos;    // name -> ID
    int m_loaded = 0;
};

} // namespace

void LoadPoselsSheet(TLoadExcelData& worker, db::CopyRatesRoutine copyRates, int* inserted) {
    PoselsSheetRun(worker, copyRates, inserted).Run();
}
