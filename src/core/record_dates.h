#pragma once
// The dates of a records file's rows. They travel beside the file, in the header
// X-Fortaklya-Dates, so the file itself stays what every reader of records.dat reads: ten
// tokens separated by single blanks, one per row in order, the UTC date the row was stored
// (YYYY-MM-DD) or "-" for a place nobody holds. The server writes it, the game reads it.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/records_file.h"

namespace fortaklya {

inline constexpr std::string_view kRecordDatesHeader = "X-Fortaklya-Dates";

// The UTC date of a moment (seconds since the epoch) as YYYY-MM-DD.
std::string utc_date(std::int64_t seconds);

// The header's value for the dates of a ten, best first (seconds since the epoch); places
// past the last are "-".
std::string write_record_dates(const std::vector<std::int64_t>& stored_at);

// The dates read back, one per row ("" for "-"); nullopt for anything but ten tokens of a
// date or "-" separated by single blanks.
std::optional<std::array<std::string, kTopCount>> read_record_dates(std::string_view value);

} // namespace fortaklya
