#include "common/ui/ApplicationSetUp.h"

#include "common/ui/ErrorMessage.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QWidget>

#include <clocale>
#include <exception>

void SetUpApplication(QApplication& app, const QString& name, const QString& version) {
    // No display name of its own: the window system would add it to every caption, the main
    // window's included, which names the program already.
    app.setApplicationName(name);
    app.setApplicationVersion(version);
    // The interface is Russian whatever the machine's locale: calendars, the file dialogs' dates
    // and what else Qt shows by the default locale. Numbers the programs write to SQL, XML and
    // files do not depend on it, nor do the grids (their own formatter).
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // The application object took the C library's locale from the system. The workbook library
    // writes column widths and page margins through printf, which under a Russian system would
    // write "13,28" where the file format reads "13.28": the C library's numbers stay in the C
    // locale.
    std::setlocale(LC_NUMERIC, "C");
    auto* translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
    else
        delete translator;
}

int RunProgram(QApplication& app, const std::function<QWidget*()>& create,
               const std::function<void()>& destroy) {
    try {
        if (QWidget* mainWindow = create()) {
            mainWindow->showMaximized();
            app.exec();
        }
    } catch (...) {
        ShowError(std::current_exception());
    }
    destroy();
    return 0;
}
