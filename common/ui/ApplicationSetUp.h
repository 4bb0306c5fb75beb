#pragma once

#include <QString>

#include <functional>

class QApplication;
class QWidget;

// Names the application (the settings, message boxes and captions use the name), makes Russian
// the default locale, loads Qt's own Russian texts for the standard buttons and dialogs and keeps
// the C library's numbers in the C locale. Runs before the first widget is made: a widget takes
// the default locale when it is created.
void SetUpApplication(QApplication& app, const QString& name, const QString& version);

// The whole run of a program: create its modules and windows (a null main window: the program
// ends before it, its reason shown), show the main window maximised until it closes, then destroy
// what was created. An exception that escapes is shown. Returns the exit code.
int RunProgram(QApplication& app, const std::function<QWidget*()>& create,
               const std::function<void()>& destroy);
