// fortaklya-records --copy-to: a whole store moved into an empty one, SQLite to PostgreSQL
// and back, serves what the old one served and judges resends, bans and games as it did.
// A target that holds anything is refused and left as it was.
#include <QtTest>

#include <QRegularExpression>

#include <signal.h>

#include "server/server_harness.h"

using namespace server_test;

namespace {

// A new, empty store of either kind; empty when PostgreSQL is not at hand.
QString newStore(const QString& kind, const QTemporaryDir& dir, const QString& fileName)
{
    if (kind == QStringLiteral("sqlite"))
        return dir.filePath(fileName);
    return onPostgres() ? newDatabase(dir) : QString();
}

// Every row of the tables that travel, as text both stores print alike.
struct Dump {
    QList<QByteArray> results;
    QList<QByteArray> ids;
    QList<QByteArray> bans;
    bool operator==(const Dump&) const = default;
};

Dump dump(const QString& db)
{
    return Dump{
        sqlColumn(db, "SELECT id || ' ' || name || ' ' || score || ' ' || accepted_at || ' ' || "
                      "coalesce(game, '-') || ' ' || CASE WHEN shown THEN 'shown' ELSE 'hidden' END "
                      "FROM records ORDER BY id"),
        sqlColumn(db, "SELECT id || ' ' || record_id || ' ' || stored_at FROM record_ids ORDER BY id"),
        sqlColumn(db, "SELECT name_key || ' ' || name || ' ' || banned_at FROM banned_names ORDER BY name_key")};
}

} // namespace

