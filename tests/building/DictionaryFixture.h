#pragma once

// A project of region 76 for the indicators tab and its cost dictionary: the settings row the
// export needs and indicator rows of every kind of territory code, blocks and objects.
#include "common/db/Connection.h"
#include "common/db/Statement.h"

#include <QStringList>
#include <QVariantList>

#include <vector>

// Days: 45292 = 2024-01-01.
inline const char* const kDictionaryProjectSql =
    "UPDATE ProjectData SET KLADR = '7600000000000', \"Date\" = 45292, SenderKod = '007',"
    " SenderName = 'ДИО \"Регион\"', RecipientKod = '123456789012', RecipientName = 'Управление "
    "<Росреестра>',"
    " LenSCCost = 3, LenCost = 2, XMLDateFmt = 'ДД.ММ.ГГГГ';";

// The indicators of one row: kind k (1 to 7) has the minimum base + k, the average base + k + 0.5
// and the maximum base + k + 1, except kind 5, which is left empty (written as 0).
struct IndicatorRow {
    int id;
    const char* address;
    const char* kladr;
    const char* block;
    const char* number;
    double base;
};

// Region 76, with every kind of territory code and the rows that cannot be placed. The ids are
// the order of the rows; a locality (5) comes before its district (14).
inline const IndicatorRow kIndicators[] = {
    {1, "Ярославская обл", "7600000000000", nullptr, nullptr, 1000},
    {2, "Первый р-н", "7600100000000", nullptr, nullptr, 200},
    {3, "Город в районе г", "7600100100000", nullptr, nullptr, 300},
    {4, "Деревня города д", "7600100100100", nullptr, nullptr, 400},
    {5, "Деревня второго района д", "7600200000500", nullptr, nullptr, 500},
    {6, "Город областного подчинения г", "7600000100000", nullptr, nullptr, 600},
    {7, "Деревня того города д", "7600000100100", nullptr, nullptr, 700},
    {8, "Посёлок под регионом п", "7600000000300", nullptr, nullptr, 800},
    {9, "Первый р-н (повтор)", "7600100000000", nullptr, nullptr, 900},
    {10, "Деревня без района д", "7600300000100", nullptr, nullptr, 1000},
    {11, "Москва г", "7700000000000", nullptr, nullptr, 1100},
    {12, nullptr, nullptr, "76:01:0000001", nullptr, 1200},
    {13, nullptr, nullptr, nullptr, "76:01:0000001:0001", 1300},
    {14, "Второй р-н", "7600200000000", "76:02:0000002", "76:02:0000002:0002", 1400},
    {15, "Пусто", nullptr, nullptr, nullptr, 1500},
    {16, "Плохой код", "76001", nullptr, nullptr, 1600},
};

inline void InsertIndicators(const QString& path, const std::vector<IndicatorRow>& rows) {
    db::Connection c(path);
    QStringList columns{"ID", "Address", "KLADR", "CadastralBlock", "CadastralNo"};
    for (int kind = 1; kind <= 7; ++kind)
        for (const char* prefix : {"Min", "Av", "Max"})
            columns << QString::fromLatin1(prefix) + QString::number(kind);
    db::Statement insert(c, "INSERT INTO Dictionary (" + columns.join(", ") + ") VALUES (" +
                                QStringList(columns.size(), "?").join(", ") + ")");
    const auto text = [](const char* s) { return s ? QVariant(QString::fromUtf8(s)) : QVariant(); };
    for (const IndicatorRow& row : rows) {
        QVariantList values{row.id, text(row.address), text(row.kladr), text(row.block), text(row.number)};
        for (int kind = 1; kind <= 7; ++kind)
            for (const double offset : {0.0, 0.5, 1.0})
                values << (kind == 5 ? QVariant() : QVariant(row.base + kind + offset));
        insert.bindAll(values);
        insert.exec();
        insert.reset();
    }
}

