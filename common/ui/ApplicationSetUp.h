#pragma once

#include <QString>

class QApplication;

// Names the application (the settings, message boxes and captions use the names) and loads Qt's
// own Russian texts for the standard buttons and dialogs.
void SetUpApplication(QApplication& app, const QString& name, const QString& title, const QString& version);
