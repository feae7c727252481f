<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ru_RU">
<context>
    <name>Fortaklya</name>
    <message>
        <source>Фортакля</source>
        <translation>Fortaklya</translation>
    </message>
    <message>
        <source>Тыц</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Введите имя</source>
        <translation>Your name</translation>
    </message>
    <message>
        <source>Имя игрока</source>
        <translation>Player&apos;s name</translation>
    </message>
    <message>
        <source>Поехали!</source>
        <translation>Let&apos;s go!</translation>
    </message>
    <message>
        <source>ставка</source>
        <translation>stake</translation>
    </message>
    <message>
        <source>Угадывает бот</source>
        <translation>Bot&apos;s guessing</translation>
    </message>
    <message>
        <source>Угадывает игрок</source>
        <translation>You&apos;re guessing</translation>
    </message>
    <message>
        <source>Ход Компьютера</source>
        <translation>Computer&apos;s turn</translation>
    </message>
    <message>
        <source>Карта №</source>
        <translation>Card</translation>
    </message>
    <message>
        <source>Карта № 1</source>
        <translation>Card 1</translation>
    </message>
    <message>
        <source>Bank: </source>
        <translation>Bank: </translation>
    </message>
    <message>
        <source>Bank: 1234</source>
        <translation>Bank: 1234</translation>
    </message>
    <message>
        <source>Let&apos;s Play</source>
        <translation>Let&apos;s Play</translation>
    </message>
    <message>
        <source>Названная карта</source>
        <translation>Called card</translation>
    </message>
    <message>
        <source>Чей ход</source>
        <translation>Whose turn it is</translation>
    </message>
    <message>
        <source>Номер попытки</source>
        <translation>Attempt number</translation>
    </message>
    <message>
        <source>Ставка</source>
        <translation>Stake</translation>
    </message>
    <message>
        <source>Enter нажимает «okay», а в ход игрока ведет к кнопкам значений</source>
        <translation>Enter presses “okay”; in your turn it takes you on to the value buttons</translation>
    </message>
    <message>
        <source>okay</source>
        <translation>okay</translation>
    </message>
    <message>
        <source>Клавиша Enter в поле ставки</source>
        <translation>Enter in the stake box</translation>
    </message>
    <message>
        <source>Заново</source>
        <translation>Restart</translation>
    </message>
    <message>
        <source>Начать новую игру с банком %1</source>
        <translation>Start a new game with a bank of %1</translation>
    </message>
    <message>
        <source>Банк</source>
        <translation>Bank</translation>
    </message>
    <message>
        <source>Двойка</source>
        <translation>Two</translation>
    </message>
    <message>
        <source>Тройка</source>
        <translation>Three</translation>
    </message>
    <message>
        <source>Четверка</source>
        <translation>Four</translation>
    </message>
    <message>
        <source>Пятерка</source>
        <translation>Five</translation>
    </message>
    <message>
        <source>Шестерка</source>
        <translation>Six</translation>
    </message>
    <message>
        <source>Семерка</source>
        <translation>Seven</translation>
    </message>
    <message>
        <source>Восьмерка</source>
        <translation>Eight</translation>
    </message>
    <message>
        <source>Девятка</source>
        <translation>Nine</translation>
    </message>
    <message>
        <source>Десятка</source>
        <translation>Ten</translation>
    </message>
    <message>
        <source>Валет</source>
        <translation>Jack</translation>
    </message>
    <message>
        <source>Дама</source>
        <translation>Queen</translation>
    </message>
    <message>
        <source>Король</source>
        <translation>King</translation>
    </message>
    <message>
        <source>Клавиша %1</source>
        <translation>Key %1</translation>
    </message>
    <message>
        <source>Клавиши В и J</source>
        <translation>Key J</translation>
    </message>
    <message>
        <source>Клавиши Д и Q</source>
        <translation>Key Q</translation>
    </message>
    <message>
        <source>Клавиши К и K</source>
        <translation>Key K</translation>
    </message>
    <message>
        <source>Звук недоступен: нет звукового модуля</source>
        <translation>No sound: the sound module is missing</translation>
    </message>
    <message>
        <source>Ставка не может быть равна или меньше нуля</source>
        <translation>The stake has to be more than zero</translation>
    </message>
    <message>
        <source>Ставка превышает Ваш банк</source>
        <translation>You can&apos;t stake more than your bank</translation>
    </message>
    <message>
        <source>Так как карты в колоде закончились, необходимо ее перетасовать</source>
        <translation>The deck has run out of cards, so it has to be reshuffled</translation>
    </message>
    <message>
        <source>Поздравляем, Вы угадали карту!</source>
        <translation>Congratulations, you guessed the card!</translation>
    </message>
    <message>
        <source>Поздравляю, Вы выиграли </source>
        <translation>Congratulations, you&apos;ve won! </translation>
    </message>
    <message>
        <source>Вы проиграли, сударь</source>
        <translation>You lose, old sport</translation>
    </message>
    <message>
        <source> Ваш банк: </source>
        <translation> Your bank: </translation>
    </message>
    <message>
        <source>some error text </source>
        <translation>some error text </translation>
    </message>
    <message>
        <source>Сообщение</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>ГОРЯЧАЯ ДЕСЯТКА</source>
        <translation>TOP TEN</translation>
    </message>
    <message>
        <source>Заголовок</source>
        <translation>Heading</translation>
    </message>
    <message>
        <source>Нет данных...</source>
        <translation>No data...</translation>
    </message>
    <message>
        <source>Игрок на месте </source>
        <translation>Player in place </translation>
    </message>
    <message>
        <source>Очки на месте </source>
        <translation>Score in place </translation>
    </message>
    <message>
        <source>Обновляется...</source>
        <translation>Updating...</translation>
    </message>
    <message>
        <source>Горячая десятка обновляется</source>
        <translation>The top ten is being updated</translation>
    </message>
    <message>
        <source>Закрыть горячую десятку</source>
        <translation>Close the top ten</translation>
    </message>
    <message>
        <source>Внимание!</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Невозможно загрузить результаты!
