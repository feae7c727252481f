#pragma once
// A table window on its own, offscreen and without pauses, with the cards and the bot's
// guesses chosen by the test, every effect request recorded and the message window answered.
// A click's turn runs on from the event loop; the fixture's clicks wait until it has ended.
#include <QAction>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "audio/effect_files.h"
#include "core/deck.h"
#include "core/game.h"
#include "core/random.h"
#include "session/session.h"
#include "table/message_window.h"
#include "table/table_view.h"
#include "table/table_window.h"
#include "ui/picture_box.h"
#include "ui/state.h"

namespace fortaklya::testing {

// Clicks the message window's button as soon as it shows, recording each text and
// running an optional action while it is open.
class MessageAnswerer : public QObject {
public:
    explicit MessageAnswerer(MessageWindow* window) : window_(window)
    {
        timer_.setInterval(0);
        connect(&timer_, &QTimer::timeout, this, [this] {
            if (!window_->isVisible() || busy_)
                return;
            busy_ = true;
            texts.push_back(window_->text_label()->text());
            if (while_open)
                while_open();
            // Unless the test put it away itself.
            if (window_->isVisible())
                window_->ok_button()->click();
            busy_ = false;
        });
        timer_.start();
    }
    std::vector<QString> texts;
    std::function<void()> while_open;

private:
    MessageWindow* window_;
    QTimer timer_;
    bool busy_ = false;
};

struct TableFixture {
    explicit TableFixture(std::uint64_t seed = 7) : rng(seed)
    {
        main.program_folder = QStringLiteral(FORTAKLYA_TEST_GAME_DIR);
        session = std::make_unique<Session>(rng, 0.0);
        window = std::make_unique<TableWindow>(*session, main, rng);
        message_window = new MessageWindow(window.get());
        window->set_message_window(message_window);
        QObject::connect(window.get(), &TableWindow::effect_requested, [this](Effect effect) {
            sounds.push_back(effect_file(effect).section(u'/', -1).section(u'.', 0, 0));
        });
        QObject::connect(session.get(), &Session::effect, [this](Effect effect) {
            sounds.push_back(effect_file(effect).section(u'/', -1).section(u'.', 0, 0));
        });
        QObject::connect(session.get(), &Session::bet_ended, [this](Side, bool won, qint64 bank) {
            if (won)
                saves.push_back(bank);
        });
        QObject::connect(session.get(), &Session::running_changed, [this](bool running) { turn_running = running; });
        QObject::connect(session.get(), &Session::drawn,
                         [this](int, Card card) { drawn = QString::fromStdString(card_code(card)); });
        window->sounds_action()->setChecked(true);
        window->music_action()->setChecked(true);
        answerer = std::make_unique<MessageAnswerer>(message_window);
        window->load();
        session->deal();
        window->show();
    }

    // What the card at one position must be: of `value`, or of any other value.
    struct Want {
        int value;
        bool hit;
    };
    static Want hit(int value) { return {value, true}; }
    static Want miss(int value) { return {value, false}; }

    // A deck (a permutation of the 48 cards) whose positions from `first` on hold cards
    // as wanted.
    static Deck laid_out(int first, const std::vector<Want>& wants)
    {
        Deck fresh;
        cards_construct(fresh);
        std::vector<std::string> pool(fresh.begin() + 1, fresh.end());
        // Take misses from the back, so the values spread over the whole deck.
        std::vector<std::string> placed;
        for (const Want& want : wants) {
            auto fits = [&want](const std::string& c) { return (card_value(c) == want.value) == want.hit; };
            auto it = want.hit ? std::find_if(pool.begin(), pool.end(), fits)
                               : std::find_if(pool.rbegin(), pool.rend(), fits).base() - 1;
            Q_ASSERT(fits(*it));
            placed.push_back(*it);
            pool.erase(it);
        }
        Deck deck;
        std::size_t next_placed = 0, next_pool = 0;
        for (int position = 1; position <= kDeckSize; ++position) {
            const int index = position - first;
            if (index >= 0 && std::size_t(index) < placed.size())
                deck[position] = placed[next_placed++];
            else
                deck[position] = pool[next_pool++];
        }
        return deck;
    }

    // Lays the next cards out as wanted; `first` is the position after the deck's
    // resting place, where the next card will come from.
    void lay_out(int first, const std::vector<Want>& wants)
    {
        if (first != next_position())
            qFatal("lay_out: the next card comes from %d, not %d", next_position(), first);
        const Deck wanted = laid_out(first, wants);
        std::vector<std::string> codes(wanted.begin() + first, wanted.begin() + first + int(wants.size()));
        if (!rules().dealer().stack_next(codes))
            qFatal("lay_out: the cards do not fit after position %d", first);
    }

    // The next time the deck runs out, the rebuilt deck starts with these cards.
    void after_reshuffle(const std::vector<Want>& wants)
    {
        rules().dealer().set_shuffler([wants](Deck& deck) { deck = laid_out(1, wants); });
    }

    // Rests the deck at `position`, so the next card comes from the one after it.
    void move_to(int position)
    {
        if (!rules().dealer().move_to(position))
            qFatal("move_to: no position %d", position);
    }

    // From now on the bot guesses these values, in turn; `asked_after` records the
    // previous guess the table passed with each question.
    void bot_will_guess(const std::vector<int>& guesses)
    {
        bot_script = guesses;
        asked_after.clear();
        rules().set_guesser([this](int previous) {
            asked_after.push_back(previous);
            // Past the script the bot names no card at all, and misses.
            const std::size_t i = asked_after.size() - 1;
            return i < bot_script.size() ? bot_script[i] : 1;
        });
    }

