/*
 * Checks how Settings::parse turns environment variables and command-line options into settings,
 * and how home_folder picks a home folder. Each data row sets some FORTAKLYA_ variables and passes
 * its options after a program name. An accepted row is compared field by field; a refused row must
 * give exit code 2 and an error text. init and cleanup unset the four variables around every case,
 * so one row's environment never reaches the next. The last case unsets HOME for a moment and puts
 * it back before checking anything.
 */
#include <QtTest>

#include "shell/home.h"
#include "shell/settings.h"

using namespace fortaklya;

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    // The test runner sets some of these for every test; each case sets its own.
    void init() { cleanup(); }
    // Running this after every case as well as before it leaves no FORTAKLYA_ value behind for the
    // next row or the next test.
    void cleanup()
    {
        qunsetenv("FORTAKLYA_RECORDS_HOST");
        qunsetenv("FORTAKLYA_PAUSE_SCALE");
        qunsetenv("FORTAKLYA_SEED");
        qunsetenv("FORTAKLYA_SCALE");
    }

    void parse_data()
    {
        QTest::addColumn<QStringList>("environment"); // NAME=value
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("host");
        QTest::addColumn<double>("scale");
        QTest::addColumn<qlonglong>("seed"); // -1: none
        const QString fallback = QStringLiteral(FORTAKLYA_DEFAULT_RECORDS_HOST);
        // With nothing set, the host is the built-in default, pauses keep their normal length
        // (1.0), and there is no seed.
        QTest::newRow("defaults") << QStringList{} << QStringList{} << true << fallback << 1.0 << -1LL;
        QTest::newRow("environment") << QStringList{"FORTAKLYA_RECORDS_HOST=records.example.org:8080",
                                                    "FORTAKLYA_PAUSE_SCALE=0", "FORTAKLYA_SEED=42"}
                                     << QStringList{} << true << "records.example.org:8080" << 0.0 << 42LL;
        // The environment asks for seed 42 and pause scale 3, but the options give 7 and 0.5, and
        // those are what come out; a bracketed IPv6 host with a port is accepted.
        QTest::newRow("options win") << QStringList{"FORTAKLYA_SEED=42", "FORTAKLYA_PAUSE_SCALE=3"}
                                     << QStringList{"--seed", "7", "--pause-scale", "0.5", "--records-host", "[::1]:9"}
                                     << true << "[::1]:9" << 0.5 << 7LL;
        // Refused rows still need values in every column, but parse returns early for them, so
        // host, scale and seed are never compared.
        QTest::newRow("host with a path")
            << QStringList{} << QStringList{"--records-host", "evil.org/x?y"} << false << "" << 0.0 << -1LL;
        QTest::newRow("host with user") << QStringList{} << QStringList{"--records-host", "a@b.org"} << false << ""
                                        << 0.0 << -1LL;
        // A port of 99999 is above 65535, the largest TCP port, so this host must be refused even
        // when it comes from the environment.
        QTest::newRow("bad port") << QStringList{"FORTAKLYA_RECORDS_HOST=host:99999"} << QStringList{} << false << ""
                                  << 0.0 << -1LL;
        QTest::newRow("negative scale") << QStringList{} << QStringList{"--pause-scale", "-1"} << false << "" << 0.0
                                        << -1LL;
        QTest::newRow("scale not a number")
            << QStringList{"FORTAKLYA_PAUSE_SCALE=fast"} << QStringList{} << false << "" << 0.0 << -1LL;
        QTest::newRow("seed not a number")
            << QStringList{} << QStringList{"--seed", "x1"} << false << "" << 0.0 << -1LL;
        QTest::newRow("unknown option") << QStringList{} << QStringList{"--fast"} << false << "" << 0.0 << -1LL;
    }
    void parse()
    {
        QFETCH(QStringList, environment);
        QFETCH(QStringList, arguments);
        QFETCH(bool, ok);
        QFETCH(QString, host);
        QFETCH(double, scale);
        QFETCH(qlonglong, seed);
        // The name is the text before the first '=', and the value is everything after it, so a
        // value that holds '=' stays whole: "FORTAKLYA_SEED=42" sets FORTAKLYA_SEED to 42.
        for (const QString& pair : environment)
            qputenv(pair.section(u'=', 0, 0).toLatin1(), pair.section(u'=', 1).toUtf8());
        QString error;
        int exit_code = -1;
        // The first entry stands for the program's own name, as in argv, so the row's arguments
        // follow it.
        const auto settings = Settings::parse(QStringList{"fortaklya"} + arguments, &error, &exit_code);
        QCOMPARE(settings.has_value(), ok);
        if (!ok) {
            QCOMPARE(exit_code, 2);
            QVERIFY(!error.isEmpty());
            return;
        }
        QCOMPARE(settings->records_host, host);
        QCOMPARE(settings->pause_scale, scale);
        // A row seed of -1 means parse must leave the seed empty; any other value must come back
        // exactly.
        QCOMPARE(settings->seed.has_value(), seed >= 0);
        if (seed >= 0)
            QCOMPARE(qlonglong(*settings->seed), seed);
    }

    void zoom_factor_data()
    {
        QTest::addColumn<QString>("variable"); // FORTAKLYA_SCALE, empty: unset
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("factor"); // 0: fitted to the screen
        QTest::newRow("unset: fitted") << "" << QStringList{} << true << 0.0;
        QTest::newRow("tests use 1") << "1" << QStringList{} << true << 1.0;
        QTest::newRow("option") << "" << QStringList{"--scale", "1.5"} << true << 1.5;
        QTest::newRow("option wins") << "2" << QStringList{"--scale", "3"} << true << 3.0;
        // These rows fix the ends of the range: 4 and 0.5 pass, while 0.4 and 12 are refused.
        QTest::newRow("largest") << "4" << QStringList{} << true << 4.0;
        QTest::newRow("smallest: half the layout") << "0.5" << QStringList{} << true << 0.5;
        QTest::newRow("below half the layout") << "0.4" << QStringList{} << false << 0.0;
        QTest::newRow("too large") << "" << QStringList{"--scale", "12"} << false << 0.0;
        QTest::newRow("not a number") << "big" << QStringList{} << false << 0.0;
        QTest::newRow("not finite") << "" << QStringList{"--scale", "inf"} << false << 0.0;
    }
    void zoom_factor()
    {
        QFETCH(QString, variable);
        QFETCH(QStringList, arguments);
        QFETCH(bool, ok);
        QFETCH(double, factor);
        // An empty column leaves FORTAKLYA_SCALE unset, since init already cleared it.
        if (!variable.isEmpty())
            qputenv("FORTAKLYA_SCALE", variable.toUtf8());
        QString error;
        int exit_code = -1;
        const auto settings = Settings::parse(QStringList{"fortaklya"} + arguments, &error, &exit_code);
        QCOMPARE(settings.has_value(), ok);
        if (!ok) {
            QCOMPARE(exit_code, 2);
            // The error must mention "scale", so the message points at the value that was wrong.
            QVERIFY(error.contains(QLatin1String("scale")));
            return;
        }
        // The scale is empty exactly when the row's factor is 0, which means fitted to the screen.
        QCOMPARE(settings->scale.has_value(), factor > 0);
        if (factor > 0)
            QCOMPARE(*settings->scale, factor);
    }

    // HOME, else the password database's home; neither, or only the root, is no home.
    void home_folder_data()
    {
        QTest::addColumn<QByteArray>("variable"); // "-" for unset
        QTest::addColumn<QByteArray>("password"); // "-" for no entry
        QTest::addColumn<QByteArray>("home");     // "-" for none
        QTest::newRow("HOME") << QByteArray("/home/a") << QByteArray("/home/b") << QByteArray("/home/a");
        QTest::newRow("HOME unset") << QByteArray("-") << QByteArray("/home/b") << QByteArray("/home/b");
        QTest::newRow("HOME empty") << QByteArray("") << QByteArray("/home/b") << QByteArray("/home/b");
        // "/" is refused as a home, and so is the relative "home" below; both fall back to the
        // password database's entry.
        QTest::newRow("HOME the root") << QByteArray("/") << QByteArray("/home/b") << QByteArray("/home/b");
        QTest::newRow("HOME relative") << QByteArray("home") << QByteArray("/home/b") << QByteArray("/home/b");
        QTest::newRow("neither") << QByteArray("-") << QByteArray("-") << QByteArray("-");
        QTest::newRow("the password's home the root") << QByteArray("-") << QByteArray("/") << QByteArray("-");
        // "//" also counts as the root, so with the password database's home also the root, no
        // home is found.
        QTest::newRow("both the root") << QByteArray("//") << QByteArray("/") << QByteArray("-");
        QTest::newRow("the password's home empty") << QByteArray("") << QByteArray("") << QByteArray("-");
    }

    void home_folder()
    {
        QFETCH(QByteArray, variable);
        QFETCH(QByteArray, password);
        QFETCH(QByteArray, home);
        // "-" becomes a null pointer, meaning unset or no entry; any other row gives a pointer
        // into the fetched array, which stays valid while this case runs.
        const auto given = [](const QByteArray& text) { return text == "-" ? nullptr : text.constData(); };
        const std::optional<std::string> found = fortaklya::home_folder(given(variable), given(password));
        QCOMPARE(found.has_value(), home != "-");
        if (found)
            QCOMPARE(QByteArray::fromStdString(*found), home);
    }

    // Without a home nothing is kept: no file is named under the root's .local or .config.
    void no_home_keeps_nothing()
    {
        // HOME is put back before the first check, so a failing QVERIFY cannot leave it unset for
        // the cases after this one.
        const QByteArray home = qgetenv("HOME");
        qunsetenv("HOME");
        QString error;
        int exit_code = -1;
        const auto settings = Settings::parse(QStringList{"fortaklya"}, &error, &exit_code);
        qputenv("HOME", home);
        QVERIFY(settings);
        QVERIFY(!settings->has_home);
        QCOMPARE(settings->preferences_file, QString());
        QCOMPARE(settings->kept_table_file, QString());

        // Run again with HOME restored, the same parse finds a home and names a preferences file,
        // so the empty names above come from the missing home alone.
        const auto with_home = Settings::parse(QStringList{"fortaklya"}, &error, &exit_code);
        QVERIFY(with_home && with_home->has_home);
        QVERIFY(!with_home->preferences_file.isEmpty());
    }
};

// The settings tests need no windows, so they run under a QCoreApplication.
QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
