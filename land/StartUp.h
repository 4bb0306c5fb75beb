#pragma once

#include <QString>

class QApplication;

// The land program's display name: the caption base of the main window, of every message box and
// the product line of the about box.
inline const QString LandProgramTitle = QStringLiteral("Pratina");

// Names the application and loads Qt's own Russian texts for the standard buttons and dialogs.
void SetUpLandApplication(QApplication& app);

// Creates the program's modules, main window and dialogs once, in their order, each under its
// global. False when the program must end before its main window: the address classifier was
// not found (the message has been shown). programFolder: where Base.mdb and KLADR.mdb are looked
// for (the executable's folder).
bool CreateLandProgram(const QString& programFolder);

// Frees what CreateLandProgram created and clears the globals.
void DestroyLandProgram();

// The whole run: set-up, creation, the main window until it closes. Returns the exit code.
int RunLandProgram(QApplication& app);
