/*
 * Computes the totals in two passes over the loaded rows and writes them into the footer. The
 * first pass picks the rows that count and adds up their areas, because the second needs the whole
 * weight to form the averages and the area decides whether there are totals at all. ShowTaxTotals
 * then matches each total to the grid's columns by field name, so a total without a column is left
 * out.
 */
#include "common/grid/TaxTotals.h"

#include "common/core/FloatFormat.h"
#include "common/core/Rounding.h"
#include "common/db/DataSet.h"
#include "common/grid/VantDBGrid.h"

#include <QSet>

#include <algorithm>

namespace {

// A smallest or largest value of the rows that have one.
class Extreme {
public:
    explicit Extreme(bool largest) : m_largest(largest) {}
    void take(double value) {
        // The first value is taken whatever it is, so the starting 0 of m_value never competes
        // with the rows.
        if (!m_any || (m_largest ? value > m_value : value < m_value)) m_value = value;
        m_any = true;
    }
    double value() const { return m_any ? m_value : 0; }

private:
    bool m_largest;
    bool m_any = false;
    double m_value = 0;
};

} // namespace

TaxTotals SumTaxRows(const db::TDataSet& ds, const TaxTotalsRule& rule) {
    TaxTotals t;
    // A closed or empty dataset gives totals with shown false, which ShowTaxTotals turns into
    // empty cells.
    if (!ds.active() || ds.recordCount() == 0) return t;
    const auto index = [&](const QString& name) { return ds.fieldByName(name)->index(); };
    const int key = rule.oncePerValueOf.isEmpty() ? -1 : index(rule.oncePerValueOf);
    const int area = index(rule.areaField);
    const int count = rule.countField.isEmpty() ? -1 : index(rule.countField);
    const int sbor = index(QStringLiteral("Sbor"));
    const int newSbor = index(QStringLiteral("NewSbor"));
    const int minSC = index(QStringLiteral("MinSCCost"));
    const int maxSC = index(QStringLiteral("MaxSCCost"));
    const int avSC = index(QStringLiteral("AVSCCost"));
    const int minNewSC = index(QStringLiteral("MinNewSCCost"));
    const int maxNewSC = index(QStringLiteral("MaxNewSCCost"));
    const int avNewSC = index(QStringLiteral("AVNewSCCost"));
    const int weightArea = rule.weightField.isEmpty() ? area : index(rule.weightField);

    std::vector<int> rows;
    QSet<qint64> seen;
    for (int row = 0; row < ds.recordCount(); ++row) {
        if (key >= 0) {
            const qint64 k = ds.fieldValueAt(row, key).toLongLong();
            // The first row of each key value stands for the others: keys 5, 5, 7 leave two rows.
            // A null key reads as 0, so all rows without a key count as one.
            if (seen.contains(k)) continue;
            seen.insert(k);
        }
        rows.push_back(row);
    }
    const auto value = [&](int row, int field) { return ds.fieldValueAt(row, field).toDouble(); };
    double weights = 0;
    for (int row : rows) {
        t.area += value(row, area);
        weights += value(row, weightArea);
    }
    // The comparison is strict: with a minimum of 0 a total area of 0 ends here, with a minimum of
    // -1 it goes on. The area is already filled in, but shown stays false.
    if (!(t.area > rule.minimumArea)) return t;

    Extreme minimum(false), maximum(true), newMinimum(false), newMaximum(true);
    const auto takeMinimum = [&](Extreme& e, int row, int field) {
        const QVariant v = ds.fieldValueAt(row, field);
        // A null is no value at all and must not pull the minimum down to 0; a stored 0 counts
        // unless the rule skips it.
        if (v.isNull() || (rule.minimumSkipsZero && !(v.toDouble() > 0))) return;
        e.take(v.toDouble());
    };
    const auto average = [&](int row, int field) {
        const double v = value(row, field);
        return rule.roundAverages ? RoundHalfEven(v, rule.lenSCCost) : v;
    };
    for (int row : rows) {
        const double weight = value(row, weightArea);
        // Rounding each row before adding keeps the total equal to the sum of the rounded rows:
        // 1.4 and 1.4 at 0 decimals give 2, where rounding the sum would give 3.
        t.sbor += RoundHalfEven(value(row, sbor), rule.lenSbor);
        t.newSbor += RoundHalfEven(value(row, newSbor), rule.lenSbor);
        if (count >= 0) t.count += value(row, count);
        takeMinimum(minimum, row, minSC);
        takeMinimum(newMinimum, row, minNewSC);
        if (!ds.fieldValueAt(row, maxSC).isNull()) maximum.take(value(row, maxSC));
        if (!ds.fieldValueAt(row, maxNewSC).isNull()) newMaximum.take(value(row, maxNewSC));
        if (weights > 0) {
            // Areas 100 and 300 with averages 10 and 20 give 100 * 10 / 400 + 300 * 20 / 400 =
            // 17.5. Without any weight the averages stay 0, which avoids a division by 0.
            t.avSCCost += weight * average(row, avSC) / weights;
            t.avNewSCCost += weight * average(row, avNewSC) / weights;
        }
    }
    t.shown = true;
    t.minSCCost = minimum.value();
    t.minNewSCCost = newMinimum.value();
    t.maxSCCost = std::max(0.0, maximum.value());
    t.maxNewSCCost = std::max(0.0, newMaximum.value());
    // Levies of 200 and 250 give a change of 50 and a ratio of 1.25. With a new levy of 0 the
    // difference stays 0 and the ratio comes out as 0.
    if (t.sbor > 0 && t.newSbor > 0) t.changeRub = t.newSbor - t.sbor;
    if (t.sbor > 0) t.changeRaz = t.newSbor / t.sbor;
    return t;
}

void ShowTaxTotals(TVantDBGrid* grid, const TaxTotals& t, const TaxTotalsRule& rule, const ValueFormats& formats) {
    if (!grid || grid->Footer.RowCount < 1) return;
    const QString ratio = QStringLiteral("0.00;-0.00;#");
    const struct {
        QString field;
        double value;
        QString format;
    } cells[] = {
        {QStringLiteral("Sbor"), t.sbor, formats.sbor},
        {QStringLiteral("NewSbor"), t.newSbor, formats.sbor},
        {QStringLiteral("ChangeRub"), t.changeRub, formats.sbor},
        {QStringLiteral("ChangeRaz"), t.changeRaz, ratio},
        {rule.areaField, t.area, ratio},
        {rule.countField, t.count, QStringLiteral("0;-0;#")},
        {QStringLiteral("MinSCCost"), t.minSCCost, formats.specificCost},
        {QStringLiteral("MaxSCCost"), t.maxSCCost, formats.specificCost},
        {QStringLiteral("AVSCCost"), t.avSCCost, formats.specificCost},
        {QStringLiteral("MinNewSCCost"), t.minNewSCCost, formats.specificCost},
        {QStringLiteral("MaxNewSCCost"), t.maxNewSCCost, formats.specificCost},
        {QStringLiteral("AVNewSCCost"), t.avNewSCCost, formats.specificCost},
    };
    for (int col = 0; col < grid->GetColCount(); ++col) {
        const QString& field = grid->Column(col).Field.FieldName;
        for (const auto& cell : cells) {
            // A rule without a count field leaves an empty name here, which would otherwise match
            // every column that has no field name.
            if (cell.field.isEmpty() || field != cell.field) continue;
            grid->Footer.Cell(col, 0)->Text = t.shown ? FormatFloat(cell.format, cell.value) : QString();
        }
    }
    grid->Refresh();
}