class TestServerCopy : public QObject {
    Q_OBJECT

private slots:
    void copyServesWhatTheSourceServed_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("SQLite to PostgreSQL") << "sqlite"
                                              << "postgres";
        QTest::newRow("PostgreSQL to SQLite") << "postgres"
                                              << "sqlite";
        QTest::newRow("SQLite to SQLite") << "sqlite"
                                          << "sqlite";
        QTest::newRow("PostgreSQL to PostgreSQL") << "postgres"
                                                  << "postgres";
    }

    void copyServesWhatTheSourceServed()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QTemporaryDir dir;
        const QString source = newStore(from, dir, QStringLiteral("source.sqlite3"));
        const QString target = newStore(to, dir, QStringLiteral("target.sqlite3"));
        if (source.isEmpty() || target.isEmpty())
            QSKIP("needs the throwaway PostgreSQL (ctest -L postgres)");

        RecordsServer server(source);
        QVERIFY2(server.start(), qPrintable(server.log())); // makes the tables
        QVERIFY(server.stop(SIGTERM));
        QString out;
        const bool fromShell = from == QStringLiteral("sqlite");
        if (fromShell) {
            // Typed into the shell: a name in windows-1251 (shown as such; PostgreSQL takes
            // only UTF-8, so the copy carries the text, not the bytes), and one holding
            // what COPY's text format must escape.
            QString error;
            QVERIFY2(
                execSql(source,
                        "INSERT INTO records (name, score, accepted_at) VALUES (CAST(X'C2E0F1FF' AS TEXT), 650, 1), "
                        "('Таб' || char(9) || 'и' || char(10) || 'строка' || char(13) || '\\N', 640, 2)",
                        &error),
                qPrintable(error));
        }
        QVERIFY2(server.start(), qPrintable(server.log()));
        const QByteArray game = newRecordId();
        auto save = [&](const QString& name, qint64 bank, const QByteArray& id, const QByteArray& inGame) {
            return get(server.port(), saveTargetWithId(recordLine(name, bank), id, inGame));
        };
        const QByteArray first = newRecordId();
        const QByteArray raised = newRecordId();
        const QByteArray cheat = newRecordId();
        const QByteArray removed = newRecordId();
        QCOMPARE(save(QStringLiteral("Алиса"), 5000, first, game).status, 200);
        QCOMPARE(save(QStringLiteral("Алиса"), 5500, raised, game).status, 200); // 5000 out of sight
        QCOMPARE(save(QStringLiteral("Злодей"), 6000, newRecordId(), game).status, 200);
        QCOMPARE(save(QStringLiteral("Ёж"), 700, newRecordId(), {}).status, 200);
        QCOMPARE(save(QStringLiteral("\\N\\t\\"), 630, newRecordId(), {}).status, 200);
        QCOMPARE(submit(server.port(), QStringLiteral("Лис"), 700), 200); // no id at all
        QCOMPARE(save(QStringLiteral("Читер"), 999999, cheat, {}).status, 200);
        QCOMPARE(save(QStringLiteral("Ложный"), 800000, removed, {}).status, 200);
        const QByteArray removedRow = sqlColumn(source, "SELECT id FROM records WHERE score = 800000").value(0);
        QCOMPARE(server.runCommand({"--remove", QString::fromLatin1(removedRow)}), 0);
        QCOMPARE(server.runCommand({"--ban-name", "Читер"}), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!recordsText(get(server.port(), kRecordsTarget).body).contains("Читер"), 3000);
        const QByteArray served = get(server.port(), kRecordsTarget).body;
        // The tens of the week and of today, and the dates of every ten, follow the times
        // the copy carries.
        auto periods = [](quint16 port) {
            QByteArrayList out;
            for (const QByteArray& target : {kRecordsTarget, kRecordsWeekTarget, kRecordsTodayTarget}) {
                const Reply reply = get(port, target);
                out << reply.body << reply.header("X-Fortaklya-Dates");
            }
            return out;
        };
        const QByteArrayList servedPeriods = periods(server.port());
        QVERIFY2(recordsText(servedPeriods[4]).startsWith(QStringLiteral(">*<Злодей>*<6000>*<Алиса>*<5500>*<")),
                 servedPeriods[4].constData());
        QVERIFY2(recordsText(served).startsWith(QStringLiteral(">*<Злодей>*<6000>*<Алиса>*<5500>*<Ёж>*<700>*<Лис")),
                 qPrintable(recordsText(served)));
        QVERIFY(server.stop(SIGTERM));

        Dump before = dump(source);
        QCOMPARE(server.runCommand({"--copy-to", target}, &out), 0);
        const int results = fromShell ? 8 : 6;
        QVERIFY2(
            out.contains(
                QStringLiteral("copied %1 results (1 kept out of sight), 7 record ids and 1 banned name").arg(results)),
            qPrintable(out));
        if (fromShell)
            for (QByteArray& row : before.results)
                row.replace(QByteArray::fromHex("C2E0F1FF"), QStringLiteral("Вася").toUtf8());
        const Dump copied = dump(target);
        QCOMPARE(copied.results, before.results);
        QCOMPARE(copied.ids, before.ids);
        QCOMPARE(copied.bans, before.bans);

        // Once is all: a second copy is refused and changes nothing.
        QCOMPARE(server.runCommand({"--copy-to", target}, &out), 1);
        QVERIFY2(out.contains(QStringLiteral("already holds %1 results, 7 record ids and 1 banned name").arg(results)),
                 qPrintable(out));
        QVERIFY(dump(target) == copied);

        RecordsServer moved(target);
        QVERIFY2(moved.start(), qPrintable(moved.log()));
        QCOMPARE(get(moved.port(), kRecordsTarget).body, served);
        QCOMPARE(periods(moved.port()), servedPeriods);
        // A resend of an id stored before the copy, also of a removed record, is known.
        for (const auto& [name, bank, id, inGame] :
             {std::tuple{QStringLiteral("Алиса"), 5500, raised, game},
              std::tuple{QStringLiteral("Ложный"), 800000, removed, QByteArray()}}) {
            Reply again = get(moved.port(), saveTargetWithId(recordLine(name, bank), id, inGame));
            QCOMPARE(again.status, 200);
            QCOMPARE(again.body, "OK " + id + "\n");
        }
        QCOMPARE(dump(target).results, copied.results);
        QCOMPARE(get(moved.port(), saveTargetWithId(recordLine(QStringLiteral("читер"), 5), newRecordId())).status,
                 403);
        // The game keeps one row in sight under her name, and new rows take ids never given.
        const QByteArray next = newRecordId();
        QCOMPARE(get(moved.port(), saveTargetWithId(recordLine(QStringLiteral("Алиса"), 7000), next, game)).body,
                 "OK " + next + "\n");
        QVERIFY2(recordsText(get(moved.port(), kRecordsTarget).body)
                     .startsWith(QStringLiteral(">*<Алиса>*<7000>*<Злодей>*<6000>*<Ёж>*<700>*<")),
                 qPrintable(recordsText(get(moved.port(), kRecordsTarget).body)));
        QCOMPARE(sqlColumn(target, "SELECT count(*) FROM records WHERE game = '" + game + "' AND shown"),
                 QList<QByteArray>{"2"}); // hers and Злодей's
        QVERIFY(sqlColumn(target, "SELECT id FROM records WHERE score = 7000").value(0).toLongLong()
                > removedRow.toLongLong());
        QVERIFY(moved.stop(SIGTERM));
    }

    // Whatever the target holds, the copy would mix two stores: it is refused, exit 1,
    // and the target is left exactly as it was (not even upgraded).
    void copyRefusesATargetThatHoldsAnything_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("targetHolds"); // the command that fills the target
        QTest::addColumn<QString>("message");
        for (const QString& kind : {QStringLiteral("sqlite"), QStringLiteral("postgres")}) {
            QTest::addRow("%s target holding a result", qPrintable(kind))
                << kind << QStringList{"@save"} << "already holds 1 result, 1 record id and 0 banned names";
            QTest::addRow("%s target holding only a ban", qPrintable(kind))
                << kind << QStringList{"--ban-name", "Сова"}
                << "already holds 0 results, 0 record ids and 1 banned name";
            QTest::addRow("%s target that is the source", qPrintable(kind))
                << kind << QStringList{"@self"} << "names the store it copies from";
        }
    }

    void copyRefusesATargetThatHoldsAnything()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, targetHolds);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString source = newStore(kind, dir, QStringLiteral("source.sqlite3"));
        QString target = newStore(kind, dir, QStringLiteral("target.sqlite3"));
        if (source.isEmpty() || target.isEmpty())
            QSKIP("needs the throwaway PostgreSQL (ctest -L postgres)");
        RecordsServer sourceServer(source);
        QVERIFY2(sourceServer.start(), qPrintable(sourceServer.log()));
        QCOMPARE(submit(sourceServer.port(), QStringLiteral("Сова"), 300), 200);
        QVERIFY(sourceServer.stop(SIGTERM));

        RecordsServer targetServer(target);
        if (targetHolds == QStringList{"@self"}) {
            target = source;
        } else if (targetHolds == QStringList{"@save"}) {
            QVERIFY2(targetServer.start(), qPrintable(targetServer.log()));
            QCOMPARE(
                get(targetServer.port(), saveTargetWithId(recordLine(QStringLiteral("Ёж"), 50), newRecordId())).status,
                200);
            QVERIFY(targetServer.stop(SIGTERM));
        } else {
            QVERIFY2(targetServer.start(), qPrintable(targetServer.log()));
            QVERIFY(targetServer.stop(SIGTERM));
            QCOMPARE(targetServer.runCommand(targetHolds), 0);
        }
        const Dump before = dump(target);
        const QList<QByteArray> schema = sqlColumn(target, "SELECT version FROM schema_migrations ORDER BY version");

        QString out;
        QCOMPARE(sourceServer.runCommand({"--copy-to", target}, &out), 1);
        QVERIFY2(out.contains(message), qPrintable(out));
        QVERIFY(dump(target) == before);
        QCOMPARE(sqlColumn(target, "SELECT version FROM schema_migrations ORDER BY version"), schema);
    }

    // A damaged SQLite file reads as fewer results without an error, while every record id
    // is there: its copy would answer the lost results' resends as stored. It is refused.
    void copyRefusesADamagedSource()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("source.sqlite3"));
        const QString target = dir.filePath(QStringLiteral("target.sqlite3"));
        RecordsServer server(source);
        QVERIFY2(server.start(), qPrintable(server.log())); // makes the tables
        QVERIFY(server.stop(SIGTERM));
        QString error;
        QVERIFY2(execSql(source,
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                         "INSERT INTO records (name, score, accepted_at) SELECT 'Игрок ' || i, i, i FROM n; "
                         "INSERT INTO record_ids (id, record_id, stored_at) SELECT printf('%032x', id), id, 1 "
                         "FROM records; PRAGMA wal_checkpoint(TRUNCATE)",
                         &error),
                 qPrintable(error));

        // One leaf page of the results with a cell fewer, as a torn write or a bad sector leaves it.
        QFile file(source);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        constexpr int kPage = 4096;
        QList<int> leaves;
        for (int page = 1; page < bytes.size() / kPage; ++page)
            if (static_cast<unsigned char>(bytes[page * kPage]) == 0x0D)
                leaves << page;
        QVERIFY(leaves.size() > 10);
        const int at = leaves[leaves.size() / 2] * kPage + 3;
        const int cells = (static_cast<unsigned char>(bytes[at]) << 8) | static_cast<unsigned char>(bytes[at + 1]);
        bytes[at] = static_cast<char>((cells - 1) >> 8);
        bytes[at + 1] = static_cast<char>((cells - 1) & 0xff);
        QVERIFY(file.seek(0));
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();

        QString out;
        QCOMPARE(server.runCommand({"--copy-to", target}, &out), 1);
        QVERIFY2(out.contains(QStringLiteral("the file is damaged")), qPrintable(out));
        QVERIFY(!QFile::exists(target));
    }

    // Saves a running server takes after the copy's moment would stay behind: the copy is
    // refused while a server holds the file, and a server cannot start on it during a copy.
    void copyRefusesASourceInUse()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("source.sqlite3"));
        const QString target = dir.filePath(QStringLiteral("target.sqlite3"));
        RecordsServer server(source);
        QVERIFY2(server.start(), qPrintable(server.log()));
        QCOMPARE(submit(server.port(), QStringLiteral("Сова"), 300), 200);
        QString out;
        QCOMPARE(server.runCommand({"--copy-to", target}, &out), 1);
        QVERIFY2(out.contains(QStringLiteral("a fortaklya-records is using it")), qPrintable(out));
        QVERIFY(!QFile::exists(target));
        QVERIFY(server.stop(SIGTERM));
        QCOMPARE(server.runCommand({"--copy-to", target}, &out), 0);
        QCOMPARE(storedRows(target).size(), 1);
    }

    // A target that cannot be reached or opened is told about, with the password masked.
    void copyToAStoreThatCannotBeOpened()
    {
        QTemporaryDir dir;
        RecordsServer server(dir.filePath(QStringLiteral("source.sqlite3")));
        QVERIFY2(server.start(), qPrintable(server.log()));
        QVERIFY(server.stop(SIGTERM));
        QString out;
        QCOMPARE(
            server.runCommand({"--copy-to", "postgresql://fortaklya:secret@127.0.0.1:1/none?connect_timeout=2"}, &out),
            1);
        QVERIFY2(out.contains(QStringLiteral("postgresql://fortaklya:***@127.0.0.1:1/none")), qPrintable(out));
        QVERIFY2(!out.contains(QStringLiteral("secret")), qPrintable(out));
        QFile notADatabase(dir.filePath(QStringLiteral("notes.sqlite3")));
        QVERIFY(notADatabase.open(QIODevice::WriteOnly));
        notADatabase.write(QByteArray(4096, 'x'));
        notADatabase.close();
        QCOMPARE(server.runCommand({"--copy-to", notADatabase.fileName()}, &out), 1);
        QVERIFY2(out.contains(QStringLiteral("not a database")), qPrintable(out));
    }
};

QTEST_GUILESS_MAIN(TestServerCopy)
#include "test_server_copy.moc"
