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
// A won bank that enters the online top ten, told on the table: the place, 1 to 10.
inline const QString kRecordPlace = QStringLiteral(QT_TRANSLATE_NOOP("texts", "Вы в горячей десятке: %1-е место"));
// The top ten keeps the rows last downloaded when a refresh fails: when they were downloaded.
inline const QString kTopTenStale = QStringLiteral(QT_TRANSLATE_NOOP("texts", "Не удалось обновить;\nданные от %1"));
// The row of the top ten that is this game's record, for a screen reader.
inline const QString kYourRecord = QStringLiteral(QT_TRANSLATE_NOOP("texts", "Ваш рекорд"));
// The player's own results on this machine.
inline const QString kOwnResults = QStringLiteral(QT_TRANSLATE_NOOP("texts", "Мои итоги"));
inline const QString kEraseOwnResults = QStringLiteral(QT_TRANSLATE_NOOP("texts", "Стереть все итоги?"));
// The name of a player who typed none.
inline const QString kAnonymous = QStringLiteral(QT_TRANSLATE_NOOP("texts", "Anonymous"));

} // namespace fortaklya::texts
