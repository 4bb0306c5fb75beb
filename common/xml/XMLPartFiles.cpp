/*
 * Names and writes the numbered part files of one export. PartNamesForChoice turns the path the
 * user chose into name pieces; XMLPartFiles joins them with a region, counts parts by series and
 * keeps the list of written paths.
 */
#include "common/xml/XMLPartFiles.h"

#include "common/core/FileNames.h"
#include "common/xml/XMLWriteDocument.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

XMLPartNames PartNamesForChoice(const QString& chosenPath, const QString& head, const QString& region,
                                const QString& tail, bool regionPerSeries) {
    const QFileInfo chosen(chosenPath);
    QString base = chosen.fileName();
    // The extension goes first so that the part number stands at the end: "Cost_0003.XML" becomes
    // "Cost".
    if (base.endsWith(QStringLiteral(".xml"), Qt::CaseInsensitive)) base.chop(4);
    static const QRegularExpression partNumber(QStringLiteral("_\\d{4}$"));
    base.remove(partNumber);
    XMLPartNames names{chosen.absolutePath(), head, region, tail, regionPerSeries};
    if (base != head + region + tail) {
        // The region stays in names.region here, as SeriesName falls back on it for an empty
        // region.
        names.head = regionPerSeries ? base + u'_' : base;
        names.tail.clear();
        if (!regionPerSeries) names.region.clear();
    }
    return names;
}

QString XMLPartFiles::SeriesName(const QString& region) const {
    // A region read from the plots never puts a separator or other unfit character in a path.
    const QString seriesRegion =
        m_names.regionPerSeries && !region.isEmpty() ? StripFileName(region) : m_names.region;
    return m_names.head + seriesRegion + m_names.tail;
}

QString XMLPartFiles::NextPath(const QString& region, const QString& dateSuffix) const {
    const QString series = SeriesName(region);
    // An unknown series reads as 0, so its first part is 1, written "_0001"; part 10000 simply
    // takes five digits.
    const int part = m_lastPart.value(series + u'|' + dateSuffix) + 1;
    return QDir(m_names.folder)
        .filePath(series + QStringLiteral("_%1").arg(part, 4, 10, QLatin1Char('0')) + dateSuffix +
                  QStringLiteral(".xml"));
}

QString XMLPartFiles::Write(const XMLWriteDocument& document, const QString& region, const QString& dateSuffix) {
    const QString path = NextPath(region, dateSuffix);
    WriteXMLPartFile(path, document);
    // Counted only after the write returns: if it throws, the number is used again.
    ++m_lastPart[SeriesName(region) + u'|' + dateSuffix];
    m_written << path;
    return path;
}
