// Installing into a fresh prefix gives a game that runs from there: the command on the
// PATH is a link into the game's folder, where its pictures, sounds and music lie, and
// the desktop entry, the AppStream file and the icons are where desktops look.
#include <QFileInfo>
#include <QtTest>
#include <filesystem>

#include "e2e/e2e.h"
#include "support/requirements.h"
#include "support/sound_server.h"

using namespace e2e;

using namespace e2e::layout;

class TestE2EInstall : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(prefix.isValid());
        const std::optional<QString> failed = install_into(prefix.path());
        QVERIFY2(!failed, qPrintable(failed.value_or(QString())));
        program = prefix.filePath(QStringLiteral("bin/fortaklya"));
    }

    void layout()
    {
        const QFileInfo link(program);
        QVERIFY2(link.isSymLink(), qPrintable(program));
        QVERIFY2(QFileInfo(link.symLinkTarget()).isExecutable(), qPrintable(link.symLinkTarget()));
        // A relative link: the prefix can move (DESTDIR, a package) and it still points home.
        const std::filesystem::path target = std::filesystem::read_symlink(program.toStdString());
        QVERIFY2(target.is_relative(), target.c_str());
        QVERIFY(QFile::exists(prefix.filePath(QStringLiteral("bin/fortaklya-records"))));
        const QDir home = QFileInfo(link.symLinkTarget()).dir();
        for (const char* file : {"Textures/cards/back.jpg", "Textures/cards/13_4.jpg", "Textures/images/logo_0.jpg",
                                 "Textures/images/back_2.jpg", "sounds/button.wav", "music/01.mp3",
                                 "libfortaklya-sound.so", "libfortaklya-network.so"})
            QVERIFY2(home.exists(QString::fromLatin1(file)), file);
        for (const char* file :
             {"share/applications/fortaklya.desktop", "share/metainfo/local.fortaklya.fortaklya.metainfo.xml",
              "share/icons/hicolor/16x16/apps/fortaklya.png", "share/icons/hicolor/512x512/apps/fortaklya.png"})
            QVERIFY2(QFile::exists(prefix.filePath(QString::fromLatin1(file))), file);
    }

    void desktop_files_validate()
    {
        FORTAKLYA_NEEDS("programs", fortaklya::testing::missing_programs({"desktop-file-validate", "appstreamcli"}));
        const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        int status = -1;
        QString output =
            run(QStringLiteral("desktop-file-validate"),
                {prefix.filePath(QStringLiteral("share/applications/fortaklya.desktop"))}, env, 15000, &status);
        QVERIFY2(status == 0 && output.isEmpty(), qPrintable(output));
        output = run(QStringLiteral("appstreamcli"),
                     {QStringLiteral("validate-tree"), QStringLiteral("--no-net"), prefix.path()}, env, 60000, &status);
        QVERIFY2(status == 0, qPrintable(output));
    }

    void version_from_the_path()
    {
        int status = -1;
        const QString output =
            run(program, {QStringLiteral("--version")}, QProcessEnvironment::systemEnvironment(), 15000, &status);
        QCOMPARE(status, 0);
        QCOMPARE(output, QStringLiteral("fortaklya 1.0.0"));
    }

    // Under X, started through the link, it finds its start picture in its own folder:
    // the window shows a picture, not the plain fill it draws without one.
    void starts_with_its_pictures()
    {
        FORTAKLYA_NEEDS("programs", fortaklya::testing::missing_programs({"Xvfb", "xdotool", "import", "convert"}));
        XServer x;
        QVERIFY2(x.start(), "Xvfb did not start");
        RecordsServer records;
        QVERIFY2(records.start(), "the records server did not start");
        Game game(x, records.host(), program);
        QVERIFY(game.start());
        auto start = game.wait_for_window(kStart);
        QVERIFY2(start, "the start window did not show");
        QTest::qWait(400);
        const QString shot = game.screenshot(QStringLiteral("install-start-window"));
        // Without its picture the window is a dark green gradient (red below 0.1); the title
        // logo leaves the left edge free, where the picture shows light and red cards.
        const QRect edge(start->geometry.topLeft(), QSize(40, start->geometry.height()));
        const QString red =
            run(QStringLiteral("convert"),
                {shot, QStringLiteral("-crop"),
                 QStringLiteral("%1x%2+%3+%4").arg(edge.width()).arg(edge.height()).arg(edge.x()).arg(edge.y()),
                 QStringLiteral("-format"), QStringLiteral("%[fx:mean.r]"), QStringLiteral("info:")},
                QProcessEnvironment::systemEnvironment());
        bool number = false;
        QVERIFY2(red.toDouble(&number) > 0.25 && number, qPrintable(red));

        game.close_box(*start);
        QVERIFY(game.finished(3000));
        QCOMPARE(game.process().exitCode(), 0);
    }

    // The sound is a module the game loads from its own folder after the first frame: the
    // installed game plays its music into the sound server...
    void plays_music_through_its_sound_module()
    {
        FORTAKLYA_NEEDS("programs", fortaklya::testing::missing_programs({"Xvfb", "xdotool", "pactl"}));
        fortaklya::testing::SoundServer sound;
        FORTAKLYA_START_SOUND_SERVER(sound);
        Stage stage;
        QVERIFY2(stage.start(program, sound), "the game did not start under its own X server and records server");
        Game& game = *stage.game;
        const Window start = stage.start_window;
        QString streams;
        for (int i = 0; i < 100 && streams.isEmpty(); ++i) {
            QTest::qWait(100);
            streams = run(QStringLiteral("pactl"),
                          {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")},
                          sound.environment())
                          .trimmed();
        }
        QVERIFY2(!streams.isEmpty(), qPrintable(game.standard_error()));
        game.close_box(start);
        QVERIFY(game.finished(3000));
        QVERIFY2(!game.standard_error().contains(QStringLiteral("sound module")), qPrintable(game.standard_error()));
    }

    // ...and without its modules it still starts and plays: silently, and as on a dead
    // network, saying why once for each.
    void plays_on_without_its_modules()
    {
        FORTAKLYA_NEEDS("programs", fortaklya::testing::missing_programs({"Xvfb", "xdotool"}));
        QTemporaryDir other;
        QVERIFY(other.isValid());
        const std::optional<QString> failed = install_into(other.path());
        QVERIFY2(!failed, qPrintable(failed.value_or(QString())));
        const QString game_program = other.filePath(QStringLiteral("bin/fortaklya"));
        const QDir home = QFileInfo(QFileInfo(game_program).symLinkTarget()).dir();
        QVERIFY(QFile::remove(home.filePath(QStringLiteral("libfortaklya-sound.so"))));
        QVERIFY(QFile::remove(home.filePath(QStringLiteral("libfortaklya-network.so"))));

        fortaklya::testing::SoundServer sound;
        FORTAKLYA_START_SOUND_SERVER(sound);
        Stage stage;
        QVERIFY2(stage.start(game_program, sound), "the game did not start under its own X server and records server");
        Game& game = *stage.game;
        const Window start = stage.start_window;
        // The top ten cannot be had: told on the start window's own line, never in a box
        // over the name box. (Game::windows finds every window of the game; the title tells
        // the box.)
        auto failure_box = [&]() -> std::optional<Window> {
            for (const Window& w : game.windows(QStringLiteral(".")))
                if (run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), w.id}, stage.x.environment())
                    == QStringLiteral("Внимание!"))
                    return w;
            return std::nullopt;
        };
        QVERIFY(!QTest::qWaitFor([&] { return failure_box().has_value(); }, 2000));
        game.click(start, kGo);
        int menu = 0;
        auto table = game.wait_for_table(QStringLiteral("Anonymous"), &menu);
        QVERIFY2(table, qPrintable(game.standard_error()));
        QVERIFY(game.window_gone(kStart, 3000));
        QTest::qWait(300);
        // A stake and a bet: effects asked for all along.
        game.click(*table, stake_box(menu));
        game.type(*table, QStringLiteral("10"));
        game.click(*table, okay(menu));
        QTest::qWait(1000);
        QVERIFY2(game.process().state() == QProcess::Running, qPrintable(game.standard_error()));
        game.close_box(*table);
        QVERIFY(game.finished(3000));
        QCOMPARE(game.process().exitCode(), 0);
        const QString errors = game.standard_error();
        QCOMPARE(errors.count(QStringLiteral("the sound module could not be loaded")), 1);
        QCOMPARE(errors.count(QStringLiteral("the network module could not be loaded")), 1);
    }

private:
    // An installed game under an X server and a records server of its own, playing into
    // a test's sound server.
    struct Stage {
        XServer x;
        RecordsServer records;
        std::optional<Game> game;
        Window start_window;
        // False when a server would not start or the start window did not show.
        bool start(const QString& game_program, const fortaklya::testing::SoundServer& sound)
        {
            if (!x.start() || !records.start())
                return false;
            game.emplace(x, records.host(), game_program);
            game->use_sound_server(sound.environment());
            if (!game->start())
                return false;
            const auto shown = game->wait_for_window(kStart);
            if (shown)
                start_window = *shown;
            return shown.has_value();
        }
    };

    QTemporaryDir prefix;
    QString program;
};

QTEST_GUILESS_MAIN(TestE2EInstall)
#include "test_e2e_install.moc"
