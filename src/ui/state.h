#pragma once
// The program-wide values the windows share: one instance, owned by the program object
// and handed to whoever needs it.
#include <QString>
#include <cstdint>

namespace fortaklya {

// Program-wide values. Money is kept in exact whole numbers.
struct ProgramState {
    std::int16_t track_prev = 0;   // music track opened last
    std::int16_t track_cur = 0;    // music track being chosen and played
    std::int16_t record_mark = 0;  // the record line's first field, always 1 once set
    QString player_name;           // as entered, or "Anonymous"
    std::int64_t bank = 0;         // the player's bank, which is the score
    double record_min = 0;         // lowest score of the last downloaded top ten; 0 if none

    QString program_folder;        // where the pictures, sounds and music are
    QString resource(const QString& relative) const { return program_folder + u'/' + relative; }
};

} // namespace fortaklya
