#pragma once
// Which file each sound effect is, in one table (effect_files.cpp).
#include <QString>

#include "core/effects.h"

namespace fortaklya {

// The effect's file, relative to the program folder ("sounds/button.wav").
QString effect_file(Effect effect);

} // namespace fortaklya
