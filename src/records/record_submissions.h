#pragma once
#include <QHash>
#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>

#include "core/record_place.h"

namespace fortaklya {

class RecordOutbox;
class TopTen;

// The records this run submits: a won bank that may enter a top ten goes to the outbox,
// under the game it was won in; when the outbox decides it, the place it takes in the best
// ten of a period it enters (top_ten's) is told (record_place) if the game's table is still
// the one it was won at.
class RecordSubmissions : public QObject {
    Q_OBJECT
public:
    RecordSubmissions(RecordOutbox& outbox, const TopTen& top_ten, QObject* parent = nullptr);

    // A bet was won by `name`, leaving `bank`, in the game `game_id` (as Session::bet_ended
    // says): a bank that may enter the top ten goes to the outbox, which keeps it at once and
    // sends it when a fresh top ten shows that it enters.
    void submit_if_record(const QString& name, std::int64_t bank, const QString& game_id);
    // A game begins (the first table, every new game): nothing of it has entered the top ten,
    // and records of the game before tell nothing any more.
    void set_game(const QString& game_id);
    const QString& game_id() const { return game_id_; }
    // The lowest score of the last top ten read: a bank below it is no record.
    void set_lowest_known(double score);
    // This game's best records that entered the tens of each period.
    OwnRecords own_records() const { return game_records_.best(); }

signals:
    // The outbox has compared its waiting records with a fresh top ten, or found that it
    // could not be read (they wait then).
    void decided();
    // A bank of this game has entered the ten of `period` at `place` (1 to 10), as soon as
    // it was decided: the table tells the player.
    void record_place(Period period, int place);
    // The game's best records that entered the tens have changed (none at a new game).
    void own_records_changed(const OwnRecords& records);
    // A won bank has more digits than a record line holds: it goes on playing, but never
    // to the top ten. Said once in a run.
    void too_large_for_top_ten();

private:
    void record_decided(const QString& id, bool enters);
    void decision_failed();

    RecordOutbox& outbox_;
    const TopTen& top_ten_;
    double lowest_known_ = 0;
    bool told_too_large_ = false;
    QString game_id_;
    // This game's records that entered the tens, and the best of them in each.
    GameRecordsInTens game_records_;
    // Records won in this run, until they are decided.
    struct Candidate {
        Record record;
        bool first = true; // not yet through a decision that could not read the top ten
    };
    QHash<QString, Candidate> candidates_;
};

} // namespace fortaklya
