#pragma once
// The save request: the query after the save address's "?" that carries a won record to
// the records server. The game writes it and the server reads it, both through here.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/record_line.h"

namespace fortaklya {

// A record line is 62 characters, at most 186 escaped; anything far longer is no
// result, and refusing it early keeps junk out of the decoder.
inline constexpr std::size_t kMaxSaveQuery = 2048;

// "Code=" and the record line's windows-1251 bytes, every one escaped, so the line reads
// back exactly whatever the name holds ("#", "&", "+", "%"...); then "&id=<id>" and
// "&game=<game>" when given (a game only with an id). Older servers read the whole query
// as the line's field and stop at its end, so the ids go after it.
std::string save_query(std::u16string_view line, std::string_view id = {}, std::string_view game = {});
// The save request of `record`, with its ids when `with_ids`; nullopt when its bank does not
// fit the line.
std::optional<std::string> save_query(const Record& record, bool with_ids = true);

// What a save request carries, as read.
struct SaveRequest {
    Record entry;
    std::string id;   // 32 lower-case hex digits; empty when the client sent none
    std::string game; // likewise
};

// Why a query is no save request: the 4xx status the records server answers with and a
// one-line reason, for the client and the log.
struct SaveRequestFault {
    int status = 400;
    std::string reason;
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

// The query as it arrived: the trailing id fields split off, Code percent-decoded to
// windows-1251 bytes, the record line read back. "+" stays a "+"; the game escapes its
// blanks.
std::variant<SaveRequest, SaveRequestFault> read_save_query(std::string_view query);

} // namespace fortaklya
