#pragma once

#include <QString>

class QIODevice;

namespace cfb {

// Writes a compound file holding one stream, `name`, whose `size` bytes are read from `stream`.
// A stream shorter than the mini-stream cutoff must be padded by the caller (the workbook
// writer pads its stream), so that every stream lives in ordinary sectors. Throws
// FileWriteError when `out`, a file, cannot be written (excel::ExcelError for another device).
void WriteSingleStreamFile(QIODevice& out, const QString& name, QIODevice& stream, qint64 size);

} // namespace cfb
