#pragma once
#include <QObject>
#include <QString>
#include <memory>

namespace fortaklya {

class MusicPlayer;
class Rng;
struct ProgramState;

// Background music: random tracks one after another, never the same twice in a row.
// It owns the music control it plays them on.
class Music : public QObject {
    Q_OBJECT
public:
    // On the game's own music control.
    Music(ProgramState& main, Rng& rng, QObject* parent = nullptr);
    // On `player`, which a test hands in to see the commands.
    Music(ProgramState& main, Rng& rng, std::unique_ptr<MusicPlayer> player, QObject* parent = nullptr);
    ~Music() override;

    // The "Музон" switch as its owner keeps it; nothing plays or stops until asked.
    void set_on(bool on) { on_ = on; }
    // Chooses the next track and starts it when music is on; a track that will not open
    // is passed over for another.
    void play_next_track();
    // The "Музон" switch has just been turned: off stops the music where it is; on carries
    // on with the open track, or chooses one when none is open (music was off at the start).
    void switched(bool on);
    // The game is ending: the music stops and its track is closed.
    void stop();
    // The file of the open track, empty while none is open.
    QString open_track() const;
    // The track opened last, and the one being chosen and played (01 to 08); both 1
    // until the first track, so the first is never 01.
    int previous_track() const { return previous_track_; }
    int current_track() const { return current_track_; }

private:
    // The music control's status handler: at the end of a track, on to the next one.
    void track_status_changed();

    ProgramState& main_;
    Rng& rng_;
    std::unique_ptr<MusicPlayer> player_;
    bool on_ = false;
    int previous_track_ = 1;
    int current_track_ = 1;
};

} // namespace fortaklya
