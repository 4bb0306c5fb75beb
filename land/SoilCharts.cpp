#include "land/SoilCharts.h"

#include "common/db/Statement.h"
#include "land/Function.h"
#include "land/SoilClasses.h"

#include <QStringList>
#include <QVariantList>

#include <cmath>

namespace {

constexpr SoilChartKind kKinds[kSoilChartKindCount] = {
    {"Площади ПР в разрезе групп пригодности (исходные)", true, "", ""},
    {"Количество ПР в разрезе групп пригодности (исходные)", true, "", ""},
    {"Площади ПР в разрезе групп пригодности (рассчетные)", true, "", ""},
    {"Количество ПР в разрезе групп пригодности (рассчетные)", true, "", ""},
    {"Площади ПР в разрезе агроподзон", true, "", ""},
    {"Количество ПР в разрезе агроподзон", true, "", ""},
    {"УПЗР по почвенным разностям", false, "УПЗР (руб./га)", "Код ПР"},
    {"Площади почвенных разностей", false, "Площадь (га)", "Код ПР"},
    {"УПЗР и площади почвенных разностей", false, "УПЗР (руб./га), Площадь (га)", "Код ПР"},
    {"Соотношение УПЗР и площади ПР", false, "Площадь (га)", "УПЗР (руб./га)"},
};

// The pie kinds come in pairs over one grouping: the area, then the number of soil varieties.
const char* const kPieGroups[] = {"RegPochvy.PriznakPrigodnID", "ZorPochvy.CalcPrigodn", "ZorPochvy.AgroZoneNo"};

// The soil's suitability sign is named by its row of the classifier.
const char* const kFrom =
    " FROM ZorPochvy"
    " LEFT JOIN RegPochvy ON ZorPochvy.RegPochvaID = RegPochvy.ID"
    " LEFT JOIN PriznakiPrigodn ON PriznakiPrigodn.ID = RegPochvy.PriznakPrigodnID"
    " LEFT JOIN Zors ON ZorPochvy.ZorID = Zors.ID"
    " WHERE ";

double whole(double value) {
    return std::nearbyint(value); // the default rounding mode sends halves to the even neighbour
}

// Kinds 2 and 3 name the calculated suitability.
QString suitabilityName(const QVariant& value) {
    static const QStringList names{QStringLiteral("Пашня"), QStringLiteral("Сенокос"), QStringLiteral("Пастбище")};
    const int suitability = value.isNull() ? 0 : value.toInt();
    return suitability >= 1 && suitability <= 3 ? names.at(suitability - 1) : QStringLiteral("?????");
}

// The label of a pie's group; kinds 0 and 1 name the soil's own suitability sign by its name in
// the classifier (signName).
QString groupLabel(int kind, const QVariant& group, const QVariant& signName) {
    if (kind <= 1) return SuitabilitySignLabel(signName);
    if (kind <= 3) return suitabilityName(group);
    return group.isNull() ? QString() : QString::number(group.toLongLong());
}

} // namespace

const SoilChartKind& SoilChartKindAt(int kind) {
    return kKinds[kind >= 0 && kind < kSoilChartKindCount ? kind : 0];
}

std::vector<SoilChartPoint> SoilChartPoints(db::Connection& connection, int kind, int zorId, const QString& kladr) {
    QStringList where;
    QVariantList params;
    if (zorId != -1) {
        where << QStringLiteral("ZorPochvy.ZorID = ?");
        params << zorId;
    } else {
        AddKLADRCondition(QStringLiteral("Zors.KLADR"), kladr, where, params);
    }
    const bool pie = SoilChartKindAt(kind).pie;
    QString sql;
    if (pie) {
        // The number of a group counts its soil varieties, those without a value included.
        const QString group = QString::fromLatin1(kPieGroups[kind / 2]);
        sql = QStringLiteral("SELECT SUM(ZorPochvy.Area), COUNT(*), ") + group +
              QStringLiteral(", MIN(PriznakiPrigodn.Priznak)") + QString::fromLatin1(kFrom) +
              where.join(QStringLiteral(" AND ")) + QStringLiteral(" GROUP BY ") + group +
              QStringLiteral(" ORDER BY ") + group;
    } else {
        sql = QStringLiteral("SELECT SUM(ZorPochvy.Area), RegPochvy.Code, ZorPochvy.SCCost") +
              QString::fromLatin1(kFrom) + where.join(QStringLiteral(" AND ")) +
              QStringLiteral(" GROUP BY ZorPochvy.SCCost, RegPochvy.Code ORDER BY ZorPochvy.SCCost, RegPochvy.Code");
    }
    db::Statement st(connection, sql);
    st.bindAll(params);
    std::vector<SoilChartPoint> points;
    while (st.step()) {
        SoilChartPoint point;
        const double area = whole(st.columnDouble(0));
        if (pie) {
            point.label = groupLabel(kind, st.columnValue(2), st.columnValue(3));
            point.value = kind % 2 == 0 ? area : double(st.columnInt(1));
        } else {
            const double cost = whole(st.columnDouble(2));
            point.label = kind == 9 ? QString::number(cost, 'f', 0) : st.columnText(1);
            point.value = kind == 6 || kind == 8 ? cost : area;
            point.area = area;
        }
        points.push_back(point);
    }
    return points;
}
