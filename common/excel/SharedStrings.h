#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace excel {

// A workbook's table of shared strings, which cells refer to by index: one pool of UTF-16 text
// with the start of each string, so a million short strings cost little more than their text.
class SharedStrings {
public:
    void add(const QString& text) {
        m_starts.push_back(std::uint32_t(m_pool.size()));
        m_pool.append(text);
    }
    std::size_t size() const { return m_starts.size(); }
    // Characters held, to bound the table.
    qsizetype characters() const { return m_pool.size(); }
    QString at(std::size_t i) const {
        const std::size_t end = i + 1 < m_starts.size() ? m_starts[i + 1] : std::size_t(m_pool.size());
        return m_pool.mid(qsizetype(m_starts[i]), qsizetype(end - m_starts[i]));
    }

private:
    QString m_pool;
    std::vector<std::uint32_t> m_starts;
};

} // namespace excel
