#pragma once
#include <QMainWindow>
#include <QPixmap>
#include <array>
#include <functional>
#include <memory>

#include "core/game.h"
#include "table/card_pictures.h"
#include "ui/effects.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

class QKeyEvent;

namespace fortaklya {

// The keys of value button `index` (0 to 11), as a tooltip says them.
QString value_key_hint(int index);
// The value button a key stands for (0 to 11): 2 to 9, 0 for the ten, В/Д/К or J/Q/K
// for the faces, in either case; -1 for any other key or one held with Ctrl or Alt.
int value_button_for_key(const QKeyEvent& key);

class CrossLine;
class MessageWindow;
class PictureBox;
class Rng;
struct ProgramState;

// The table window: the game is played here.
class TableWindow : public QMainWindow {
    Q_OBJECT
public:
    // The window at the layout size, menu bar included: what the zoom is fitted to.
    static constexpr QSize kLayoutSize{350, 425};
    // What the table asks of the rest of the program; each may be left empty.
    struct Hooks {
        std::function<void(Effect effect)> play;
        std::function<void()> submit_if_record;
        std::function<void()> show_top_ten;
        std::function<void()> show_rules;
        std::function<void()> show_authors;
        // "Шорохи" and "Музон" chosen: whoever owns the switches turns them and sets the
        // check marks. Without a hook the check mark flips by itself.
        std::function<void()> switch_sounds;
        std::function<void()> switch_music;
        std::function<void()> quit_game;
    };

    TableWindow(ProgramState& main, Rng& rng, double pause_scale,
                QWidget* parent = nullptr);
    ~TableWindow() override;

    void set_hooks(Hooks hooks) { hooks_ = std::move(hooks); }
    // The rules the table presents: the bank, the turn, the bet and the deck. Tests choose
    // the cards and the bot's guesses through its dealer and guesser.
    Game& rules() { return game_; }
    const Game& rules() const { return game_; }
    // The message window the table reports through; it re-enables the table's inputs.
    void set_message_window(MessageWindow* message_window);
    MessageWindow* message_window() const { return message_window_; }

    // Preparing a game.
    void load();
    void redraw();

    // Stake and guess input.
    void show_named_value(int value);

    // Controls, for the program and the tests.
    PictureBox* card_picture() const { return card_picture_; }
    CrossLine* cross_line(int i) const { return cross_lines_[i]; }
    QLabel* announcement_label() const { return announcement_label_; }
    QLabel* turn_label() const { return turn_label_; }
    QLabel* attempt_label() const { return attempt_label_; }
    QLineEdit* stake_box() const { return stake_box_; }
    QPushButton* stake_button() const { return stake_button_; }
    // «Заново», in okay's place while the bank is spent.
    QPushButton* new_game_button() const { return new_game_button_; }
    QPushButton* value_button(int i) const { return value_buttons_[i]; }
    QLineEdit* bank_box() const { return bank_box_; }
    QAction* new_game_action() const { return new_game_action_; }
    QAction* top_ten_action() const { return top_ten_action_; }
    QAction* quit_action() const { return quit_action_; }
    QAction* sounds_action() const { return sounds_action_; }
    QAction* music_action() const { return music_action_; }
    QAction* rules_action() const { return rules_action_; }
    QAction* authors_action() const { return authors_action_; }
    // Greys out "Шорохи" and "Музон", their check marks kept, with `reason` as their tooltip.
    void disable_sound_switches(const QString& reason);
    // The card drawn last.
    QString drawn_card() const { return drawn_; }

signals:
    // A turn drew the card at `position`, and announced a guess: for observers and tests.
    void drawn(int position, const QString& code);
    void announced(int value);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The value keys press the value buttons.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void shuffle();
    void choose_background();
    // Pauses a turn; the window keeps handling events meanwhile.
    void sleep(double seconds);
    void start_new_game();
    void clear_stake_box();
    // Enter in the stake box: okay in the bot's turn, on to the value buttons in the player's.
    void stake_box_entered();
    void stake_accepted();
    void value_button_clicked(int index);
    void run_bet(int index);
    void run_player_attempt(int value);
    void run_bot_bet();
    void leave_game();

    void build_controls();
    void build_menus();
    void play(Effect effect);
    void show_message(const QString& text);
    void enable_inputs_after_message();
    void set_value_buttons_enabled(bool enabled);
    void set_value_buttons_visible(bool visible);
    void set_cross_visible(bool visible);
    void show_back();
    double read_stake() const;
    // After a bet the keyboard goes where the game goes on: the value buttons, the stake box,
    // or «Заново» once the bank is spent.
    void go_on_after_bet(int index);
    // With the bank spent, «Заново» takes okay's place and the keyboard: nothing else is left.
    void offer_new_game();

    // Steps shared by both turns.
    void present_draw(const Dealer::Card& card);
    void announce(int value, double seconds);
    void reveal();
    void cross_out();
    void result_message(const QString& headline);
    void lose_the_bet();

    ProgramState& main_;
    Rng& rng_;
    Game game_;
    double pause_scale_;
    Hooks hooks_;
    MessageWindow* message_window_ = nullptr;
    CardPictures cards_;
    FittedPicture background_;
    double typed_stake_ = 0;   // the stake box read at a bet's first click
    bool bet_running_ = false; // a bet or an attempt is under way

    QWidget* table_ = nullptr;
    PictureBox* card_picture_ = nullptr;
    std::array<CrossLine*, 6> cross_lines_{};
    QLabel* announcement_label_ = nullptr;
    QLabel* turn_label_ = nullptr;
    QLabel* attempt_label_ = nullptr;
    QLineEdit* stake_box_ = nullptr;
    QPushButton* stake_button_ = nullptr;
    QPushButton* new_game_button_ = nullptr;
    std::array<QPushButton*, 12> value_buttons_{};
    QLineEdit* bank_box_ = nullptr;
    QAction* new_game_action_ = nullptr;
    QAction* top_ten_action_ = nullptr;
    QAction* quit_action_ = nullptr;
    QAction* sounds_action_ = nullptr;
    QAction* music_action_ = nullptr;
    QAction* rules_action_ = nullptr;
    QAction* authors_action_ = nullptr;
    QString drawn_;

    friend class TableBackground;
};

} // namespace fortaklya
