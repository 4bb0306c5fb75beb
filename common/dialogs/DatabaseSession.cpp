/*
 * Keeps the state of the open project in process-wide variables and stores the recent-files list
 * in the program's settings. The settings place has to be recorded first, since reading or writing
 * the list opens a new settings object from whatever place is set at that moment. Reordering the
 * list works in memory alone, so a caller must write the result back to keep it.
 */
#include "common/dialogs/DatabaseSession.h"

#include "common/ui/ProgramSettings.h"

#include <QDir>

#include <algorithm>

// Ends with '/' while a project is open, because DatabasePath() joins it to DBFileName without a
// separator.
QString DBFolder;
QString DBFileName;
QString AdminName;
QString AdminPassword;
QString UserName;
QString UserPassword;
QString DefUserName;
bool ReadOnlyDatabase = false;

namespace {

struct SettingsPlace {
    QString registryKey;
    QString programName;
    QString iniFile; // tests
};

SettingsPlace& settingsPlace() {
    static SettingsPlace place;
    return place;
}

QString recentValueName(int number) {
    return QString::fromLatin1(kRecentValuePrefix) + QString::number(number);
}

} // namespace

void SetProgramSettingsKey(const QString& registryKey, const QString& programName) {
    settingsPlace().registryKey = registryKey;
    settingsPlace().programName = programName;
}

std::unique_ptr<QSettings> OpenProgramSettings() {
    const SettingsPlace& place = settingsPlace();
    if (!place.iniFile.isEmpty()) {
        auto settings = std::make_unique<QSettings>(place.iniFile, QSettings::IniFormat);
        // The group stays open in the returned object, so callers use the same bare value names
        // with either store.
        settings->beginGroup(place.registryKey);
        return settings;
    }
    return OpenUserSettings(place.registryKey, place.programName);
}

void SetProgramSettingsFile(const QString& iniPath) {
    settingsPlace().iniFile = iniPath;
}

QStringList ReadRecentList() {
    const auto settings = OpenProgramSettings();
    QStringList paths;
    for (int n = 1; n <= kRecentCount; ++n) {
        const QVariant value = settings->value(recentValueName(n));
        if (!value.isValid()) continue; // a missing number is skipped, the order kept
        paths << value.toString();
    }
    return paths;
}

void WriteRecentList(const QStringList& paths) {
    const auto settings = OpenProgramSettings();
    const int count = std::min(int(paths.size()), kRecentCount);
    for (int n = 1; n <= count; ++n)
        settings->setValue(recentValueName(n), paths.at(n - 1));
    // Clears what a longer earlier list left: with two paths, numbers 3 to kRecentCount are
    // removed.
    for (int n = count + 1; n <= kRecentCount; ++n)
        settings->remove(recentValueName(n));
}

bool SameFilePath(const QString& a, const QString& b) {
#ifdef Q_OS_WIN
    constexpr Qt::CaseSensitivity kPathCase = Qt::CaseInsensitive;
#else
    constexpr Qt::CaseSensitivity kPathCase = Qt::CaseSensitive;
#endif
    // Works on the text alone, so files that no longer exist compare too, while symbolic links are
    // not resolved.
    const QString left = QDir::cleanPath(QDir::fromNativeSeparators(a));
    const QString right = QDir::cleanPath(QDir::fromNativeSeparators(b));
    return left.compare(right, kPathCase) == 0;
}

void MoveToFrontOfRecent(QStringList& list, const QString& path) {
    if (path.isEmpty()) return;
    // The entry already in front keeps its stored spelling.
    if (!list.isEmpty() && SameFilePath(list.first(), path)) return;
    for (int i = 1; i < list.size(); ++i) {
        if (SameFilePath(list[i], path)) {
            list.removeAt(i);
            break;
        }
    }
    // From A, B, C, moving C gives C, A, B; a new path makes the list one longer, and
    // WriteRecentList cuts the excess.
    list.prepend(path);
}
