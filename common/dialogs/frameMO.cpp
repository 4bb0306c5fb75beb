/*
 * Fills a drop-down with the municipalities found under a KLADR code and reports the user's pick
 * through OnChange. SetKLADR refills only on a changed code, while FillList queries afresh on each
 * call.
 */
#include "common/dialogs/frameMO.h"

#include "common/db/Connection.h"
#include "common/db/KladrCondition.h"
#include "common/db/Statement.h"

#include <QComboBox>

TfrmMO::TfrmMO(db::Connection* connection, QWidget* parent)
    : TIdChooser(QStringLiteral("Муниципальное образование"), parent), m_connection(connection) {
    cbList->setMinimumContentsLength(20);
}

void TfrmMO::SetKLADR(const QString& code) {
    if (code == KLADR) return;
    KLADR = code;
    FillList();
}

void TfrmMO::FillList() {
    // The old items stay while the connection is closed, yet SetKLADR has already stored the code.
    // Passing the same code again does nothing, so FillList must be called once the connection
    // opens.
    if (!m_connection || !m_connection->isOpen()) return;
    // Taken before clear drops the selection; findData later restores it by id or gives -1.
    const int chosen = GetMOID();
    const QSignalBlocker blocker(cbList);
    cbList->clear();
    if (!KLADR.isEmpty()) {
        // A municipality is listed once when one of its settlements lies under the code; one
        // without settlements never is.
        const db::SqlCondition under = db::KLADRCondition(QStringLiteral("Posels.KLADR"), KLADR);
        db::Statement query(*m_connection,
                            QStringLiteral("SELECT DISTINCT MOs.ID, MOs.Name FROM MOs JOIN Posels ON MOs.ID = "
                                           "Posels.MOsID") +
                                (under.sql.isEmpty() ? QString() : QStringLiteral(" WHERE ") + under.sql) +
                                QStringLiteral(" ORDER BY MOs.ID"));
        query.bindAll(under.params);
        while (query.step())
            cbList->addItem(query.columnText(1), query.columnInt(0));
    }
    cbList->setCurrentIndex(chosen < 0 ? -1 : cbList->findData(chosen));
}

void TfrmMO::Fire(int moId) {
    if (OnChange) OnChange(this, moId);
}