Проверьте соединение с Интернет или повторите операцию позже...</source>
        <translation>Can&apos;t load the results!
Check your Internet connection or try again later...</translation>
    </message>
    <message>
        <source>Невозможно загрузить результаты!
Сетевой модуль игры не найден</source>
        <translation>Can&apos;t load the results!
The game&apos;s network module is missing</translation>
    </message>
    <message>
        <source>Результаты</source>
        <translation>Results</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Правила:</source>
        <translation>Rules:</translation>
    </message>
    <message>
        <source>Закрыть правила</source>
        <translation>Close the rules</translation>
    </message>
    <message>
        <source>Правила игры очень просты: </source>
        <translation>The rules are very simple: </translation>
    </message>
    <message numerus="yes">
        <source>Карты с колоды (%n карт) вытаскиваются по одной. Перед этим нужно угадать значение карты (двойка, тройка,..., король)</source>
        <translation>
            <numerusform>Cards are drawn one at a time from the deck (%n card). Before each draw, guess its value (two, three, ..., king)</numerusform>
            <numerusform>Cards are drawn one at a time from the deck (%n cards). Before each draw, guess its value (two, three, ..., king)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Угадать нужно с %n попыток, иначе проиграете и отдадите свой ход. </source>
        <translation>
            <numerusform>You have %n try to guess it, or you lose and hand over your turn. </numerusform>
            <numerusform>You have %n tries to guess it, or you lose and hand over your turn. </numerusform>
        </translation>
    </message>
    <message>
        <source>Вы продолжаете держать банк (тянуть карты), пока угадываете. </source>
        <translation>You hold the bank (and keep drawing cards) for as long as you guess right. </translation>
    </message>
    <message>
        <source> Если колода заканчивается, ее перемешивают. </source>
        <translation> When the deck runs out, it gets reshuffled. </translation>
    </message>
    <message>
        <source>Игра не имеет конца, но вы можете установить новый рекорд.</source>
        <translation>The game never ends, but you can set a new record.</translation>
    </message>
    <message>
        <source>Разработчики и лицензии</source>
        <translation>Developers and licences</translation>
    </message>
    <message>
        <source>Закрыть окно разработчиков</source>
        <translation>Close the credits</translation>
    </message>
    <message>
        <source>«Фортакля»: карточная игра на угадывание.</source>
        <translation>“Fortaklya”: a card-guessing game.</translation>
    </message>
    <message>
        <source>Сделали разработчики «Фортакли» (The Fortaklya developers), 2026.</source>
        <translation>Made by the Fortaklya developers, 2026.</translation>
    </message>
    <message>
        <source>Код игры и сервера рекордов, картинки, звуки и музыка — наши, по лицензии MIT.</source>
        <translation>The code of the game and of the records server, the pictures, the sounds and the music are our own, under the MIT licence.</translation>
    </message>
    <message>
        <source>Шрифты:</source>
        <translation>Fonts:</translation>
    </message>
    <message>
        <source>Liberation Sans, Liberation Sans Narrow — GNU GPL 2 с исключением для шрифтов</source>
        <translation>Liberation Sans, Liberation Sans Narrow — GNU GPL 2 with the font exception</translation>
    </message>
    <message>
        <source>DejaVu Sans — лицензия шрифтов Bitstream Vera</source>
        <translation>DejaVu Sans — the Bitstream Vera fonts licence</translation>
    </message>
    <message>
        <source>Библиотеки:</source>
        <translation>Libraries:</translation>
    </message>
    <message>
        <source>libxcb — лицензия MIT/X11</source>
        <translation>libxcb — MIT/X11 licence</translation>
    </message>
    <message>
        <source>PulseAudio (клиент, через Qt Multimedia) — GNU LGPL 2.1 или новее</source>
        <translation>PulseAudio (the client, through Qt Multimedia) — GNU LGPL 2.1 or later</translation>
    </message>
    <message>
        <source>Сервер рекордов: SQLite — общественное достояние; GNU libmicrohttpd — GNU LGPL 2.1 или новее; libpq (клиент PostgreSQL) — лицензия PostgreSQL</source>
        <translation>Records server: SQLite — public domain; GNU libmicrohttpd — GNU LGPL 2.1 or later; libpq (the PostgreSQL client) — PostgreSQL licence</translation>
    </message>
    <message>
        <source>Метрики сервера рекордов: prometheus-cpp — лицензия MIT</source>
        <translation>Records server metrics: prometheus-cpp — MIT licence</translation>
    </message>
    <message>
        <source>Валет</source>
        <comment>value button</comment>
        <translation>J</translation>
    </message>
    <message>
        <source>Дама</source>
        <comment>value button</comment>
        <translation>Q</translation>
    </message>
    <message>
        <source>Король</source>
        <comment>value button</comment>
        <translation>K</translation>
    </message>
    <message>
        <source>Как играть:</source>
        <translation>How to play:</translation>
    </message>
    <message>
        <source>Ставка — сколько из банка вы ставите на одну партию. Впишите ее в поле «ставка»: деньги уходят из банка сразу, а выигрыш приносит их назад вдвое.</source>
        <translation>The stake is how much of your bank you put on one round. Type it into the “stake” box: it leaves your bank at once, and a win brings it back doubled.</translation>
    </message>
    <message>
        <source>Ход бота. Жмите «okay» и смотрите: бот называет карту за картой, до 13 раз. Угадает хоть одну — ставка пропала. Промажет все 13 — ставка ваша вдвойне, и угадывать теперь вам.</source>
        <translation>The bot’s turn. Hit “okay” and watch: the bot calls card after card, up to 13 times. One right guess and your stake is gone. Miss all 13 and the stake comes back doubled, and it’s your turn to guess.</translation>
    </message>
    <message>
        <source>Ваш ход. Перед каждой картой нажмите ее значение. Угадали — ставка вдвойне, и ход остается за вами. Тринадцать промахов — ставка пропала, ход уходит к боту.</source>
        <translation>Your turn. Before each card, press the value you think it is. Guess right and the stake is doubled and you keep the turn. Thirteen misses and the stake is gone, and the bot takes over.</translation>
    </message>
    <message>
        <source>Вы в горячей десятке: %1-е место</source>
        <translation>You’re in the top ten: #%1</translation>
    </message>
    <message>
        <source>Не удалось обновить;
