#include "records/record_submissions.h"

#include "core/record_delivery.h"
#include "core/record_line.h"
#include "records/record_outbox.h"
#include "records/top_ten.h"

#include <utility>

namespace fortaklya {

RecordSubmissions::RecordSubmissions(RecordOutbox& outbox, const TopTen& top_ten, QObject* parent)
    : QObject(parent), outbox_(outbox), top_ten_(top_ten)
{
    connect(&outbox_, &RecordOutbox::decided, this, &RecordSubmissions::record_decided);
    connect(&outbox_, &RecordOutbox::decision_ended, this, [this](bool table_read) {
        if (!table_read)
            decision_failed();
        emit decided();
    });
}

void RecordSubmissions::set_game(const QString& game_id)
{
    game_id_ = game_id;
    game_records_.new_game();
    emit own_records_changed(game_records_.best());
}

void RecordSubmissions::set_lowest_known(double score)
{
    lowest_known_ = score;
}

void RecordSubmissions::submit_if_record(const QString& name, std::int64_t bank, const QString& game_id)
{
    // The bank and the name as they are now: the next bet may change the bank before
    // the top ten is read. Only a bank that could enter the last known top ten is worth a look.
    if (!may_enter_top_ten(bank, lowest_known_))
        return;
    // A bank too wide for its columns would break the line, and is not submitted; that is
    // said once.
    std::optional<Record> record = won_record(name.toStdU16String(), bank);
    if (!record) {
        if (!record_line(1, name.toStdU16String(), bank) && !std::exchange(told_too_large_, true))
            emit too_large_for_top_ten();
        return;
    }
    record->game_id = game_id.toStdString();
    const QString id = outbox_.add_undecided(*record);
    if (!id.isEmpty())
        candidates_.insert(id, Candidate{std::move(*record), true});
}

void RecordSubmissions::record_decided(const QString& id, bool enters)
{
    const auto it = candidates_.constFind(id);
    if (it == candidates_.cend())
        return;
    const Candidate candidate = *it;
    candidates_.erase(it);
    // Records of a game given up with «Заново» tell nothing any more.
    if (QString::fromStdString(candidate.record.game_id) != game_id_)
        return;
    // The tens it was decided against are the top ten's, read just now.
    std::array<std::optional<RecordsTable>, kPeriodCount> tens;
    for (Period period : kPeriodsBestFirst)
        tens[index_of(period)] = top_ten_.table(period);
    const std::optional<TenPlace> told = game_records_.decided(tens, candidate.record, enters, candidate.first);
    emit own_records_changed(game_records_.best());
    if (told)
        emit record_place(told->period, told->place);
}

void RecordSubmissions::decision_failed()
{
    // What is decided later, at a retry or the next start, is not told: the table has moved on.
    for (Candidate& candidate : candidates_)
        candidate.first = false;
}

} // namespace fortaklya
