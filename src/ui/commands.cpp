/*
 * Holds the single table of menus and commands, and derives from it each command's menu shortcuts,
 * the key names used in rules and tooltips, and the key-to-command lookup. menu() and command()
 * search the tables by id. The empty second key slot is a Qt::Key_unknown combination, which
 * is_key filters out everywhere. Shift and keypad modifiers are stripped on both sides before a
 * pressed key is compared.
 */
#include "ui/commands.h"

#include <QStringList>

namespace fortaklya {

namespace {

using namespace texts;

// Qt::CTRL is the platform's command modifier, which Qt maps to the Command key on macOS.
constexpr QKeyCombination ctrl(Qt::Key key)
{
    return Qt::CTRL | key;
}

// Each entry gives the id, the parent menu (none for the menu bar), the QMenu object name and the
// caption.
constexpr Menu kMenus[] = {
    {MenuId::game, std::nullopt, "File", kGameMenu},    {MenuId::options, std::nullopt, "Options", kOptionsMenu},
    {MenuId::zoom, MenuId::options, "zoom", kZoomMenu}, {MenuId::pace, MenuId::options, "pace", kPace},
    {MenuId::help, std::nullopt, "Help", kHelpMenu},
};

// In menu order; a menu shows where its first command comes.
constexpr Command kCommands[] = {
    {.id = CommandId::new_game,
     .menu = MenuId::game,
     .object_name = "New_Game",
     .caption = kNewGameItem,
     .keys = {ctrl(Qt::Key_N)},
     .clicks = true,
     .told = &kToldNewGame},
    {.id = CommandId::top_ten,
     .menu = MenuId::game,
     .object_name = "ten",
     .caption = kTopTenItem,
     .keys = {ctrl(Qt::Key_D)},
     .told = &kToldTopTen},
    {.id = CommandId::own_results,
     .menu = MenuId::game,
     .object_name = "own_results",
     .caption = kOwnResultsItem,
     .keys = {ctrl(Qt::Key_I)},
     .told = &kToldOwnResults},
    {.id = CommandId::quit,
     .menu = MenuId::game,
     .object_name = "Exit",
     .caption = kQuitItem,
     .keys = {ctrl(Qt::Key_X)},
     .clicks = true,
     .told = &kToldQuit},
    {.id = CommandId::sounds,
     .menu = MenuId::options,
     .object_name = "sounds",
     .caption = kSoundsItem,
     .keys = {ctrl(Qt::Key_S)},
     .checkable = true,
     .clicks = true,
     .told = &kToldSounds},
    {.id = CommandId::music,
     .menu = MenuId::options,
     .object_name = "music",
     .caption = kMusicItem,
     .keys = {ctrl(Qt::Key_M)},
     .checkable = true,
     .clicks = true,
     .told = &kToldMusic},
    {.id = CommandId::results_on_table,
     .menu = MenuId::options,
     .object_name = "results_on_table",
     .caption = kResultsOnTableItem,
     .keys = {ctrl(Qt::Key_R)},
     .checkable = true,
     .clicks = true,
     .told = &kToldResultsOnTable},
    // A menu is made at its first command: «Темп» before «Масштаб».
    // Ctrl with a digit: plain digits are the values, Ctrl+0 the zoom's.
    {.id = CommandId::pace_as_is,
     .menu = MenuId::pace,
     .object_name = "pace_as_is",
     .caption = kPaceAsIs,
     .keys = {ctrl(Qt::Key_1)},
     .checkable = true,
     .clicks = true,
     .told = &kToldPaceAsIs},
    {.id = CommandId::pace_brisk,
     .menu = MenuId::pace,
     .object_name = "pace_brisk",
     .caption = kPaceBrisk,
     .keys = {ctrl(Qt::Key_2)},
     .checkable = true,
     .clicks = true,
     .told = &kToldPaceBrisk},
    {.id = CommandId::pace_quick,
     .menu = MenuId::pace,
     .object_name = "pace_quick",
     .caption = kPaceQuick,
     .keys = {ctrl(Qt::Key_3)},
     .checkable = true,
     .clicks = true,
     .told = &kToldPaceQuick},
    // Ctrl+= is the same key as Ctrl++ without Shift; the rules name it.
    {.id = CommandId::zoom_in,
     .menu = MenuId::zoom,
     .object_name = "zoom_in",
     .caption = kZoomIn,
     .keys = {ctrl(Qt::Key_Plus), ctrl(Qt::Key_Equal)},
     .told = &kToldZoomIn,
     .told_key = 1},
    {.id = CommandId::zoom_out,
     .menu = MenuId::zoom,
     .object_name = "zoom_out",
     .caption = kZoomOut,
     .keys = {ctrl(Qt::Key_Minus)},
     .told = &kToldZoomOut},
    {.id = CommandId::zoom_reset,
     .menu = MenuId::zoom,
     .object_name = "zoom_reset",
     .caption = kZoomReset,
     .keys = {ctrl(Qt::Key_0)},
     .told = &kToldZoomReset},
    {.id = CommandId::full_screen,
     .menu = MenuId::zoom,
     .object_name = "full_screen",
     .caption = kFullScreen,
     .keys = {QKeyCombination(Qt::Key_F11)},
     .checkable = true,
     .separated = true,
     .told = &kToldFullScreen},
    {.id = CommandId::rules,
     .menu = MenuId::help,
     .object_name = "Rules",
     .caption = kRulesItem,
     .keys = {QKeyCombination(Qt::Key_F1)},
     .clicks = true,
     .told = &kToldRules},
    {.id = CommandId::authors,
     .menu = MenuId::help,
     .object_name = "Autors",
     .caption = kAuthorsItem,
     .keys = {QKeyCombination(Qt::Key_F2)},
     .clicks = true,
     .told = &kToldAuthors},
};

bool is_key(QKeyCombination key)
{
    return key.key() != Qt::Key_unknown;
}

// Shift and the keypad make no other key: Ctrl+Shift+- (an underscore) is Ctrl+-.
QKeyCombination plain(QKeyCombination key)
{
    // Example: Ctrl+Shift+Underscore becomes Ctrl+Minus, and keypad Ctrl+Plus becomes Ctrl+Plus.
    const Qt::Key code = key.key() == Qt::Key_Underscore ? Qt::Key_Minus : key.key();
    return QKeyCombination(key.keyboardModifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier), code);
}

} // namespace

