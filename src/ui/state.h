#pragma once
// The program-wide values the windows share: one instance, owned by the program object
// and handed to whoever needs it.
#include <QString>

#include "core/language.h"

namespace fortaklya {

// Program-wide values. The bank, the player and the game's id are the session's, the
// tracks the music's and the records threshold the records'.
struct ProgramState {
    QString program_folder; // where the pictures, sounds and music are
    // The player's language: the court cards' letters and the logo are drawn in it.
    Language language = Language::russian;
    QString resource(const QString& relative) const { return program_folder + u'/' + relative; }
};

} // namespace fortaklya
