#pragma once

#include "common/core/Plural.h"
#include "common/ui/Worker.h"
#include "common/xml/CostResultWriter.h"
#include "common/xml/XMLExportHeader.h"
#include "common/xml/XMLPartFiles.h"

#include <QString>
#include <QStringList>

#include <functional>

// The table whose cost results an export writes: the land plots or the building program's
// objects, which are ordered by cadastral number alone.
struct CostResultSource {
    enum class Table { Parcels, Buildings };
    Table table = Table::Parcels;
};

// The worker of the XML export dialog (made with NewWorker<TSaveXML>): in mode 1 (and 0) it writes the cost results of the
// source table, in mode 2 the cost dictionary through the program's dictionary writer. It opens
// its own connection and reads only what it was given before the start. Whatever the end, the
// part files written stay, and a part file is never left half written under its own name.
class TSaveXML : public Worker {
    Q_OBJECT
public:
    explicit TSaveXML(Pass pass, QObject* owner = nullptr);

    // Set before the start.
    int ExportMode = 1;
    bool ByDates = false;
    double DateStart = 0; // by dates: the first and the last day of the range
    double DateEnd = 0;
    XMLPartNames FileName;
    bool ZeroNoSave = false;
    int CategoryID = 0;
    XMLExportProject Project;
    CostResultSource Source;
    CostResultWriter::Limits Limits;
    using DictionaryWriter = std::function<void(TSaveXML& worker, XMLPartFiles& files)>;
    DictionaryWriter SaveDictionaryWith;
    // What the progress and the end messages count, and what the list of rows left out is
    // headed with: the plots unless the dictionary writer says otherwise.
    PluralNoun CountNoun = PlotsNoun();
    QString SkippedHeading = QStringLiteral("Не выгружены участки с неверным кадастровым номером");

    // What the run did, read after its end.
    QStringList WrittenFiles;
    int Exported = 0;
    QStringList Skipped; // what was left out: cadastral numbers of plots, or the writer's lines
    bool WasCancelled = false;

    // For the dictionary writer, in the worker's thread.
    db::Connection& Connection() { return Db(); }
    bool IsCancelled() const { return Cancelled(); }
    void SetProgressRange(int rows);
    // Shows the rows exported so far ("Всего выгружено: N" and the noun).
    void ShowProgress(int exported);

protected:
    void Execute() override;
    void OnFailure(const std::exception_ptr& error) override;

private:
    void SaveCostResults(XMLPartFiles& files);
    void SaveDictionary(XMLPartFiles& files);
    void ReportEnd();
};
