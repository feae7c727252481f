// Which effect requests reach the player, and how the music control is driven:
// the order of commands, which track comes next, what the "Музон" switch does.
#include <QAction>
#include <QFile>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <set>

#include "audio/effect_files.h"
#include "audio/music.h"
#include "audio/music_player.h"
#include "audio/sound.h"
#include "core/random.h"
#include "shell/program.h"
#include "support/test_program.h"
#include "table/table_window.h"
#include "ui/state.h"

using namespace fortaklya;
using fortaklya::testing::make_test_program;

namespace {

// Records every command in one shared log; position and length are set by the test,
// and so are the tracks that fail to open.
class RecordingPlayer : public MusicPlayer {
public:
    explicit RecordingPlayer(QStringList& log) : log_(log) {}
    void command(const QString& c) override
    {
        log_ << c;
        if (c.compare(QLatin1String("open"), Qt::CaseInsensitive) == 0) {
            opened << QFileInfo(file_name()).fileName();
            open = !unplayable.contains(opened.last());
        } else if (c.compare(QLatin1String("close"), Qt::CaseInsensitive) == 0)
            open = false;
    }
    qint64 position() const override { return pos; }
    qint64 length() const override { return len; }
    bool is_open() const override { return open; }
    qint64 pos = 0, len = -1;
    QSet<QString> unplayable;
    QStringList opened; // every file name that was opened or tried, in order
    bool open = false;

private:
    QStringList& log_;
};

// The game's music objects around a recording player, as Program wires them: both
// switches on.
struct MusicRig {
    ProgramState main;
    Rng rng;
    QStringList log;
    // Owned by the music, watched by the test.
    RecordingPlayer& player = *new RecordingPlayer(log);
    Sound sound{nullptr};
    Music m{main, rng, std::unique_ptr<MusicPlayer>(&player)};

    explicit MusicRig(std::uint64_t seed) : rng(seed)
    {
        main.program_folder = QStringLiteral("/game");
        sound.set_on(true);
        sound.set_folder(main.program_folder);
        m.set_on(true);
        QObject::connect(&sound, &Sound::requested, &sound, [this](const QString& path, bool) {
            log << QStringLiteral("sound ") + QFileInfo(path).fileName();
        });
    }
    QString track() const { return QFileInfo(player.file_name()).fileName(); }
    // The open track plays to its end and the control reports it.
    void finish_track()
    {
        player.pos = player.len = 93000;
        emit player.status_updated();
        player.pos = 0;
        player.len = -1;
    }
};

} // namespace

class AudioRequests : public QObject {
    Q_OBJECT

private slots:
    // Every effect names its own file, which the build made as 16-bit PCM: an effect
    // whose file went missing would only ever be silent.
    void every_effect_has_its_file()
    {
        std::set<QString> files;
        for (Effect effect : {Effect::button, Effect::shuffle, Effect::ring, Effect::card, Effect::pencil, Effect::win,
                              Effect::beep, Effect::alarm}) {
            files.insert(effect_file(effect));
            QFile file(QStringLiteral(FORTAKLYA_TEST_GAME_DIR) + u'/' + effect_file(effect));
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
            const QByteArray head = file.read(36);
            QVERIFY2(head.size() == 36 && head.startsWith("RIFF") && head.mid(8, 8) == "WAVEfmt ",
                     qPrintable(file.fileName()));
            auto word = [&head](int at) { return quint8(head[at]) | quint8(head[at + 1]) << 8; };
            QCOMPARE(word(20), 1);  // PCM
            QCOMPARE(word(34), 16); // bits per sample
        }
        QCOMPARE(files.size(), std::size_t{8});
    }

    void effect_conditions_data()
    {
        QTest::addColumn<bool>("has_switch");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QString>("file"); // "" = a real file, else a name under the temporary folder
        QTest::addColumn<bool>("played");
        QTest::newRow("on, file present") << true << true << QString() << true;
        QTest::newRow("switched off") << true << false << QString() << false;
        QTest::newRow("file missing") << true << true << QStringLiteral("sounds/none.wav") << false;
        QTest::newRow("folder missing") << true << true << QStringLiteral("nowhere/button.wav") << false;
        QTest::newRow("a folder, not a file") << true << true << QStringLiteral("sounds") << false;
        QTest::newRow("switch never told") << false << true << QString() << false;
    }
    void effect_conditions()
    {
        QFETCH(bool, has_switch);
        QFETCH(bool, checked);
        QFETCH(QString, file);
        QFETCH(bool, played);
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("sounds"));
        QFile real(dir.filePath(QStringLiteral("sounds/button.wav")));
        QVERIFY(real.open(QIODevice::WriteOnly));
        real.write("RIFF");
        real.close();
        const QString path = dir.filePath(file.isEmpty() ? QStringLiteral("sounds/button.wav") : file);

