#pragma once
#include <QAction>
#include <QObject>
#include <QPointer>

namespace fortaklya {

class MusicPlayer;
class Rng;
struct ProgramState;

// Background music: random tracks one after another, never the same twice in a row.
class Music : public QObject {
    Q_OBJECT
public:
    Music(ProgramState& main, Rng& rng, MusicPlayer& player, QObject* parent = nullptr);

    void set_switch(QAction* music) { switch_ = music; }
    // Chooses the next track and starts it when music is on; a track that will not open
    // is passed over for another.
    void play_next_track();
    // The "Музон" switch has just been turned: off stops the music where it is; on carries
    // on with the open track, or chooses one when none is open (music was off at the start).
    void switched(bool on);
    // The track opened last, and the one being chosen and played (01 to 08); both 1
    // until the first track, so the first is never 01.
    int previous_track() const { return previous_track_; }
    int current_track() const { return current_track_; }

private:
    // The music control's status handler: at the end of a track, on to the next one.
    void track_status_changed();

    ProgramState& main_;
    Rng& rng_;
    MusicPlayer& player_;
    QPointer<QAction> switch_;
    int previous_track_ = 1;
    int current_track_ = 1;
};

} // namespace fortaklya
