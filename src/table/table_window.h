#pragma once
#include <QMainWindow>
#include <QPixmap>
#include <array>
#include <memory>

#include "core/deck.h"
#include "core/effects.h"
#include "core/game.h"
#include "session/bet_view.h"
#include "session/speeds.h"
#include "table/card_pictures.h"
#include "ui/commands.h"

class QAction;
class QActionGroup;
class QLabel;
class QLineEdit;
class QPushButton;

class QKeyEvent;

namespace fortaklya {

class BetCardsStrip;
class CrossLine;
class MessageWindow;
class PictureBox;
class Rng;
class Session;
class Stage;
struct ProgramState;

// The table window: the game is played here. It draws what the session asks (it is the
// session's BetView), routes the player's clicks and keys to the session, and builds its
// menus from the table of commands (ui/commands.h).
class TableWindow : public QMainWindow, private BetView {
    Q_OBJECT
public:
    // The window at the layout size, menu bar included: what the zoom is fitted to.
    static constexpr QSize kLayoutSize{350, 425};

    // The window shows `session`, which must outlive it; `rng` chooses the cloth.
    TableWindow(Session& session, ProgramState& main, Rng& rng, QWidget* parent = nullptr);
    ~TableWindow() override;

    // The message window the table reports through.
    void set_message_window(MessageWindow* message_window);

    // Lays the first cloth, before the session deals the first game.
    void load();
    // The title names the game and the player seated at the table.
    void show_title();

    // Writes the name of a card value (2 to 13) over the card.
    void show_named_value(int value);

    // The menu item of a command.
    QAction* action(CommandId id) const { return actions_[std::size_t(id)]; }
    // The sound switches' check marks, which the program keeps in line with the preferences.
    QAction* sounds_action() const { return action(CommandId::sounds); }
    QAction* music_action() const { return action(CommandId::music); }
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

    // «Темп»'s check marks show the session's pace.
    void show_pace(Pace pace);
    // What the table last told the player in a line, for screen readers.
    QString status_text() const;

signals:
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
    void quit_requested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The value keys press the value buttons.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // What the session shows.
    void show_counts(Side turn, int card_number, std::int64_t bank) override;
    void show_back() override;
    void show_face(Card card) override;
    void show_announcement(int value) override;
    void hide_announcement() override;
    void show_cross(int strokes) override;
    void show_bet_cards(const std::vector<JudgedCard>& cards) override;
    void tell(const Message& message) override;
    void show_controls(const Controls& controls) override;
    void keyboard_after_bet(int value_button) override;

    void play(Effect effect);
    // The card's accessible name is what it shows; assistive technology hears of a change.
    void set_card_name(const QString& name);
    // Writes the status line; assistive technology hears its new name.
    void set_status(const QString& text);
    // Esc outside a turn: the window leaves full screen.
    void leave_full_screen();

    void build_controls();
    void build_menus();
    // What choosing a command does; `checked` is a checkable item's new mark.
    void command_chosen(CommandId id, bool checked);
    void choose_background();
    // «Заново»: a fresh cloth and the keyboard in the stake box, ready to be typed over.
    void start_new_game();
    // Enter in the stake box: okay in the bot's turn, on to the value buttons in the player's.
    void stake_box_entered();

    Session& session_;
    ProgramState& main_;
    Rng& rng_;
    MessageWindow* message_window_ = nullptr;
    CardPictures cards_;
    FittedPicture background_;

    Stage* stage_ = nullptr;
    // Where the controls lie: the stage's content.
    QWidget* table_ = nullptr;
    PictureBox* card_picture_ = nullptr;
    std::array<CrossLine*, speeds::kCrossStrokes> cross_lines_{};
    QLabel* announcement_label_ = nullptr;
    QLabel* turn_label_ = nullptr;
    QLabel* attempt_label_ = nullptr;
    QLabel* record_place_label_ = nullptr;
    QLineEdit* stake_box_ = nullptr;
    QPushButton* stake_button_ = nullptr;
    QPushButton* new_game_button_ = nullptr;
    std::array<QPushButton*, kValues> value_buttons_{};
    QLineEdit* bank_box_ = nullptr;
    BetCardsStrip* bet_cards_ = nullptr;
    QLabel* status_line_ = nullptr;
    Side shown_turn_ = Side::bot;
    Controls shown_controls_;
    bool controls_shown_ = false;
    std::array<QAction*, kCommandCount> actions_{};
    bool maximised_before_full_screen_ = false;
    QActionGroup* pace_actions_ = nullptr;

    friend class TableBackground;
};

} // namespace fortaklya
