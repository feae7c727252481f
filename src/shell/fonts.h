#pragma once

namespace fortaklya {

// The layouts name Windows fonts; map each once to an installed family that has
// Cyrillic letters.
void install_font_substitutions();

} // namespace fortaklya
