#pragma once
// The table window: the game is played here. Its client area is the table (TableView),
// which draws what the session asks; the window around it builds its menu bar from the
// table of commands (ui/commands.h), routes the keys, and goes full screen or away.
#include <QMainWindow>
#include <array>

#include "core/effects.h"
#include "core/pace.h"
#include "ui/commands.h"

class QAction;
class QActionGroup;
class QKeyEvent;

namespace fortaklya {

class MessageWindow;
class Rng;
class Session;
class Stage;
class TableView;
struct ProgramState;

class TableWindow : public QMainWindow {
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

    // The table: the client area, fitted to the window and centred, over the cloth.
    TableView* view() const { return view_; }
    Stage* stage() const;

    // The menu item of a command.
    QAction* action(CommandId id) const { return actions_[std::size_t(id)]; }
    // The sound switches' check marks, which the program keeps in line with the preferences.
    QAction* sounds_action() const { return action(CommandId::sounds); }
    QAction* music_action() const { return action(CommandId::music); }
    // «Итог на столе»'s check mark, kept in line with the preferences too.
    QAction* results_on_table_action() const { return action(CommandId::results_on_table); }
    // Greys out "Шорохи" and "Музон", their check marks kept, with `reason` as their tooltip.
    void disable_sound_switches(const QString& reason);
    // Full screen on or off; off returns to a maximised window if it was one.
    void set_full_screen(bool on);
    // «Темп»'s check marks show the session's pace.
    void show_pace(Pace pace);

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
    // «Итог на столе» chosen: whoever owns the choice turns it and sets the mark.
    void results_on_table_switch_requested();
    // The zoom's menu items: whoever owns the zoom changes it.
    void zoom_in_requested();
    void zoom_out_requested();
    void zoom_reset_requested();
    void quit_requested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Esc skips a turn or leaves full screen; the value keys press the value buttons.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void play(Effect effect);
    void build_menus();
    // What choosing a command does; `checked` is a checkable item's new mark.
    void command_chosen(CommandId id, bool checked);
    // After a menu closes, the keyboard goes back from the menu bar to where it was.
    void give_back_keyboard();
    // Esc outside a turn: the window leaves full screen.
    void leave_full_screen();

    Session& session_;
    TableView* view_ = nullptr;
    std::array<QAction*, kCommandCount> actions_{};
    bool maximised_before_full_screen_ = false;
    QActionGroup* pace_actions_ = nullptr;
};

} // namespace fortaklya
