#pragma once

#include <QString>

class QApplication;

// The building program's display name: the caption base of the main window, of every message box
// and the product line of the about box.
inline const QString BuildingProgramTitle = QStringLiteral("Stavora");

// Names the application and loads Qt's own Russian texts.
void SetUpBuildingApplication(QApplication& app);

// Creates the program's data module, main window and dialogs once, in their order, each under its
// global. programFolder: where Base.mdb and KLADR.mdb are looked for (the executable's folder).
bool CreateBuildingProgram(const QString& programFolder);

// Frees what CreateBuildingProgram created and clears the globals.
void DestroyBuildingProgram();

// The whole run: set-up, creation, the main window until it closes. Returns the exit code.
int RunBuildingProgram(QApplication& app);
