#pragma once

#include "common/core/Prefetch.h"

#include <QByteArray>

#include <utility>

namespace db {
class Statement;
}

// One written column value: null (the column cleared), an integer, a number, a UTF-8 text, or a
// blob (a value of an existing row stored as one). Small, since a plot carries sixteen of them
// from the thread that reads it to the one that writes it.
class PlotValue {
public:
    PlotValue() = default;
    static PlotValue Integer(qint64 value) {
        PlotValue v(Kind::Integer);
        v.m_integer = value;
        return v;
    }
    static PlotValue Real(double value) {
        PlotValue v(Kind::Real);
        v.m_real = value;
        return v;
    }
    // An empty text stays an empty text.
    static PlotValue Text(QByteArray utf8) {
        PlotValue v(Kind::Text);
        v.m_text = std::move(utf8);
        return v;
    }
    // A text, or null when it is empty.
    static PlotValue TextOrNull(QByteArray utf8) {
        return utf8.isEmpty() ? PlotValue() : Text(std::move(utf8));
    }
    // The value of a column of the statement's current row, as it is stored.
    static PlotValue Stored(const db::Statement& statement, int column);

    // Binds the value to a parameter. A text is bound without a copy: it must stay alive until the
    // statement has run and its bindings are cleared.
    void Bind(db::Statement& statement, int index) const;
    // Starts loading a text's or a blob's bytes for the Bind soon after.
    void PrefetchBytes() const {
        if (m_kind == Kind::Text || m_kind == Kind::Blob) PrefetchForReading(m_text.constData());
    }

private:
    enum class Kind : quint8 { Null, Integer, Real, Text, Blob };
    explicit PlotValue(Kind kind) : m_kind(kind) {}

    Kind m_kind = Kind::Null;
    union {
        qint64 m_integer = 0;
        double m_real;
    };
    QByteArray m_text; // a text's or a blob's bytes
};

// The columns of one Parcels row that a valuation-list import writes. On an existing row the
// values start as stored, so a column the document leaves alone is written back unchanged.
struct PlotRow {
    qint64 id = 0;           // 0 for a new row
    QByteArray cadastralNo;  // new rows only: the normalised number
    QByteArray cadastralNo2; // new rows only: the number as written
    PlotValue cadastralBlock;
    PlotValue name;
    PlotValue vrisId;
    PlotValue area;
    PlotValue razrIsp;
    PlotValue razrIspDoc;
    PlotValue innerCadastralNos;
    PlotValue poselsId;
    PlotValue address;
    PlotValue elaboration;
    PlotValue other;
    PlotValue cost;
    PlotValue scCost;

    bool IsNew() const { return id == 0; }
};
