#include "core/player_name.h"

#include "core/cp1251.h"

namespace fortaklya {

bool fits_player_name(char16_t c)
{
    if (c < 0x20 || c == 0x7F)
        return false;
    const char16_t text[] = {c};
    return encode_cp1251(std::u16string_view(text, 1), '\0') != std::string(1, '\0');
}

FittedName fit_player_name(std::u16string_view typed)
{
    FittedName fitted;
    fitted.name.reserve(std::min(typed.size(), kLongestPlayerName));
    for (char16_t c : typed) {
        // A blank keeps a pasted name readable.
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == 0xFFFD)
            c = u' ';
        if (!fits_player_name(c)) {
            // Each half of a surrogate pair is refused alone, so the pair goes whole.
            fitted.dropped_character = true;
            continue;
        }
        if (fitted.name.size() == kLongestPlayerName) {
            fitted.cut = true;
            continue;
        }
        fitted.name.push_back(c);
    }
    return fitted;
}

} // namespace fortaklya
