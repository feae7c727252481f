#include "records/player_results.h"

#include <QDateTime>
#include <QFile>

#include "files/shared_file.h"
#include "ui/logging.h"

namespace fortaklya {

namespace {

// Two hundred games take some 25 KB; a file far bigger is no results file of ours.
constexpr qint64 kLargestFile = 1024 * 1024;
constexpr int kLockWaitMs = 500;

} // namespace

PlayerResults::PlayerResults(QString path, QObject* parent) : QObject(parent), path_(std::move(path)) {}

OwnResults PlayerResults::read_file()
{
    const SharedFileBytes read = read_shared_file(path_, kLargestFile);
    ReadOwnResults parsed = read_own_results(std::string_view(read.bytes.constData(), std::size_t(read.bytes.size())));
    if (!read.readable || read.too_large || parsed.damaged) {
        qCWarning(records_log, "the results file %s was damaged; kept %d game(s) of it", qPrintable(path_),
                  parsed.results.totals().games);
        set_aside_damaged_file(path_);
        // Padding or junk after good lines keeps the good lines; a file that could not be
        // read has none.
        if (!read.readable)
            parsed.results = OwnResults();
    }
    return std::move(parsed.results);
}

void PlayerResults::load()
{
    update(false);
}

void PlayerResults::count_bet(const QString& game, const QString& name, bool players_turn, bool won, qint64 bank)
{
    unwritten_.push_back(Bet{game.toStdString(), name.toStdU16String(), players_turn ? Side::player : Side::bot, won,
                             bank, QDateTime::currentSecsSinceEpoch()});
    update(false);
}

void PlayerResults::reset()
{
    unwritten_.clear();
    update(true);
}

void PlayerResults::update(bool wipe)
{
    if (wipe) {
        wipe_unwritten_ = true;
        written_ = OwnResults();
    }
    const auto with_unwritten = [this](OwnResults results) {
        for (const Bet& bet : unwritten_)
            results.count_bet(bet.game, bet.name, bet.side, bet.won, bet.bank, bet.at);
        return results;
    };
    bool written = false;
    if (!path_.isEmpty()) {
        const SharedFileLock lock(path_, kLockWaitMs);
        if (lock.locked()) {
            OwnResults results = with_unwritten(wipe_unwritten_ ? OwnResults() : read_file());
            results.fold_old(QDateTime::currentSecsSinceEpoch());
            const std::string text = write_own_results(results);
            written = write_shared_file(path_, QByteArray(text.data(), qsizetype(text.size())));
            if (written) {
                written_ = std::move(results);
                unwritten_.clear();
                wipe_unwritten_ = false;
            }
        }
        if (!written)
            qCWarning(records_log, "cannot write the results file %s; the results wait in memory", qPrintable(path_));
    }
    // What the file held when it was last written, and what it still lacks.
    results_ = with_unwritten(written_);
    emit changed();
}

} // namespace fortaklya
