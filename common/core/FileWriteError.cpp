#include "common/core/FileWriteError.h"

#include <QDir>
#include <QFileDevice>

#include <cerrno>
#include <system_error>

namespace {

QString MessageText(const QString& path, const QString& reason, bool diskFull) {
    QString text = QStringLiteral("Не удалось записать файл \"%1\"").arg(QDir::toNativeSeparators(path));
    if (!diskFull && !reason.isEmpty()) text += QStringLiteral(": ") + reason;
    return text + u'.';
}

} // namespace

FileWriteError::FileWriteError(const QString& path, const QString& reason, bool diskFull)
    : std::runtime_error(MessageText(path, reason, diskFull).toStdString()), m_path(path), m_reason(reason),
      m_diskFull(diskFull) {}

QString FileWriteError::message() const {
    return MessageText(m_path, m_reason, m_diskFull);
}

bool IsDiskFullError(int systemError) {
#ifdef EDQUOT
    if (systemError == EDQUOT) return true;
#endif
    return systemError == ENOSPC;
}

FileWriteError FileWriteFailure(const QString& path, const QFileDevice& file, int systemError) {
    // Qt marks a full volume only when nothing of a write went in; a write cut short by it leaves
    // the system's code alone to tell, and Qt's own text empty ("Unknown error").
    const bool full = file.error() == QFileDevice::ResourceError || IsDiskFullError(systemError);
    const QString reason =
        systemError ? QString::fromLocal8Bit(std::generic_category().message(systemError)) : file.errorString();
    return FileWriteError(path, reason, full);
}
