#pragma once

#include "common/exchange/ThreadLoadList.h"

#include <QString>

#include <atomic>
#include <exception>
#include <memory>

class TExistingNumbers;
struct TPlotReading;

// The worker that loads one valuation list ("ListForRating") into the land plots of the open
// project database. The import dialog creates one per file, gives it the file, its kind and what
// it reads of the GUI thread's objects (TakeSnapshot), starts it and waits in the progress
// dialog. The plots of a file are written in one transaction: a file that fails part-way (a
// malformed list, a full disk) leaves nothing of itself, while a cancel commits what was loaded
// before it; no plot is ever half written.
class TLoadXML : public TLoadListWorker {
    Q_OBJECT
public:
    explicit TLoadXML(Pass pass, QObject* owner = nullptr);

    // GUI thread: takes the database path, the region, the region's codes and the code pairs from
    // the data module and the classifier module of the run (the dialog sets RegionTree from the
    // region tree window). A region left empty is read from the project database itself.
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
    struct FileLoad;

    void LoadDocument();
    // The list with its head checked, or null after the protocol line that says why it is refused.
    std::unique_ptr<ListForRatingStream> OpenListOrRefuse();
    // What the plots of the file share: the placeholder municipality, the settlements, the run's
    // list of plots, the loader and the set-up of a large load. False after the protocol line when
    // the placeholder municipality cannot be had.
    bool PrepareFile(FileLoad& file);
    // Loads the plots of the file to its end; after a cancel the rest is only counted.
    void LoadPlots(FileLoad& file);
    // One plot of the list, where the reading thread handed it over.
    void TakePlot(FileLoad& file, TPlotReading& plot);
    // What the next plots need is loaded while this one is written: the plot after next itself,
    // the next one's place in the list of numbers and its texts.
    static void PrefetchComing(const FileLoad& file);
    void LoadPlot(FileLoad& file, TPlotReading& plot);
    void Commit(FileLoad& file);
    // After a failure: the protocol line, and the file's writes dropped (unless a cancel committed
    // them).
    void AbandonFile(FileLoad& file, const std::exception& error);
    void ReportFileProgress(const FileLoad& file);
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
extern std::unique_ptr<TExistingNumbers> ExistingParcels;
