#pragma once
// Which language the game speaks, chosen from the locale the way gettext chooses.
#include <string_view>

namespace fortaklya {

enum class Language {
    russian,
    english
};

// The values of LANGUAGE, LC_ALL, LC_MESSAGES and LANG (empty when unset). The messages'
// locale is the first of LC_ALL, LC_MESSAGES and LANG that is set; under C or POSIX (or
// none) LANGUAGE is ignored, otherwise its colon list decides before it: the first entry
// in a language the game speaks wins, and a list naming none leaves the game in Russian,
// its own language. English when the choice is English (en, en_US.UTF-8, en_GB...);
// Russian for every other locale.
Language interface_language(std::string_view language, std::string_view lc_all, std::string_view lc_messages,
                            std::string_view lang);

} // namespace fortaklya
