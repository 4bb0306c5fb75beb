#pragma once

#include <QStringList>

class QWidget;

// Asks for a text file ("Текстовые файлы (*.txt)") and writes the protocol lines into it, one a
// line, in windows-1251; a file that cannot be written is reported (error box). Nothing happens
// when the user cancels.
void SaveProtocolLines(const QStringList& lines, QWidget* parent);
