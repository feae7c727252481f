#pragma once
// The texts the windows share, in one catalogue. Russian is the source language; each
// literal is marked for lupdate (context "texts"), so translating them is a
// matter of reading them through QCoreApplication::translate where they are shown.
#include <QString>
#include <QtGlobal>

namespace fortaklya::texts {

inline const QString kGameName = QStringLiteral(QT_TRANSLATE_NOOP("texts", "Фортакля"));
inline const QString kStakeHint = QStringLiteral(QT_TRANSLATE_NOOP("texts", "ставка"));
inline const QString kBotGuesses = QStringLiteral(QT_TRANSLATE_NOOP("texts", "Угадывает бот"));
inline const QString kPlayerGuesses = QStringLiteral(QT_TRANSLATE_NOOP("texts", "Угадывает игрок"));
inline const QString kCardNumber = QStringLiteral(QT_TRANSLATE_NOOP("texts", "Карта №"));
inline const QString kBank = QStringLiteral(QT_TRANSLATE_NOOP("texts", "Bank: "));
inline const QString kStakeNotPositive =
    QStringLiteral(QT_TRANSLATE_NOOP("texts", "Ставка не может быть равна или меньше нуля"));
inline const QString kStakeOverBank = QStringLiteral(QT_TRANSLATE_NOOP("texts", "Ставка превышает Ваш банк"));
inline const QString kReshuffle =
    QStringLiteral(QT_TRANSLATE_NOOP("texts", "Так как карты в колоде закончились, необходимо ее перетасовать"));
inline const QString kPlayerHit = QStringLiteral(QT_TRANSLATE_NOOP("texts", "Поздравляем, Вы угадали карту!"));
inline const QString kBotMissedAll = QStringLiteral(QT_TRANSLATE_NOOP("texts", "Поздравляю, Вы выиграли "));
inline const QString kLost = QStringLiteral(QT_TRANSLATE_NOOP("texts", "Вы проиграли, сударь"));
inline const QString kYourBank = QStringLiteral(QT_TRANSLATE_NOOP("texts", " Ваш банк: "));
// What the table tells a screen reader (and anyone reading the line under the bank).
inline const QString kBotNames = QStringLiteral(QT_TRANSLATE_NOOP("texts", "Бот называет: %1"));
inline const QString kPlayerNames = QStringLiteral(QT_TRANSLATE_NOOP("texts", "Вы назвали: %1"));
inline const QString kCardTurned = QStringLiteral(QT_TRANSLATE_NOOP("texts", "Открыта: %1"));
// The cards of the bet beside the big one, each named; a miss is named with this after it.
inline const QString kBetCards = QStringLiteral(QT_TRANSLATE_NOOP("texts", "Карты ставки"));
inline const QString kMissedSuffix = QStringLiteral(QT_TRANSLATE_NOOP("texts", ", мимо"));
// «Заморочки» → «Темп».
inline const QString kPace = QStringLiteral(QT_TRANSLATE_NOOP("texts", "Темп"));
inline const QString kPaceAsIs = QStringLiteral(QT_TRANSLATE_NOOP("texts", "Как есть"));
inline const QString kPaceBrisk = QStringLiteral(QT_TRANSLATE_NOOP("texts", "Живее"));
inline const QString kPaceQuick = QStringLiteral(QT_TRANSLATE_NOOP("texts", "Шустро"));
// The name of a player who typed none.
inline const QString kAnonymous = QStringLiteral(QT_TRANSLATE_NOOP("texts", "Anonymous"));

} // namespace fortaklya::texts
