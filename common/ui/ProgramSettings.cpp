/*
 * Chooses the settings store by platform at compile time; the argument the platform has no use for
 * is ignored.
 */
#include "common/ui/ProgramSettings.h"

std::unique_ptr<QSettings> OpenUserSettings(const QString& registryKey, const QString& programName) {
#ifdef Q_OS_WIN
    (void)programName;
    return std::make_unique<QSettings>(QStringLiteral("HKEY_CURRENT_USER\\") + registryKey,
                                       QSettings::NativeFormat);
#else
    (void)registryKey;
    // With no application name given, the store is named after the organization argument, here
    // programName.
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, programName);
#endif
}
