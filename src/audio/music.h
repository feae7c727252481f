#pragma once
#include <QObject>
#include <QPointer>

class QAction;

namespace fortaklya {

class MusicPlayer;
class Rng;
class Sound;
struct MainGlobals;

// Background music: random tracks one after another, never the same twice in a row.
class Music : public QObject {
    Q_OBJECT
public:
    Music(MainGlobals& main, Rng& rng, MusicPlayer& mmc, Sound& sound, QObject* parent = nullptr);

    void setSwitch(QAction* music) { switch_ = music; }
    // Chooses the next track and starts it when music is on; a track that will not open
    // is passed over for another.
    void Music_change();
    // The music control's status handler: at the end of a track, on to the next one.
    void MMC1_StatusUpdate();
    // The menu item "Музон".
    void music_Click();

private:
    MainGlobals& main_;
    Rng& rng_;
    MusicPlayer& mmc_;
    Sound& sound_;
    QPointer<QAction> switch_;
};

} // namespace fortaklya
