/*
 * Works out the place a won bank takes in a fetched top ten, leaving out the game's own earlier
 * row. GameRecordsInTens keeps one GameRecords per period and passes each decided record to all of
 * them, best period first; each one updates its best and hands back a place only for a first
 * comparison. new_game clears every period.
 */
#include "core/record_place.h"

#include <string_view>

#include "core/record_delivery.h"

namespace fortaklya {

namespace {

std::u16string_view trimmed(std::u16string_view s)
{
    const std::size_t first = s.find_first_not_of(u' ');
    if (first == std::u16string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(u' ') - first + 1);
}

} // namespace

std::optional<std::size_t> own_row(const RecordsTable& table, const Record& own)
{
    for (std::size_t i = 0; i < kTopCount; ++i)
        if (table.rows[i].score == static_cast<double>(own.score) && trimmed(table.rows[i].name) == trimmed(own.name))
            return i;
    return std::nullopt;
}

int place_in_top_ten(const RecordsTable& table, std::int64_t bank, const std::optional<Record>& own)
{
    const std::optional<std::size_t> left_out = own ? own_row(table, *own) : std::nullopt;
    int place = 1;
    for (std::size_t i = 0; i < kTopCount; ++i)
        if (i != left_out && table.rows[i].score >= static_cast<double>(bank))
            ++place;
    return place;
}

std::optional<int> GameRecords::decided(const RecordsTable& table, const Record& record, bool enters, bool first)
{
    // A lower bank of the same game changes nothing on the server: its row keeps the best.
    if (!enters || (best_ && record.score <= best_->score))
        return std::nullopt;
    // The place is counted against the previous best before it is replaced, so the game's older
    // row is the one left out.
    const int place = place_in_top_ten(table, record.score, best_);
    // best_ moves on even when no place is told, so later records of this game compare with it.
    best_ = record;
    if (!first)
        return std::nullopt;
    return place;
}

void GameRecordsInTens::new_game()
{
    for (GameRecords& records : in_ten_)
        records.new_game();
}

std::optional<TenPlace> GameRecordsInTens::decided(const std::array<std::optional<RecordsTable>, kPeriodCount>& tens,
                                                   const Record& record, bool enters, bool first)
{
    std::optional<TenPlace> told;
    for (Period period : kPeriodsBestFirst) {
        const std::optional<RecordsTable>& ten = tens[index_of(period)];
        if (!ten)
            continue;
        // A record decided to go out enters each ten it beats the tenth of.
        const bool enters_this = enters && decide_records(*ten, {record.score}).front();
        const std::optional<int> place = in_ten_[index_of(period)].decided(*ten, record, enters_this, first);
        // Periods run best first, so the first place found is the one told; later periods are
        // still updated.
        if (place && !told)
            told = TenPlace{period, *place};
    }
    return told;
}

OwnRecords GameRecordsInTens::best() const
{
    OwnRecords best;
    for (std::size_t i = 0; i < kPeriodCount; ++i)
        best[i] = in_ten_[i].best();
    return best;
}

} // namespace fortaklya
