#pragma once
// The record line a finished result travels in, the save address around it, and the
// encodings that put it on the wire. The records server reads the same line back.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/record.h"

namespace fortaklya {

// The records server's port unless told otherwise, named once by the build (CMakeLists.txt);
// FORTAKLYA_RECORDS_PORT_TEXT is the same number as a literal, for texts put together at compile time.
inline constexpr int kRecordsPort = FORTAKLYA_RECORDS_PORT;

inline constexpr std::string_view kRecordsPath = "/games/tesmora/fortaklya/internet/one/records.dat";
// Beside it, in its format: the ten best of the current UTC day, and of the current ISO
// week (from Monday 00:00 UTC). Older servers answer 404.
inline constexpr std::string_view kRecordsTodayPath = "/games/tesmora/fortaklya/internet/one/records-today.dat";
inline constexpr std::string_view kRecordsWeekPath = "/games/tesmora/fortaklya/internet/one/records-week.dat";
inline constexpr std::string_view kSavePath = "/games/tesmora/fortaklya/game_save.php";

inline constexpr std::size_t kRecordLineLength = 62;
inline constexpr std::size_t kNameWidth = 50;
inline constexpr std::size_t kBankWidth = 10;

// The name as it fits the line: its first 50 UTF-16 units, never half a surrogate pair.
std::u16string record_name(std::u16string_view name);

// " 1", the name (characters outside windows-1251 as "?") right-aligned in 50 columns, the bank's number text
// right-aligned in 10 (a ten-digit bank without its sign's blank, filling them). nullopt for a bank of more
// than ten digits.
std::optional<std::u16string> record_line(int record_mark, std::u16string_view name, std::int64_t bank);

// Every byte percent-encoded except the unreserved ASCII characters (A-Z a-z 0-9 - . _ ~).
std::string percent_encode(std::string_view bytes);
// "%XX" escapes decoded (a "+" stays a "+"); nullopt for a broken escape.
std::optional<std::string> percent_decode(std::string_view text);

// The record a won bank makes under `name`, its name as the record line carries it (characters
// outside windows-1251 as "?", cut to 50 columns, no blanks before it), no ids yet. nullopt
// when no line could carry it: the bank too wide, or a name the records server would refuse.
std::optional<Record> won_record(std::u16string_view name, std::int64_t bank);

// The record line of `record` (mark " 1"); nullopt when its bank does not fit.
std::optional<std::u16string> record_line(const Record& record);

// Reads a record line back: 62 characters, " 1", a right-aligned name without control
// characters or the records file's separator, a right-aligned positive whole score of up to
// ten digits (ten fill the field).
// On a fault the reason, in one line. The record has no ids: they travel beside the line.
std::variant<Record, std::string> parse_record_line(std::u16string_view line);

} // namespace fortaklya
