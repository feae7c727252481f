/*
 * Builds the table's main window: the TableView fills the client area, and the menu bar is
 * generated from the commands() table, with each item routed to command_chosen. Many commands only
 * emit a request signal for the rest of the program to act on. New game goes to the view, while
 * full screen and the pace marks are handled here. The Session's pace_changed and seated signals
 * keep the pace marks and the title current. Esc skips a running turn or leaves full screen, value
 * keys press the view's value buttons, and after a top-level menu closes a deferred Esc takes the
 * keyboard back from the menu bar.
 */
#include "table/table_window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QWindowStateChangeEvent>
#include <map>

#include "session/session.h"
#include "table/table_view.h"
#include "table/value_keys.h"
#include "ui/scale.h"
#include "ui/texts.h"

namespace fortaklya {

// CustomizeWindowHint drops the platform's default decorations, so only the title, system menu,
// minimise/maximise and close buttons named here appear.
TableWindow::TableWindow(Session& session, ProgramState& main, Rng& rng, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                              | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      session_(session)
{
    setObjectName(QStringLiteral("Form2"));
    view_ = new TableView(session, main, rng, this);
    setCentralWidget(view_);
    // The menus must exist before the connections below, which fetch the new-game action through
    // action().
    build_menus();
    connect(view_, &TableView::effect_requested, this, &TableWindow::effect_requested);
    // The view's own new-game button goes through the menu item, so it gets the same click sound
    // and the same command_chosen path.
    connect(view_, &TableView::new_game_clicked, this, [this] { action(CommandId::new_game)->trigger(); });
    connect(view_, &TableView::new_game_enabled, action(CommandId::new_game), &QAction::setEnabled);
    connect(&session_, &Session::pace_changed, this, &TableWindow::show_pace);
    // Sets the initial pace mark; later changes arrive through pace_changed.
    show_pace(session_.pace());
    connect(&session_, &Session::seated, this, &TableWindow::show_title);
    show_title();
}

TableWindow::~TableWindow() = default;

void TableWindow::build_menus()
{
    std::map<MenuId, QMenu*> made;
    // A menu shows where its first command comes, after its own menu.
    auto menu_of = [this, &made](MenuId id, auto& self) -> QMenu* {
        if (auto it = made.find(id); it != made.end())
            return it->second;
        const Menu& m = menu(id);
        // A submenu is added inside its parent, which is created on demand if no command has
        // reached it yet.
        QMenu* parent = m.parent ? self(*m.parent, self) : nullptr;
        QMenu* created = parent ? parent->addMenu(m.caption) : menuBar()->addMenu(m.caption);
        created->setObjectName(QString::fromLatin1(m.object_name));
        // Esc out of a menu leaves the menu bar holding the keyboard, so a typed stake and
        // its Enter would open the menu again: once no menu is open, it goes back.
        if (!parent)
            connect(created, &QMenu::aboutToHide, this,
                    [this] { QTimer::singleShot(0, this, &TableWindow::give_back_keyboard); });
        // A greyed-out switch says why.
        created->setToolTipsVisible(true);
        made.emplace(id, created);
        return created;
    };
    pace_actions_ = new QActionGroup(this);
    // Exclusive, so choosing one pace item unchecks the other two before command_chosen runs.
    pace_actions_->setExclusive(true);
    for (const Command& c : commands()) {
        QMenu* owner = menu_of(c.menu, menu_of);
        if (c.separated)
            owner->addSeparator();
        QAction* item = owner->addAction(c.caption);
        item->setObjectName(QString::fromLatin1(c.object_name));
        item->setShortcuts(shortcuts(c));
        // Shortcuts of the table's menu win over the text boxes' own editing keys.
        item->setShortcutContext(Qt::WindowShortcut);
        item->setCheckable(c.checkable);
        if (c.menu == MenuId::pace)
            pace_actions_->addAction(item);
        // Every CommandId appears once in commands(), so every slot of actions_ gets an item here.
        actions_[std::size_t(c.id)] = item;
        // id and clicks are captured by value; the Command table entry is not consulted again when
        // the item fires.
        connect(item, &QAction::triggered, this, [this, id = c.id, clicks = c.clicks](bool checked) {
            if (clicks)
                play(Effect::button);
            command_chosen(id, checked);
        });
    }
}

void TableWindow::give_back_keyboard()
{
    // If another popup is open (the user moved to a neighbouring menu or submenu) or focus already
    // left the menu bar, there is nothing to give back.
    if (QApplication::activePopupWidget() || !menuBar()->hasFocus())
        return;
    // The menu bar's own Esc: it gives the keyboard back to where it was before the menu.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(menuBar(), &escape);
}

void TableWindow::command_chosen(CommandId id, bool checked)
{
    switch (id) {
    case CommandId::new_game: view_->start_new_game(); break;
    case CommandId::top_ten: emit top_ten_requested(); break;
    case CommandId::own_results: emit own_results_requested(); break;
    case CommandId::quit: emit quit_requested(); break;
    // The check marks show switches owned elsewhere: the owner turns them and sets the marks.
    case CommandId::sounds:
        // The item has already toggled itself; undoing that leaves the mark unchanged until the
        // switch's owner sets it.
        sounds_action()->setChecked(!checked);
        emit sounds_switch_requested();
        break;
    case CommandId::music:
        music_action()->setChecked(!checked);
        emit music_switch_requested();
        break;
    case CommandId::results_on_table:
        results_on_table_action()->setChecked(!checked);
        emit results_on_table_switch_requested();
        break;
    case CommandId::zoom_in: emit zoom_in_requested(); break;
    case CommandId::zoom_out: emit zoom_out_requested(); break;
    case CommandId::zoom_reset: emit zoom_reset_requested(); break;
    case CommandId::full_screen: set_full_screen(!isFullScreen()); break;
    case CommandId::pace_as_is:
    case CommandId::pace_brisk:
    case CommandId::pace_quick:
        // The mark follows the session's answer.
        show_pace(session_.pace());
        session_.set_pace(id == CommandId::pace_brisk   ? Pace::brisk
                          : id == CommandId::pace_quick ? Pace::quick
                                                        : Pace::as_is);
        break;
    case CommandId::rules: emit rules_requested(); break;
    case CommandId::authors: emit authors_requested(); break;
    }
}

void TableWindow::set_full_screen(bool on)
{
    // Already in the asked-for state: nothing to do, and the remembered maximised flag is kept.
    if (on == isFullScreen())
        return;
    if (on) {
        // Remembered so that leaving returns to the same state: a maximised window goes full
        // screen, and on leaving it is shown maximised again, not normal.
        maximised_before_full_screen_ = isMaximized();
        showFullScreen();
    } else if (maximised_before_full_screen_) {
        showMaximized();
    } else {
        showNormal();
    }
}

void TableWindow::changeEvent(QEvent* event)
{
    // The check mark follows every state change, whether it came from the menu, F11 or the window
    // system.
    if (event->type() == QEvent::WindowStateChange)
        action(CommandId::full_screen)->setChecked(isFullScreen());
    QMainWindow::changeEvent(event);
}

void TableWindow::show_title()
{
    // The game name followed by the seated player's name in brackets; re-run on each
    // Session::seated.
    setWindowTitle(texts::kGameName + QStringLiteral(" (") + session_.player_name() + u')');
}

void TableWindow::show_pace(Pace pace)
{
    const CommandId marked = pace == Pace::brisk   ? CommandId::pace_brisk
                             : pace == Pace::quick ? CommandId::pace_quick
                                                   : CommandId::pace_as_is;
    for (CommandId id : {CommandId::pace_as_is, CommandId::pace_brisk, CommandId::pace_quick})
        action(id)->setChecked(id == marked);
}

void TableWindow::leave_full_screen()
{
    // Esc always returns to a normal window, without using the maximised flag that set_full_screen
    // keeps.
    if (isFullScreen())
        showNormal();
}

void TableWindow::disable_sound_switches(const QString& reason)
{
    for (QAction* item : {sounds_action(), music_action()}) {
        item->setEnabled(false);
        // The menus were set to show tooltips, so the reason appears on the greyed items.
        item->setToolTip(reason);
    }
}

void TableWindow::closeEvent(QCloseEvent* event)
{
    // The close is accepted here; what quitting does is left to whoever handles quit_requested.
    event->accept();
    emit quit_requested();
}

void TableWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        // Esc means skip while a turn is running; outside a turn it only matters in full screen.
        if (session_.running())
            session_.skip();
        else
            leave_full_screen();
        return;
    }
    const int index = value_button_for_key(*event);
    // Not a value key, so it goes to QMainWindow's handling.
    if (index < 0) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    // Accepted even when auto-repeating, so a held value key never falls through to the base
    // class.
    event->accept();
    // A held key repeats; only a fresh press counts.
    if (event->isAutoRepeat())
        return;
    view_->press_value(index);
}

void TableWindow::set_message_window(MessageWindow* message_window)
{
    view_->set_message_window(message_window);
}

void TableWindow::play(Effect effect)
{
    emit effect_requested(effect);
}

void TableWindow::load()
{
    view_->choose_background();
}

Stage* TableWindow::stage() const
{
    return view_;
}

} // namespace fortaklya
