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
        <translation>Boop</translation>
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
        <source>Карта</source>
        <translation>Card</translation>
    </message>
    <message>
        <source>Названная карта</source>
        <translation>Announced card</translation>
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
        <source>Enter нажимает «okay», а в ход игрока ведёт к кнопкам значений</source>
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
        <translation>Again</translation>
    </message>
    <message>
        <source>Начать новую игру с банком %1</source>
        <translation>Start a new game with a bank of %1</translation>
    </message>
    <message>
        <source>Начать новую игру с банком %1 (Ctrl+N)</source>
        <translation>Start a new game with a bank of %1 (Ctrl+N)</translation>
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
        <source>Игруля</source>
        <translation>Playtime</translation>
    </message>
    <message>
        <source>Горячая десятка</source>
        <translation>Hot Ten</translation>
    </message>
    <message>
        <source>Уйти</source>
        <translation>Scram</translation>
    </message>
    <message>
        <source>Заморочки</source>
        <translation>Fiddly bits</translation>
    </message>
    <message>
        <source>Шорохи</source>
        <translation>Rustles</translation>
    </message>
    <message>
        <source>Музон</source>
        <translation>Tunes</translation>
    </message>
    <message>
        <source>Хелп</source>
        <translation>Halp</translation>
    </message>
    <message>
        <source>Подмога</source>
        <translation>Lifeline</translation>
    </message>
    <message>
        <source>Разрабы</source>
        <translation>Devs</translation>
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
        <translation>You&apos;ve lost, good sir</translation>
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
        <translation>THE HOT TEN</translation>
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
        <translation>The Hot Ten is being updated</translation>
    </message>
    <message>
        <source>Закрыть горячую десятку</source>
        <translation>Close the Hot Ten</translation>
    </message>
    <message>
        <source>Внимание!</source>
        <translation>Heads up!</translation>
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
        <translation>The rules are dead simple: </translation>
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
        <translation>Close the developers&apos; window</translation>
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
</context>
</TS>
