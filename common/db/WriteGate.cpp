#include "common/db/WriteGate.h"

#include "common/db/Connection.h"
#include "common/db/DatabaseFile.h"

#include <QHash>

#include <mutex>
#include <utility>

namespace db {

namespace {

// The files kept from writes, with how many gates hold each and why the latest one was closed.
// Workers open their connections in their own threads.
struct Gated {
    int gates = 0;
    WriteRefusal why = WriteRefusal::None;
};
std::mutex gatesMutex;
QHash<QString, Gated>& GatedFiles() {
    static QHash<QString, Gated> files;
    return files;
}

} // namespace

WriteGate::WriteGate(const QString& path, WriteRefusal why) : m_file(ResolvedFilePath(path)) {
    if (m_file.isEmpty()) return;
    std::lock_guard lock(gatesMutex);
    Gated& gated = GatedFiles()[m_file];
    ++gated.gates;
    gated.why = why == WriteRefusal::None ? WriteRefusal::NobodyLoggedIn : why;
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
        if (it != GatedFiles().end() && --it->gates <= 0) GatedFiles().erase(it);
    }
    m_file.clear();
}

WriteRefusal WriteRefusalOf(const QString& path) {
    const QString file = ResolvedFilePath(path);
    std::lock_guard lock(gatesMutex);
    const auto it = GatedFiles().constFind(file);
    return it == GatedFiles().cend() ? WriteRefusal::None : it->why;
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
