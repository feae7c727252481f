#include "table/message_texts.h"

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
    return headline(message.what) + QStringLiteral("\r\n") + bank_text(message);
}

QString message_line(const Message& message)
{
    QString line = headline(message.what).simplified();
    if (!tells_bank(message.what))
        return line;
    if (!line.isEmpty() && !QStringLiteral(".!?").contains(line.back()))
        line += u'.';
    return line + u' ' + bank_text(message).simplified();
}

} // namespace fortaklya
