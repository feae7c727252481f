#pragma once
// Where a won bank stands in the online top ten, and which row of it is the game's own.
// The records file names no games: a game knows its row by the name and score of the best
// record it had accepted.
#include <cstdint>
#include <optional>

#include "core/record_line.h"
#include "core/records_file.h"

namespace fortaklya {

// The first row whose name and score are `own`'s (names compared without the blanks
// around them, as the file's reader trims them).
std::optional<std::size_t> own_row(const RecordsTable& table, const Record& own);

// The place `bank` takes: 1 + the rows scoring at least as much, the game's own row left
// out (the server replaces it with the better bank).
int place_in_top_ten(const RecordsTable& table, std::int64_t bank, const std::optional<Record>& own);

// One game's records as they are decided, and what the player is told of them.
class GameRecords {
public:
    // A new game: nothing of it has entered the top ten yet.
    void new_game() { best_.reset(); }

    // One of this game's records was compared with `table`: whether it `enters`, and whether
    // this was its first comparison. The place to tell the player: only for a record decided
    // at once that enters and beats the game's best record so far.
    std::optional<int> decided(const RecordsTable& table, const Record& record, bool enters, bool first);

    // The game's best record that entered the top ten.
    const std::optional<Record>& best() const { return best_; }

private:
    std::optional<Record> best_;
};

} // namespace fortaklya
