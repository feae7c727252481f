#pragma once
// The records file: ten names and scores as 20 fields, with ">*<" before, between and
// after them (21 separators).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/record_line.h"

namespace fortaklya {

inline constexpr std::u16string_view kRecordsSeparator = u">*<";
inline constexpr std::size_t kTopCount = 10;
// Longer texts are no records file (separator positions were 16-bit).
inline constexpr std::size_t kMaxRecordsText = 32767;

// One row of the ten as the file has it: a place nobody holds yet is an empty name and 0.
struct RecordsRow {
    std::u16string name;
    double score = 0;
    // The UTC day the row was stored, "YYYY-MM-DD", when the server said (record_dates.h).
    std::string date{};

    friend bool operator==(const RecordsRow&, const RecordsRow&) = default;
};

struct RecordsTable {
    std::array<RecordsRow, kTopCount> rows;

    // The score a record must beat to enter.
    double lowest_score() const { return rows.back().score; }
    friend bool operator==(const RecordsTable&, const RecordsTable&) = default;
};

// The reader: the first three characters count as the first separator whatever they
// are, each further one is searched for; fields are trimmed of blanks; text after the
// 21st separator is ignored. nullopt when the text has fewer than 21 separators in
// that chain or is longer than 32,767 characters.
std::optional<RecordsTable> read_records(std::u16string_view text);

// The file for up to ten entries, best first; padded with an empty name and 0.
std::u16string write_records(const std::vector<Record>& best);

// The tens the records server keeps beside one another: of the current UTC day, of the
// current ISO week and of all time (records.dat), each in the records file's format.
enum class Period {
    today,
    week,
    all_time
};
inline constexpr std::size_t kPeriodCount = 3;
// Best first: a place of all time says more than one of the week, which says more than today's.
inline constexpr std::array<Period, kPeriodCount> kPeriodsBestFirst{Period::all_time, Period::week, Period::today};
inline constexpr std::size_t index_of(Period period)
{
    return static_cast<std::size_t>(period);
}
// Where the ten of `period` is served.
std::string_view records_path(Period period);

// Of the tens known (nullopt where none is), the one whose tenth place scores least: a bank
// that enters none of the others may still enter it. nullptr when none is known.
const RecordsTable* lowest_ten(const std::array<std::optional<RecordsTable>, kPeriodCount>& tens);

// A row of the top ten as the window shows it: " 3. Name" and the score's digits. A place
// nobody holds yet (the file pads a short ten with an empty name and 0) shows nothing.
struct ShownRow {
    std::u16string name;
    std::string score;
};
ShownRow shown_row(const RecordsTable& table, std::size_t row);

} // namespace fortaklya
