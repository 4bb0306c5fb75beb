#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QFileDialog;
class QWidget;

// The open, save and folder dialogs of the programs, behind one replaceable chooser so that
// tests can answer them.
enum class FileDialogKind { OpenFile, OpenFiles, SaveFile, Folder };

struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::OpenFile;
    QString caption;
    QString startPath;     // folder, or a file name (proposed name of a save dialog) with its folder
    QString filter;        // Qt's "Name (*.x);;Other (*.y)" or the "Name|*.x|Other|*.y" pairs
    QString defaultSuffix; // save: added when the user types a name without an extension
    QWidget* parent = nullptr;
    // save: the dialog asks before a file that exists is chosen; off where the command itself
    // decides what becomes of such a file, so that nobody is asked twice or in vain
    bool asksBeforeReplacing = true;
};

// Returns the chosen paths; empty when the user cancelled. Always called in the GUI thread.
using FileChooserHandler = std::function<QStringList(const FileDialogRequest&)>;

// Replaces the chooser; an empty handler restores the standard dialogs. Returns the previous one.
FileChooserHandler SetFileChooserHandler(FileChooserHandler handler);

// The standard dialog for a request, not yet shown (what the chooser shows when no handler is
// set). It never reads a listed file's content, so it can list the folder of an open database.
std::unique_ptr<QFileDialog> CreateStandardFileDialog(const FileDialogRequest& request);

// Each returns the empty text (or list) when the user cancelled.
QString ChooseOpenFile(const QString& caption, const QString& startPath, const QString& filter,
                       QWidget* parent = nullptr);
QStringList ChooseOpenFiles(const QString& caption, const QString& startPath, const QString& filter,
                            QWidget* parent = nullptr);
QString ChooseSaveFile(const QString& caption, const QString& startPath, const QString& filter,
                       const QString& defaultSuffix = QString(), QWidget* parent = nullptr,
                       bool asksBeforeReplacing = true);
QString ChooseFolder(const QString& caption, const QString& startPath, QWidget* parent = nullptr);

// A filter in "Name|*.x;*.y|Other|*.z" pairs becomes Qt's "Name (*.x *.y);;Other (*.z)" (patterns
// a name shows in brackets are replaced by its pattern part). A Qt filter comes back unchanged.
QString QtFileFilter(const QString& filter);
