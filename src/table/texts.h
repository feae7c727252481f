/*
 * Holds the fixed Russian strings the table shows: the game's name, the stake hint, whose turn it
 * is, card and bank labels, the stake errors, the reshuffle notice and the outcome messages.
 */
#pragma once
// What the table says to the player.
#include <QString>

namespace fortaklya::texts {

inline const QString kGameName = QStringLiteral("Фортакля");
inline const QString kStakeHint = QStringLiteral("ставка");
inline const QString kBotGuesses = QStringLiteral("Угадывает бот");
inline const QString kPlayerGuesses = QStringLiteral("Угадывает игрок");
// Several strings end in a sign or a space, ready to have a number or value appended directly.
inline const QString kCardNumber = QStringLiteral("Карта №");
inline const QString kBank = QStringLiteral("Bank: ");
inline const QString kStakeNotPositive = QStringLiteral("Ставка не может быть равна или меньше нуля");
inline const QString kStakeOverBank = QStringLiteral("Ставка превышает Ваш банк");
inline const QString kReshuffle =
    QStringLiteral("Так как карты в колоде закончились, необходимо ее перетасовать");
inline const QString kPlayerHit = QStringLiteral("Поздравляем, Вы угадали карту!");
inline const QString kBotMissedAll = QStringLiteral("Поздравляю, Вы выиграли ");
inline const QString kLost = QStringLiteral("Вы проиграли, сударь");
inline const QString kYourBank = QStringLiteral(" Ваш банк: ");

} // namespace fortaklya::texts