    // Cards that miss each of `guesses` but hit at attempt `hit_at` (1-based; 0: none).
    static std::vector<Want> cards_for(const std::vector<int>& guesses, int hit_at)
    {
        std::vector<Want> wants;
        for (std::size_t i = 0; i < guesses.size(); ++i)
            wants.push_back(int(i) + 1 == hit_at ? hit(guesses[i]) : miss(guesses[i]));
        return wants;
    }

    // Thirteen guesses of the bot, no two in a row the same, no king.
    static std::vector<int> thirteen_guesses() { return {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 2, 3}; }

    void stake(const QString& text) { stake_box()->setText(text); }
    void okay()
    {
        stake_button()->click();
        settle();
    }
    void value_button(int value)
    {
        value_control(value - 2)->click();
        settle();
    }
    // Lets a turn that a click or a key set going run to its end (the test's own loop runs
    // the events meanwhile, at once rather than in polling steps).
    void settle()
    {
        if (!turn_running)
            return;
        QEventLoop loop;
        QObject::connect(session.get(), &Session::running_changed, &loop, [&loop](bool running) {
            if (!running)
                loop.quit();
        });
        QTimer::singleShot(20000, &loop, [&loop] { loop.exit(1); });
        if (loop.exec() != 0)
            qFatal("settle: the turn did not end");
    }

    bool values_shown() const
    {
        for (int i = 0; i < 12; ++i)
            if (value_control(i)->isHidden())
                return false;
        return true;
    }
    bool values_hidden() const
    {
        for (int i = 0; i < 12; ++i)
            if (!value_control(i)->isHidden())
                return false;
        return true;
    }
    bool values_enabled() const
    {
        for (int i = 0; i < 12; ++i)
            if (!value_control(i)->isEnabled())
                return false;
        return true;
    }

    // Plays a bot's bet of 13 misses so that the player has the turn; false if not.
    [[nodiscard]] bool hand_turn_to_player(const QString& stake_text = QStringLiteral("10"))
    {
        bot_will_guess(thirteen_guesses());
        lay_out(next_position(), cards_for(thirteen_guesses(), 0));
        stake(stake_text);
        okay();
        return rules().side() == Side::player && values_shown() && stake_button()->isHidden();
    }

    // A table between bets in the chosen turn, with `bank` in the bank; false if not.
    // The player's turn is reached as in play, through a bot's bet of 13 misses on 10.
    [[nodiscard]] bool between_bets_with_bank(std::int64_t bank, bool player)
    {
        if (!player) {
            rules().new_game(bank);
            session->show_counts();
            return rules().bank() == bank;
        }
        rules().new_game(bank - 10);
        return hand_turn_to_player("10") && rules().bank() == bank;
    }

    // The table's controls, found as tests and assistive technology find them: by name.
    template <typename Control>
    Control* control(const QString& name) const
    {
        auto* found = window->centralWidget()->findChild<Control*>(name);
        if (!found)
            qFatal("no control %s", qPrintable(name));
        return found;
    }
    PictureBox* card_picture() const { return control<PictureBox>(QStringLiteral("img_card")); }
    // The table under the controls, which takes the clicks the card lets through.
    // The surface the card lies on: the window's stage draws it, fitted to the window.
    QWidget* table_surface() const { return card_picture()->parentWidget(); }
    CrossLine* cross_line(int i) const { return control<CrossLine>(QStringLiteral("Line1(%1)").arg(i)); }
    QLabel* announcement_label() const { return control<QLabel>(QStringLiteral("lbl_num")); }
    QLabel* turn_label() const { return control<QLabel>(QStringLiteral("Label1")); }
    QLabel* attempt_label() const { return control<QLabel>(QStringLiteral("Label2")); }
    QLineEdit* stake_box() const { return control<QLineEdit>(QStringLiteral("txt_rate")); }
    QPushButton* stake_button() const { return control<QPushButton>(QStringLiteral("cmd_rate_accept")); }
    QPushButton* new_game_button() const { return control<QPushButton>(QStringLiteral("cmd_new_game")); }
    QPushButton* value_control(int index) const
    {
        return control<QPushButton>(QStringLiteral("Command2(%1)").arg(index));
    }
    QLineEdit* bank_box() const { return control<QLineEdit>(QStringLiteral("txt_bank")); }
    QAction* new_game_action() const { return window->findChild<QAction*>(QStringLiteral("New_Game")); }
    // The card a turn drew last, as the table reported it.
    QString drawn_card() const { return drawn; }

    Game& rules() const { return session->game(); }
    // Where the next card comes from, before any reshuffle.
    int next_position() const { return rules().dealer().position() + 1; }
    // Where the last card drawn lay.
    int position() const { return rules().dealer().position(); }
    const Deck& deck() const { return rules().dealer().cards(); }

    ProgramState main;
    Rng rng;
    std::unique_ptr<Session> session;
    std::unique_ptr<TableWindow> window;
    MessageWindow* message_window = nullptr;
    std::unique_ptr<MessageAnswerer> answerer;
    std::vector<QString> sounds;
    std::vector<std::int64_t> saves;
    std::vector<int> bot_script;
    std::vector<int> asked_after;
    bool turn_running = false;
    QString drawn;
};

} // namespace fortaklya::testing
