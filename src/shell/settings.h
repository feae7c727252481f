#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "core/language.h"

namespace fortaklya {

// The deployment settings: environment variables, overridden by options.
struct Settings {
    QString records_host;   // host[:port] of the records server
    double pause_scale = 1; // multiplies every pause of the turns; 0: no pauses
    std::optional<std::uint64_t> seed;
    // Where the player's preferences are kept: the desktop's usual place once parsed;
    // empty (a program built by hand, as in the tests) keeps none.
    QString preferences_file;
    // Where the table is kept across a quit, the same way: empty keeps none.
    QString kept_table_file;
    // Whether the player has a home folder. Without one nothing is kept: no preferences,
    // table, own results, unsent records or home records server.
    bool has_home = true;
    std::optional<double> scale; // the windows' zoom factor; unset: fitted to the screen
    // The locale's (core/language.h): the texts and the pictures with letters are in it.
    Language language = Language::russian;

    // Parses the environment and the command line. Handles --help and --version itself
    // (prints and returns nullopt with exit_code 0); a bad value gives nullopt, a message
    // in `error` and exit_code 2.
    static std::optional<Settings> parse(const QStringList& arguments, QString* error, int* exit_code);
};

// true when `host` is a bare host name or address with an optional port.
bool valid_records_host(const QString& host);

} // namespace fortaklya
