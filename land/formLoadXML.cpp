#include "land/formLoadXML.h"

#include "common/core/Plural.h"
#include "common/core/XmlFileKind.h"
#include "common/db/Connection.h"
#include "common/exchange/ImportFiles.h"
#include "common/kladr/formTreeKLADR.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/ErrorMessage.h"
#include "common/ui/formProgress.h"
#include "land/PlotLoader.h"
#include "land/ThreadLoadXML.h"

#include <QFile>
#include <QListWidget>

TfrmLoadXML* frmLoadXML = nullptr;

TfrmLoadXML::TfrmLoadXML(QWidget* parent) : TLoadXMLDialog(kProtocolHeight, parent) {}

void TfrmLoadXML::btFormLoadClick() {
    ShowProtocol();
    Loaded = false;
    BatchLoaded = 0;
    BatchTotal = 0;
    BatchWritten = false;
    int files = 0;
    bool completed = true;
    try {
        for (const QString& path : RunFiles()) {
            ++files;
            if (!LoadFile(path, files == 1)) {
                completed = false;
                break;
            }
            if (frmProgress && frmProgress->Cancelled) break;
        }
    } catch (const std::exception& e) {
        completed = false;
        AddProtocolLines({QStringLiteral("Загрузка прервана: ") + ErrorLine(e)});
    }
    ExistingParcels.reset();
    if (completed && files > 1)
        AddProtocolLines({QStringLiteral("**** Всего ") +
                              PlotsNoun().countedAfter(Participle(QStringLiteral("загружен")), BatchLoaded.load()) +
                          QStringLiteral(" из %1 ****").arg(BatchTotal.load())});
    // A stopped run may still have written the files before the one that stopped it.
    Loaded = completed || BatchWritten;
}

bool TfrmLoadXML::LoadFile(const QString& path, bool clearProtocol) {
    if (path.isEmpty()) return false;
    if (clearProtocol) lbProtocol->clear();
    AddProtocolLines({QStringLiteral("*** Загрузка файла: ") + ImportFileName(path)});
    FreeWorker();

    // The open database is never read as a list: closing the file would drop the connection's
    // locks on it.
    if (db::IsOpenDatabaseFile(path)) {
        AddProtocolLines({QStringLiteral("Загрузка прервана: !!! Файл открыт в программе как база данных")});
        return true;
    }
    // A file that cannot be read is reported and the run goes on with the next one.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        AddProtocolLines(
            {QStringLiteral("Загрузка прервана: !!! Не удалось открыть файл: ") + file.errorString()});
        return true;
    }
    file.close();
    if (RefusedForDoctype(path, QStringLiteral("Загрузка прервана: "))) return true;
    const int kind = GetXMLFileKind(path);
    if (kind < 0) {
        AppMessageBox(QStringLiteral("Формат загружаемого файла неизвестен!!!"), AppMsg::Error);
        return false;
    }

    auto* worker = NewWorker<TLoadXML>(this);
    worker->FileName = path;
    worker->FileKind = kind;
    worker->NotifyProgress = true;
    worker->TakeSnapshot();
    if (frmTreeKLADR) worker->RegionTree = frmTreeKLADR->Snapshot();
    RunWorker(worker, path);
    return true;
}
