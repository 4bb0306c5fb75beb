#include "land/DataMode.h"

#include <QSettings>

QString DBFolder;
QString DBFileName;
QString AdminName;
QString AdminPassword;
QString UserName;
QString UserPassword;
QString DefUserName;
bool RestrictedMode = true;
bool NoEdZem = false;
bool NoObosUch = true;
bool NoCost = true;

Tdm* dm = nullptr;

namespace {
QString& settingsFile() {
    static QString path;
    return path;
}
} // namespace

std::unique_ptr<QSettings> OpenProgramSettings() {
    if (!settingsFile().isEmpty())
        return std::make_unique<QSettings>(settingsFile(), QSettings::IniFormat);
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QString::fromLatin1(kProgramSettingsKey));
}

void SetProgramSettingsFile(const QString& iniPath) { settingsFile() = iniPath; }

QStringList ReadRecentList() { return {}; }
void WriteRecentList(const QStringList&) {}

Tdm::Tdm(QObject* owner) : QObject(owner) {}
Tdm::~Tdm() = default;

bool Tdm::OpenDatabase(const QString&, bool) { return false; }
void Tdm::CloseDatabase() {}
QString Tdm::DatabasePath() { return DBFolder + DBFileName; }
bool Tdm::AddProjectDataColumn(const QString&, const QVariant&, const QString&) { return false; }
bool Tdm::AddParcelsColumn(const QString&, const QVariant&, const QString&) { return false; }
QString Tdm::RegionCode() const { return {}; }
QList<db::TDataSet*> Tdm::DataSets() const { return {}; }
db::TDataSet* Tdm::DataSetByName(const QString&) const { return nullptr; }
db::TField* Tdm::FieldByComponentName(const QString&) const { return nullptr; }
QString Tdm::StoredCommandText(const db::TDataSet*) const { return {}; }
