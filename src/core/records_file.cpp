/*
 * Reads and writes the records file of ten name-and-score rows and serves the three period tens.
 * read_records finds the chain of 21 separators and fills the rows field by field; write_records
 * writes the same layout back, padding short lists; records_path, lowest_ten and shown_row pick a
 * ten's address, the easiest ten to enter and a row's shown text.
 */
#include "core/records_file.h"

#include "core/cp1251.h"
#include "core/numtext.h"

namespace fortaklya {

namespace {

std::u16string_view trim_blanks(std::u16string_view s)
{
    std::size_t first = s.find_first_not_of(u' ');
    if (first == std::u16string_view::npos)
        return {};
    std::size_t last = s.find_last_not_of(u' ');
    return s.substr(first, last - first + 1);
}

} // namespace

std::optional<RecordsTable> read_records(std::u16string_view text)
{
    constexpr std::size_t kSeparators = 2 * kTopCount + 1;
    // Text shorter than one separator cannot hold even the first, and over 32,767 characters is
    // refused outright.
    if (text.size() > kMaxRecordsText || text.size() < kRecordsSeparator.size())
        return std::nullopt;

    std::array<std::size_t, kSeparators> at{};
    at[0] = 0;
    for (std::size_t k = 1; k < kSeparators; ++k) {
        // Each search starts after the previous separator's three characters, so separators never
        // overlap and an empty field between two is allowed.
        std::size_t found = text.find(kRecordsSeparator, at[k - 1] + kRecordsSeparator.size());
        if (found == std::u16string_view::npos)
            return std::nullopt;
        at[k] = found;
    }

    RecordsTable table;
    for (std::size_t k = 0; k + 1 < kSeparators; ++k) {
        std::size_t start = at[k] + kRecordsSeparator.size();
        std::u16string_view field = trim_blanks(text.substr(start, at[k + 1] - start));
        // Fields alternate name, score: field 0 is row 0's name, field 1 its score, field 19 row
        // 9's score.
        if (k % 2 == 0)
            table.rows[k / 2].name = std::u16string(field);
        else
            table.rows[k / 2].score = number_scan(encode_utf8(field));
    }
    return table;
}

std::u16string write_records(const std::vector<Record>& best)
{
    std::u16string out(kRecordsSeparator);
    for (std::size_t i = 0; i < kTopCount; ++i) {
        // Entries past the tenth are not written; a short list is padded with an empty name and
        // "0", keeping 21 separators.
        if (i < best.size()) {
            out += best[i].name;
            out += kRecordsSeparator;
            std::string score = plain_number_text(best[i].score);
            out.append(score.begin(), score.end());
        } else {
            out += kRecordsSeparator;
            out += u'0';
        }
        out += kRecordsSeparator;
    }
    return out;
}

std::string_view records_path(Period period)
{
    switch (period) {
    case Period::today: return kRecordsTodayPath;
    case Period::week: return kRecordsWeekPath;
    case Period::all_time: break;
    }
    // all_time, and any value outside the enum, maps to the all-time file.
    return kRecordsPath;
}

const RecordsTable* lowest_ten(const std::array<std::optional<RecordsTable>, kPeriodCount>& tens)
{
    const RecordsTable* lowest = nullptr;
    for (const std::optional<RecordsTable>& ten : tens)
        if (ten && (!lowest || ten->lowest_score() < lowest->lowest_score()))
            lowest = &*ten;
    return lowest;
}

ShownRow shown_row(const RecordsTable& table, std::size_t row)
{
    const RecordsRow& at = table.rows[row];
    // Only a padded place shows nothing; a named row scoring 0 still shows.
    if (at.name.empty() && at.score == 0)
        return {};
    // row must be below 10; places count from 1.
    const std::string place = number_text(static_cast<std::int64_t>(row) + 1) + ". ";
    return {std::u16string(place.begin(), place.end()) + at.name, score_text(at.score)};
}

} // namespace fortaklya