        Sound sound(nullptr);
        if (has_switch)
            sound.set_on(checked);
        QSignalSpy spy(&sound, &Sound::requested);
        sound.play_sound(path);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), path);
        QCOMPARE(spy.at(0).at(1).toBool(), played);
    }

    // Every call follows the switch as last told.
    void effect_switch_read_each_call()
    {
        Sound sound(nullptr);
        sound.set_on(true);
        QSignalSpy spy(&sound, &Sound::requested);
        const QString path = QStringLiteral(FORTAKLYA_TEST_GAME_DIR "/sounds/card.wav");
        QVERIFY(QFileInfo(path).isFile());
        sound.play_sound(path);
        sound.set_on(false);
        sound.play_sound(path);
        sound.set_on(true);
        sound.play_sound(path);
        QCOMPARE(spy.count(), 3);
        QCOMPARE(spy.at(0).at(1).toBool(), true);
        QCOMPARE(spy.at(1).at(1).toBool(), false);
        QCOMPARE(spy.at(2).at(1).toBool(), true);
    }

    // Through the table's own menu item: the click is heard when switching off, not on.
    void sounds_menu_item()
    {
        auto program = make_test_program(5);
        QAction* item = program->table_window()->sounds_action();
        // As the start leaves them: effects on, and the mark says so.
        program->sound().set_on(true);
        item->setChecked(true);
        QSignalSpy spy(&program->sound(), &Sound::requested);
        const QString button = program->state().resource(QStringLiteral("sounds/button.wav"));

        item->trigger(); // on -> off
        QVERIFY(!item->isChecked());
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), button);
        QCOMPARE(spy.at(0).at(1).toBool(), true);

        item->trigger(); // off -> on
        QVERIFY(item->isChecked());
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(1).at(0).toString(), button);
        QCOMPARE(spy.at(1).at(1).toBool(), false);
    }

    // Over many changes from several seeds: never 01 first, never a track twice in a
    // row, every track reachable, and each change is Stop, Close, Open, Play in order.
    void tracks_follow_each_other()
    {
        for (std::uint64_t seed : {1ull, 2ull, 77ull, 123456789ull}) {
            MusicRig rig(seed);
            rig.m.play_next_track();
            QCOMPARE(rig.log, QStringList({"Open", "Play"}));
            QVERIFY2(rig.track() != "01.mp3", qPrintable(rig.track()));
            QCOMPARE(rig.player.file_name(), QStringLiteral("/game/music/%1").arg(rig.track()));
            std::set<QString> seen{rig.track()};
            for (int i = 0; i < 400; ++i) {
                const QString before = rig.track();
                rig.log.clear();
                rig.finish_track();
                QCOMPARE(rig.log, QStringList({"Stop", "Close", "Open", "Play"}));
                QVERIFY2(rig.track() != before, qPrintable(before));
                QCOMPARE(rig.m.previous_track(), rig.m.current_track());
                seen.insert(rig.track());
            }
            QCOMPARE(seen, (std::set<QString>{"01.mp3", "02.mp3", "03.mp3", "04.mp3", "05.mp3", "06.mp3", "07.mp3",
                                              "08.mp3"}));
        }
    }

    // A status report in the middle of a track, or with the length still unknown, changes nothing.
    void status_mid_track()
    {
        MusicRig rig(3);
        rig.m.play_next_track();
        rig.log.clear();
        for (auto [pos, len] : {std::pair<qint64, qint64>{1000, 93000}, {0, -1}, {92999, 93000}}) {
            rig.player.pos = pos;
            rig.player.len = len;
            emit rig.player.status_updated();
        }
        QVERIFY(rig.log.isEmpty());
    }

    // "Музон" off stops the open track; on again plays the same one, no new open.
    void music_switch_keeps_the_track()
    {
        MusicRig rig(4);
        rig.m.play_next_track();
        const QString track = rig.track();
        const auto cur = rig.m.current_track();
        rig.log.clear();

        rig.m.switched(false);
        QCOMPARE(rig.log, QStringList({"stop"}));

        rig.log.clear();
        rig.m.play_next_track(); // what the end of a track would ask for: nothing while off
        QVERIFY(rig.log.isEmpty());
        QCOMPARE(rig.m.current_track(), cur);

        rig.m.switched(true);
        QCOMPARE(rig.log, QStringList({"play"}));
        QCOMPARE(rig.track(), track);
        QCOMPARE(rig.m.current_track(), cur);
    }

    // Switched on with no track open, a track is chosen and played: music off at the start,
    // or a track that ended while music was off.
    void music_switched_on_with_no_track_open_data()
    {
        QTest::addColumn<bool>("played_before");
        QTest::newRow("off since the start") << false;
        QTest::newRow("a track ended while off") << true;
    }
    void music_switched_on_with_no_track_open()
    {
        QFETCH(bool, played_before);
        MusicRig rig(8);
        if (played_before)
            rig.m.play_next_track();
        const QString before = rig.track();
        rig.m.switched(false);
        if (played_before)
            rig.finish_track();
        else
            rig.m.play_next_track(); // the start, with music off
        QVERIFY(!rig.player.is_open());
        rig.log.clear();

        rig.m.switched(true);
        QCOMPARE(rig.log, QStringList({"Open", "Play"}));
        QVERIFY(rig.player.is_open());
        // The rules of the order hold: never the track just heard, never 01 first.
        QVERIFY2(rig.track() != (played_before ? before : QStringLiteral("01.mp3")), qPrintable(rig.track()));
        QCOMPARE(rig.m.previous_track(), rig.m.current_track());
    }

    // A track that ends while music is off closes and opens nothing new.
    void track_end_with_music_off()
    {
        MusicRig rig(5);
        rig.m.play_next_track();
        rig.m.set_on(false);
        const QString track = rig.track();
        rig.log.clear();
        rig.finish_track();
        QCOMPARE(rig.log, QStringList({"Stop", "Close"}));
        QCOMPARE(rig.track(), track);
    }

    // Tracks that will not open (missing or undecodable) are passed over for another;
    // each is tried once at most, and with none playable the music rests. Over many changes
    // no track is opened twice in a row, nor heard twice in a row across skipped ones.
    void unplayable_tracks_are_skipped_data()
    {
        QTest::addColumn<QStringList>("unplayable");
        QTest::newRow("one") << QStringList{"03.mp3"};
        QTest::newRow("three") << QStringList{"02.mp3", "05.mp3", "06.mp3"};
        QTest::newRow("all but two") << QStringList{"01.mp3", "02.mp3", "03.mp3", "04.mp3", "05.mp3", "07.mp3"};
        QTest::newRow("all") << QStringList{"01.mp3", "02.mp3", "03.mp3", "04.mp3",
                                            "05.mp3", "06.mp3", "07.mp3", "08.mp3"};
    }
    void unplayable_tracks_are_skipped()
    {
        QFETCH(QStringList, unplayable);
        const bool none_plays = unplayable.size() == 8;
        for (std::uint64_t seed : {1ull, 2ull, 77ull}) {
            MusicRig rig(seed);
            rig.player.unplayable = QSet<QString>(unplayable.begin(), unplayable.end());
            for (int change = 0; change < 60; ++change) {
                rig.log.clear();
                const qsizetype tried_before = rig.player.opened.size();
                if (change == 0)
                    rig.m.play_next_track();
                else
                    rig.finish_track();
                const qsizetype tried = rig.player.opened.size() - tried_before;
                if (none_plays) {
                    QVERIFY2(!rig.log.contains(QStringLiteral("Play")), qPrintable(rig.log.join(' ')));
                    QCOMPARE(tried, 7); // 01, never first, is not tried at the start
                    QVERIFY(!rig.player.is_open());
                    break;
                }
                QVERIFY2(rig.player.is_open(), qPrintable(rig.log.join(' ')));
                QCOMPARE(rig.log.last(), QStringLiteral("Play"));
                QCOMPARE(rig.log.count(QStringLiteral("Play")), 1);
                QVERIFY2(!unplayable.contains(rig.track()), qPrintable(rig.track()));
                QCOMPARE(rig.m.previous_track(), rig.m.current_track());
            }
            for (qsizetype i = 1; i < rig.player.opened.size(); ++i)
                QVERIFY2(rig.player.opened[i] != rig.player.opened[i - 1], qPrintable(rig.player.opened.join(' ')));
            QStringList heard = rig.player.opened;
            heard.removeIf([&](const QString& name) { return unplayable.contains(name); });
            for (qsizetype i = 1; i < heard.size(); ++i)
                QVERIFY2(heard[i] != heard[i - 1], qPrintable(heard.join(' ')));
        }
    }

    // With music off from the start nothing is opened at all.
    void start_with_music_off()
    {
        MusicRig rig(6);
        rig.m.set_on(false);
        rig.m.play_next_track();
        QVERIFY(rig.log.isEmpty());
        QVERIFY(rig.player.file_name().isEmpty());
        QCOMPARE(rig.m.current_track(), 1);
    }
};

QTEST_MAIN(AudioRequests)
#include "test_requests.moc"