данные от %1</source>
        <translation>Couldn’t update;
as of %1</translation>
    </message>
    <message>
        <source>Горячая десятка не обновилась</source>
        <translation>The top ten could not be updated</translation>
    </message>
    <message>
        <source>Место в горячей десятке</source>
        <translation>Place in the top ten</translation>
    </message>
    <message>
        <source>Ваш рекорд: игрок на месте </source>
        <translation>Your record: player in place </translation>
    </message>
    <message>
        <source>Ваш рекорд: очки на месте </source>
        <translation>Your record: score in place </translation>
    </message>
    <message>
        <source>Мои итоги</source>
        <translation>My results</translation>
    </message>
    <message>
        <source>Стереть все итоги?</source>
        <translation>Erase all your results?</translation>
    </message>
    <message>
        <source>Бот называет: %1</source>
        <translation>The bot calls: %1</translation>
    </message>
    <message>
        <source>Вы назвали: %1</source>
        <translation>You called: %1</translation>
    </message>
    <message>
        <source>Открыта: %1</source>
        <translation>Turned up: %1</translation>
    </message>
    <message>
        <source>Карта на столе; щелчок по ней во время хода — сразу к итогу</source>
        <translation>The card on the table; click it during a turn to skip to the result</translation>
    </message>
    <message>
        <source>Карты ставки</source>
        <translation>Cards of this bet</translation>
    </message>
    <message>
        <source>, мимо</source>
        <translation>, miss</translation>
    </message>
    <message>
        <source>Что происходит за столом</source>
        <translation>What’s happening at the table</translation>
    </message>
    <message>
        <source>Сыграно игр: %1</source>
        <translation>Games played: %1</translation>
    </message>
    <message>
        <source>Сыграно игр</source>
        <translation>Games played</translation>
    </message>
    <message>
        <source>В ход бота: выиграно %1, проиграно %2</source>
        <translation>Bot’s turn: %1 won, %2 lost</translation>
    </message>
    <message>
        <source>Ставки в ход бота</source>
        <translation>Bets in the bot’s turn</translation>
    </message>
    <message>
        <source>В ход игрока: выиграно %1, проиграно %2</source>
        <translation>Your turn: %1 won, %2 lost</translation>
    </message>
    <message>
        <source>Ставки в ход игрока</source>
        <translation>Bets in your turn</translation>
    </message>
    <message>
        <source>Лучший банк: %1</source>
        <translation>Best bank: %1</translation>
    </message>
    <message>
        <source>Лучший банк: пока нет</source>
        <translation>Best bank: none yet</translation>
    </message>
    <message>
        <source>Лучший банк</source>
        <translation>Best bank</translation>
    </message>
    <message>
        <source>Лучшие игры на этом компьютере</source>
        <translation>Best games on this computer</translation>
    </message>
    <message>
        <source>Заголовок списка</source>
        <translation>List heading</translation>
    </message>
    <message>
        <source> 1. Пока ни одной игры</source>
        <translation> 1. No games yet</translation>
    </message>
    <message>
        <source>Игрок игры на месте </source>
        <translation>Player of the game in place </translation>
    </message>
    <message>
        <source>Банк игры на месте </source>
        <translation>Bank of the game in place </translation>
    </message>
    <message>
        <source>Дата игры на месте </source>
        <translation>Date of the game in place </translation>
    </message>
    <message>
        <source>Сбросить</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>Стереть все итоги на этом компьютере</source>
        <translation>Erase all results on this computer</translation>
    </message>
    <message>
        <source>Закрыть итоги</source>
        <translation>Close my results</translation>
    </message>
    <message>
        <source>Стереть</source>
        <translation>Erase</translation>
    </message>
    <message>
        <source>Оставить</source>
        <translation>Keep</translation>
    </message>
    <message>
        <source>Имя не длиннее %1 знаков</source>
        <translation>A name holds at most %1 characters</translation>
    </message>
    <message>
        <source>Этого знака нет в таблице рекордов</source>
        <translation>The top ten cannot show this character</translation>
    </message>
    <message>
        <source>Рекорд не записан на диск: места нет? Пробую еще</source>
        <translation>The record could not be saved to disk (is it full?); trying again</translation>
    </message>
    <message>
        <source>Двойка</source>
        <comment>card name</comment>
        <translation>Two</translation>
    </message>
    <message>
        <source>Тройка</source>
        <comment>card name</comment>
        <translation>Three</translation>
    </message>
    <message>
        <source>Четверка</source>
        <comment>card name</comment>
        <translation>Four</translation>
    </message>
    <message>
        <source>Пятерка</source>
        <comment>card name</comment>
        <translation>Five</translation>
    </message>
    <message>
        <source>Шестерка</source>
        <comment>card name</comment>
        <translation>Six</translation>
    </message>
    <message>
        <source>Семерка</source>
        <comment>card name</comment>
        <translation>Seven</translation>
    </message>
    <message>
        <source>Восьмерка</source>
        <comment>card name</comment>
        <translation>Eight</translation>
    </message>
    <message>
        <source>Девятка</source>
        <comment>card name</comment>
        <translation>Nine</translation>
    </message>
    <message>
        <source>Десятка</source>
        <comment>card name</comment>
        <translation>Ten</translation>
    </message>
    <message>
        <source>Валет</source>
        <comment>card name</comment>
        <translation>Jack</translation>
    </message>
    <message>
        <source>Дама</source>
        <comment>card name</comment>
        <translation>Queen</translation>
    </message>
    <message>
        <source>Король</source>
        <comment>card name</comment>
        <translation>King</translation>
    </message>
    <message>
        <source>пик</source>
        <translation>of spades</translation>
    </message>
    <message>
        <source>треф</source>
        <translation>of clubs</translation>
    </message>
    <message>
        <source>червей</source>
        <translation>of hearts</translation>
    </message>
    <message>
        <source>бубен</source>
        <translation>of diamonds</translation>
    </message>
    <message>
        <source>Рубашка</source>
        <translation>Face down</translation>
    </message>
    <message>
        <source>Клавиши:</source>
        <translation>Keys:</translation>
    </message>
    <message>
        <source>2…9, 0 (десятка), В, Д, К — значения</source>
        <translation>2…9, 0 (ten), J, Q, K — values</translation>
    </message>
    <message>
        <source>%1 — «okay»</source>
        <translation>%1 — “okay”</translation>
    </message>
    <message>
        <source>Esc или щелчок по карте — сразу к итогу ставки</source>
        <translation>Esc or a click on the card — straight to the result</translation>
    </message>
    <message>
        <source>%1 — %2</source>
        <translation>%1 — %2</translation>
    </message>
    <message>
        <source>заново, когда банк пуст</source>
        <translation>a new game when the bank is empty</translation>
    </message>
    <message>
        <source>горячая десятка</source>
        <translation>the top ten</translation>
    </message>
    <message>
        <source>мои итоги</source>
        <translation>my results</translation>
    </message>
    <message>
        <source>уйти</source>
        <translation>quit</translation>
    </message>
    <message>
        <source>звуки</source>
        <translation>sounds</translation>
    </message>
    <message>
        <source>музыка</source>
        <translation>music</translation>
    </message>
    <message>
        <source>крупнее</source>
        <translation>bigger</translation>
    </message>
    <message>
        <source>мельче</source>
        <translation>smaller</translation>
    </message>
    <message>
        <source>как было</source>
        <translation>back to normal</translation>
    </message>
    <message>
        <source>во весь экран</source>
        <translation>full screen</translation>
    </message>
    <message>
        <source>эти правила</source>
        <translation>these rules</translation>
    </message>
    <message>
        <source>разрабы</source>
        <translation>the credits</translation>
    </message>
    <message>
        <source>&amp;Заново</source>
        <comment>menu item</comment>
        <translation>&amp;New game</translation>
    </message>
    <message>
        <source>&amp;Игруля</source>
        <translation>&amp;Game</translation>
    </message>
    <message>
        <source>&amp;Горячая десятка</source>
        <translation>&amp;Top ten</translation>
    </message>
    <message>
        <source>&amp;Уйти</source>
        <translation>&amp;Quit</translation>
    </message>
    <message>
        <source>&amp;Заморочки</source>
        <translation>&amp;Options</translation>
    </message>
    <message>
        <source>&amp;Шорохи</source>
        <translation>&amp;Sounds</translation>
    </message>
    <message>
        <source>&amp;Музон</source>
        <translation>&amp;Music</translation>
    </message>
    <message>
        <source>&amp;Хелп</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>&amp;Подмога</source>
        <translation>&amp;Rules</translation>
    </message>
    <message>
        <source>&amp;Разрабы</source>
        <translation>&amp;Credits</translation>
    </message>
    <message>
        <source>темп как есть</source>
        <translation>normal pace</translation>
    </message>
    <message>
        <source>темп живее</source>
        <translation>fast pace</translation>
    </message>
    <message>
        <source>темп шустро</source>
        <translation>very fast pace</translation>
    </message>
    <message>
        <source>&amp;Мои итоги</source>
        <translation>&amp;My results</translation>
    </message>
    <message>
        <source>Масшта&amp;б</source>
        <translation>&amp;Zoom</translation>
    </message>
    <message>
        <source>&amp;Крупнее</source>
        <translation>&amp;Bigger</translation>
    </message>
    <message>
        <source>&amp;Мельче</source>
        <translation>&amp;Smaller</translation>
    </message>
    <message>
        <source>Как &amp;было</source>
        <translation>Back to &amp;normal</translation>
    </message>
    <message>
        <source>&amp;Во весь экран</source>
        <translation>&amp;Full screen</translation>
    </message>
    <message>
        <source>&amp;Темп</source>
        <translation>&amp;Pace</translation>
    </message>
    <message>
        <source>&amp;Как есть</source>
        <translation>&amp;Normal</translation>
    </message>
    <message>
        <source>&amp;Живее</source>
        <translation>&amp;Fast</translation>
    </message>
    <message>
        <source>&amp;Шустро</source>
        <translation>&amp;Very fast</translation>
    </message>
    <message>
        <source>Сразу после ставки цифры идут в поле ставки; %1 там ведет к этим кнопкам</source>
        <translation>Right after a bet, digits go to the stake box; %1 there leads to these buttons</translation>
    </message>
    <message>
        <source>Рекорды не видны: свой сервер рекордов игры не запустился</source>
        <translation>No records: the game&apos;s own records server did not start</translation>
    </message>
    <message>
        <source>Рекорды не видны: свой сервер рекордов на этом компьютере не отвечает</source>
        <translation>No records: the game&apos;s own records server on this computer does not answer</translation>
    </message>
    <message>
        <source>Рекорды не видны: сервер рекордов %1 недоступен. Проверьте соединение</source>
        <translation>No records: the records server %1 cannot be reached. Check the connection</translation>
    </message>
    <message>
        <source>В свой ход сразу после ставки цифры пишут новую ставку, а %1 или щелчок ведут к кнопкам значений</source>
        <translation>In your own turn, digits typed right after a bet are a new stake, and %1 or a click leads to the value buttons</translation>
    </message>
    <message>
        <source>Началась новая игра. Ваш банк: %1</source>
        <translation>A new game has begun. Your bank: %1</translation>
    </message>
    <message>
        <source>Стол сохранен: банк %1</source>
        <translation>Table kept: bank %1</translation>
    </message>
    <message>
        <source>Начать заново</source>
        <translation>Start afresh</translation>
    </message>
    <message>
        <source>Не садиться за сохраненный стол, а начать новую игру с банком %1</source>
        <translation>Leave the kept table and start a new game with a bank of %1</translation>
    </message>
    <message>
        <source>Банк длиннее десяти цифр: в десятку лучших его не отправить</source>
        <translation>The bank has more than ten digits: it cannot go to the top ten</translation>
    </message>
    <message>
        <source>Нет домашней папки: игра ничего не сохранит</source>
        <translation>No home folder: the game will keep nothing</translation>
    </message>
    <message>
        <source>Выиграно ставок: %1%</source>
        <translation>Bets won: %1%</translation>
    </message>
    <message>
        <source>Выиграно ставок: пока ни одной ставки</source>
        <translation>Bets won: no bets yet</translation>
    </message>
    <message>
        <source>Доля выигранных ставок</source>
        <translation>Share of bets won</translation>
    </message>
    <message>
        <source>Выиграно подряд: сейчас %1, лучшее %2</source>
        <translation>Won in a row: %1 now, best %2</translation>
    </message>
    <message>
        <source>Ставки, выигранные подряд</source>
        <translation>Bets won in a row</translation>
    </message>
    <message>
        <source>Время в игре: %1</source>
        <translation>Time played: %1</translation>
    </message>
    <message>
        <source>Время в игре</source>
        <translation>Time played</translation>
    </message>
    <message>
        <source>&amp;Итог на столе</source>
        <translation>&amp;Results on the table</translation>
    </message>
    <message>
        <source>итог на столе</source>
        <translation>results on the table</translation>
    </message>
    <message>
        <source>Ход переходит к вам</source>
        <translation>Your turn to guess</translation>
    </message>
    <message>
        <source>Ход переходит к боту</source>
        <translation>The bot&apos;s turn to guess</translation>
    </message>
    <message>
        <source>Итог ставки</source>
        <translation>The bet&apos;s result</translation>
    </message>
    <message>
        <source>Банк пуст, игра окончена</source>
        <translation>The bank is empty: game over</translation>
    </message>
    <message>
        <source>Ставок: %1</source>
        <translation>Bets: %1</translation>
    </message>
    <message>
        <source>В игре: %1</source>
        <translation>Time played: %1</translation>
    </message>
    <message>
        <source>%1 мин %2 с</source>
        <translation>%1 min %2 s</translation>
    </message>
    <message>
        <source>%1 ч %2 мин</source>
        <translation>%1 h %2 min</translation>
    </message>
    <message>
        <source>%1 мин</source>
        <translation>%1 min</translation>
    </message>
    <message>
        <source>Банк по ставкам</source>
        <translation>Bank over the bets</translation>
    </message>
    <message>
        <source>последняя игра</source>
        <translation>latest game</translation>
    </message>
    <message>
        <source>предыдущая</source>
        <translation>the one before</translation>
    </message>
    <message>
        <source>Пока ни одной ставки</source>
        <translation>No bets yet</translation>
    </message>
    <message>
        <source>Последняя игра: ставок %1, банк %2, самый большой %3</source>
        <translation>Latest game: %1 bets, bank %2, highest %3</translation>
    </message>
    <message>
        <source>«%1» начнет новую игру</source>
        <translation>“%1” starts a new game</translation>
    </message>
    <message>
        <source>Ставка доиграна при выходе: %1</source>
        <translation>Bet played out on quitting: %1</translation>
    </message>
    <message>
        <source>Сегодня</source>
        <translation>Today</translation>
    </message>
    <message>
        <source>Неделя</source>
        <translation>This week</translation>
    </message>
    <message>
        <source>Всё время</source>
        <translation>All time</translation>
    </message>
    <message>
        <source>Десятка за период</source>
        <translation>Ten of a period</translation>
    </message>
    <message>
        <source>Дата рекорда на месте </source>
        <translation>Date of the record in place </translation>
    </message>
    <message>
        <source>Вы в десятке недели: %1-е место</source>
        <translation>You’re in this week’s ten: #%1</translation>
    </message>
    <message>
        <source>Вы в десятке дня: %1-е место</source>
        <translation>You’re in today’s ten: #%1</translation>
    </message>
</context>
</TS>
