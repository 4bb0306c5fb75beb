#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class XMLWriteDocument;

// How the part files of one export are named: in `folder`, head + region + tail, then "_", a
// four-digit part number, a date suffix and ".xml". When the regions go to separate files the
// region of each series is the cadastral region of its plots; otherwise, and for a series
// without plots, it is `region` as given.
struct XMLPartNames {
    QString folder;
    QString head;
    QString region;
    QString tail;
    bool regionPerSeries = false;
};

// The names for the file the user chose in the save dialog. The proposed name is head + region
// + tail + "_0001.xml"; a chosen name is taken without ".xml" and without a trailing "_" and four
// digits. When it is still the proposed base name the region keeps its place in it; any other
// name is used as it stands, with "_" and the region after it when the regions go to separate
// files.
XMLPartNames PartNamesForChoice(const QString& chosenPath, const QString& head, const QString& region,
                                const QString& tail, bool regionPerSeries);

// Writes the part files of one export. Each series (a region when the regions go to separate
// files, and a date suffix) numbers its files from 1; a series that comes back goes on with its
// numbers, so no part file of the export ever replaces another.
class XMLPartFiles {
public:
    explicit XMLPartFiles(XMLPartNames names) : m_names(std::move(names)) {}

    // Writes the document as the next part of the series and returns the file's path. Throws
    // FileWriteError when the file cannot be written.
    QString Write(const XMLWriteDocument& document, const QString& region = {}, const QString& dateSuffix = {});
    // The path the next part of a series would take.
    QString NextPath(const QString& region = {}, const QString& dateSuffix = {}) const;

    const QStringList& Written() const { return m_written; }

private:
    QString SeriesName(const QString& region) const;

    XMLPartNames m_names;
    QHash<QString, int> m_lastPart; // by series: base name and date suffix
    QStringList m_written;
};
