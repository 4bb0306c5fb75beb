#pragma once

#include "common/kladr/KladrTree.h"
#include "common/ui/Worker.h"

#include <QHash>
#include <QString>

#include <atomic>
#include <memory>

class TExistingParcels;

// The worker that loads one valuation list ("ListForRating") into the land plots of the open
// project database. The import dialog creates one per file, gives it the file, its kind and what
// it reads of the GUI thread's objects (TakeSnapshot), starts it and waits in the progress
// dialog. The plots of a file are written in one transaction: a file that fails part-way (a
// malformed list, a full disk) leaves nothing of itself, while a cancel commits what was loaded
// before it; no plot is ever half written.
class TLoadXML : public Worker {
    Q_OBJECT
public:
    explicit TLoadXML(Pass pass, QObject* owner = nullptr);

    // Set before the start.
    QString FileName;
    int FileKind = 0;
    // When false the progress dialog is not told of the progress and the end.
    bool NotifyProgress = true;

    // What the worker reads of the GUI thread's objects, copied before the start: the project's
    // two-digit region (read from the project database itself when left empty), the region's
    // classifier codes and the classifier's old-to-new code pairs.
    QString RegionCode;
    std::shared_ptr<const KladrTree> RegionTree;
    QHash<QString, QString> AltNames;

    // GUI thread: takes the database path, the region, the region's codes and the code pairs from
    // the data module, the region tree and the classifier module of the run.
    void TakeSnapshot();

    // The kind of valuation list the land plots are loaded from.
    static constexpr int kLoadableKind = 4;
    // Plots read between two progress reports (the dialog shows a few a second anyway).
    static constexpr int kProgressEvery = 64;

protected:
    void Execute() override;
    // A failure ends the file with a protocol line rather than a message box.
    void OnFailure(const std::exception_ptr& error) override;

private:
    void LoadDocument();
    void Line(const QString& text) { ReportProtocolLine(text); }
};

// The counts of a run of the import dialog: zeroed at its start, summed over its files.
extern std::atomic<int> BatchLoaded; // plots written (and committed)
extern std::atomic<int> BatchTotal;  // plots found in the files
// Set when a worker of the run wrote anything to the database (plots, settlements, the
// placeholders); the plots tab must then reload.
extern std::atomic<bool> BatchWritten;
// The plots the run may update; created by the run's first worker, freed by the dialog at the
// run's end.
extern std::unique_ptr<TExistingParcels> ExistingParcels;
