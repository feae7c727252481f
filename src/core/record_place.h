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

// The game's best record in each ten of a period, by index_of(period).
using OwnRecords = std::array<std::optional<Record>, kPeriodCount>;

// Where a record's place is told: the best period whose ten it entered, and the place there.
struct TenPlace {
    Period period = Period::all_time;
    int place = 0;
    friend bool operator==(const TenPlace&, const TenPlace&) = default;
};

// One game's records in the tens of each period the server keeps.
class GameRecordsInTens {
public:
    void new_game();
    // One of this game's records was decided against `tens` (nullopt where a ten is not
    // known): whether it `enters` the ten it was decided against, and whether that was its
    // first comparison. The place to tell: in the best period whose ten it enters and where it
    // beats the game's best so far, only for a record decided at once.
    std::optional<TenPlace> decided(const std::array<std::optional<RecordsTable>, kPeriodCount>& tens,
                                    const Record& record, bool enters, bool first);
    OwnRecords best() const;

private:
    std::array<GameRecords, kPeriodCount> in_ten_;
};

} // namespace fortaklya
