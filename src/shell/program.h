#pragma once
#include <QObject>
#include <functional>
#include <memory>

#include "core/random.h"
#include "shell/preferences.h"
#include "shell/settings.h"
#include "shell/start_window.h"
#include "table/state.h"

namespace fortaklya {

class AuthorsWindow;
class CloseRequests;
class EffectPlayer;
class InternetTransfer;
class MessageWindow;
class Music;
class OnlineRecords;
class RecordsServerLauncher;
class RecordsTextWindow;
class RulesWindow;
class Scale;
class Sound;
class StartWindow;
class TableWindow;
class TopTenWindow;

// The application object: owns the shared state, the players, the transfer component
// and the seven windows, and wires them together.
class Program : public QObject {
    Q_OBJECT
public:
    // `program_folder` holds the pictures, sounds and music.
    Program(const Settings& settings, const QString& program_folder);
    ~Program() override;

    // Shows the start window. What its first frame does not show (the other windows and
    // their loads, the music, the records download) follows its first paint.
    void start();
    // Runs that second part now, if it has not run yet.
    void finish_start();
    // Makes the windows now and has start() run both parts at once: for tests, which
    // reach the windows before starting.
    void start_at_once();
    // Stops the music, closes every window and ends the process. Runs once.
    void quit_game();
    // How the process ends; tests replace it.
    std::function<void()> end_process;

    MainGlobals main;
    TableState table;
    Rng rng;

    // The sound and music switches and the last name are kept here as they change.
    Preferences& preferences() { return preferences_; }
    Sound& sound() const { return *sound_; }
    Music& music() const { return *music_; }
    OnlineRecords& records() const { return *records_; }
    InternetTransfer& Inet1() const { return *inet_; }
    RecordsServerLauncher* records_server() const { return records_server_; }
    StartWindow* Form1() const { return form1_.get(); }
    TableWindow* Form2() const { return form2_.get(); }
    TopTenWindow* Form3() const { return form3_; }
    MessageWindow* Form4() const { return form4_; }
    RulesWindow* Form5() const { return form5_; }
    RecordsTextWindow* Form6() const { return form6_.get(); }
    AuthorsWindow* Form7() const { return form7_; }
    // The windows' zoom factor: to keep between runs, set it from the kept value after
    // construction and store it on Scale::changed.
    Scale& scale() const { return *scale_; }

protected:
    // Ctrl+X over a window open on top of the table quits as it does on the table.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void make_windows();
    StartWindow::Hooks start_hooks();
    void play_sound(const QString& path);
    // Where records that could not be sent wait for the next start.
    static QString outbox_file();
    void make_scale(const Settings& settings);

    Settings settings_;
    Preferences preferences_;
    bool quitting_ = false;
    bool at_once_ = false;
    bool started_ = false;
    std::unique_ptr<EffectPlayer> effects_;
    std::unique_ptr<Sound> sound_;
    std::unique_ptr<StartWindow> form1_;
    std::unique_ptr<TableWindow> form2_;
    std::unique_ptr<RecordsTextWindow> form6_;
    // Owned by the table window, over which they open.
    TopTenWindow* form3_ = nullptr;
    MessageWindow* form4_ = nullptr;
    RulesWindow* form5_ = nullptr;
    AuthorsWindow* form7_ = nullptr;
    InternetTransfer* inet_ = nullptr;
    std::unique_ptr<Music> music_;
    std::unique_ptr<CloseRequests> close_requests_;
    std::unique_ptr<OnlineRecords> records_;
    // Only for the build's default records host on this machine.
    RecordsServerLauncher* records_server_ = nullptr;
    std::unique_ptr<Scale> scale_;
};

} // namespace fortaklya
