#pragma once

#include <QString>
#include <QVariantList>

// A query built from our own fragments, with the values its '?' parameters take in order.
struct SqlText {
    QString sql;
    QVariantList params;
};
