// Where a program's settings are kept on this platform.
#include "common/ui/ProgramSettings.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

class TestSettings : public QObject {
    Q_OBJECT
    QTemporaryDir m_config;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_config.isValid());
        // Before the first QSettings: it reads the user's configuration folder once.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    }

    // On Linux the settings file is named after the program, not after the registry key the
    // program uses on Windows; what is written there is read back.
    void userSettingsAreNamedAfterTheProgram() {
#ifdef Q_OS_WIN
        QSKIP("the registry holds the settings on Windows");
#endif
        {
            const auto settings =
                OpenUserSettings(QStringLiteral("SOFTWARE\\Pratina 2.1"), QStringLiteral("Pratina"));
            QCOMPARE(settings->fileName(), QDir(m_config.path()).filePath(QStringLiteral("Pratina.conf")));
            settings->setValue(QStringLiteral("DBKadastrPath1"), QStringLiteral("/data/Проба.mds"));
        }
        QCOMPARE(QDir(m_config.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList{QStringLiteral("Pratina.conf")});
        const auto again =
            OpenUserSettings(QStringLiteral("SOFTWARE\\Pratina 2.1"), QStringLiteral("Pratina"));
        QCOMPARE(again->value(QStringLiteral("DBKadastrPath1")).toString(),
                 QStringLiteral("/data/Проба.mds"));
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
