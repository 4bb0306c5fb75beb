#pragma once

// A benchmark's process set up as the programs' start-up sets theirs, so that it runs and prints
// the same under any locale of the shell that starts it.

#include "common/ui/ApplicationSetUp.h"

#include <QApplication>
#include <QCoreApplication>

#include <clocale>

namespace bench {

// Called right after the application object is made, which hands the shell's locale to the C
// library. A benchmark with widgets takes the programs' own set-up (`SetUpApplication`); one
// without widgets shows nothing and needs only its last step, the C library's numbers in the C
// locale: the workbook library writes the numbers of its files through printf, which under a
// Russian shell would write "31189,2" where the file format reads "31189.2".
inline void SetUpLikeThePrograms(QCoreApplication& app) {
    if (auto* widgets = qobject_cast<QApplication*>(&app))
        SetUpApplication(*widgets, QCoreApplication::applicationName(), QCoreApplication::applicationVersion());
    else
        std::setlocale(LC_NUMERIC, "C");
}

} // namespace bench
