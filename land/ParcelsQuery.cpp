#include "land/ParcelsQuery.h"

#include "land/TaxQuery.h"

#include "common/core/Kladr.h"
#include "land/FunctionData.h"

#include <QStringList>

namespace {

// The columns both modes read as stored.
const QString kStoredColumns = QStringLiteral(
    "Zors.Name AS ZorName, Parcels.ZorID, Parcels.ID, Parcels.CadastralNo, Parcels.CadastralNo2,"
    " Parcels.CadastralBlock, Parcels.ParentCadastralNo, Parcels.Name AS ParcelsName, Parcels.RazrIsp,"
    " Parcels.RazrIspDoc, Parcels.\"Right\", Parcels.VRIsID, VRIs.\"No\" AS SegmentNo, VRIs.CategoryID,"
    " Parcels.Address, Parcels.Elaboration, Parcels.Other, Parcels.PoselsID, Posels.MOsID, Posels.KLADR,"
    " Parcels.Area, Parcels.CodeCalc, Parcels.NameCodeCalc, Parcels.CodeVidaRazrIsp,"
    " Parcels.InnerCadastralNos, Parcels.InnerNames, Parcels.InnerDests, Parcels.DateSaveXML,"
    " Parcels.DocNoXML, Parcels.DocNameXML, Parcels.DocDateXML, Parcels.Payer, Parcels.Note, Parcels.Note2");

// Edit mode: the stored costs under the names of the view's columns, so that the grid edits them;
// no municipality name and no computed values.
const QString kEditColumns = QStringLiteral(
    ", '' AS MOsName, Parcels.SCCost AS PSCCost, Parcels.Cost AS PCost, Parcels.NewSCCost AS PNewSCCost,"
    " Parcels.NewCost AS PNewCost, 1E-6 AS ChangeCost, 1E-6 AS PRate, 1E-6 AS PNewRate, 1E-6 AS PSbor,"
    " 1E-6 AS PNewSbor, 1E-6 AS ChangeRub");

// Every plot once: its settlement's municipality and its use kind select one rate row.
const QString kFrom = QStringLiteral(
    " FROM Parcels"
    " LEFT JOIN Posels ON Parcels.PoselsID = Posels.ID"
    " LEFT JOIN MOs ON Posels.MOsID = MOs.ID"
    " LEFT JOIN VRIs ON Parcels.VRIsID = VRIs.ID"
    " LEFT JOIN Rates ON Rates.VRIsID = Parcels.VRIsID AND Rates.MOsID = Posels.MOsID"
    " LEFT JOIN Zors ON Parcels.ZorID = Zors.ID");

// View mode. Numbered parameters: ?1 LenSCCost, ?2 LenCost, ?3 LenRate, ?4 LenSbor, ?5 and ?6
// the excluded name prefixes, ?7 and ?8 whether each is excluded. A plot of segment 16 counts
// with specific costs of 0 and costs of 1, as on the other tabs. 1E-6 marks a value that must not
// show.
QString viewColumns() {
    const QString scCost = CountedPlotValueSql(QStringLiteral("ROUND(Parcels.SCCost, ?1)"), QStringLiteral("0."));
    const QString newSCCost = CountedPlotValueSql(QStringLiteral("ROUND(Parcels.NewSCCost, ?1)"), QStringLiteral("0."));
    const QString cost = CountedPlotValueSql(QStringLiteral("ROUND(Parcels.Cost, ?2)"), QStringLiteral("1."));
    const QString newCost = CountedPlotValueSql(QStringLiteral("ROUND(Parcels.NewCost, ?2)"), QStringLiteral("1."));
    const QString rate = QStringLiteral("ROUND(Rates.Rate, ?3)");
    const QString newRate = QStringLiteral("ROUND(Rates.NewRate, ?3)");
    const QString sbor = LevySql(cost, rate, QStringLiteral("1E-6"));
    const QString newSbor = LevySql(newCost, newRate, QStringLiteral("1E-6"));
    QStringList columns{
        QStringLiteral("MOs.Name AS MOsName"),
        scCost + QStringLiteral(" AS PSCCost"),
        cost + QStringLiteral(" AS PCost"),
        newSCCost + QStringLiteral(" AS PNewSCCost"),
        newCost + QStringLiteral(" AS PNewCost"),
        QStringLiteral("IIF(%1 <> 0, %2 / %1, 1E-6) AS ChangeCost").arg(cost, newCost),
        rate + QStringLiteral(" AS PRate"),
        newRate + QStringLiteral(" AS PNewRate"),
        sbor + QStringLiteral(" AS PSbor"),
        newSbor + QStringLiteral(" AS PNewSbor"),
        QStringLiteral("IIF(%2 > 1E-5 AND %1 > 1E-5, %2 - %1, 1E-6) AS ChangeRub").arg(sbor, newSbor),
    };
    return QStringLiteral(", ") + columns.join(QStringLiteral(", "));
}

} // namespace

void AddSettlementAddressCondition(const QString& kladr, QStringList& where, QVariantList& params) {
    if (KLADRToLikeMask(kladr).size() <= 3) return;
    AddKLADRCondition(QStringLiteral("Posels.KLADR"), kladr, where, params);
}

SqlText BuildParcelsQuery(const ParcelsQueryOptions& o) {
    SqlText q;
    q.sql = QStringLiteral("SELECT ") + kStoredColumns + (o.viewMode ? viewColumns() : kEditColumns) + kFrom;
    if (o.viewMode)
        q.params = TaxParams(o.lenSCCost, o.lenCost, o.lenRate, o.lenSbor, o.noEdZem, o.noObosUch);

    QStringList where;
    if (o.categoryId > 0) {
        where << QStringLiteral("VRIs.CategoryID = ?");
        q.params << o.categoryId;
    }
    if (o.zorId > 0) {
        where << QStringLiteral("Parcels.ZorID = ?");
        q.params << o.zorId;
    }
    AddSettlementAddressCondition(o.kladr, where, q.params);
    // The user's condition is one term: an OR inside it cannot reach past the narrowing above.
    if (!o.filterText.trimmed().isEmpty()) {
        where << QStringLiteral("(") + o.filterText + QStringLiteral(")");
        q.params << o.filterParams;
    }
    if (!where.isEmpty()) q.sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    q.sql += QStringLiteral(" ORDER BY Parcels.ID"); // the order the plots were added in
    return q;
}

