#include "ui/commands.h"

#include <QStringList>

namespace fortaklya {

namespace {

using namespace texts;

constexpr QKeyCombination ctrl(Qt::Key key)
{
    return Qt::CTRL | key;
}

constexpr Menu kMenus[] = {
    {MenuId::game, std::nullopt, "File", kGameMenu},    {MenuId::options, std::nullopt, "Options", kOptionsMenu},
    {MenuId::zoom, MenuId::options, "zoom", kZoomMenu}, {MenuId::pace, MenuId::options, "pace", kPace},
    {MenuId::help, std::nullopt, "Help", kHelpMenu},
};

// In menu order; a menu shows where its first command comes.
constexpr Command kCommands[] = {
    {CommandId::new_game, MenuId::game, "New_Game", kNewGameItem, {ctrl(Qt::Key_N)}, false, true, false, &kToldNewGame},
    {CommandId::top_ten, MenuId::game, "ten", kTopTenItem, {ctrl(Qt::Key_D)}, false, false, false, &kToldTopTen},
    {CommandId::own_results,
     MenuId::game,
     "own_results",
     kOwnResultsItem,
     {ctrl(Qt::Key_I)},
     false,
     false,
     false,
     &kToldOwnResults},
    {CommandId::quit, MenuId::game, "Exit", kQuitItem, {ctrl(Qt::Key_X)}, false, true, false, &kToldQuit},
    {CommandId::sounds, MenuId::options, "sounds", kSoundsItem, {ctrl(Qt::Key_S)}, true, true, false, &kToldSounds},
    {CommandId::music, MenuId::options, "music", kMusicItem, {ctrl(Qt::Key_M)}, true, true, false, &kToldMusic},
    {CommandId::results_on_table,
     MenuId::options,
     "results_on_table",
     kResultsOnTableItem,
     {ctrl(Qt::Key_R)},
     true,
     true,
     false,
     &kToldResultsOnTable},
    // A menu is made at its first command: «Темп» before «Масштаб».
    // Ctrl with a digit: plain digits are the values, Ctrl+0 the zoom's.
    {CommandId::pace_as_is,
     MenuId::pace,
     "pace_as_is",
     kPaceAsIs,
     {ctrl(Qt::Key_1)},
     true,
     true,
     false,
     &kToldPaceAsIs},
    {CommandId::pace_brisk,
     MenuId::pace,
     "pace_brisk",
     kPaceBrisk,
     {ctrl(Qt::Key_2)},
     true,
     true,
     false,
     &kToldPaceBrisk},
    {CommandId::pace_quick,
     MenuId::pace,
     "pace_quick",
     kPaceQuick,
     {ctrl(Qt::Key_3)},
     true,
     true,
     false,
     &kToldPaceQuick},
    // Ctrl+= is the same key as Ctrl++ without Shift; the rules name it.
    {CommandId::zoom_in,
     MenuId::zoom,
     "zoom_in",
     kZoomIn,
     {ctrl(Qt::Key_Plus), ctrl(Qt::Key_Equal)},
     false,
     false,
     false,
     &kToldZoomIn,
     1},
    {CommandId::zoom_out,
     MenuId::zoom,
     "zoom_out",
     kZoomOut,
     {ctrl(Qt::Key_Minus)},
     false,
     false,
     false,
     &kToldZoomOut},
    {CommandId::zoom_reset,
     MenuId::zoom,
     "zoom_reset",
     kZoomReset,
     {ctrl(Qt::Key_0)},
     false,
     false,
     false,
     &kToldZoomReset},
    {CommandId::full_screen,
     MenuId::zoom,
     "full_screen",
     kFullScreen,
     {QKeyCombination(Qt::Key_F11)},
     true,
     false,
     true,
     &kToldFullScreen},
    {CommandId::rules,
     MenuId::help,
     "Rules",
     kRulesItem,
     {QKeyCombination(Qt::Key_F1)},
     false,
     true,
     false,
     &kToldRules},
    {CommandId::authors,
     MenuId::help,
     "Autors",
     kAuthorsItem,
     {QKeyCombination(Qt::Key_F2)},
     false,
     true,
     false,
     &kToldAuthors},
};

bool is_key(QKeyCombination key)
{
    return key.key() != Qt::Key_unknown;
}

// Shift and the keypad make no other key: Ctrl+Shift+- (an underscore) is Ctrl+-.
QKeyCombination plain(QKeyCombination key)
{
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
    for (QKeyCombination key : command.keys)
        if (is_key(key))
            keys.push_back(QKeySequence(key));
    return keys;
}

QString key_text(const Command& command)
{
    const QKeyCombination told = command.keys.at(command.told_key);
    return is_key(told) ? QKeySequence(told).toString(QKeySequence::PortableText) : QString();
}

QString with_key(const QString& text, CommandId id)
{
    const QString key = key_text(command(id));
    return key.isEmpty() ? text : QStringLiteral("%1 (%2)").arg(text, key);
}

std::optional<CommandId> command_for_key(QKeyCombination key)
{
    const QKeyCombination pressed = plain(key);
    for (const Command& c : kCommands)
        for (QKeyCombination k : c.keys)
            if (is_key(k) && plain(k) == pressed)
                return c.id;
    return std::nullopt;
}

QString enter_key_text()
{
    return QKeySequence(Qt::Key_Enter).toString(QKeySequence::NativeText);
}

QStringList keys_told()
{
    const QString enter = enter_key_text();
    return {kKeyValues.tr(), kKeyOkay.tr().arg(enter), kKeySkip.tr(), kKeysInOwnTurn.tr().arg(enter)};
}

QStringList command_keys_told()
{
    QStringList told;
    for (const Command& c : kCommands)
        if (c.told && !key_text(c).isEmpty())
            told << kKeyDoes.tr().arg(key_text(c), c.told->tr());
    return told;
}

} // namespace fortaklya
