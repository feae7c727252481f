#pragma once
// The table itself: the cloth, the card and its cross, the labels, the stake box and the
// buttons, placed in layout pixels on a stage that fits them to the room it has. It draws
// what the session asks (it is the session's BetView) and hands the clicks to the session.
#include <QPixmap>
#include <array>

#include "core/deck.h"
#include "core/effects.h"
#include "core/game.h"
#include "core/records_file.h"
#include "session/bet_view.h"
#include "session/speeds.h"
#include "table/card_pictures.h"
#include "table/fitted_label.h"
#include "ui/scale.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace fortaklya {

class BetCardsStrip;
class CrossLine;
class MessageWindow;
class PictureBox;
class Rng;
class Session;
struct ProgramState;

class TableView : public Stage, private BetView {
    Q_OBJECT
public:
    // Shows `session`, which must outlive it; `rng` chooses the cloth.
    TableView(Session& session, ProgramState& main, Rng& rng, QWidget* parent);

    // The message window the table reports through.
    void set_message_window(MessageWindow* message_window);
    // A cloth of the three, chosen anew.
    void choose_background();
    // «Заново»: a fresh cloth, the session's new game, the keyboard in the stake box.
    void start_new_game();
    // A value key: exactly a click on value button `index`.
    void press_value(int index);

    // Writes the name of a card value (2 to 13) over the card.
    void show_named_value(int value);
    // A won bank entered the online ten of `period` at `place`: a line of its own on the
    // table, until the next bet begins.
    void show_record_place(Period period, int place);
    QLabel* record_place_label() const { return record_place_label_; }
    // A result told on the table, over the lower part of the card; a spent bank's end,
    // over the whole card. Each shows until the next bet or game begins.
    FittedLabel* result_plate() const { return result_plate_; }
    FittedLabel* game_over_plate() const { return game_over_plate_; }
    // A line from outside the table (the records), on the status line until the table
    // writes its next.
    void tell_on_status_line(const QString& text);
    // What the table last told the player in a line, for screen readers.
    QString status_text() const;

signals:
    void effect_requested(Effect effect);
    // «Заново» in okay's place was clicked; the menu's item does the work.
    void new_game_clicked();
    // Whether «Заново» may be chosen from the menu.
    void new_game_enabled(bool enabled);

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the session shows.
    void show_counts(Side turn, int card_number, std::int64_t bank) override;
    void show_back() override;
    void show_face(Card card) override;
    void show_announcement(int value) override;
    void hide_announcement() override;
    void show_cross(int strokes) override;
    void show_bet_cards(const std::vector<JudgedCard>& cards) override;
    void show_new_game(std::int64_t bank) override;
    void tell(const Message& message) override;
    void tell_on_table(const Message& message) override;
    void show_turn_passed(Side side) override;
    void show_game_over(const GameSummary& summary) override;
    void show_settled_at_quit(std::int64_t change) override;
    void show_controls(const Controls& controls) override;
    void keyboard_after_bet(int value_button) override;

    // The card's accessible name is what it shows; assistive technology hears of a change.
    void set_card_name(const QString& name);
    // Writes the status line; assistive technology hears its new name.
    void set_status(const QString& text);
    void build_controls();
    // Takes the result's and the game over's plates off the card.
    void clear_plates();
    // Enter in the stake box: okay in the bot's turn, on to the value buttons in the player's.
    void stake_box_entered();

    Session& session_;
    ProgramState& main_;
    Rng& rng_;
    MessageWindow* message_window_ = nullptr;
    CardPictures cards_;
    FittedPicture background_;

    // Where the controls lie: the stage's content.
    QWidget* table_ = nullptr;
    PictureBox* card_picture_ = nullptr;
    std::array<CrossLine*, speeds::kCrossStrokes> cross_lines_{};
    FittedLabel* announcement_label_ = nullptr;
    FittedLabel* turn_label_ = nullptr;
    FittedLabel* attempt_label_ = nullptr;
    FittedLabel* record_place_label_ = nullptr;
    FittedLabel* result_plate_ = nullptr;
    FittedLabel* game_over_plate_ = nullptr;
    QLineEdit* stake_box_ = nullptr;
    QPushButton* stake_button_ = nullptr;
    QPushButton* new_game_button_ = nullptr;
    std::array<QPushButton*, kValues> value_buttons_{};
    QLineEdit* bank_box_ = nullptr;
    BetCardsStrip* bet_cards_ = nullptr;
    FittedLabel* status_line_ = nullptr;
    Side shown_turn_ = Side::bot;
    Controls shown_controls_;
    bool controls_shown_ = false;
};

} // namespace fortaklya
