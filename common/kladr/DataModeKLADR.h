#pragma once

#include "common/db/Connection.h"
#include "common/kladr/KladrTree.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <vector>

// A region of the classifier as the new-database dialog offers it.
struct KladrRegion {
    QString RNAME; // name, a blank and the abbreviation
    QString CODE;
    QString OCATD;
};

// The address classifier KLADR.mdb, opened read only for the whole run. It lists the regions
// (adqRegions), keeps the table of replaced codes (adtALTNAMES: old code -> new code) and reads
// the actual entries of one region for the region tree. The program never writes to it.
class Tdmk : public QObject {
    Q_OBJECT
public:
    enum class OpenResult {
        Opened,
        FileMissing,      // no KLADR.mdb in the program's folder or its three parents
        ConnectionFailed, // found, but it could not be opened or read
    };

    static inline const QString FileName = QStringLiteral("KLADR.mdb");
    static inline const QString MissingFileText = QStringLiteral("Отсутствует файл ") + FileName;
    static inline const QString ConnectionErrorText = QStringLiteral("Ошибка при соединении с базой КЛАДР.");

    explicit Tdmk(QObject* owner = nullptr);

    // The folder that holds KLADR.mdb: the program folder, then up to three parent folders,
    // nearest first. Empty when none of the four holds the file.
    static QString FindKLADRFolder(const QString& programFolder);

    // Finds KLADR.mdb from programFolder and opens it; on failure the classifier stays closed
    // and ErrorText() names the failure.
    OpenResult Open(const QString& programFolder);
    // Opens a classifier file given by its path (no search).
    OpenResult OpenFile(const QString& path);
    bool IsOpen() const { return ADOKLADRConnection.isOpen(); }
    QString FilePath() const { return ADOKLADRConnection.path(); }
    // What went wrong at the last opening: the message, then the file and the cause.
    QString ErrorText() const { return m_errorText; }
    // Why no new database can be made (its region comes from the classifier's list); empty while
    // the classifier lists regions.
    QString RegionsUnavailableText() const;

    // The regions: entries whose code ends in eleven zeros, ordered by name.
    const QList<KladrRegion>& adqRegions() const { return m_regions; }

    // The replacement of an old code; false (and *newCode untouched) when the code is not in
    // ALTNAMES. The map itself is built once at opening and never changes afterwards, so a
    // worker may take a copy of AltNames() when it starts.
    bool LocateAltName(const QString& oldCode, QString* newCode) const;
    const QHash<QString, QString>& AltNames() const { return m_altNames; }

    // The entries of a region (the first two characters of regionCode) whose actuality digits
    // are "00", ordered by name: the rows the region tree is built from. Empty while closed.
    std::vector<KladrEntry> ReadRegionEntries(const QString& regionCode);

private:
    void ReadRegions();
    void ReadAltNames();

    db::Connection ADOKLADRConnection;
    QList<KladrRegion> m_regions;
    QHash<QString, QString> m_altNames;
    QString m_errorText;
};

// The classifier module of the run; created at start-up right after the main data module.
extern Tdmk* dmk;

// Start-up step of the classifier: creates dmk and opens the classifier found from
// programFolder. A missing file shows "Отсутствует файл KLADR.mdb" (error box) and returns
// false: the program must end before its main window. A classifier that cannot be opened shows
// "Ошибка при соединении с базой КЛАДР." with the file and the cause, and returns true: the
// program goes on without it.
bool CreateKLADRModule(const QString& programFolder, QObject* owner);
