/*
 * Gives the land forms their widget-side helpers: reopening a dataset in place, number formats
 * from the project's decimals, and a combo box of land users. The decimals and the combo box
 * depend on the global dm, while LandUsersUnder runs on the connection it is given.
 */
#include "land/Function.h"

#include "common/db/Connection.h"
#include "common/db/DataSet.h"
#include "common/db/SqlError.h"
#include "common/db/Statement.h"
#include "common/db/Transaction.h"
#include "common/dialogs/ProjectDecimals.h"
#include "land/DataMode.h"
#include "land/WndMain.h"

#include <QComboBox>

#include <algorithm>

void ReopenDataSet(db::TDataSet* dataSet, const QString& commandText, const QVariantList& params) {
    if (!dataSet || !dataSet->active()) return;
    // Only the number is kept, not the row's ID, so after a changed query a different row may be
    // current.
    int recNo = dataSet->recNo();
    dataSet->close();
    if (!commandText.isEmpty()) dataSet->setCommandText(commandText, params);
    dataSet->open();
    // From record 8, a reopened set of 5 rows lands on 5; an empty one gives 0 and no move.
    recNo = std::min(recNo, dataSet->recordCount());
    if (recNo > 0) dataSet->setRecNo(recNo);
}

void MarkTablesChanged() {
    if (WndMain) WndMain->MarkTablesChanged();
}

int ProjectDecimals(const char* column, int initial) {
    return ProjectDecimals(dm, column, initial);
}

CostFormats GetCostFormats() {
    return GetCostFormats(ProjectDecimals("LenSCCost", 4), ProjectDecimals("LenCost", 4));
}

ValueFormats GetValueFormats(const QString& zeroSection) {
    return GetValueFormats(ProjectDecimals("LenSCCost", 4), ProjectDecimals("LenCost", 4),
                           ProjectDecimals("LenRate", 2), ProjectDecimals("LenSbor", 0), zeroSection);
}

QList<LandUserName> LandUsersUnder(db::Connection& connection, const QString& kladr) {
    // Selected so that the index on Zors.KLADR serves.
    QStringList where;
    QVariantList params;
    // At least one term is appended for every kind of code, so the text after WHERE is not empty.
    AddKLADRCondition(QStringLiteral("KLADR"), kladr, where, params);
    db::Statement st(connection, QStringLiteral("SELECT ID, Name FROM Zors WHERE ") + where.join(QStringLiteral(" AND ")) +
                                     QStringLiteral(" ORDER BY Name COLLATE ") + QString::fromLatin1(db::kRuNoCase));
    st.bindAll(params);
    QList<LandUserName> users;
    while (st.step())
        users.append({st.columnInt(0), st.columnText(1)});
    return users;
}

void FillZorsComboBox(QComboBox* comboBox, const QString& kladr) {
    if (!comboBox || !dm || !dm->IsConnected()) return;
    // Taken before clear(), which drops the selection.
    const QString selected = comboBox->currentIndex() >= 0 ? comboBox->currentText() : QString();
    comboBox->clear();

    for (const LandUserName& user : LandUsersUnder(dm->ADOKadastrConnection, kladr))
        comboBox->addItem(user.name, user.id);
    // A name no longer listed gives -1, which leaves nothing selected.
    comboBox->setCurrentIndex(comboBox->findText(selected, Qt::MatchExactly));
}
