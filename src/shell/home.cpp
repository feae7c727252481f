/*
 * Finds the player's home folder. HOME is used when it is an absolute path other than the root;
 * otherwise the password database's entry for the current user is used. settle_home writes that
 * fallback into HOME so later lookups see it, and home_is_known checks only HOME as it stands.
 */
#include "shell/home.h"

#include <cstdlib>
#include <pwd.h>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace fortaklya {

namespace {

bool names_a_home(const char* path)
{
    if (!path)
        return false;
    const std::string_view text(path);
    // Needs a leading slash and some character other than a slash: "/" and "//" fail, as does
    // "x/y"; "/home/x" passes.
    return text.size() > 1 && text.front() == '/' && text.find_first_not_of('/') != std::string_view::npos;
}

// The password database's home of the user running the game, when it has one.
std::optional<std::string> password_home()
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when there is no fixed limit, so 16384 bytes are used then.
    std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    // A failed call, no entry for the uid, or an entry without a home all give nothing.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
        return std::nullopt;
    return std::string(found->pw_dir);
}

} // namespace

std::optional<std::string> home_folder(const char* home_variable, const char* password_home)
{
    if (names_a_home(home_variable))
        return std::string(home_variable);
    if (names_a_home(password_home))
        return std::string(password_home);
    return std::nullopt;
}

bool settle_home()
{
    const char* variable = std::getenv("HOME");
    // A usable HOME is kept as it is, with no database lookup.
    if (names_a_home(variable))
        return true;
    const std::optional<std::string> from_database = password_home();
    // The variable has already failed the check here, so home_folder falls through to the
    // database's entry.
    const std::optional<std::string> home = home_folder(variable, from_database ? from_database->c_str() : nullptr);
    if (!home)
        return false;
    // Overwrite is 1, so a HOME that is set but unusable is replaced.
    return ::setenv("HOME", home->c_str(), 1) == 0;
}

bool home_is_known()
{
    return names_a_home(std::getenv("HOME"));
}

} // namespace fortaklya
