#pragma once
#include <QObject>
#include <QString>
#include <vector>

#include "core/own_results.h"

namespace fortaklya {

// The player's own results («Мои итоги»), kept in a file of the player's data folder and
// shared by every game under one home: each bet is added under the file's lock to what the
// file holds then, to the entry of its own game only, so two games side by side both count.
// A damaged file is set aside and replaced; a file that cannot be written leaves the bets
// waiting in memory, added at the next write that succeeds.
class PlayerResults : public QObject {
    Q_OBJECT
public:
    // An empty path keeps the results in memory only.
    explicit PlayerResults(QString path, QObject* parent = nullptr);

    // Reads the file as it is now (other games may have written it since).
    void load();
    // A bet of `game` ended, in the player's turn or the bot's, leaving `bank`.
    void count_bet(const QString& game, const QString& name, bool players_turn, bool won, qint64 bank);
    // Erases every result, of every game.
    void reset();

    const OwnResults& results() const { return results_; }
    QString path() const { return path_; }

signals:
    void changed();

private:
    struct Bet {
        std::string game;
        std::u16string name;
        Side side;
        bool won;
        std::int64_t bank;
        std::int64_t at;
    };
    // Reads the file, adds the bets still to be written, writes it back; `wipe` starts
    // from nothing instead. The results shown are what came of it, written or not.
    void update(bool wipe);
    OwnResults read_file();

    QString path_;
    OwnResults written_; // as the file held it after the last write
    OwnResults results_; // and with the bets not yet written
    std::vector<Bet> unwritten_;
    bool wipe_unwritten_ = false;
};

} // namespace fortaklya
