/*
 * Words what the session tells for two places: the message window, where lines may break, and the
 * one-line status bar. A bet's result adds the bank after its headline. A game's end lists the
 * bets, the best bank and the time played. Each line of that summary is bound with non-breaking
 * spaces so that a number never wraps away from its word.
 */
#include "table/message_texts.h"

#include <QStringList>
#include <algorithm>

#include "core/numtext.h"
#include "ui/texts.h"

namespace fortaklya {

namespace {

QString headline(Tell what)
{
    switch (what) {
    case Tell::stake_not_positive: return texts::kStakeNotPositive;
    case Tell::stake_over_bank: return texts::kStakeOverBank;
    case Tell::reshuffle: return texts::kReshuffle;
    case Tell::player_hit: return texts::kPlayerHit;
    case Tell::bot_missed_all: return texts::kBotMissedAll;
    case Tell::lost: return texts::kLost;
    }
    // Reached only for a value outside the listed cases: the headline is then empty.
    return {};
}

QString bank_text(const Message& message)
{
    return texts::kYourBank + QString::fromStdString(plain_number_text(message.bank));
}

} // namespace

QString message_text(const Message& message)
{
    if (!tells_bank(message.what))
        return headline(message.what);
    // The bank goes on a line of its own, after a CRLF break.
    return headline(message.what) + QStringLiteral("\r\n") + bank_text(message);
}

QString message_line(const Message& message)
{
    // simplified() folds any line breaks in the headline into single spaces, so it fits on one
    // line.
    QString line = headline(message.what).simplified();
    if (!tells_bank(message.what))
        return line;
    // An empty headline gets no stop, so the line then begins with a space before the bank.
    if (!line.isEmpty() && !QStringLiteral(".!?").contains(line.back()))
        line += u'.';
    return line + u' ' + bank_text(message).simplified();
}

QString played_text(std::int64_t seconds)
{
    // A negative time counts as zero. For example, 125 seconds gives 2 minutes 5 seconds, and 3725
    // seconds gives 1 hour 2 minutes (3725 / 60 = 62, and 62 % 60 = 2).
    seconds = std::max<std::int64_t>(seconds, 0);
    if (seconds < 3600)
        return texts::kMinutesSeconds.tr().arg(seconds / 60).arg(seconds % 60);
    return texts::kHoursMinutes.tr().arg(seconds / 3600).arg(seconds / 60 % 60);
}

namespace {

QStringList summary_lines(const GameSummary& summary)
{
    QStringList lines{texts::kGameOverBets.tr().arg(summary.bets),
                      texts::kBestBank.tr().arg(QString::fromStdString(plain_number_text(summary.best_bank))),
                      texts::kGameOverTime.tr().arg(played_text(summary.seconds_played))};
    // Each a word group that never wraps: a number stays with its word.
    for (QString& line : lines)
        line.replace(u' ', QChar::Nbsp);
    return lines;
}

} // namespace

QString game_over_text(const GameSummary& summary)
{
    // The headline, the summary and the new-game hint are set apart by blank lines. The '&'
    // marking the menu's shortcut letter is dropped from «Заново».
    return QStringList{texts::kGameOver.tr(), summary_lines(summary).join(u'\n'),
                       texts::kGameOverNewGame.tr().arg(QString(texts::kNewGame).remove(u'&'))}
        .join(QStringLiteral("\n\n"));
}

QString game_over_line(const GameSummary& summary)
{
    return texts::kGameOver.tr() + QStringLiteral(". ") + summary_lines(summary).join(QStringLiteral(", ")) + u'.';
}

QString settled_text(std::int64_t change)
{
    // The minus sign, not a hyphen; nothing wraps between it and the number.
    const QString size = QString::fromStdString(plain_number_text(change < 0 ? -change : change));
    // A change of -40 reads "−40", and zero reads "+0".
    return texts::kSettledAtQuit.tr().arg((change < 0 ? QStringLiteral("\u2212") : QStringLiteral("+")) + size);
}

} // namespace fortaklya
