#pragma once
#include <QMainWindow>
#include <QPixmap>
#include <array>
#include <memory>

#include "core/game.h"
#include "table/bet_script.h"
#include "table/bet_view.h"
#include "table/card_pictures.h"
#include "ui/effects.h"

class QAction;
class QActionGroup;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

class QKeyEvent;

namespace fortaklya {

class BetCardsStrip;
class CrossLine;
class MessageWindow;
class PictureBox;
class Rng;
class Stage;
struct ProgramState;

// The table window: the game is played here. It lays out the table and its menus and
// shows what the bet's script asks; the script (BetScript) runs the turns.
class TableWindow : public QMainWindow, private BetView {
    Q_OBJECT
public:
    // The window at the layout size, menu bar included: what the zoom is fitted to.
    static constexpr QSize kLayoutSize{350, 425};

    TableWindow(ProgramState& main, Rng& rng, double pause_scale, QWidget* parent = nullptr);
    ~TableWindow() override;

    // The rules the table presents: the bank, the turn, the bet and the deck. Tests choose
    // the cards and the bot's guesses through its dealer and guesser.
    Game& rules() { return game_; }
    const Game& rules() const { return game_; }
    // The message window the table reports through.
    void set_message_window(MessageWindow* message_window);

    // Prepares the first game: the bank, the deck and the table's looks.
    void load();
    // Brings the turn, the card number, the bank and the title up to date with the rules
    // (ringing while nothing of a bet is counted, as between bets).
    void show_counts() { script_.show_counts(); }
    // The title names the game and the player seated at the table.
    void show_title();
    // Stops a turn under way where it stands: the game is ending.
    void abandon_turn() { script_.cancel(); }
    // A help window over the table holds the turn until it is closed.
    void hold_turn(bool on) { script_.hold(on); }

    // Writes the name of a card value (2 to 13) over the card.
    void show_named_value(int value);

    // The sound switches' check marks, which the program keeps in line with the preferences.
    QAction* sounds_action() const { return sounds_action_; }
    QAction* music_action() const { return music_action_; }
    // Greys out "Шорохи" and "Музон", their check marks kept, with `reason` as their tooltip.
    void disable_sound_switches(const QString& reason);
    // A won bank entered the online top ten at `place`: a line of its own on the table,
    // until the next bet begins.
    void show_record_place(int place);
    QLabel* record_place_label() const { return record_place_label_; }

    // The client area: the table, fitted to the window and centred, over the cloth.
    Stage* stage() const { return stage_; }
    // Full screen on or off; off returns to a maximised window if it was one.
    void set_full_screen(bool on);

    // The player's pace, owned by the preferences: the turns follow it and «Темп» shows it.
    void set_pace(Pace pace);
    // Esc or a click on the card while a turn runs: on to its result.
    void skip_turn() { script_.skip(); }
    // What the table last told the player in a line, for screen readers.
    QString status_text() const;

signals:
    // A turn drew the card at `position`, and announced a guess.
    void drawn(int position, const QString& code);
    void announced(int value);
    // A bet was won and paid: the bank may be a record.
    void bet_won();
    // A bet was decided in the player's turn or the bot's, leaving `bank`.
    void bet_ended(bool players_turn, bool won, qint64 bank);
    // «Заново»: a new game begins with the starting bank.
    void game_started();
    // A click's turn began, or ended and the table waits for the player again.
    void turn_running(bool running);
    // What the table asks of the rest of the program.
    void effect_requested(Effect effect);
    void top_ten_requested();
    void own_results_requested();
    void rules_requested();
    void authors_requested();
    // "Шорохи" and "Музон" chosen: whoever owns the switches turns them and sets the marks.
    void sounds_switch_requested();
    void music_switch_requested();
    // The zoom's menu items: whoever owns the zoom changes it.
    void zoom_in_requested();
    void zoom_out_requested();
    void zoom_reset_requested();
    // «Темп»: whoever owns the pace keeps the choice and sets the table's pace.
    void pace_requested(Pace pace);
    void quit_requested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The value keys press the value buttons.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // What the bet's script shows, plays and enables.
    void play(Effect effect) override;
    void show_counts(Side turn, int card_number, std::int64_t bank) override;
    void show_back() override;
    void show_face(const QString& card) override;
    void show_announcement(int value) override;
    void hide_announcement() override;
    void show_cross_stroke(int stroke) override;
    void hide_cross() override;
    void show_message(const QString& text) override;
    void set_stake_box_enabled(bool enabled) override;
    void set_okay_enabled(bool enabled) override;
    void set_okay_visible(bool visible) override;
    void set_value_buttons_enabled(bool enabled) override;
    void set_value_buttons_visible(bool visible) override;
    void enable_new_game() override;
    void offer_new_game() override;
    void keyboard_after_bet(int value_button) override;
    void show_bet_cards(const std::vector<JudgedCard>& cards) override;

    // The card's accessible name is what it shows; assistive technology hears of a change.
    void set_card_name(const QString& name);
    // Writes the status line; assistive technology hears its new name.
    void set_status(const QString& text);
    // Esc outside a turn: the window leaves full screen.
    void leave_full_screen();

    void build_controls();
    void build_menus();
    void build_zoom_menu(QMenu* options);
    void shuffle();
    void choose_background();
    void start_new_game();
    // Enter in the stake box: okay in the bot's turn, on to the value buttons in the player's.
    void stake_box_entered();
    void leave_game();

    ProgramState& main_;
    Rng& rng_;
    Game game_;
    BetScript script_;
    MessageWindow* message_window_ = nullptr;
    CardPictures cards_;
    FittedPicture background_;

    Stage* stage_ = nullptr;
    // Where the controls lie: the stage's content.
    QWidget* table_ = nullptr;
    PictureBox* card_picture_ = nullptr;
    std::array<CrossLine*, 6> cross_lines_{};
    QLabel* announcement_label_ = nullptr;
    QLabel* turn_label_ = nullptr;
    QLabel* attempt_label_ = nullptr;
    QLabel* record_place_label_ = nullptr;
    QLineEdit* stake_box_ = nullptr;
    QPushButton* stake_button_ = nullptr;
    QPushButton* new_game_button_ = nullptr;
    std::array<QPushButton*, 12> value_buttons_{};
    QLineEdit* bank_box_ = nullptr;
    BetCardsStrip* bet_cards_ = nullptr;
    QLabel* status_line_ = nullptr;
    Side shown_turn_ = Side::bot;
    QAction* new_game_action_ = nullptr;
    QAction* top_ten_action_ = nullptr;
    QAction* own_results_action_ = nullptr;
    QAction* quit_action_ = nullptr;
    QAction* sounds_action_ = nullptr;
    QAction* music_action_ = nullptr;
    QAction* rules_action_ = nullptr;
    QAction* authors_action_ = nullptr;
    QAction* zoom_in_action_ = nullptr;
    QAction* zoom_out_action_ = nullptr;
    QAction* zoom_reset_action_ = nullptr;
    QAction* full_screen_action_ = nullptr;
    bool maximised_before_full_screen_ = false;
    QActionGroup* pace_actions_ = nullptr;

    friend class TableBackground;
};

} // namespace fortaklya
