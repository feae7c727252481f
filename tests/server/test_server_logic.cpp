// The records server's deciding parts without a network: client addresses and their
// limit keys, cache validators, the memory of lines already stored, the ids after the
// line, the key names are compared by, and what --db names and how it is shown.
#include <QtTest>

#include "client_address.h"
#include "core/cp1251.h"
#include "database_uri.h"
#include "http_cache.h"
#include "options.h"
#include "publish.h"
#include "recent_submissions.h"
#include "submission.h"

using namespace fortaklya::records;

// The slots run as one QtTest suite with no server process or socket; each _data slot feeds its
// namesake one row at a time, and every row is checked on its own.
class TestServerLogic : public QObject {
    Q_OBJECT

private slots:
    // A file path is shown as given, even one holding "user:secret@host"; in a PostgreSQL URI only
    // a non-empty password, in the userinfo or in a password query parameter, is replaced by ***.
    void databaseNamesAndHowTheyAreShown_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<bool>("postgres");
        QTest::addColumn<bool>("password");
        QTest::addColumn<QString>("shown");

        QTest::newRow("a file") << "/var/lib/fortaklya/records.sqlite3" << false << false
                                << "/var/lib/fortaklya/records.sqlite3";
        QTest::newRow("a file named like a user:secret@host") << "data/u:p@h" << false << false << "data/u:p@h";
        QTest::newRow("no password") << "postgresql://records@db.example.org/fortaklya" << true << false
                                     << "postgresql://records@db.example.org/fortaklya";
        QTest::newRow("postgres:// and upper case") << "POSTGRES://u@h/d" << true << false << "POSTGRES://u@h/d";
        // The password is still percent-encoded here; the whole password, escapes included,
        // becomes *** while user, host and port are kept.
        QTest::newRow("user and password") << "postgresql://records:s3cr%40t@db:5432/fortaklya" << true << true
                                           << "postgresql://records:***@db:5432/fortaklya";
        QTest::newRow("@ in the query is no userinfo")
            << "postgresql://db/fortaklya?options=a@b" << true << false << "postgresql://db/fortaklya?options=a@b";
        // The parameter name is matched in either case, so both password=one and PASSWORD=two are
        // masked, while host and sslmode stay as written.
        QTest::newRow("password parameters")
            << "postgresql:///fortaklya?host=/run/pg&password=one&sslmode=require&PASSWORD=two" << true << true
            << "postgresql:///fortaklya?host=/run/pg&password=***&sslmode=require&PASSWORD=***";
        QTest::newRow("both") << "postgresql://u:x@h/d?password=y" << true << true
                              << "postgresql://u:***@h/d?password=***";
        // "u:" with nothing after the colon counts as no password, so is_postgres_uri holds,
        // uri_has_password does not, and nothing is masked.
        QTest::newRow("an empty password") << "postgresql://u:@h/d" << true << false << "postgresql://u:@h/d";
    }

    void databaseNamesAndHowTheyAreShown()
    {
        QFETCH(QString, database);
        QFETCH(bool, postgres);
        QFETCH(bool, password);
        QFETCH(QString, shown);
        // All three functions take std::string, so the row is converted once and all three answers
        // are checked against the same text.
        const std::string db = database.toStdString();
        QCOMPARE(is_postgres_uri(db), postgres);
        QCOMPARE(uri_has_password(db), password);
        QCOMPARE(QString::fromStdString(shown_database(db)), shown);
    }

    // An IPv4 address is its own key and an IPv6 address is keyed by its /64 network; text that is
    // anything but one bare address parses to nothing.
    void addressesAndTheirLimitKeys_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key"); // empty: not an address

        QTest::newRow("IPv4") << "203.0.113.7"
                              << "203.0.113.7";
        QTest::newRow("IPv4-mapped IPv6 is IPv4") << "::ffff:203.0.113.7"
                                                  << "203.0.113.7";
        // The first four groups, 2001:db8:1:2, are kept and the rest zeroed, so every address in
        // that network shares the key "2001:db8:1:2::/64".
        QTest::newRow("IPv6: its /64") << "2001:db8:1:2:3:4:5:6"
                                       << "2001:db8:1:2::/64";
        // ::1 has all-zero leading 64 bits, so its key collapses to ::/64.
        QTest::newRow("IPv6 loopback") << "::1"
                                       << "::/64";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("three parts") << "1.2.3"
                                     << "";
        // A trailing blank is not trimmed: like a list, brackets, a zone id or a port, it makes
        // the whole text no address.
        QTest::newRow("a blank after") << "203.0.113.7 "
                                       << "";
        QTest::newRow("a list") << "203.0.113.7, 10.0.0.1"
                                << "";
        QTest::newRow("brackets") << "[::1]"
                                  << "";
        QTest::newRow("zone id") << "fe80::1%eth0"
                                 << "";
        QTest::newRow("a name") << "localhost"
                                << "";
        QTest::newRow("with a port") << "203.0.113.7:80"
                                     << "";
    }

    void addressesAndTheirLimitKeys()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        auto ip = parse_ip(text.toStdString());
        // A row with an empty key expects parse_ip to fail; any other row must parse and give
        // exactly that key.
        QCOMPARE(ip.has_value(), !key.isEmpty());
        if (ip)
            QCOMPARE(QString::fromStdString(ip->limit_key()), key);
    }

    // client_of takes the header's address only when the direct peer is in the trusted list and
    // the header names exactly one address; otherwise the peer itself is the client.
    void realIpOnlyFromTrustedPeers()
    {
        const auto proxy = *parse_ip("10.0.0.1");
        const auto other = *parse_ip("10.0.0.2");
        const std::vector<IpAddress> trusted{proxy};
        QCOMPARE(client_of(proxy, trusted, "198.51.100.4").text(), std::string("198.51.100.4"));
        QCOMPARE(client_of(other, trusted, "198.51.100.4").text(), std::string("10.0.0.2"));
        // A two-address header is not used even from a trusted proxy, so the result falls back to
        // the proxy's address.
        QCOMPARE(client_of(proxy, trusted, "198.51.100.4, 10.0.0.9").text(), std::string("10.0.0.1"));
        QCOMPARE(client_of(proxy, trusted, nullptr).text(), std::string("10.0.0.1"));
        // A trailing comma makes the whole list fail rather than dropping the empty entry; the
        // next call shows that one list may mix IPv4 and IPv6.
        QVERIFY(!parse_address_list("10.0.0.1,").has_value());
        QCOMPARE(parse_address_list("10.0.0.1,::1")->size(), std::size_t(2));
    }

    // 784111777 seconds after the epoch round-trips through the fixed "Sun, 06 Nov 1994 08:49:37
    // GMT" form; a long weekday with a two-digit year, a zone other than GMT, or an unknown month
    // is refused.
    void httpDates()
    {
        QCOMPARE(QString::fromStdString(http_date(784111777)), QStringLiteral("Sun, 06 Nov 1994 08:49:37 GMT"));
        QCOMPARE(parse_http_date("Sun, 06 Nov 1994 08:49:37 GMT").value_or(-1), std::time_t(784111777));
        QVERIFY(!parse_http_date("Sunday, 06-Nov-94 08:49:37 GMT"));
        QVERIFY(!parse_http_date("Sun, 06 Nov 1994 08:49:37 UTC"));
        QVERIFY(!parse_http_date("Sun, 06 Xyz 1994 08:49:37 GMT"));
    }

    // Two versions within one second share a date, so a date cannot tell them apart.
    void anAmbiguousDateNeverAnswers304()
    {
        // date_ambiguous starts false, so a matching date alone counts as not modified until the
        // flag is set.
        Validators v{entity_tag("file"), 784111777, false};
        const char* date = "Sun, 06 Nov 1994 08:49:37 GMT";
        // The second argument is the entity tag sent and the third the date sent; nullptr means
        // that one was not sent.
        QVERIFY(not_modified(v, nullptr, date));
        v.date_ambiguous = true;
        QVERIFY(!not_modified(v, nullptr, date));
        QVERIFY(not_modified(v, v.etag.c_str(), nullptr)); // the tag still works
        // Names one letter apart must give different tags, or one version could answer for
        // another.
        QVERIFY(entity_tag("file") != entity_tag("filf"));
    }

    // A line admitted as Fresh stays pending until finish; repeats meanwhile get Waiting, and
    // after finish(true) they get Stored for the ten-minute window, then Fresh again.
    void aLineIsRememberedForItsWindow()
    {
        using namespace std::chrono;
        RecentSubmissions recent(minutes(10));
        const auto t0 = RecentSubmissions::Clock::time_point{} + hours(1);
        auto allow = [] { return true; };
        QCOMPARE(recent.admit("a", t0, allow, {}), RecentSubmissions::Verdict::Fresh);
        int woken = 0;
        bool outcome = false;
        // The second admit of the pending line returns Waiting and keeps the callback; finish then
        // calls it once with the stored outcome.
        QCOMPARE(recent.admit("a", t0, allow, [&](bool stored) { ++woken, outcome = stored; }),
                 RecentSubmissions::Verdict::Waiting);
        recent.finish("a", true, t0 + seconds(1));
        QCOMPARE(woken, 1);
        QVERIFY(outcome);
        // Stored at t0+1s, the line is 9 min 59 s old at t0+10min and still Stored; at t0+10min+2s
        // it is 10 min 1 s old, past the window, so it is Fresh.
        QCOMPARE(recent.admit("a", t0 + minutes(10), allow, {}), RecentSubmissions::Verdict::Stored);
        QCOMPARE(recent.admit("a", t0 + minutes(10) + seconds(2), allow, {}), RecentSubmissions::Verdict::Fresh);
        // A line that failed to store is forgotten: sending it again tries again.
        recent.finish("a", false, t0 + minutes(11));
        QCOMPARE(recent.admit("a", t0 + minutes(11), allow, {}), RecentSubmissions::Verdict::Fresh);
        // The limit is asked only about new lines.
        int asked = 0;
        auto refuse = [&] {
            ++asked;
            return false;
        };
        // "b" is new, so the limit is asked and refuses; "a" is still pending from the Fresh admit
        // above, so it waits without asking, leaving asked at 1.
        QCOMPARE(recent.admit("b", t0 + minutes(11), refuse, {}), RecentSubmissions::Verdict::Refused);
        QCOMPARE(recent.admit("a", t0 + minutes(11), refuse, {}), RecentSubmissions::Verdict::Waiting);
        QCOMPARE(asked, 1);
        recent.finish("a", true, t0 + minutes(12));
        // Stored at t0+12min, "a" is one minute old at t0+13min, inside the window, so the
        // refusing limit is never asked.
        QCOMPARE(recent.admit("a", t0 + minutes(13), refuse, {}), RecentSubmissions::Verdict::Stored);
        // Old lines leave the table.
        recent.admit("c", t0 + hours(2), allow, {});
        QCOMPARE(recent.size(), std::size_t(1));
    }

    // Only trailing "&id=" and "&game=" of 32 hex digits leave the line; anything else
    // stays in it, as older clients put a raw "&" into names.
    void idsAfterTheLine_data()
    {
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QString>("name");  // empty: the line is refused with 400
        QTest::addColumn<QByteArray>("id"); // as read, lower case
        QTest::addColumn<QByteArray>("game");

        const QByteArray b = "%20";
        // Each decoded Code value is exactly 62 characters: anon is " 1" (2) + 41 blanks +
        // "Anonymous" (9) + 7 blanks + "150" (3), and amp is 2 + 44 + four escaped bytes, "+" and
        // "&" (6) + 8 + "12" (2); the "+" stays a literal plus, as the expected name shows.
        const QByteArray anon = "Code=%201" + b.repeated(41) + "Anonymous" + b.repeated(7) + "150";
        const QByteArray amp = "Code=%201" + b.repeated(44) + "%C2%E0%F1%FF+&" + b.repeated(8) + "12";
        const QByteArray id = "0123456789abcdef0123456789abcdef";
        const QByteArray game = "fedcba9876543210fedcba9876543210";
        const QString anonymous = QStringLiteral("Anonymous");

        QTest::newRow("no ids") << anon << anonymous << QByteArray() << QByteArray();
        QTest::newRow("id only") << anon + "&id=" + id << anonymous << id << QByteArray();
        QTest::newRow("game only") << anon + "&game=" + game << anonymous << QByteArray() << game;
        QTest::newRow("id, then game") << anon + "&id=" + id + "&game=" + game << anonymous << id << game;
        QTest::newRow("game, then id") << anon + "&game=" + game + "&id=" + id << anonymous << id << game;
        QTest::newRow("upper-case digits read in lower case")
            << anon + "&id=" + id.toUpper() + "&game=" + game.toUpper() << anonymous << id << game;
        QTest::newRow("a raw & in the name, then an id")
            << amp + "&id=" + id << QStringLiteral("Вася+&") << id << QByteArray();
        QTest::newRow("a raw & in the name, no id") << amp << QStringLiteral("Вася+&") << QByteArray() << QByteArray();
        QTest::newRow("Code after another field, then an id")
            << "v=2&" + anon + "&id=" + id << anonymous << id << QByteArray();
        // When an id is not split off it stays part of the Code value, which grows past 62
        // characters and is refused; that holds for every row with an empty name.
        QTest::newRow("31 hex digits stay in the line")
            << anon + "&id=" + id.left(31) << QString() << QByteArray() << QByteArray();
        QTest::newRow("33 hex digits stay in the line")
            << anon + "&id=" + id + "0" << QString() << QByteArray() << QByteArray();
        QTest::newRow("a non-hex digit stays in the line")
            << anon + "&id=" + id.left(31) + "g" << QString() << QByteArray() << QByteArray();
        QTest::newRow("an escaped & is the name's")
            << anon + "%26id=" + id << QString() << QByteArray() << QByteArray();
        // A repeated id, a field after the id, or "Id" in another case likewise leaves the tail in
        // the value and makes it too long.
        QTest::newRow("id twice") << anon + "&id=" + id + "&id=" + id << QString() << QByteArray() << QByteArray();
        QTest::newRow("an id before another field")
            << anon + "&id=" + id + "&x=1" << QString() << QByteArray() << QByteArray();
        QTest::newRow("Id in another case") << anon + "&Id=" + id << QString() << QByteArray() << QByteArray();
    }

    void idsAfterTheLine()
    {
        QFETCH(QByteArray, query);
        QFETCH(QString, name);
        QFETCH(QByteArray, id);
        QFETCH(QByteArray, game);
        auto read = read_submission(query.toStdString());
        // An empty expected name marks a refused row; its reason must mention the 62-character
        // rule, so a refusal for any other cause fails the row.
        if (name.isEmpty()) {
            auto* refused = std::get_if<Rejection>(&read);
            QVERIFY(refused);
            QCOMPARE(refused->status, 400);
            QVERIFY2(refused->reason.find("62 characters") != std::string::npos, refused->reason.c_str());
            return;
        }
        auto* submission = std::get_if<Submission>(&read);
        // The message reads the Rejection only when the cast failed; when a Submission is held the
        // empty string is used and std::get is never reached.
        QVERIFY2(submission, submission ? "" : std::get<Rejection>(read).reason.c_str());
        // The name comes back as UTF-16; id and game come back in lower case, and empty where none
        // was sent.
        QCOMPARE(QString::fromStdU16String(submission->entry.name), name);
        QCOMPARE(QByteArray::fromStdString(submission->id), id);
        QCOMPARE(QByteArray::fromStdString(submission->game), game);
    }

    // Bans and the duplicate window compare these keys: a name in look-alike letters is
    // the same name.
    void namesAndTheirKeys_data()
    {
        // Case, outer blanks and Latin letters or digits that look like Cyrillic ones fold into
        // one key, while other letters, Ё against Е, and blanks inside the name keep names apart.
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");

        QTest::newRow("case") << "Сова"
                              << "сОВА" << true;
        QTest::newRow("padding") << "  Сова "
                                 << "Сова" << true;
        QTest::newRow("Latin C") << "Сова"
                                 << "Cова" << true;
        QTest::newRow("Latin C and o, a") << "Сова"
                                          << "Coвa" << true;
        QTest::newRow("all Latin capitals") << "Сова"
                                            << "COBA" << true;
        QTest::newRow("all Latin, lower case") << "Сова"
                                               << "coba" << true;
        QTest::newRow("zero for О, three for З") << "Зорро"
                                                 << "3oppo" << true;
        QTest::newRow("every look-alike") << "АВСЕНКМОРТХУ"
                                          << "abcehkmoptxy" << true;
        QTest::newRow("Ё in either case") << "Ёж"
                                          << "ёЖ" << true;
        QTest::newRow("Ukrainian і") << "Ігор"
                                     << "іГОР" << true;
        QTest::newRow("another vowel") << "Сова"
                                       << "Сава" << false;
        QTest::newRow("Е is not Ё") << "Ёж"
                                    << "Еж" << false;
        QTest::newRow("Latin D has no twin") << "D"
                                             << "Д" << false;
        QTest::newRow("a blank inside counts") << "Со ва"
                                               << "Сова" << false;
    }

    void namesAndTheirKeys()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        // The key is a std::string that decode_utf8 reads back as UTF-8, so it can be keyed again
        // below.
        const std::string key = name_key(a.toStdU16String());
        QCOMPARE(key == name_key(b.toStdU16String()), same);
        // A key is its own key, so keys stored by one version match names read later.
        QCOMPARE(name_key(*fortaklya::decode_utf8(key)), key);
    }

    void aFloodForgetsTheOldestFirst()
    {
        // The second argument caps the table at 100; after 1000 stored lines it holds at most 101,
        // keeping the newest, so line999 is still Stored while line0 has been dropped and is
        // Fresh.
        RecentSubmissions recent(std::chrono::minutes(10), 100);
        const auto t = RecentSubmissions::Clock::time_point{} + std::chrono::hours(1);
        for (int i = 0; i < 1000; ++i) {
            const std::string key = "line" + std::to_string(i);
            // An empty limit is passed and every admit is still Fresh, so a missing limit is not
            // taken as a refusal.
            QCOMPARE(recent.admit(key, t, {}, {}), RecentSubmissions::Verdict::Fresh);
            recent.finish(key, true, t);
        }
        QVERIFY(recent.size() <= 101);
        QCOMPARE(recent.admit("line999", t, {}, {}), RecentSubmissions::Verdict::Stored);
        QCOMPARE(recent.admit("line0", t, {}, {}), RecentSubmissions::Verdict::Fresh);
    }

    // Each option is taken in both spellings, and --help tells it with the default it has.
    void optionsAndTheirHelp_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("taken"); // what the parsed options hold, as text

        QTest::newRow("nothing") << QStringList{} << "127.0.0.1:8093 header 10 idle 10 list 30";
        QTest::newRow("timeouts") << QStringList{"--header-timeout", "2", "--idle-timeout=3"}
                                  << "127.0.0.1:8093 header 2 idle 3 list 30";
        // The brackets around an IPv6 host are dropped, so the host is "::1" and the port 0.
        QTest::newRow("listen with =") << QStringList{"--listen=[::1]:0"} << "::1:0 header 10 idle 10 list 30";
        QTest::newRow("--list and a count") << QStringList{"--list", "5"} << "127.0.0.1:8093 header 10 idle 10 list 5";
        // "--list" followed by another option takes no count and keeps 30, and the option after it
        // is still read.
        QTest::newRow("--list before an option")
            << QStringList{"--list", "--idle-timeout", "4"} << "127.0.0.1:8093 header 10 idle 4 list 30";
    }

    void optionsAndTheirHelp()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, taken);
        // argv[0] is the program name; the char pointers are taken only after bytes is filled,
        // since push_back can move its arrays.
        std::vector<QByteArray> bytes{"fortaklya-records"};
        for (const QString& arg : args)
            bytes.push_back(arg.toUtf8());
        std::vector<char*> argv;
        for (QByteArray& b : bytes)
            argv.push_back(b.data());
        std::string error;
        auto options = parse_options(static_cast<int>(argv.size()), argv.data(), error);
        // On failure parse_options fills error, which becomes the failure message.
        QVERIFY2(options, error.c_str());
        QCOMPARE(QStringLiteral("%1:%2 header %3 idle %4 list %5")
                     .arg(QString::fromStdString(options->host))
                     .arg(options->port)
                     .arg(options->header_timeout_seconds)
                     .arg(options->idle_timeout_seconds)
                     .arg(options->list_count),
                 taken);

        // The help must show each default as the parser has it; [^-]* keeps a match within one
        // option's text up to the next dash, and no line may pass 80 columns.
        const QString help = QString::fromStdString(usage_text());
        QVERIFY(help.contains(QStringLiteral("  --header-timeout SECONDS")));
        QVERIFY(help.contains(QRegularExpression(QStringLiteral("--idle-timeout SECONDS[^-]*\\(default 10\\)"))));
        QVERIFY(
            help.contains(QRegularExpression(QStringLiteral("--listen HOST:PORT[^-]*\\(default 127.0.0.1:8093\\)"))));
        for (const QString& line : help.split(QLatin1Char('\n')))
            QVERIFY2(line.size() <= 80, qPrintable(line));
    }
};

QTEST_GUILESS_MAIN(TestServerLogic)
#include "test_server_logic.moc"
