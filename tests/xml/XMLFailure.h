#pragma once

#include "common/xml/XMLError.h"

#include <QString>

// The message of the document failure `f` raises, empty when it does not fail.
template <class F> QString failureOf(F f) {
    try {
        f();
    } catch (const EXMLDocError& e) {
        return e.Message();
    }
    return {};
}
