#pragma once
// Every text the windows show, in one catalogue. Russian is the source language; each
// literal is marked for lupdate in the context "Fortaklya" and read through
// QCoreApplication::translate where it is shown, so the player's language is the one of
// the translator installed at start (ui/translation.h). Without one, the Russian shows.
#include <QCoreApplication>
#include <QString>
#include <QtGlobal>

#include "core/deck.h"

namespace fortaklya::texts {

// A text of the catalogue: its Russian source, shown in the player's language.
class Text {
public:
    // `disambiguation` tells apart two uses of one source that other languages may say
    // differently.
    constexpr explicit Text(const char* source, const char* disambiguation = nullptr)
        : source_(source), disambiguation_(disambiguation)
    {}
    // The text as the player reads it.
    QString tr() const { return QCoreApplication::translate("Fortaklya", source_, disambiguation_); }
    operator QString() const { return tr(); }
    const char* source() const { return source_; }

private:
    const char* source_;
    const char* disambiguation_;
};

// A text with a count in it (%n), in the plural form the count takes in the player's
// language.
class CountedText {
public:
    constexpr explicit CountedText(const char* source) : source_(source) {}
    QString tr(int count) const { return QCoreApplication::translate("Fortaklya", source_, nullptr, count); }

private:
    const char* source_;
};

// Every window.
inline constexpr Text kGameName{QT_TRANSLATE_NOOP("Fortaklya", "Фортакля")};
inline constexpr Text kClose{QT_TRANSLATE_NOOP("Fortaklya", "Тыц")};
// The name of a player who typed none: a name as it is sent with a record, the same in
// every language.
inline const QString kAnonymous = QStringLiteral("Anonymous");

// The start window.
inline constexpr Text kNameHint{QT_TRANSLATE_NOOP("Fortaklya", "Введите имя")};
inline constexpr Text kPlayerName{QT_TRANSLATE_NOOP("Fortaklya", "Имя игрока")};
inline constexpr Text kGo{QT_TRANSLATE_NOOP("Fortaklya", "Поехали!")};
// Under the name box, when a key was refused: %1 is the longest name.
inline constexpr Text kNameTooLong{QT_TRANSLATE_NOOP("Fortaklya", "Имя не длиннее %1 знаков")};
inline constexpr Text kNameCharacterRefused{QT_TRANSLATE_NOOP("Fortaklya", "Этого знака нет в таблице рекордов")};
// Under the name box when the last game's table was kept: %1 is its bank.
inline constexpr Text kTableKept{QT_TRANSLATE_NOOP("Fortaklya", "Стол сохранен: банк %1")};
inline constexpr Text kStartAfresh{QT_TRANSLATE_NOOP("Fortaklya", "Начать заново")};
inline constexpr Text kStartAfreshTip{
    QT_TRANSLATE_NOOP("Fortaklya", "Не садиться за сохраненный стол, а начать новую игру с банком %1")};

// The table.
inline constexpr Text kStakeHint{QT_TRANSLATE_NOOP("Fortaklya", "ставка")};
inline constexpr Text kBotGuesses{QT_TRANSLATE_NOOP("Fortaklya", "Угадывает бот")};
inline constexpr Text kPlayerGuesses{QT_TRANSLATE_NOOP("Fortaklya", "Угадывает игрок")};
inline constexpr Text kBotsTurn{QT_TRANSLATE_NOOP("Fortaklya", "Ход Компьютера")};
inline constexpr Text kCardNumber{QT_TRANSLATE_NOOP("Fortaklya", "Карта №")};
inline constexpr Text kFirstCard{QT_TRANSLATE_NOOP("Fortaklya", "Карта № 1")};
inline constexpr Text kBank{QT_TRANSLATE_NOOP("Fortaklya", "Bank: ")};
inline constexpr Text kBankSample{QT_TRANSLATE_NOOP("Fortaklya", "Bank: 1234")};
inline constexpr Text kLetsPlay{QT_TRANSLATE_NOOP("Fortaklya", "Let's Play")};
inline constexpr Text kNamedCard{QT_TRANSLATE_NOOP("Fortaklya", "Названная карта")};
inline constexpr Text kWhoseTurn{QT_TRANSLATE_NOOP("Fortaklya", "Чей ход")};
inline constexpr Text kAttemptNumber{QT_TRANSLATE_NOOP("Fortaklya", "Номер попытки")};
inline constexpr Text kStake{QT_TRANSLATE_NOOP("Fortaklya", "Ставка")};
inline constexpr Text kStakeBoxKeys{
    QT_TRANSLATE_NOOP("Fortaklya", "Enter нажимает «okay», а в ход игрока ведет к кнопкам значений")};
inline constexpr Text kOkay{QT_TRANSLATE_NOOP("Fortaklya", "okay")};
inline constexpr Text kOkayKey{QT_TRANSLATE_NOOP("Fortaklya", "Клавиша Enter в поле ставки")};
inline constexpr Text kNewGame{QT_TRANSLATE_NOOP("Fortaklya", "Заново")};
// The same command in the menu, which has room for the longer English.
inline constexpr Text kNewGameItem QT_TRANSLATE_NOOP3("Fortaklya", "&Заново", "menu item");
// %1 is the starting bank.
inline constexpr Text kNewGameWithBank{QT_TRANSLATE_NOOP("Fortaklya", "Начать новую игру с банком %1")};
inline constexpr Text kBankBox{QT_TRANSLATE_NOOP("Fortaklya", "Банк")};
// The values 2 to 13 by name, as a guess announces them.
inline constexpr Text kNamedValues[12] = {
    Text{QT_TRANSLATE_NOOP("Fortaklya", "Двойка")},    Text{QT_TRANSLATE_NOOP("Fortaklya", "Тройка")},
    Text{QT_TRANSLATE_NOOP("Fortaklya", "Четверка")},  Text{QT_TRANSLATE_NOOP("Fortaklya", "Пятерка")},
    Text{QT_TRANSLATE_NOOP("Fortaklya", "Шестерка")},  Text{QT_TRANSLATE_NOOP("Fortaklya", "Семерка")},
    Text{QT_TRANSLATE_NOOP("Fortaklya", "Восьмерка")}, Text{QT_TRANSLATE_NOOP("Fortaklya", "Девятка")},
    Text{QT_TRANSLATE_NOOP("Fortaklya", "Десятка")},   Text{QT_TRANSLATE_NOOP("Fortaklya", "Валет")},
    Text{QT_TRANSLATE_NOOP("Fortaklya", "Дама")},      Text{QT_TRANSLATE_NOOP("Fortaklya", "Король")},
};
// The values 2 to 13 as a card's name says them, which a screen reader reads and the status
// line shows; spelt with е as the announcement over the card is (and every text of ours).
inline constexpr Text kValueNames[12] = {
    Text QT_TRANSLATE_NOOP3("Fortaklya", "Двойка", "card name"),
    Text QT_TRANSLATE_NOOP3("Fortaklya", "Тройка", "card name"),
    Text QT_TRANSLATE_NOOP3("Fortaklya", "Четверка", "card name"),
    Text QT_TRANSLATE_NOOP3("Fortaklya", "Пятерка", "card name"),
    Text QT_TRANSLATE_NOOP3("Fortaklya", "Шестерка", "card name"),
    Text QT_TRANSLATE_NOOP3("Fortaklya", "Семерка", "card name"),
    Text QT_TRANSLATE_NOOP3("Fortaklya", "Восьмерка", "card name"),
    Text QT_TRANSLATE_NOOP3("Fortaklya", "Девятка", "card name"),
    Text QT_TRANSLATE_NOOP3("Fortaklya", "Десятка", "card name"),
    Text QT_TRANSLATE_NOOP3("Fortaklya", "Валет", "card name"),
    Text QT_TRANSLATE_NOOP3("Fortaklya", "Дама", "card name"),
    Text QT_TRANSLATE_NOOP3("Fortaklya", "Король", "card name"),
};
// A card's suit, after its value («Дама пик»): 1 spades, 2 clubs, 3 hearts, 4 diamonds.
inline constexpr Text kSuitNames[4] = {
    Text{QT_TRANSLATE_NOOP("Fortaklya", "пик")},
    Text{QT_TRANSLATE_NOOP("Fortaklya", "треф")},
    Text{QT_TRANSLATE_NOOP("Fortaklya", "червей")},
    Text{QT_TRANSLATE_NOOP("Fortaklya", "бубен")},
};
// A card shown face down.
inline constexpr Text kBackName{QT_TRANSLATE_NOOP("Fortaklya", "Рубашка")};
// The captions of the jack's, the queen's and the king's value buttons (the others are
// digits): narrow buttons.
inline constexpr Text kFaceButtons[3] = {
    Text QT_TRANSLATE_NOOP3("Fortaklya", "Валет", "value button"),
    Text QT_TRANSLATE_NOOP3("Fortaklya", "Дама", "value button"),
    Text QT_TRANSLATE_NOOP3("Fortaklya", "Король", "value button"),
};
// A value button's keys: one key (%1), or the jack's, the queen's and the king's two.
inline constexpr Text kOneKey{QT_TRANSLATE_NOOP("Fortaklya", "Клавиша %1")};
// A value button's second tooltip line; %1 is the Enter key's name.
inline constexpr Text kValueKeysAfterBet{
    QT_TRANSLATE_NOOP("Fortaklya", "Сразу после ставки цифры идут в поле ставки; %1 там ведет к этим кнопкам")};
inline constexpr Text kJackKeys{QT_TRANSLATE_NOOP("Fortaklya", "Клавиши В и J")};
inline constexpr Text kQueenKeys{QT_TRANSLATE_NOOP("Fortaklya", "Клавиши Д и Q")};
inline constexpr Text kKingKeys{QT_TRANSLATE_NOOP("Fortaklya", "Клавиши К и K")};

// The table's menus. & marks a menu's or an item's Alt key, which Qt underlines; each is
// unique within its menu in both languages.
inline constexpr Text kGameMenu{QT_TRANSLATE_NOOP("Fortaklya", "&Игруля")};
inline constexpr Text kTopTenItem{QT_TRANSLATE_NOOP("Fortaklya", "&Горячая десятка")};
inline constexpr Text kQuitItem{QT_TRANSLATE_NOOP("Fortaklya", "&Уйти")};
inline constexpr Text kOptionsMenu{QT_TRANSLATE_NOOP("Fortaklya", "&Заморочки")};
inline constexpr Text kSoundsItem{QT_TRANSLATE_NOOP("Fortaklya", "&Шорохи")};
inline constexpr Text kMusicItem{QT_TRANSLATE_NOOP("Fortaklya", "&Музон")};
inline constexpr Text kHelpMenu{QT_TRANSLATE_NOOP("Fortaklya", "&Хелп")};
inline constexpr Text kRulesItem{QT_TRANSLATE_NOOP("Fortaklya", "&Подмога")};
inline constexpr Text kAuthorsItem{QT_TRANSLATE_NOOP("Fortaklya", "&Разрабы")};
// «Заморочки»: each result told on the table rather than in a window to close.
inline constexpr Text kResultsOnTableItem{QT_TRANSLATE_NOOP("Fortaklya", "&Итог на столе")};
inline constexpr Text kNoSoundModule{QT_TRANSLATE_NOOP("Fortaklya", "Звук недоступен: нет звукового модуля")};

// The messages of a bet.
inline constexpr Text kStakeNotPositive{QT_TRANSLATE_NOOP("Fortaklya", "Ставка не может быть равна или меньше нуля")};
inline constexpr Text kStakeOverBank{QT_TRANSLATE_NOOP("Fortaklya", "Ставка превышает Ваш банк")};
inline constexpr Text kReshuffle{
    QT_TRANSLATE_NOOP("Fortaklya", "Так как карты в колоде закончились, необходимо ее перетасовать")};
inline constexpr Text kPlayerHit{QT_TRANSLATE_NOOP("Fortaklya", "Поздравляем, Вы угадали карту!")};
inline constexpr Text kBotMissedAll{QT_TRANSLATE_NOOP("Fortaklya", "Поздравляю, Вы выиграли ")};
inline constexpr Text kLost{QT_TRANSLATE_NOOP("Fortaklya", "Вы проиграли, сударь")};
inline constexpr Text kYourBank{QT_TRANSLATE_NOOP("Fortaklya", " Ваш банк: ")};

// The message window.
inline constexpr Text kMessageSample{QT_TRANSLATE_NOOP("Fortaklya", "some error text ")};
inline constexpr Text kMessage{QT_TRANSLATE_NOOP("Fortaklya", "Сообщение")};

// The top ten and the records text.
inline constexpr Text kTopTenHeading{QT_TRANSLATE_NOOP("Fortaklya", "ГОРЯЧАЯ ДЕСЯТКА")};
inline constexpr Text kHeading{QT_TRANSLATE_NOOP("Fortaklya", "Заголовок")};
inline constexpr Text kNoData{QT_TRANSLATE_NOOP("Fortaklya", "Нет данных...")};
// Followed by the place, 1 to 10.
inline constexpr Text kPlayerInPlace{QT_TRANSLATE_NOOP("Fortaklya", "Игрок на месте ")};
inline constexpr Text kScoreInPlace{QT_TRANSLATE_NOOP("Fortaklya", "Очки на месте ")};
// The top ten's tabs, one per period, and what the tab bar is to a screen reader.
inline constexpr Text kTenToday{QT_TRANSLATE_NOOP("Fortaklya", "Сегодня")};
inline constexpr Text kTenWeek{QT_TRANSLATE_NOOP("Fortaklya", "Неделя")};
inline constexpr Text kTenAllTime{QT_TRANSLATE_NOOP("Fortaklya", "Всё время")};
inline constexpr Text kTenPeriods{QT_TRANSLATE_NOOP("Fortaklya", "Десятка за период")};
// Followed by the place, 1 to 10: the day the row was stored.
inline constexpr Text kDateInPlace{QT_TRANSLATE_NOOP("Fortaklya", "Дата рекорда на месте ")};
inline constexpr Text kRefreshing{QT_TRANSLATE_NOOP("Fortaklya", "Обновляется...")};
inline constexpr Text kTopTenRefreshing{QT_TRANSLATE_NOOP("Fortaklya", "Горячая десятка обновляется")};
inline constexpr Text kCloseTopTen{QT_TRANSLATE_NOOP("Fortaklya", "Закрыть горячую десятку")};
inline constexpr Text kFailureTitle{QT_TRANSLATE_NOOP("Fortaklya", "Внимание!")};
// Two lines in the box.
inline constexpr Text kDownloadFailed{QT_TRANSLATE_NOOP("Fortaklya", "Невозможно загрузить результаты!\n"
                                                                     "Проверьте соединение с Интернет или повторите "
                                                                     "операцию позже...")};
// What failed, told where it does not take the player's keys (the start window's line, the
// table's status line); %1 is the records server's host[:port].
inline constexpr Text kOwnServerNotStarted{
    QT_TRANSLATE_NOOP("Fortaklya", "Рекорды не видны: свой сервер рекордов игры не запустился")};
inline constexpr Text kOwnServerNotAnswering{
    QT_TRANSLATE_NOOP("Fortaklya", "Рекорды не видны: свой сервер рекордов на этом компьютере не отвечает")};
inline constexpr Text kRecordsHostUnreachable{
    QT_TRANSLATE_NOOP("Fortaklya", "Рекорды не видны: сервер рекордов %1 недоступен. Проверьте соединение")};
// Without the network module no connection would help.
inline constexpr Text kNoNetworkModule{
    QT_TRANSLATE_NOOP("Fortaklya", "Невозможно загрузить результаты!\nСетевой модуль игры не найден")};
inline constexpr Text kResults{QT_TRANSLATE_NOOP("Fortaklya", "Результаты")};
inline constexpr Text kCloseX{QT_TRANSLATE_NOOP("Fortaklya", "X")};
inline constexpr Text kCloseWindow{QT_TRANSLATE_NOOP("Fortaklya", "Закрыть")};

// The rules.
inline constexpr Text kRulesTitle{QT_TRANSLATE_NOOP("Fortaklya", "Правила:")};
inline constexpr Text kCloseRules{QT_TRANSLATE_NOOP("Fortaklya", "Закрыть правила")};
// The rules, line by line: the first, the deck (%n cards), the attempts (%n), and the rest.
// The blanks at some ends belong to the text.
inline constexpr Text kRulesOpening{QT_TRANSLATE_NOOP("Fortaklya", "Правила игры очень просты: ")};
inline constexpr CountedText kRulesDeck{QT_TRANSLATE_N_NOOP("Fortaklya",
                                                            "Карты с колоды (%n карт) вытаскиваются по одной. Перед "
                                                            "этим нужно угадать значение карты (двойка, тройка,..., "
                                                            "король)")};
inline constexpr CountedText kRulesAttempts{
    QT_TRANSLATE_N_NOOP("Fortaklya", "Угадать нужно с %n попыток, иначе проиграете и отдадите свой ход. ")};
inline constexpr Text kRulesRest[] = {
    Text{QT_TRANSLATE_NOOP("Fortaklya", "Вы продолжаете держать банк (тянуть карты), пока угадываете. ")},
    Text{QT_TRANSLATE_NOOP("Fortaklya", " Если колода заканчивается, ее перемешивают. ")},
    Text{QT_TRANSLATE_NOOP("Fortaklya", "Игра не имеет конца, но вы можете установить новый рекорд.")},
};
// How to play, below the rules, in plain words: what the stake is, how each turn goes, and
// the keys.
inline constexpr Text kHowToPlayHeading{QT_TRANSLATE_NOOP("Fortaklya", "Как играть:")};
inline constexpr Text kHowToPlay[] = {
    Text{QT_TRANSLATE_NOOP("Fortaklya",
                           "Ставка — сколько из банка вы ставите на одну партию. Впишите ее в поле «ставка»: "
                           "деньги уходят из банка сразу, а выигрыш приносит их назад вдвое.")},
    Text{QT_TRANSLATE_NOOP("Fortaklya", "Ход бота. Жмите «okay» и смотрите: бот называет карту за картой, до 13 раз. "
                                        "Угадает хоть одну — ставка пропала. Промажет все 13 — ставка ваша вдвойне, "
                                        "и угадывать теперь вам.")},
    Text{QT_TRANSLATE_NOOP("Fortaklya",
                           "Ваш ход. Перед каждой картой нажмите ее значение. Угадали — ставка вдвойне, "
                           "и ход остается за вами. Тринадцать промахов — ставка пропала, ход уходит к боту.")},
};
// The keys, after how to play, one item of a list each: the keys of the table, then each
// command's key (%1) and what it does (%2), from the table of commands (ui/commands.h).
inline constexpr Text kKeysHeading{QT_TRANSLATE_NOOP("Fortaklya", "Клавиши:")};
inline constexpr Text kKeyValues{QT_TRANSLATE_NOOP("Fortaklya", "2…9, 0 (десятка), В, Д, К — значения")};
// %1 is the Enter key's name.
inline constexpr Text kKeyOkay{QT_TRANSLATE_NOOP("Fortaklya", "%1 — «okay»")};
inline constexpr Text kKeySkip{QT_TRANSLATE_NOOP("Fortaklya", "Esc или щелчок по карте — сразу к итогу ставки")};
// How the keys go in the player's own turn; %1 is the Enter key's name.
inline constexpr Text kKeysInOwnTurn{QT_TRANSLATE_NOOP("Fortaklya",
                                                       "В свой ход сразу после ставки цифры пишут новую "
                                                       "ставку, а %1 или щелчок ведут к кнопкам значений")};
inline constexpr Text kKeyDoes{QT_TRANSLATE_NOOP("Fortaklya", "%1 — %2")};
inline constexpr Text kToldNewGame{QT_TRANSLATE_NOOP("Fortaklya", "заново, когда банк пуст")};
inline constexpr Text kToldTopTen{QT_TRANSLATE_NOOP("Fortaklya", "горячая десятка")};
inline constexpr Text kToldOwnResults{QT_TRANSLATE_NOOP("Fortaklya", "мои итоги")};
inline constexpr Text kToldQuit{QT_TRANSLATE_NOOP("Fortaklya", "уйти")};
inline constexpr Text kToldSounds{QT_TRANSLATE_NOOP("Fortaklya", "звуки")};
inline constexpr Text kToldMusic{QT_TRANSLATE_NOOP("Fortaklya", "музыка")};
inline constexpr Text kToldResultsOnTable{QT_TRANSLATE_NOOP("Fortaklya", "итог на столе")};
inline constexpr Text kToldZoomIn{QT_TRANSLATE_NOOP("Fortaklya", "крупнее")};
inline constexpr Text kToldZoomOut{QT_TRANSLATE_NOOP("Fortaklya", "мельче")};
inline constexpr Text kToldZoomReset{QT_TRANSLATE_NOOP("Fortaklya", "как было")};
inline constexpr Text kToldFullScreen{QT_TRANSLATE_NOOP("Fortaklya", "во весь экран")};
inline constexpr Text kToldRules{QT_TRANSLATE_NOOP("Fortaklya", "эти правила")};
inline constexpr Text kToldAuthors{QT_TRANSLATE_NOOP("Fortaklya", "разрабы")};
inline constexpr Text kToldPaceAsIs{QT_TRANSLATE_NOOP("Fortaklya", "темп как есть")};
inline constexpr Text kToldPaceBrisk{QT_TRANSLATE_NOOP("Fortaklya", "темп живее")};
inline constexpr Text kToldPaceQuick{QT_TRANSLATE_NOOP("Fortaklya", "темп шустро")};

// The credits: who made the game, under which licence, and what it uses of other
// people's work, each with its licence (the Debian packages' copyright files say which).
inline constexpr Text kCreditsArea{QT_TRANSLATE_NOOP("Fortaklya", "Разработчики и лицензии")};
inline constexpr Text kCloseCredits{QT_TRANSLATE_NOOP("Fortaklya", "Закрыть окно разработчиков")};
inline constexpr Text kCredits[] = {
    Text{QT_TRANSLATE_NOOP("Fortaklya", "«Фортакля»: карточная игра на угадывание.")},
    Text{QT_TRANSLATE_NOOP("Fortaklya", "Сделали разработчики «Фортакли» (The Fortaklya developers), 2026.")},
    Text{QT_TRANSLATE_NOOP("Fortaklya", "Код игры и сервера рекордов, картинки, звуки и музыка — наши, "
                                        "по лицензии MIT.")},
    Text{""},
    Text{QT_TRANSLATE_NOOP("Fortaklya", "Шрифты:")},
    Text{"Comfortaa — SIL Open Font License 1.1"},
    Text{"Comic Neue — SIL Open Font License 1.1"},
    Text{QT_TRANSLATE_NOOP("Fortaklya",
                           "Liberation Sans, Liberation Sans Narrow — GNU GPL 2 с исключением для шрифтов")},
    Text{QT_TRANSLATE_NOOP("Fortaklya", "DejaVu Sans — лицензия шрифтов Bitstream Vera")},
    Text{""},
    Text{QT_TRANSLATE_NOOP("Fortaklya", "Библиотеки:")},
    Text{"Qt 6 (Core, Gui, Widgets, Multimedia, Network) — GNU LGPL 3"},
    Text{"libmpg123 — GNU LGPL 2.1"},
    Text{QT_TRANSLATE_NOOP("Fortaklya", "libxcb — лицензия MIT/X11")},
    Text{QT_TRANSLATE_NOOP("Fortaklya", "PulseAudio (клиент, через Qt Multimedia) — GNU LGPL 2.1 или новее")},
    Text{QT_TRANSLATE_NOOP("Fortaklya", "Сервер рекордов: SQLite — общественное достояние; "
                                        "GNU libmicrohttpd — GNU LGPL 2.1 или новее; "
                                        "libpq (клиент PostgreSQL) — лицензия PostgreSQL")},
    Text{QT_TRANSLATE_NOOP("Fortaklya", "Метрики сервера рекордов: prometheus-cpp — лицензия MIT")},
};

// The records a player won, told and marked.
// A won bank that enters the online top ten, told on the table: the place, 1 to 10.
inline constexpr Text kRecordPlace{QT_TRANSLATE_NOOP("Fortaklya", "Вы в горячей десятке: %1-е место")};
// The same in the ten of this week and of today.
inline constexpr Text kRecordPlaceWeek{QT_TRANSLATE_NOOP("Fortaklya", "Вы в десятке недели: %1-е место")};
inline constexpr Text kRecordPlaceToday{QT_TRANSLATE_NOOP("Fortaklya", "Вы в десятке дня: %1-е место")};
// The top ten keeps the rows last downloaded when a refresh fails: when they were downloaded.
inline constexpr Text kTopTenStale{QT_TRANSLATE_NOOP("Fortaklya", "Не удалось обновить;\nданные от %1")};
// The row of the top ten that is this game's record, for a screen reader.
inline constexpr Text kTopTenNotRefreshed{QT_TRANSLATE_NOOP("Fortaklya", "Горячая десятка не обновилась")};
inline constexpr Text kRecordPlaceName{QT_TRANSLATE_NOOP("Fortaklya", "Место в горячей десятке")};
inline constexpr Text kYourRecordPlayerInPlace{QT_TRANSLATE_NOOP("Fortaklya", "Ваш рекорд: игрок на месте ")};
inline constexpr Text kYourRecordScoreInPlace{QT_TRANSLATE_NOOP("Fortaklya", "Ваш рекорд: очки на месте ")};
// The player's own results on this machine.
inline constexpr Text kOwnResults{QT_TRANSLATE_NOOP("Fortaklya", "Мои итоги")};
inline constexpr Text kOwnResultsItem{QT_TRANSLATE_NOOP("Fortaklya", "&Мои итоги")};
inline constexpr Text kEraseOwnResults{QT_TRANSLATE_NOOP("Fortaklya", "Стереть все итоги?")};
// «Мои итоги»: the figures (with their descriptions for a screen reader), the best games'
// rows (descriptions followed by the place, 1 to 10), the buttons and the question's answers.
inline constexpr Text kGamesPlayed{QT_TRANSLATE_NOOP("Fortaklya", "Сыграно игр: %1")};
inline constexpr Text kGamesPlayedName{QT_TRANSLATE_NOOP("Fortaklya", "Сыграно игр")};
// %1 won, %2 lost.
inline constexpr Text kBotTurnBets{QT_TRANSLATE_NOOP("Fortaklya", "В ход бота: выиграно %1, проиграно %2")};
inline constexpr Text kBotTurnBetsName{QT_TRANSLATE_NOOP("Fortaklya", "Ставки в ход бота")};
inline constexpr Text kPlayerTurnBets{QT_TRANSLATE_NOOP("Fortaklya", "В ход игрока: выиграно %1, проиграно %2")};
inline constexpr Text kPlayerTurnBetsName{QT_TRANSLATE_NOOP("Fortaklya", "Ставки в ход игрока")};
inline constexpr Text kBestBank{QT_TRANSLATE_NOOP("Fortaklya", "Лучший банк: %1")};
inline constexpr Text kNoBestBank{QT_TRANSLATE_NOOP("Fortaklya", "Лучший банк: пока нет")};
inline constexpr Text kBestBankName{QT_TRANSLATE_NOOP("Fortaklya", "Лучший банк")};
inline constexpr Text kWonShare{QT_TRANSLATE_NOOP("Fortaklya", "Выиграно ставок: %1%")};
inline constexpr Text kNoWonShare{QT_TRANSLATE_NOOP("Fortaklya", "Выиграно ставок: пока ни одной ставки")};
inline constexpr Text kWonShareName{QT_TRANSLATE_NOOP("Fortaklya", "Доля выигранных ставок")};
// %1 the bets won in a row now (the game played last), %2 the most ever.
inline constexpr Text kStreaks{QT_TRANSLATE_NOOP("Fortaklya", "Выиграно подряд: сейчас %1, лучшее %2")};
inline constexpr Text kStreaksName{QT_TRANSLATE_NOOP("Fortaklya", "Ставки, выигранные подряд")};
inline constexpr Text kTimePlayed{QT_TRANSLATE_NOOP("Fortaklya", "Время в игре: %1")};
inline constexpr Text kTimePlayedName{QT_TRANSLATE_NOOP("Fortaklya", "Время в игре")};
inline constexpr Text kHoursMinutes{QT_TRANSLATE_NOOP("Fortaklya", "%1 ч %2 мин")};
inline constexpr Text kMinutes{QT_TRANSLATE_NOOP("Fortaklya", "%1 мин")};
// The chart of the bank over the bets of the game played last and the one before it.
inline constexpr Text kBankChartName{QT_TRANSLATE_NOOP("Fortaklya", "Банк по ставкам")};
inline constexpr Text kLatestGame{QT_TRANSLATE_NOOP("Fortaklya", "последняя игра")};
inline constexpr Text kGameBefore{QT_TRANSLATE_NOOP("Fortaklya", "предыдущая")};
inline constexpr Text kNoBetsYet{QT_TRANSLATE_NOOP("Fortaklya", "Пока ни одной ставки")};
// %1 the bets of the game played last, %2 its bank now, %3 the highest it reached.
inline constexpr Text kBankChartTold{
    QT_TRANSLATE_NOOP("Fortaklya", "Последняя игра: ставок %1, банк %2, самый большой %3")};
inline constexpr Text kBestGames{QT_TRANSLATE_NOOP("Fortaklya", "Лучшие игры на этом компьютере")};
inline constexpr Text kListHeading{QT_TRANSLATE_NOOP("Fortaklya", "Заголовок списка")};
inline constexpr Text kNoGamesYet{QT_TRANSLATE_NOOP("Fortaklya", " 1. Пока ни одной игры")};
inline constexpr Text kGamePlayerInPlace{QT_TRANSLATE_NOOP("Fortaklya", "Игрок игры на месте ")};
inline constexpr Text kGameBankInPlace{QT_TRANSLATE_NOOP("Fortaklya", "Банк игры на месте ")};
inline constexpr Text kGameDateInPlace{QT_TRANSLATE_NOOP("Fortaklya", "Дата игры на месте ")};
inline constexpr Text kResetResults{QT_TRANSLATE_NOOP("Fortaklya", "Сбросить")};
inline constexpr Text kResetResultsName{QT_TRANSLATE_NOOP("Fortaklya", "Стереть все итоги на этом компьютере")};
inline constexpr Text kCloseOwnResults{QT_TRANSLATE_NOOP("Fortaklya", "Закрыть итоги")};
inline constexpr Text kErase{QT_TRANSLATE_NOOP("Fortaklya", "Стереть")};
inline constexpr Text kKeep{QT_TRANSLATE_NOOP("Fortaklya", "Оставить")};
// The status line, once, when a record waiting to be sent could not be written to disk
// (it is held in memory and written as soon as the disk takes it, at the latest at quit).
inline constexpr Text kRecordNotOnDisk{
    QT_TRANSLATE_NOOP("Fortaklya", "Рекорд не записан на диск: места нет? Пробую еще")};
// The status line, once, when a won bank has more digits than the record line holds: it
// plays on and «Мои итоги» keeps it, but the top ten never sees it.
inline constexpr Text kBankTooLargeForTopTen{
    QT_TRANSLATE_NOOP("Fortaklya", "Банк длиннее десяти цифр: в десятку лучших его не отправить")};
// The start window's line, when the player has no home folder: nothing is kept.
inline constexpr Text kNoHomeFolder{QT_TRANSLATE_NOOP("Fortaklya", "Нет домашней папки: игра ничего не сохранит")};

// The table's zoom menu.
inline constexpr Text kZoomMenu{QT_TRANSLATE_NOOP("Fortaklya", "Масшта&б")};
inline constexpr Text kZoomIn{QT_TRANSLATE_NOOP("Fortaklya", "&Крупнее")};
inline constexpr Text kZoomOut{QT_TRANSLATE_NOOP("Fortaklya", "&Мельче")};
inline constexpr Text kZoomReset{QT_TRANSLATE_NOOP("Fortaklya", "Как &было")};
inline constexpr Text kFullScreen{QT_TRANSLATE_NOOP("Fortaklya", "&Во весь экран")};

inline constexpr Text kStatusLine{QT_TRANSLATE_NOOP("Fortaklya", "Что происходит за столом")};
// What the table tells a screen reader (and anyone reading the line under the bank).
inline constexpr Text kBotNames{QT_TRANSLATE_NOOP("Fortaklya", "Бот называет: %1")};
inline constexpr Text kPlayerNames{QT_TRANSLATE_NOOP("Fortaklya", "Вы назвали: %1")};
inline constexpr Text kCardTurned{QT_TRANSLATE_NOOP("Fortaklya", "Открыта: %1")};
// The turn changing hands, said once the bet that passed it has been told.
inline constexpr Text kTurnToPlayer{QT_TRANSLATE_NOOP("Fortaklya", "Ход переходит к вам")};
inline constexpr Text kTurnToBot{QT_TRANSLATE_NOOP("Fortaklya", "Ход переходит к боту")};
// A result told on the table: the plate over the card.
inline constexpr Text kResultPlate{QT_TRANSLATE_NOOP("Fortaklya", "Итог ставки")};
// A spent bank ends the game: its end and how it went, on the card until «Заново».
inline constexpr Text kGameOver{QT_TRANSLATE_NOOP("Fortaklya", "Банк пуст, игра окончена")};
inline constexpr Text kGameOverBets{QT_TRANSLATE_NOOP("Fortaklya", "Ставок: %1")};
inline constexpr Text kGameOverTime{QT_TRANSLATE_NOOP("Fortaklya", "В игре: %1")};
// The time played: %1 minutes and %2 seconds, or %1 hours and %2 minutes.
inline constexpr Text kMinutesSeconds{QT_TRANSLATE_NOOP("Fortaklya", "%1 мин %2 с")};
// %1 is «Заново»'s caption without its marks.
inline constexpr Text kGameOverNewGame{QT_TRANSLATE_NOOP("Fortaklya", "«%1» начнет новую игру")};
// Back at a kept table whose open bet the quit played out: %1 is the bank's change, signed.
inline constexpr Text kSettledAtQuit{QT_TRANSLATE_NOOP("Fortaklya", "Ставка доиграна при выходе: %1")};
// «Заново» dealt a fresh table.
inline constexpr Text kNewGameBegun{QT_TRANSLATE_NOOP("Fortaklya", "Началась новая игра. Ваш банк: %1")};
inline constexpr Text kCardOnTable{
    QT_TRANSLATE_NOOP("Fortaklya", "Карта на столе; щелчок по ней во время хода — сразу к итогу")};
// The cards of the bet beside the big one, each named; a miss is named with this after it.
inline constexpr Text kBetCards{QT_TRANSLATE_NOOP("Fortaklya", "Карты ставки")};
inline constexpr Text kMissedSuffix{QT_TRANSLATE_NOOP("Fortaklya", ", мимо")};
// «Заморочки» → «Темп».
inline constexpr Text kPace{QT_TRANSLATE_NOOP("Fortaklya", "&Темп")};
inline constexpr Text kPaceAsIs{QT_TRANSLATE_NOOP("Fortaklya", "&Как есть")};
inline constexpr Text kPaceBrisk{QT_TRANSLATE_NOOP("Fortaklya", "&Живее")};
inline constexpr Text kPaceQuick{QT_TRANSLATE_NOOP("Fortaklya", "&Шустро")};

// A value's name as a card's name says it («Дама»); empty for no value.
inline QString value_name(int value)
{
    return value >= kMinValue && value <= kMaxValue ? kValueNames[value - kMinValue].tr() : QString();
}
// A card's name as a screen reader says it («Дама пик»); empty for no card.
inline QString card_name(Card card)
{
    if (value_name(card.value).isEmpty() || card.suit < 1 || card.suit > kSuits)
        return {};
    return value_name(card.value) + u' ' + kSuitNames[card.suit - 1].tr();
}

} // namespace fortaklya::texts
