/*
 * Maps each sound effect to its WAV file, relative to the program folder, through one switch.
 */
#include "audio/effect_files.h"

namespace fortaklya {

QString effect_file(Effect effect)
{
    switch (effect) {
    case Effect::button: return QStringLiteral("sounds/button.wav");
    case Effect::shuffle: return QStringLiteral("sounds/shuffle.wav");
    case Effect::ring: return QStringLiteral("sounds/ring.wav");
    case Effect::card: return QStringLiteral("sounds/card.wav");
    case Effect::pencil: return QStringLiteral("sounds/pencil.wav");
    case Effect::win: return QStringLiteral("sounds/win.wav");
    case Effect::beep: return QStringLiteral("sounds/beep.wav");
    case Effect::alarm: return QStringLiteral("sounds/alarm.wav");
    }
    // Reached only by a value no case names; the empty path that results names no file.
    return {};
}

} // namespace fortaklya
