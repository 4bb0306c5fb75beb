#pragma once

#include "common/xml/ListForRatingStream.h"

#include <QString>

namespace bench {

// A valuation list read alone by the imports' reader: every object parsed, nothing written. The
// number of objects read.
inline qint64 ReadListAlone(const QString& list) {
    ListForRatingStream stream(list);
    ListForRatingObject object;
    qint64 objects = 0;
    while (stream.NextObject(object))
        ++objects;
    return objects;
}

} // namespace bench
