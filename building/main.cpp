/*
 * Creates the QApplication first, then lets RunBuildingProgram decide the exit code.
 */
#include "building/StartUp.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    return RunBuildingProgram(app);
}
