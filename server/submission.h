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

// A record's id and its game's id: 128 bits as hex digits.
inline constexpr std::size_t kIdLength = 32;

struct Rejection {
    int status = 400;
    std::string reason; // one line, for the client and the log
};

struct Submission {
    RecordEntry entry;
    std::string id;   // 32 lower-case hex digits; empty when the client sent none
    std::string game; // likewise
};

// The fields newer clients append after the line. Only trailing "&id=" and "&game="
// with exactly 32 hex digits each (either order, each once) are split off; anything
// else stays part of the query, since older clients sent "&" in names unescaped.
// Upper-case digits are taken and turned to lower case: one record, one id.
struct TrailingFields {
    std::string_view rest; // the query without them
    std::string id;
    std::string game;
};
TrailingFields split_trailing_fields(std::string_view query);

// The raw value of Code in a query (nothing decoded), or nullopt when there is none.
// A query that begins with "Code=" hands over all the rest: older clients sent "&"
// in names unescaped.
std::optional<std::string_view> code_value(std::string_view query);

// The query after "?" as it arrived: the trailing id fields split off, Code
// percent-decoded to windows-1251 bytes, the record line read back. "+" stays a "+";
// the game escapes its blanks.
std::variant<Submission, Rejection> read_submission(std::string_view query);

} // namespace fortaklya::records
