#pragma once

#include "common/kladr/KladrTree.h"
#include "common/ui/Worker.h"

#include <QHash>
#include <QString>

#include <memory>
#include <stdexcept>

class ListForRatingStream;

// A document check that refuses a valuation list before anything of it is written; the message
// is the protocol's reason.
class TListRefused : public std::runtime_error {
public:
    explicit TListRefused(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The base of the workers that load one valuation list ("ListForRating") into a program's
// database: what the dialog gives it before the start, and the reading of the list's head. Each
// program's TLoadXML walks the objects it loads.
class TLoadListWorker : public Worker {
    Q_OBJECT
public:
    using Worker::Worker;

    // Set before the start.
    QString FileName;
    int FileKind = 0;
    // When false the progress dialog is not told of the progress and the end.
    bool NotifyProgress = true;

    // What the worker reads of the GUI thread's objects, copied before the start: the project's
    // two-digit region, the region's classifier codes and the classifier's old-to-new code pairs.
    // The worker never looks at the GUI thread's own objects while it runs.
    QString RegionCode;
    std::shared_ptr<const KladrTree> RegionTree;
    QHash<QString, QString> AltNames;

    // GUI thread: takes the database path and the region of the program's data module and the code
    // pairs of the run. The region tree is the caller's to set (the region tree window's snapshot):
    // the worker's code reaches no window.
    void TakeSnapshot(const QString& databasePath, const QString& regionCode);

protected:
    // RegionCode, read from the project database when the snapshot left it empty.
    void TakeProjectRegion();
    // Opens the list and checks its head: a valuation list with "ListInfo" of the project's
    // region and "Objects". Throws TListRefused with the reason (a list whose "ListInfo" stands
    // after its objects is read to its end to tell that from one without it), or the reader's
    // error for a file that cannot be read.
    std::unique_ptr<ListForRatingStream> OpenList(const QString& region) const;
};
