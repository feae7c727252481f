#pragma once
#include <QMainWindow>
#include <QPixmap>
#include <array>
#include <functional>
#include <memory>

#include "core/deck.h"
#include "table/card_pictures.h"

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
struct MainGlobals;
struct TableState;

// The table window: the game is played here.
class TableWindow : public QMainWindow {
    Q_OBJECT
public:
    // The window at the layout size, menu bar included: what the zoom is fitted to.
    static constexpr QSize kLayoutSize{350, 425};
    // What the table asks of the rest of the program; each may be left empty.
    struct Hooks {
        std::function<void(const QString& path)> play_sound;
        std::function<void()> Save;
        std::function<void()> ten_Click;
        std::function<void()> Rules_Click;
        std::function<void()> Autors_Click;
        std::function<void()> music_Click;
        std::function<void()> quit_game;
    };

    TableWindow(MainGlobals& main, TableState& state, Rng& rng, double pause_scale,
                QWidget* parent = nullptr);
    ~TableWindow() override;

    void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }
    // Where the table's chance comes from, for tests that choose the cards and the guesses.
    // The bot's guess after `previous` (1 at a bet's first attempt); empty: the bot's own rule.
    void set_bot_guesser(std::function<int(int previous)> guesser) { bot_guesser_ = std::move(guesser); }
    // Mixes a rebuilt deck; empty: shuffle_deck with the program's generator.
    void set_deck_shuffler(std::function<void(Deck&)> shuffler) { deck_shuffler_ = std::move(shuffler); }
    // The message window the table reports through; it re-enables the table's inputs.
    void setMessageWindow(MessageWindow* form4);
    MessageWindow* messageWindow() const { return form4_; }

    // Preparing a game.
    void Form_Load();
    void cards_construct();
    void shuffle();
    void rand_img();
    void redraw();
    // Pauses a turn; the window keeps handling events meanwhile.
    void sleep(double seconds);
    void New_Game_Click();

    // Stake and guess input.
    void txt_rate_Click();
    void cmd_rate_accept_Click();
    void Command2_Click(int index);
    // Enter in the stake box: okay in the bot's turn, on to the value buttons in the player's.
    void txt_rate_Return();
    void check(int index);
    void my_switch(int value);

    // The two turns.
    void game_p(int value);
    void game();

    // Other menu commands.
    void sounds_Click();
    void Exit_Click();

    // Controls, for the program and the tests.
    PictureBox* img_card() const { return img_card_; }
    CrossLine* Line1(int i) const { return line1_[i]; }
    QLabel* lbl_num() const { return lbl_num_; }
    QLabel* Label1() const { return label1_; }
    QLabel* Label2() const { return label2_; }
    QLineEdit* txt_rate() const { return txt_rate_; }
    QPushButton* cmd_rate_accept() const { return cmd_rate_accept_; }
    QPushButton* Command2(int i) const { return command2_[i]; }
    QLineEdit* txt_bank() const { return txt_bank_; }
    QAction* New_Game() const { return new_game_; }
    QAction* ten() const { return ten_; }
    QAction* Exit() const { return exit_; }
    QAction* sounds() const { return sounds_; }
    QAction* music() const { return music_; }
    QAction* Rules() const { return rules_; }
    QAction* Autors() const { return autors_; }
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
    void build_controls();
    void build_menus();
    void play(const char* sound);
    void show_message(const QString& text);
    void enable_inputs_after_message();
    void set_value_buttons_enabled(bool enabled);
    void set_value_buttons_visible(bool visible);
    void set_cross_visible(bool visible);
    void show_back();
    double read_stake() const;
    void focus_next_input(int index);

    // Steps shared by both turns.
    void draw();
    void announce(int value, double seconds);
    void reveal();
    bool judge(int guess) const;
    int next_bot_guess(int previous);
    void cross_out();
    void credit();
    void result_message(const QString& headline);
    void lose_the_bet();

    MainGlobals& main_;
    TableState& t_;
    Rng& rng_;
    double pause_scale_;
    Hooks hooks_;
    std::function<int(int)> bot_guesser_;
    std::function<void(Deck&)> deck_shuffler_;
    MessageWindow* form4_ = nullptr;
    CardPictures cards_;
    FittedPicture background_;
    double typed_stake_ = 0;   // the stake box read at a bet's first click
    bool bet_running_ = false; // a bet or an attempt is under way

    QWidget* table_ = nullptr;
    PictureBox* img_card_ = nullptr;
    std::array<CrossLine*, 6> line1_{};
    QLabel* lbl_num_ = nullptr;
    QLabel* label1_ = nullptr;
    QLabel* label2_ = nullptr;
    QLineEdit* txt_rate_ = nullptr;
    QPushButton* cmd_rate_accept_ = nullptr;
    std::array<QPushButton*, 12> command2_{};
    QLineEdit* txt_bank_ = nullptr;
    QAction* new_game_ = nullptr;
    QAction* ten_ = nullptr;
    QAction* exit_ = nullptr;
    QAction* sounds_ = nullptr;
    QAction* music_ = nullptr;
    QAction* rules_ = nullptr;
    QAction* autors_ = nullptr;
    QString drawn_;

    friend class TableBackground;
};

} // namespace fortaklya
