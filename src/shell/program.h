#pragma once
#include <QObject>
#include <QPointer>
#include <QSize>
#include <memory>
#include <optional>

#include "core/kept_table.h"
#include "core/random.h"
#include "shell/preferences.h"
#include "shell/settings.h"
#include "shell/start_window.h"
#include "ui/state.h"

class QDialog;
class QMessageBox;

namespace fortaklya {

class AuthorsWindow;
class CloseRequests;
class EffectPlayer;
class InternetTransfer;
class MessageWindow;
class Music;
class OnlineRecords;
class PlayerResults;
class PlayerResultsWindow;
class RecordsTextWindow;
class RulesWindow;
class Scale;
class Session;
class Sound;
class StartWindow;
class TableWindow;
class TopTenWindow;

// The application object: owns the shared state, the players, the transfer component
// and the eight windows, and wires them together. The top-ten, own results, rules, credits
// and records text windows are made when first wanted.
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
    // Stops the turn where it stands and the music, keeps the unsent records, hides every
    // window and says ended(). Runs once.
    void quit_game();

    // The program's folder, handed to the windows.
    ProgramState& state() { return state_; }
    // The game at the table: the rules, the turn, the player, the game's id, the pace.
    Session& session() const { return *session_; }

    // The sound and music switches and the last name are kept here as they change.
    Preferences& preferences() { return preferences_; }
    Sound& sound() const { return *sound_; }
    Music& music() const { return *music_; }
    OnlineRecords& records() const { return *records_; }
    // «Мои итоги»'s window, made at the first call once the table is (null before).
    PlayerResultsWindow* player_results_window();
    InternetTransfer& transfer() const { return *transfer_; }
    StartWindow* start_window() const { return start_window_.get(); }
    TableWindow* table_window() const { return table_window_.get(); }
    MessageWindow* message_window() const { return message_window_; }
    // Made at the first call, once the table is (null before).
    TopTenWindow* top_ten_window();
    RulesWindow* rules_window();
    RecordsTextWindow* records_text_window();
    AuthorsWindow* authors_window();
    // The windows' zoom factor: to keep between runs, set it from the kept value after
    // construction and store it on Scale::changed.
    Scale& scale() const { return *scale_; }

signals:
    // The game is over: main() leaves the event loop, and everything is destroyed in order.
    void ended();

protected:
    // Ctrl+X over a window open on top of the table quits as it does on the table.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void make_windows();
    // Wires the table window's requests to the players, the records and the help windows.
    void wire_table();
    // The players and the check marks told the switches the preferences keep; the marks
    // greyed out without sound.
    void set_sound_and_music_switches();
    // A help window opens over the table, which holds its turn until the window is closed.
    void open_help(QDialog* window);
    // A help window made when first wanted: titled and laid out at the zoom of the moment;
    // closed, it lets the table's turn go on.
    void prepare_help_window(QDialog* window);
    void open_top_ten();
    // Tells the player that the records could not be downloaded, without waiting for the
    // box, one box at a time, over whichever window is in front.
    void show_failure_box(const QString& text);
    // A download of the records failed (`text` names what failed): said where it does not
    // take the player's keys, or over the top ten when the player looks at it.
    void tell_records_failure(const QString& text);
    // A line from the records told where the player looks without taking keys: the
    // table's status line, or the start window's own line before the table shows.
    void tell_on_a_line(const QString& text);
    // The player sat down under `name`: the table shows.
    void show_table(const QString& name);
    // Where records that could not be sent wait for the next start; empty without a home.
    QString outbox_file() const;
    // Where the player's own results are kept; empty without a home.
    QString results_file() const;
    // Keeps the table as it stands for the next start, once the player sat at it.
    void keep_table();
    void make_scale(const Settings& settings);
    // Keeps the table window's size for the next start, when the player chose it.
    void keep_table_size();

    ProgramState state_;
    // The one generator of the program, seeded once.
    Rng rng_;
    Settings settings_;
    Preferences preferences_;
    bool quitting_ = false;
    bool at_once_ = false;
    bool started_ = false;
    bool table_shown_ = false;
    // The size the table window opens at, when the player left it at one of their own.
    std::optional<QSize> kept_table_size_;
    // The table the last game kept, until the player sits down (at it, or afresh).
    std::optional<KeptTable> kept_table_;
    std::unique_ptr<EffectPlayer> effects_;
    std::unique_ptr<Sound> sound_;
    std::unique_ptr<StartWindow> start_window_;
    std::unique_ptr<Session> session_;
    std::unique_ptr<TableWindow> table_window_;
    std::unique_ptr<RecordsTextWindow> records_text_window_;
    // Owned by the table window, over which they open.
    TopTenWindow* top_ten_window_ = nullptr;
    MessageWindow* message_window_ = nullptr;
    RulesWindow* rules_window_ = nullptr;
    AuthorsWindow* authors_window_ = nullptr;
    PlayerResultsWindow* player_results_window_ = nullptr;
    InternetTransfer* transfer_ = nullptr;
    std::unique_ptr<Music> music_;
    std::unique_ptr<CloseRequests> close_requests_;
    std::unique_ptr<OnlineRecords> records_;
    std::unique_ptr<PlayerResults> player_results_;
    QPointer<QMessageBox> failure_box_;
    // The last records failure told before the table showed, told again once it does.
    QString told_before_table_;
    std::unique_ptr<Scale> scale_;
};

} // namespace fortaklya
