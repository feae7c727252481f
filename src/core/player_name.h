#pragma once
// What a player's name may hold: exactly what the records carry unchanged. The record
// line has 50 columns for the name and the records are windows-1251, so a longer name
// would be cut there and any other character would show as "?".
#include <cstddef>
#include <string>
#include <string_view>

#include "core/record_line.h"

namespace fortaklya {

inline constexpr std::size_t kLongestPlayerName = kNameWidth;

// A character windows-1251 holds that is not a control character.
bool fits_player_name(char16_t c);

struct FittedName {
    std::u16string name;
    bool dropped_character = false; // some character the records cannot carry was left out
    bool cut = false;               // it was longer than kLongestPlayerName
};
// The name with control characters (a pasted tab, a line break, the stand-in for a broken
// character) as blanks, every other character the records cannot carry left out (a
// surrogate pair as one), then cut to kLongestPlayerName.
FittedName fit_player_name(std::u16string_view typed);

} // namespace fortaklya
