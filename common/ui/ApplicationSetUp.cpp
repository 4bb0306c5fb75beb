#include "common/ui/ApplicationSetUp.h"

#include "common/ui/ErrorMessage.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <QWidget>

#include <exception>

void SetUpApplication(QApplication& app, const QString& name, const QString& version) {
    // No display name of its own: the window system would add it to every caption, the main
    // window's included, which names the program already.
    app.setApplicationName(name);
    app.setApplicationVersion(version);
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
