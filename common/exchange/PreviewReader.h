#pragma once

#include "common/excel/SheetReader.h"
#include "common/ui/Worker.h"

#include <QString>

// Reads the first rows of a workbook's first sheet for the import dialog's preview, in a thread of
// its own, so that the window stays alive while a workbook on a slow disk or a large first row is
// read (made with NewWorker<TPreviewReader>(path, rows)).
class TPreviewReader : public Worker {
public:
    TPreviewReader(Pass pass, const QString& path, int maxRows);

    excel::SheetHead Head;
    QString Failure; // why the workbook cannot be read; empty when it was
    bool WasCancelled = false;

protected:
    void Execute() override;

private:
    QString m_path;
    int m_maxRows;
};
