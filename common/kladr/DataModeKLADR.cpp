/*
 * Finds the KLADR classifier file, opens it read only and loads two tables into memory: the list
 * of regions and the map of replaced codes. CreateKLADRModule drives the start-up: it makes the
 * shared dmk object, calls Open, and turns the outcome into a message box and a go-on flag. Open
 * searches for the file and hands its path to OpenFile, which fills both tables. Region lists and
 * code replacements are then answered from memory, while ReadRegionEntries queries the file again
 * on each call and so needs the connection open.
 */
#include "common/kladr/DataModeKLADR.h"

#include "common/core/Kladr.h"
#include "common/db/SqlError.h"
#include "common/db/Statement.h"
#include "common/ui/AppMessageBox.h"
#include "common/ui/ErrorMessage.h"

#include <QDir>
#include <QFileInfo>

Tdmk* dmk = nullptr;

namespace {
constexpr int kParentFoldersSearched = 3;
}

Tdmk::Tdmk(QObject* owner) : QObject(owner) {}

QString Tdmk::FindKLADRFolder(const QString& programFolder) {
    QDir folder(programFolder);
    // Step 0 looks in the program folder itself and steps 1 to 3 in its parents, hence "<=". At
    // the root of the file system cdUp() fails and ends the search early.
    for (int step = 0; step <= kParentFoldersSearched; ++step) {
        if (QFileInfo(folder.filePath(FileName)).isFile()) return folder.absolutePath();
        if (!folder.cdUp()) break;
    }
    return {};
}

Tdmk::OpenResult Tdmk::Open(const QString& programFolder) {
    const QString folder = FindKLADRFolder(programFolder);
    if (folder.isEmpty()) {
        ADOKLADRConnection.close();
        m_errorText = MissingFileText;
        return OpenResult::FileMissing;
    }
    return OpenFile(QDir(folder).filePath(FileName));
}

Tdmk::OpenResult Tdmk::OpenFile(const QString& path) {
    // Cleared before loading because ReadRegions appends and ReadAltNames keeps codes already
    // present: a second opening would otherwise mix two files.
    m_regions.clear();
    m_altNames.clear();
    m_errorText.clear();
    try {
        ADOKLADRConnection.open(path, db::OpenMode::ReadOnly, QStringLiteral("KLADR"));
        ReadRegions();
        ReadAltNames();
        return OpenResult::Opened;
    } catch (...) {
        // Whatever stopped the opening, the user learns why.
        m_errorText = ConnectionErrorText + QStringLiteral("\n") + QDir::toNativeSeparators(path) +
                      QStringLiteral("\n\n") + ::ErrorText(std::current_exception());
        // ReadRegions may have succeeded before ReadAltNames threw, so a half-loaded classifier is
        // dropped whole.
        ADOKLADRConnection.close();
        m_regions.clear();
        m_altNames.clear();
        return OpenResult::ConnectionFailed;
    }
}

QString Tdmk::RegionsUnavailableText() const {
    if (!m_regions.isEmpty()) return QString();
    const QString reason =
        IsOpen()
            ? QStringLiteral("в файле %1 нет ни одного региона.").arg(QDir::toNativeSeparators(FilePath()))
            : m_errorText;
    return QStringLiteral("Новую базу данных создать нельзя: ее регион выбирается из списка регионов "
                          "классификатора КЛАДР, а он недоступен.\n\n") +
           reason;
}

void Tdmk::ReadRegions() {
    // ifnull matters because joining NULL with || gives NULL, which would lose the whole name when
    // only the abbreviation is absent.
    db::Statement query(
        ADOKLADRConnection,
        QStringLiteral("SELECT ifnull(NAME, '') || ' ' || ifnull(SOCR, '') AS RNAME, CODE, OCATD "
                       "FROM KLADR WHERE CODE GLOB '*00000000000' "
                       "ORDER BY NAME COLLATE RU_NOCASE, CODE"));
    while (query.step())
        m_regions.append({query.columnText(0), query.columnText(1), query.columnText(2)});
}

void Tdmk::ReadAltNames() {
    db::Statement query(ADOKLADRConnection, QStringLiteral("SELECT OLDCODE, NEWCODE FROM ALTNAMES"));
    while (query.step()) {
        const QString oldCode = query.columnText(0);
        // A located row is the first one of its old code.
        if (!m_altNames.contains(oldCode)) m_altNames.insert(oldCode, query.columnText(1));
    }
}

bool Tdmk::LocateAltName(const QString& oldCode, QString* newCode) const {
    const auto it = m_altNames.constFind(oldCode);
    if (it == m_altNames.constEnd()) return false;
    // A null newCode is allowed, for callers that only ask whether the code was replaced.
    if (newCode) *newCode = *it;
    return true;
}

std::vector<KladrEntry> Tdmk::ReadRegionEntries(const QString& regionCode) {
    std::vector<KladrEntry> entries;
    if (!IsOpen()) return entries;
    // Every entry of the region (a code prefix range the index on CODE serves) whose actuality
    // digits are "00".
    KLADRRange region;
    region.kind = KLADRRange::Kind::Prefix;
    region.value = regionCode.left(2);
    QString sql = QStringLiteral("SELECT ifnull(NAME, '') || ' ' || ifnull(SOCR, '') AS NAMESCR, CODE, "
                                 "\"INDEX\", OCATD, STATUS FROM KLADR WHERE CODE >= ? ");
    const QString upper = region.upperBound();
    // An empty upper bound leaves the range open at the top. The second placeholder then does not
    // exist, so the bind below repeats this condition.
    if (!upper.isEmpty()) sql += QStringLiteral("AND CODE < ? ");
    sql += QStringLiteral("AND CODE LIKE '%00' ORDER BY NAME COLLATE RU_NOCASE, CODE");
    db::Statement query(ADOKLADRConnection, sql);
    query.bind(1, region.lowerBound());
    if (!upper.isEmpty()) query.bind(2, upper);
    // The selected columns must stay in the order of KladrEntry's fields, which are filled by
    // position.
    while (query.step())
        entries.push_back({query.columnText(0), query.columnText(1), query.columnText(2), query.columnText(3),
                           query.columnText(4)});
    return entries;
}

bool CreateKLADRModule(const QString& programFolder, QObject* owner) {
    // A repeated call keeps the existing object and only opens the classifier again.
    if (!dmk) dmk = new Tdmk(owner);
    switch (dmk->Open(programFolder)) {
    case Tdmk::OpenResult::Opened:
        return true;
    case Tdmk::OpenResult::FileMissing:
        AppMessageBox(dmk->ErrorText(), AppMsg::Error);
        return false;
    case Tdmk::OpenResult::ConnectionFailed:
        AppMessageBox(dmk->ErrorText(), AppMsg::Error);
        return true;
    }
    return true;
}
