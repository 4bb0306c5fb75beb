#include "common/db/WriteGate.h"

#include "common/db/Connection.h"
#include "common/db/DatabaseFile.h"

#include <QHash>

#include <mutex>
#include <utility>

namespace db {

namespace {

// The files kept from writes, with how many gates hold each. Workers open their connections in
// their own threads.
std::mutex gatesMutex;
QHash<QString, int>& GatedFiles() {
    static QHash<QString, int> files;
    return files;
}

} // namespace

WriteGate::WriteGate(const QString& path) : m_file(ResolvedFilePath(path)) {
    if (m_file.isEmpty()) return;
    std::lock_guard lock(gatesMutex);
    ++GatedFiles()[m_file];
}

WriteGate::~WriteGate() {
    release();
}

WriteGate::WriteGate(WriteGate&& other) noexcept : m_file(std::exchange(other.m_file, QString())) {}

WriteGate& WriteGate::operator=(WriteGate&& other) noexcept {
    if (this != &other) {
        release();
        m_file = std::exchange(other.m_file, QString());
    }
    return *this;
}

void WriteGate::release() {
    if (m_file.isEmpty()) return;
    {
        std::lock_guard lock(gatesMutex);
        auto it = GatedFiles().find(m_file);
        if (it != GatedFiles().end() && --*it <= 0) GatedFiles().erase(it);
    }
    m_file.clear();
}

bool WritesRefused(const QString& path) {
    const QString file = ResolvedFilePath(path);
    std::lock_guard lock(gatesMutex);
    return GatedFiles().contains(file);
}

WritesLifted::WritesLifted(Connection& connection)
    : m_connection(connection), m_wasRefusing(connection.isRefusingWrites()) {
    if (m_wasRefusing) m_connection.setRefusingWrites(false);
}

WritesLifted::~WritesLifted() {
    if (!m_wasRefusing || !m_connection.isOpen()) return;
    try {
        m_connection.setRefusingWrites(true);
    } catch (...) {
        // A pragma on an open connection does not fail; should it, the connection is closed rather
        // than left writing.
        m_connection.close();
    }
}

} // namespace db
