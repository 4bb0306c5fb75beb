#pragma once

#include <QStringList>

class QListWidget;
class QWidget;

// Asks for a text file ("Текстовые файлы (*.txt)") and writes the protocol lines into it, one a
// line, in windows-1251; a file that cannot be written is reported (error box). Nothing happens
// when the user cancels.
void SaveProtocolLines(const QStringList& lines, QWidget* parent);

// The lines of a protocol list, in order.
QStringList ProtocolListLines(const QListWidget* list);
// Appends lines to a protocol list and selects the last one.
void AppendProtocolLines(QListWidget* list, const QStringList& lines);
