#include "common/exchange/PreviewReader.h"

TPreviewReader::TPreviewReader(Pass pass, const QString& path, int maxRows)
    : Worker(pass), m_path(path), m_maxRows(maxRows) {}

void TPreviewReader::Execute() {
    try {
        Head = excel::ReadSheetHead(m_path, m_maxRows, [this] { return Cancelled(); });
        WasCancelled = Cancelled();
    } catch (const excel::ReadError& e) {
        Failure = e.message();
    }
}
