#include "records/record_submissions.h"

#include "core/record_delivery.h"
#include "core/record_line.h"
#include "records/record_outbox.h"
#include "ui/state.h"

#include <utility>

namespace fortaklya {

RecordSubmissions::RecordSubmissions(ProgramState& main, RecordOutbox& outbox, QObject* parent)
    : QObject(parent), main_(main), outbox_(outbox)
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
    emit best_record_changed(game_records_.best());
}

void RecordSubmissions::set_lowest_known(double score)
{
    lowest_known_ = score;
}

void RecordSubmissions::submit_if_record(std::int64_t bank)
{
    // The bank and the name as they are now: the next bet may change the bank before
    // the top ten is read. Only a bank that could enter the last known top ten is worth a look.
    if (!may_enter_top_ten(bank, lowest_known_))
        return;
    // Every line the game sends starts with 1; a bank too wide for its columns would
    // break the line, and is not submitted.
    const std::optional<std::u16string> line = record_line(1, main_.player_name.toStdU16String(), bank);
    if (!line) {
        if (!std::exchange(told_too_large_, true))
            emit too_large_for_top_ten();
        return;
    }
    const QString id = outbox_.add_undecided(QString::fromStdU16String(*line), game_id_);
    auto parsed = parse_record_line(*line);
    if (!id.isEmpty() && std::holds_alternative<RecordEntry>(parsed))
        candidates_.insert(id, Candidate{game_id_, std::get<RecordEntry>(parsed), true});
}

void RecordSubmissions::record_decided(const QString& id, bool enters)
{
    const auto it = candidates_.constFind(id);
    if (it == candidates_.cend())
        return;
    const Candidate candidate = *it;
    candidates_.erase(it);
    // Records of a game given up with «Заново» tell nothing any more.
    const std::optional<RecordsTable>& table = outbox_.decided_against();
    if (candidate.game != game_id_ || !table)
        return;
    const std::optional<int> place = game_records_.decided(*table, candidate.entry, enters, candidate.first);
    emit best_record_changed(game_records_.best());
    if (place)
        emit record_place(*place);
}

void RecordSubmissions::decision_failed()
{
    // What is decided later, at a retry or the next start, is not told: the table has moved on.
    for (Candidate& candidate : candidates_)
        candidate.first = false;
}

} // namespace fortaklya
