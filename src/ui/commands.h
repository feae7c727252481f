#pragma once
// Every command of the table's menus in one table: its object name, caption, keys, check
// mark, and whether choosing it clicks. The menus are built from it, and so are the keys
// that win over the stake box, the keys heard over any window (the zoom, quitting over a
// dialog), the rules' list of keys and the tooltips that name a key. A key is written
// here and nowhere else.
#include <QKeyCombination>
#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <span>

#include "ui/texts.h"

class QKeyEvent;

namespace fortaklya {

enum class CommandId {
    new_game,
    top_ten,
    own_results,
    quit,
    sounds,
    music,
    results_on_table,
    zoom_in,
    zoom_out,
    zoom_reset,
    full_screen,
    pace_as_is,
    pace_brisk,
    pace_quick,
    rules,
    authors,
};
// How many commands there are, for tables indexed by CommandId.
inline constexpr std::size_t kCommandCount = std::size_t(CommandId::authors) + 1;

enum class MenuId {
    game,
    options,
    zoom, // within options
    pace, // within options
    help,
};

struct Menu {
    MenuId id;
    std::optional<MenuId> parent; // a submenu's menu; none on the menu bar
    const char* object_name;
    texts::Text caption;
};

struct Command {
    CommandId id;
    MenuId menu;
    const char* object_name;
    texts::Text caption;
    // The first is the one the menu shows; none is Qt::Key_unknown.
    std::array<QKeyCombination, 2> keys{};
    bool checkable = false;
    // Choosing it plays the button's click.
    bool clicks = false;
    // A separator before it in its menu.
    bool separated = false;
    // What the rules say its key does; null for a command the rules leave out.
    const texts::Text* told = nullptr;
    // Which of the keys the rules and the tooltips name.
    std::size_t told_key = 0;
};

// The menus in the order they are made (a submenu after its menu), and the commands in
// menu order.
std::span<const Menu> menus();
std::span<const Command> commands();
const Menu& menu(MenuId id);
const Command& command(CommandId id);

// The command's keys as its menu item takes them; none for a command without keys.
QList<QKeySequence> shortcuts(const Command& command);
// The key the rules name, in words: "Ctrl+N"; empty without keys.
QString key_text(const Command& command);
// `text` followed by the command's key in brackets: "Начать новую игру (Ctrl+N)".
QString with_key(const QString& text, CommandId id);
// The command whose key `key` is, Shift and the keypad aside (Ctrl+Shift+- is Ctrl+-);
// none for another key.
std::optional<CommandId> command_for_key(QKeyCombination key);
// The Enter key's name, as the keyboard's own words give it.
QString enter_key_text();
// The rules' list of keys, an item each: the table's own (the values, Enter, Esc, the keys
// in the player's own turn), then every command the rules tell, "F1 — эти правила".
QStringList keys_told();
QStringList command_keys_told();

} // namespace fortaklya
