#include "common/ui/ApplicationSetUp.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

void SetUpApplication(QApplication& app, const QString& name, const QString& title, const QString& version) {
    app.setApplicationName(name);
    app.setApplicationDisplayName(title);
    app.setApplicationVersion(version);
    auto* translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
    else
        delete translator;
}
