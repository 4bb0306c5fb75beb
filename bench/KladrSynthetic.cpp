/*
 * Writes a new SQLite classifier with one invented region, going from the region down to its
 * localities. Code builds the hierarchical codes, SyntheticName the names, and Writer inserts the
 * rows and counts them. That count is what the nested loops compare with entryCount to know when
 * to stop. All rows go in under one transaction, and a database error at any step ends in a false
 * result.
 */
#include "bench/KladrSynthetic.h"

#include "common/db/Connection.h"
#include "common/db/SqlError.h"
#include "common/db/Statement.h"
#include "common/db/Transaction.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Names made of syllables, so that the name order mixes the codes as real names do.
QString SyntheticName(quint32 n) {
    static const char* const kSyllables[] = {"Бор", "Вол", "Гор", "Дуб", "Ель",  "Жар", "Зар",
                                             "Кам", "Лес", "Мох", "Нов", "Озер", "Пес", "Руч",
                                             "Сос", "Тал", "Ус",  "Хол", "Чер",  "Яр"};
    constexpr quint32 count = sizeof(kSyllables) / sizeof(kSyllables[0]);
    // Unsigned multiplication wraps at 32 bits and scatters neighbouring numbers. For n = 1 the
    // remainder by 20 is 1 and the next one 8, which gives "Воллесово-1"; the number at the end
    // keeps names distinct.
    quint32 mixed = n * 2654435761u;
    QString name = QString::fromUtf8(kSyllables[mixed % count]);
    name += QString::fromUtf8(kSyllables[(mixed / count) % count]).toLower();
    name += QStringLiteral("ово-") + QString::number(n);
    return name;
}

// Two digits of region, three each for district, city and locality, and two of actuality: region
// 07 with 1, 1, 0, 51 gives 0700100100051. Each part must fit its width, since a longer number is
// not cut.
QString Code(const QString& region, int district, int city, int locality, int actuality = 0) {
    return region + QStringLiteral("%1%2%3%4")
                        .arg(district, 3, 10, QLatin1Char('0'))
                        .arg(city, 3, 10, QLatin1Char('0'))
                        .arg(locality, 3, 10, QLatin1Char('0'))
                        .arg(actuality, 2, 10, QLatin1Char('0'));
}

class Writer {
public:
    Writer(db::Connection& connection)
        : insert_(connection,
                  QStringLiteral("INSERT INTO KLADR (NAME, SOCR, CODE, \"INDEX\", GNINMB, UNO, OCATD, "
                                 "STATUS) VALUES (?, ?, ?, '', '', '', '', ?)")) {}

    void Add(const QString& name, const char* socr, const QString& code, const char* status) {
        insert_.bindAll({name, QString::fromUtf8(socr), code, QString::fromLatin1(status)});
        insert_.exec();
        // Frees the statement for the next binding.
        insert_.reset();
        ++written_;
    }
    int written() const { return written_; }

private:
    db::Statement insert_;
    int written_ = 0;
};

} // namespace

bool WriteSyntheticClassifier(const QString& path, const QString& regionCode, int entryCount) {
    const QString region = regionCode.left(2);
    QFile::remove(path);
    try {
        db::Connection connection(path, db::OpenMode::Create);
        connection.exec(
            QStringLiteral("CREATE TABLE KLADR (NAME TEXT(40), SOCR TEXT(10), CODE TEXT(13), \"INDEX\" "
                           "TEXT(6), GNINMB TEXT(4), "
                           "UNO TEXT(4), OCATD TEXT(11), STATUS TEXT(1));"
                           "CREATE INDEX KLADR_CODE ON KLADR (CODE);"
                           "CREATE TABLE ALTNAMES (OLDCODE TEXT(19), NEWCODE TEXT(19), \"LEVEL\" TEXT(1));"
                           "CREATE INDEX ALTNAMES_OLDCODE ON ALTNAMES (OLDCODE);"));
        db::Transaction transaction(connection);
        Writer w(connection);
        quint32 serial = 0;
        w.Add(QStringLiteral("Синтетическая"), "обл", Code(region, 0, 0, 0), "0");
        w.Add(SyntheticName(++serial), "г", Code(region, 0, 1, 0), "2");
        // The limit is tested before each locality, but the region and its centre are written
        // regardless. A district's first three rows also share one test, so the total can pass
        // entryCount by two.
        for (int l = 1; l <= 20 && w.written() < entryCount; ++l)
            w.Add(SyntheticName(++serial), "д", Code(region, 0, 1, l), "0");

        // Each district: its centre, ten towns of 30 localities and 60 localities of its own.
        for (int d = 1; d <= 999 && w.written() < entryCount; ++d) {
            w.Add(SyntheticName(++serial), "р-н", Code(region, d, 0, 0), "0");
            w.Add(SyntheticName(++serial), "г", Code(region, d, 1, 0), "1");
            w.Add(SyntheticName(++serial), "г", Code(region, d, 1, 0, 51), "1"); // outdated name
            // Starts at 2 because city 1 is the district's centre.
            for (int c = 2; c <= 11 && w.written() < entryCount; ++c) {
                w.Add(SyntheticName(++serial), "рп", Code(region, d, c, 0), "0");
                for (int l = 1; l <= 30 && w.written() < entryCount; ++l)
                    w.Add(SyntheticName(++serial), "д", Code(region, d, c, l), "0");
            }
            for (int l = 1; l <= 60 && w.written() < entryCount; ++l)
                w.Add(SyntheticName(++serial), "с", Code(region, d, 0, l), "0");
            // Links the outdated code of the centre, ending in 51, to its current one, ending in
            // 00.
            connection.execute(
                QStringLiteral("INSERT INTO ALTNAMES (OLDCODE, NEWCODE, \"LEVEL\") VALUES (?, ?, '3')"),
                {Code(region, d, 1, 0, 51), Code(region, d, 1, 0)});
        }
        transaction.commit();
        return true;
    } catch (const db::SqlError&) {
        return false;
    }
}
