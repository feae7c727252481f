#pragma once
// The player's home folder, under which the desktop's usual places (and so everything the
// game keeps) lie.
#include <optional>
#include <string>

namespace fortaklya {

// The home: `home_variable` (HOME) when it names one, else `password_home` (the password
// database's entry for the user); nullopt when neither does. A relative path or the root
// is no home: its .local and .config would be nobody's.
std::optional<std::string> home_folder(const char* home_variable, const char* password_home);

// Sets HOME from the password database when it names none, so every folder of the desktop
// (Qt's, the sound server's) is the player's. False when there is no home at all: then the
// game keeps nothing.
bool settle_home();

// Whether HOME names a home now.
bool home_is_known();

} // namespace fortaklya
