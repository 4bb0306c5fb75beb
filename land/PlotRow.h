#pragma once

#include <QString>
#include <QVariant>

// The columns of one Parcels row that a valuation-list import writes. A null value clears the
// column. On an existing row the values start as stored, so a column the document leaves alone
// is written back unchanged.
struct PlotRow {
    qint64 id = 0;        // 0 for a new row
    QString cadastralNo;  // new rows only: the normalised number
    QString cadastralNo2; // new rows only: the number as written
    QVariant cadastralBlock;
    QVariant name;
    QVariant vrisId;
    QVariant area;
    QVariant razrIsp;
    QVariant razrIspDoc;
    QVariant innerCadastralNos;
    QVariant poselsId;
    QVariant address;
    QVariant elaboration;
    QVariant other;
    QVariant cost;
    QVariant scCost;

    bool IsNew() const { return id == 0; }
};

// A text value, or null (the column cleared) when it is empty.
inline QVariant TextOrNull(const QString& text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}
