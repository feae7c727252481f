#pragma once
#include <QObject>
#include <QPointer>

class QAction;

namespace fortaklya {

class MusicPlayer;
class Rng;
class Sound;
struct ProgramState;

// Background music: random tracks one after another, never the same twice in a row.
class Music : public QObject {
    Q_OBJECT
public:
    Music(ProgramState& main, Rng& rng, MusicPlayer& player, Sound& sound, QObject* parent = nullptr);

    void set_switch(QAction* music) { switch_ = music; }
    // Chooses the next track and starts it when music is on; a track that will not open
    // is passed over for another.
    void play_next_track();
    // The menu item "Музон".
    void switch_music();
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
    Sound& sound_;
    QPointer<QAction> switch_;
    int previous_track_ = 1;
    int current_track_ = 1;
};

} // namespace fortaklya
