// The records server's deciding parts without a network: client addresses and their
// limit keys, cache validators, and the memory of lines already stored.
#include <QtTest>

#include "client_address.h"
#include "http_cache.h"
#include "recent_submissions.h"

using namespace fortaklya::records;

class TestServerLogic : public QObject {
    Q_OBJECT

private slots:
    void addressesAndTheirLimitKeys_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key"); // empty: not an address

        QTest::newRow("IPv4") << "203.0.113.7" << "203.0.113.7";
        QTest::newRow("IPv4-mapped IPv6 is IPv4") << "::ffff:203.0.113.7" << "203.0.113.7";
        QTest::newRow("IPv6: its /64") << "2001:db8:1:2:3:4:5:6" << "2001:db8:1:2::/64";
        QTest::newRow("IPv6 loopback") << "::1" << "::/64";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("three parts") << "1.2.3" << "";
        QTest::newRow("a blank after") << "203.0.113.7 " << "";
        QTest::newRow("a list") << "203.0.113.7, 10.0.0.1" << "";
        QTest::newRow("brackets") << "[::1]" << "";
        QTest::newRow("zone id") << "fe80::1%eth0" << "";
        QTest::newRow("a name") << "localhost" << "";
        QTest::newRow("with a port") << "203.0.113.7:80" << "";
    }

    void addressesAndTheirLimitKeys()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        auto ip = parse_ip(text.toStdString());
        QCOMPARE(ip.has_value(), !key.isEmpty());
        if (ip)
            QCOMPARE(QString::fromStdString(ip->limit_key()), key);
    }

    void realIpOnlyFromTrustedPeers()
    {
        const auto proxy = *parse_ip("10.0.0.1");
        const auto other = *parse_ip("10.0.0.2");
        const std::vector<IpAddress> trusted{proxy};
        QCOMPARE(client_of(proxy, trusted, "198.51.100.4").text(), std::string("198.51.100.4"));
        QCOMPARE(client_of(other, trusted, "198.51.100.4").text(), std::string("10.0.0.2"));
        QCOMPARE(client_of(proxy, trusted, "198.51.100.4, 10.0.0.9").text(), std::string("10.0.0.1"));
        QCOMPARE(client_of(proxy, trusted, nullptr).text(), std::string("10.0.0.1"));
        QVERIFY(!parse_address_list("10.0.0.1,").has_value());
        QCOMPARE(parse_address_list("10.0.0.1,::1")->size(), std::size_t(2));
    }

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
        Validators v{entity_tag("file"), 784111777, false};
        const char* date = "Sun, 06 Nov 1994 08:49:37 GMT";
        QVERIFY(not_modified(v, nullptr, date));
        v.date_ambiguous = true;
        QVERIFY(!not_modified(v, nullptr, date));
        QVERIFY(not_modified(v, v.etag.c_str(), nullptr)); // the tag still works
        QVERIFY(entity_tag("file") != entity_tag("filf"));
    }

    void aLineIsRememberedForItsWindow()
    {
        using namespace std::chrono;
        RecentSubmissions recent(minutes(10));
        const auto t0 = RecentSubmissions::Clock::time_point{} + hours(1);
        auto allow = [] { return true; };
        QCOMPARE(recent.admit("a", t0, allow, {}), RecentSubmissions::Verdict::Fresh);
        int woken = 0;
        bool outcome = false;
        QCOMPARE(recent.admit("a", t0, allow, [&](bool stored) { ++woken, outcome = stored; }),
                 RecentSubmissions::Verdict::Waiting);
        recent.finish("a", true, t0 + seconds(1));
        QCOMPARE(woken, 1);
        QVERIFY(outcome);
        QCOMPARE(recent.admit("a", t0 + minutes(10), allow, {}), RecentSubmissions::Verdict::Stored);
        QCOMPARE(recent.admit("a", t0 + minutes(10) + seconds(2), allow, {}), RecentSubmissions::Verdict::Fresh);
        // A line that failed to store is forgotten: sending it again tries again.
        recent.finish("a", false, t0 + minutes(11));
        QCOMPARE(recent.admit("a", t0 + minutes(11), allow, {}), RecentSubmissions::Verdict::Fresh);
        // The limit is asked only about new lines.
        int asked = 0;
        auto refuse = [&] { ++asked; return false; };
        QCOMPARE(recent.admit("b", t0 + minutes(11), refuse, {}), RecentSubmissions::Verdict::Refused);
        QCOMPARE(recent.admit("a", t0 + minutes(11), refuse, {}), RecentSubmissions::Verdict::Waiting);
        QCOMPARE(asked, 1);
        recent.finish("a", true, t0 + minutes(12));
        QCOMPARE(recent.admit("a", t0 + minutes(13), refuse, {}), RecentSubmissions::Verdict::Stored);
        // Old lines leave the table.
        recent.admit("c", t0 + hours(2), allow, {});
        QCOMPARE(recent.size(), std::size_t(1));
    }

    void aFloodForgetsTheOldestFirst()
    {
        RecentSubmissions recent(std::chrono::minutes(10), 100);
        const auto t = RecentSubmissions::Clock::time_point{} + std::chrono::hours(1);
        for (int i = 0; i < 1000; ++i) {
            const std::string key = "line" + std::to_string(i);
            QCOMPARE(recent.admit(key, t, {}, {}), RecentSubmissions::Verdict::Fresh);
            recent.finish(key, true, t);
        }
        QVERIFY(recent.size() <= 101);
        QCOMPARE(recent.admit("line999", t, {}, {}), RecentSubmissions::Verdict::Stored);
        QCOMPARE(recent.admit("line0", t, {}, {}), RecentSubmissions::Verdict::Fresh);
    }
};

QTEST_GUILESS_MAIN(TestServerLogic)
#include "test_server_logic.moc"