std::span<const Menu> menus()
{
    return kMenus;
}

std::span<const Command> commands()
{
    return kCommands;
}

const Menu& menu(MenuId id)
{
    for (const Menu& m : kMenus)
        if (m.id == id)
            return m;
    // An id with no entry gets the first menu rather than a missing one.
    return kMenus[0];
}

const Command& command(CommandId id)
{
    for (const Command& c : kCommands)
        if (c.id == id)
            return c;
    return kCommands[0];
}

QList<QKeySequence> shortcuts(const Command& command)
{
    QList<QKeySequence> keys;
    // Empty slots are skipped: zoom_in yields two sequences, and most commands yield one.
    for (QKeyCombination key : command.keys)
        if (is_key(key))
            keys.push_back(QKeySequence(key));
    return keys;
}

QString key_text(const Command& command)
{
    // at() throws for a told_key above 1. zoom_in's told_key of 1 makes the rules name Ctrl+=
    // instead of Ctrl++.
    const QKeyCombination told = command.keys.at(command.told_key);
    // PortableText gives the same "Ctrl+N" style names on every platform.
    return is_key(told) ? QKeySequence(told).toString(QKeySequence::PortableText) : QString();
}

QString with_key(const QString& text, CommandId id)
{
    const QString key = key_text(command(id));
    // A command without keys leaves the text as is; full_screen's text gains "(F11)".
    return key.isEmpty() ? text : QStringLiteral("%1 (%2)").arg(text, key);
}

std::optional<CommandId> command_for_key(QKeyCombination key)
{
    // Both sides are normalised, so with Shift held, Ctrl+Shift+Plus reduces to Ctrl+Plus and
    // finds zoom_in. The first command in table order whose key matches wins.
    const QKeyCombination pressed = plain(key);
    for (const Command& c : kCommands)
        for (QKeyCombination k : c.keys)
            if (is_key(k) && plain(k) == pressed)
                return c.id;
    return std::nullopt;
}

QString enter_key_text()
{
    // NativeText uses the platform's own key name, unlike key_text's portable form.
    return QKeySequence(Qt::Key_Enter).toString(QKeySequence::NativeText);
}

QStringList keys_told()
{
    const QString enter = enter_key_text();
    // Four items; Enter's name is filled into the second and the fourth.
    return {kKeyValues.tr(), kKeyOkay.tr().arg(enter), kKeySkip.tr(), kKeysInOwnTurn.tr().arg(enter)};
}

QStringList command_keys_told()
{
    QStringList told;
    // Commands the rules leave out, or that have no key, are skipped.
    for (const Command& c : kCommands)
        if (c.told && !key_text(c).isEmpty())
            told << kKeyDoes.tr().arg(key_text(c), c.told->tr());
    return told;
}

} // namespace fortaklya
