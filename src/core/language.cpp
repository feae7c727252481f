/*
 * Picks Russian or English for the interface from the locale values passed in. The messages locale
 * is the first set of LC_ALL, LC_MESSAGES and LANG. When that locale is C, POSIX or unset, the
 * result is Russian and LANGUAGE is not read. Otherwise LANGUAGE's list, if given, decides before
 * the messages locale.
 */
#include "core/language.h"

#include <optional>

namespace fortaklya {

namespace {

// The language part of a locale name: "en" of "en_GB.UTF-8@euro".
std::string_view language_code(std::string_view locale)
{
    // A name with no separator is its own code, so "ru" stays "ru".
    return locale.substr(0, locale.find_first_of("_.@"));
}

bool is_c_locale(std::string_view locale)
{
    const std::string_view code = language_code(locale);
    // An empty code covers an unset locale. "C.UTF-8" also counts as C.
    return code.empty() || code == "C" || code == "POSIX";
}

std::optional<Language> spoken(std::string_view locale)
{
    const std::string_view code = language_code(locale);
    if (code == "en")
        return Language::english;
    if (code == "ru")
        return Language::russian;
    return std::nullopt;
}

} // namespace

Language interface_language(std::string_view language, std::string_view lc_all, std::string_view lc_messages,
                            std::string_view lang)
{
    const std::string_view messages = !lc_all.empty() ? lc_all : !lc_messages.empty() ? lc_messages : lang;
    if (is_c_locale(messages))
        return Language::russian;
    if (!language.empty()) {
        while (!language.empty()) {
            const std::size_t colon = language.find(':');
            if (const auto found = spoken(language.substr(0, colon)))
                return *found;
            // Empty entries, as in "fr::en", are skipped. "fr:en_US:ru" gives English at its
            // second entry.
            language = colon == std::string_view::npos ? std::string_view() : language.substr(colon + 1);
        }
        return Language::russian;
    }
    return spoken(messages).value_or(Language::russian);
}

} // namespace fortaklya
