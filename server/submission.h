#pragma once
// Reading a submitted result out of the save address's raw query.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/record_line.h"

namespace fortaklya::records {

// A record line is 62 characters, at most 186 escaped; anything far longer is no
// result, and refusing it early keeps junk out of the decoder.
inline constexpr std::size_t kMaxSaveQuery = 2048;

struct Rejection {
    int status = 400;
    std::string reason; // one line, for the client and the log
};

// The raw value of Code in a query (nothing decoded), or nullopt when there is none.
// A query that begins with "Code=" hands over all the rest: older clients sent "&"
// in names unescaped, and the game never sends a second parameter.
std::optional<std::string_view> code_value(std::string_view query);

// The query after "?" as it arrived: Code percent-decoded to windows-1251 bytes, the
// record line read back. "+" stays a "+"; the game escapes its blanks.
std::variant<RecordEntry, Rejection> read_submission(std::string_view query);

} // namespace fortaklya::records
