#include "table/table_view.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStringList>
#include <cmath>

#include "core/numtext.h"
#include "core/random.h"
#include "session/session.h"
#include "table/bet_cards_strip.h"
#include "table/fitted_label.h"
#include "table/message_texts.h"
#include "table/message_window.h"
#include "table/value_keys.h"
#include "ui/commands.h"
#include "ui/picture_box.h"
#include "ui/scale.h"
#include "ui/state.h"
#include "ui/texts.h"
#include "ui/twips.h"

namespace fortaklya {

namespace {

constexpr QSize kClient{350, 405};
constexpr QSize kCard{153, 201};

const char* const kYellowButton =
    "QPushButton { background: #FFFF00; color: black; border: 1px solid #7d6f00; border-radius: 4px; }"
    "QPushButton:hover { background: #FFFF70; }"
    "QPushButton:pressed { background: #E6D200; }"
    "QPushButton:focus { border: 2px solid #202020; }"
    "QPushButton:disabled { background: #D9D99A; color: #6E6E55; }";

struct ValueButton {
    const char16_t* caption; // the digits; the jack, queen and king are words of the catalogue
    int left, top, width;
};
constexpr ValueButton kValueButtons[kValues] = {
    {u"2", 600, 4560, 495},   {u"3", 1200, 4560, 495},    {u"4", 1800, 4560, 495},    {u"5", 2400, 4560, 495},
    {u"6", 3000, 4560, 495},  {u"7", 3600, 4560, 495},    {u"8", 4200, 4560, 495},    {u"9", 600, 5040, 495},
    {u"10", 1200, 5040, 495}, {nullptr, 1800, 5040, 855}, {nullptr, 2760, 5040, 735}, {nullptr, 3600, 5040, 1095},
};

struct Segment {
    int x1, y1, x2, y2;
};
constexpr Segment kCross[speeds::kCrossStrokes] = {
    {1560, 960, 2280, 1920}, {2280, 1920, 3000, 2880}, {3000, 2880, 3720, 3840},
    {3840, 720, 3120, 1680}, {3120, 1680, 2280, 2760}, {2280, 2760, 1440, 3840},
};

} // namespace

TableView::TableView(Session& session, ProgramState& main, Rng& rng, QWidget* parent)
    : Stage(kClient, parent), session_(session), main_(main), rng_(rng),
      cards_(main.resource(QStringLiteral("Textures/cards")), kCard, main.language)
{
    build_controls();
    session_.set_view(*this);
    // The record's place belongs to the bet that won it: the next bet's first click clears it.
    connect(&session_, &Session::running_changed, this, [this](bool running) {
        if (running && !session_.game().bet_open())
            record_place_label_->hide();
        // A result on the table is read until the next click goes on with the game.
        if (running)
            clear_plates();
    });
    connect(&session_, &Session::game_started, this, &TableView::clear_plates);
}

void TableView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The cloth covers the whole area at the table's proportions, decoded for that size;
    // what overhangs a window of other proportions is cut off rather than stretched.
    const double cover = std::max(double(width()) / kClient.width(), double(height()) / kClient.height());
    const QSize covered(int(std::ceil(kClient.width() * cover)), int(std::ceil(kClient.height() * cover)));
    const QPixmap& cloth = background_.at(covered, devicePixelRatioF());
    if (cloth.isNull())
        p.fillRect(rect(), QColor(18, 74, 40));
    else
        p.drawPixmap((width() - covered.width()) / 2, (height() - covered.height()) / 2, cloth);
}

void TableView::build_controls()
{
    // The controls lie on the table, placed in layout pixels; the stage zooms them.
    table_ = content();

    card_picture_ = new PictureBox(table_);
    card_picture_->setObjectName(QStringLiteral("img_card"));
    card_picture_->setGeometry(twips(1560, 840, 2295, 3015));
    // As round as the card's own outline (7 of its 153 pixels).
    card_picture_->set_rounded_corners(7.0 / 153);
    table_->installEventFilter(this);
    card_picture_->setAccessibleName(texts::kBackName);
    card_picture_->setAccessibleDescription(texts::kCardOnTable);

    // The bet's cards so far, to the left of the card, as tall as it.
    bet_cards_ = new BetCardsStrip(cards_, table_);
    bet_cards_->setObjectName(QStringLiteral("bet_cards"));
    bet_cards_->setGeometry(4, 56, 96, 201);

    for (int i = 0; i < speeds::kCrossStrokes; ++i) {
        const Segment& s = kCross[i];
        cross_lines_[i] =
            new CrossLine(twips_point(s.x1, s.y1), twips_point(s.x2, s.y2), card_picture_->geometry(), table_);
        cross_lines_[i]->setObjectName(QStringLiteral("Line1(%1)").arg(i));
    }

    // Every text on the table lies in a box of its own that no other text's box touches,
    // and is drawn within it (FittedLabel) at any zoom, window size and language.
    auto fitted_label = [this](const char* name, const QString& text, QRect geometry, QColor ink) {
        auto* label = new FittedLabel(table_);
        label->setText(text);
        label->setObjectName(QString::fromLatin1(name));
        label->setGeometry(geometry);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, ink);
        label->setPalette(palette);
        return label;
    };

    // The guess, inside the card: a long name is drawn in smaller type rather than
    // spilling onto the cloth.
    announcement_label_ =
        fitted_label("lbl_num", texts::kLetsPlay, QRect(108, 132, 145, 40), palette().color(QPalette::Base));
    announcement_label_->setFont(layout_font("Comic Sans MS", 20.25, true));
    announcement_label_->setAlignment(Qt::AlignCenter);
    // The light greeting is ringed in dark; the announcements stand on a light plate
    // (show_named_value), so both read on the back's dark red.
    announcement_label_->set_look(FittedLabel::Look::outlined);
    announcement_label_->setAccessibleDescription(texts::kNamedCard);

    const QColor yellow(0xFF, 0xFF, 0x00);
    turn_label_ = fitted_label("Label1", texts::kBotsTurn, twips(2880, 0, 2295, 360), yellow);
    turn_label_->setFont(layout_font("Arial Narrow", 12, true));
    turn_label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    turn_label_->setAccessibleDescription(texts::kWhoseTurn);
    attempt_label_ = fitted_label("Label2", texts::kFirstCard, twips(4080, 360, 1095, 375), yellow);
    attempt_label_->setFont(turn_label_->font());
    attempt_label_->setAlignment(turn_label_->alignment());
    attempt_label_->setAccessibleDescription(texts::kAttemptNumber);
    // Under the card number, right of the card: the column nothing else uses, so the place
    // never lies over the status line, the turn or the card number.
    record_place_label_ = fitted_label("lbl_record_place", QString(), QRect(261, 53, 85, 62), Qt::white);
    record_place_label_->setFont(layout_font("Arial Narrow", 11, true));
    record_place_label_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    record_place_label_->setWordWrap(true);
    record_place_label_->setAccessibleDescription(texts::kRecordPlaceName);
    record_place_label_->hide();

    // The guess, the card, the result and the turn in a line: what a screen reader hears
    // as the game goes on, and a note for anyone who looked away. Wrapped within its box.
    status_line_ = fitted_label("statusLine", QString(), QRect(6, 4, 182, 46), QColor(0xF4, 0xF1, 0xD0));
    status_line_->setFont(layout_font("Arial Narrow", 10, true));
    status_line_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    status_line_->setWordWrap(true);
    status_line_->setAccessibleDescription(texts::kStatusLine);

    stake_box_ = new QLineEdit(texts::kStakeHint, table_);
    stake_box_->setObjectName(QStringLiteral("txt_rate"));
    stake_box_->setGeometry(twips(1560, 4080, 2295, 375));
    stake_box_->setFont(layout_font("MS Sans Serif", 12, true));
    stake_box_->setAlignment(Qt::AlignCenter);
    stake_box_->setAccessibleName(texts::kStake);
    stake_box_->setAccessibleDescription(texts::kStakeBoxKeys);
    stake_box_->installEventFilter(this);

    stake_button_ = new QPushButton(texts::kOkay, table_);
    stake_button_->setObjectName(QStringLiteral("cmd_rate_accept"));
    stake_button_->setGeometry(twips(2160, 4800, 1095, 495));
    stake_button_->setFont(layout_font("Comic Sans MS", 12, true));
    stake_button_->setStyleSheet(QString::fromLatin1(kYellowButton));
    connect(stake_button_, &QPushButton::clicked, this, [this] { session_.okay(stake_box_->text()); });
    stake_button_->setToolTip(texts::kOkayKey);
    stake_button_->setAccessibleDescription(stake_button_->toolTip());
    connect(stake_box_, &QLineEdit::returnPressed, this, &TableView::stake_box_entered);

    new_game_button_ = new QPushButton(texts::kNewGame, table_);
    new_game_button_->setObjectName(QStringLiteral("cmd_new_game"));
    new_game_button_->setGeometry(stake_button_->geometry());
    new_game_button_->setFont(stake_button_->font());
    new_game_button_->setStyleSheet(QString::fromLatin1(kYellowButton));
    new_game_button_->setAccessibleDescription(texts::kNewGameWithBank.tr().arg(kStartingBank));
    new_game_button_->setToolTip(with_key(texts::kNewGameWithBank.tr().arg(kStartingBank), CommandId::new_game));
    // Enter presses it too, as Space does.
    new_game_button_->setAutoDefault(true);
    new_game_button_->hide();
    connect(new_game_button_, &QPushButton::clicked, this, &TableView::new_game_clicked);

    QFont value_font = layout_font("Arial Black", 9.75);
    value_font.setWeight(QFont::Black);
    for (int i = 0; i < kValues; ++i) {
        const ValueButton& v = kValueButtons[i];
        auto* button =
            new QPushButton(v.caption ? QString::fromUtf16(v.caption) : QString(texts::kFaceButtons[i - 9]), table_);
        button->setObjectName(QStringLiteral("Command2(%1)").arg(i));
        button->setGeometry(twips(v.left, v.top, v.width, 375));
        button->setFont(value_font);
        button->setStyleSheet(QString::fromLatin1(kYellowButton));
        button->setToolTip(value_key_hint(i) + u'\n' + texts::kValueKeysAfterBet.tr().arg(enter_key_text()));
        button->setAccessibleDescription(button->toolTip());
        connect(button, &QPushButton::clicked, this, [this, i] { session_.value_chosen(i, stake_box_->text()); });
        value_buttons_[i] = button;
    }

    bank_box_ = new QLineEdit(texts::kBankSample, table_);
    bank_box_->setObjectName(QStringLiteral("txt_bank"));
    bank_box_->setGeometry(twips(1560, 5520, 2295, 375));
    bank_box_->setFont(layout_font("MS Sans Serif", 12, true));
    bank_box_->setAlignment(Qt::AlignCenter);
    bank_box_->setEnabled(false);
    bank_box_->setStyleSheet(
        QStringLiteral("QLineEdit { background: #C0FFFF; color: #1A1A1A; border: 1px solid #5A8C8C; }"));
    bank_box_->setAccessibleName(texts::kBankBox);

    // Tab order as laid out: stake box, okay (or «Заново» in its place), then the value buttons.
    setTabOrder(stake_box_, stake_button_);
    setTabOrder(stake_button_, new_game_button_);
    QWidget* previous = new_game_button_;
    for (QPushButton* button : value_buttons_) {
        setTabOrder(previous, button);
        previous = button;
    }

    // A result told on the table: dark on a light plate over the card's lower part, where the
    // card's value and the cross still show above it; a spent bank's end over the whole card.
    const QColor dark(25, 25, 25);
    result_plate_ = fitted_label("lbl_result", QString(), QRect(106, 178, 149, 76), dark);
    result_plate_->setFont(layout_font("Comic Sans MS", 11, true));
    game_over_plate_ = fitted_label("lbl_game_over", QString(), QRect(106, 60, 149, 194), dark);
    game_over_plate_->setFont(layout_font("Comic Sans MS", 10, true));
    for (FittedLabel* plate : {result_plate_, game_over_plate_}) {
        plate->setAlignment(Qt::AlignCenter);
        plate->setWordWrap(true);
        plate->set_look(FittedLabel::Look::plate);
        plate->setAccessibleDescription(texts::kResultPlate);
        plate->hide();
    }

    for (CrossLine* line : cross_lines_)
        line->raise();
    announcement_label_->raise();
    result_plate_->raise();
    game_over_plate_->raise();
}

void TableView::set_message_window(MessageWindow* message_window)
{
    message_window_ = message_window;
    connect(message_window_, &MessageWindow::button_pressed, this, [this] { emit effect_requested(Effect::button); });
    connect(message_window_, &QDialog::finished, &session_, &Session::message_closed);
}

void TableView::press_value(int index)
{
    // Exactly a click: a hidden or disabled button takes none, and the session ignores one
    // that arrives while a turn runs.
    QPushButton* button = value_buttons_.at(std::size_t(index));
    if (button->isVisible() && button->isEnabled())
        button->click();
}

void TableView::show_counts(Side turn, int card_number, std::int64_t bank)
{
    turn_label_->setText(turn == Side::player ? texts::kPlayerGuesses : texts::kBotGuesses);
    attempt_label_->setText(texts::kCardNumber + QString::fromStdString(number_text(card_number)));
    bank_box_->setText(texts::kBank + QString::fromStdString(number_text(bank)));
    if (turn != shown_turn_ || status_line_->text().isEmpty()) {
        shown_turn_ = turn;
        set_status(turn_label_->text());
    }
}

void TableView::start_new_game()
{
    // The cloth is chosen before the session shuffles, so a seed deals the same games.
    choose_background();
    session_.new_game();
    stake_box_->setText(texts::kStakeHint);
    stake_box_->setFocus(Qt::OtherFocusReason);
    stake_box_->selectAll();
    record_place_label_->hide();
}

void TableView::tell_on_status_line(const QString& text)
{
    set_status(text);
}

QString TableView::status_text() const
{
    return status_line_->text();
}

void TableView::set_status(const QString& text)
{
    if (status_line_->text() == text)
        return;
    // Qt 6.4 has no announcement: the label's new name, which QLabel sends as a
    // NameChanged event, is what screen readers follow.
    status_line_->setText(text);
}

void TableView::show_new_game(std::int64_t bank)
{
    set_status(QString(texts::kNewGameBegun).arg(QString::fromStdString(plain_number_text(bank))));
}

void TableView::show_bet_cards(const std::vector<JudgedCard>& cards)
{
    bet_cards_->show_cards(cards);
}

void TableView::show_record_place(Period period, int place)
{
    // All time's ten is the top ten the game always had; the others are named.
    const texts::Text& told = period == Period::today  ? texts::kRecordPlaceToday
                              : period == Period::week ? texts::kRecordPlaceWeek
                                                       : texts::kRecordPlace;
    record_place_label_->setText(told.tr().arg(place));
    record_place_label_->show();
}

bool TableView::eventFilter(QObject* watched, QEvent* event)
{
    // The card lets clicks through to the table under it.
    if (watched == table_ && event->type() == QEvent::MouseButtonPress && session_.running()
        && card_picture_->geometry().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
        session_.skip();
        return true;
    }
    if (watched == stake_box_) {
        if (event->type() == QEvent::MouseButtonPress && stake_box_->isEnabled())
            stake_box_->setText(QString());
        // The hint goes at the first key typed, as a click empties the box; the selection
        // is made once the box has taken the focus.
        if (event->type() == QEvent::FocusIn && stake_box_->text() == texts::kStakeHint
            && static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason)
            QMetaObject::invokeMethod(stake_box_, &QLineEdit::selectAll, Qt::QueuedConnection);
        if (event->type() == QEvent::ShortcutOverride) {
            // Let the menu's shortcuts (Ctrl+X, Ctrl+D...) act even while typing a stake.
            const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
            for (const Command& c : commands())
                if (shortcuts(c).contains(pressed)) {
                    event->ignore();
                    return true;
                }
        }
    }
    return Stage::eventFilter(watched, event);
}

void TableView::stake_box_entered()
{
    if (stake_button_->isVisible() && stake_button_->isEnabled()) {
        stake_button_->click();
        return;
    }
    // In the player's turn the stake is typed; the value keys act once the box lets go.
    for (QPushButton* button : value_buttons_)
        if (button->isVisible() && button->isEnabled()) {
            button->setFocus(Qt::TabFocusReason);
            return;
        }
}

void TableView::keyboard_after_bet(int value_button)
{
    // Where the game says: «Заново» when nothing else is left, the button just pressed while
    // a bet goes on, else the stake box, selected, so digits typed at once are a new stake.
    QPushButton* value = value_buttons_[value_button < 0 ? 0 : value_button];
    switch (shown_controls_.keyboard) {
    case KeyboardAt::new_game:
        if (!new_game_button_->isHidden())
            new_game_button_->setFocus(Qt::OtherFocusReason);
        return;
    case KeyboardAt::value_keys:
        if (value->isVisible() && value->isEnabled())
            value->setFocus(Qt::OtherFocusReason);
        return;
    case KeyboardAt::stake_box:
        if (stake_box_->isEnabled()) {
            stake_box_->setFocus(Qt::OtherFocusReason);
            stake_box_->selectAll();
        }
        return;
    }
}

void TableView::show_controls(const Controls& controls)
{
    if (controls_shown_ && controls == shown_controls_)
        return;
    controls_shown_ = true;
    shown_controls_ = controls;
    stake_box_->setEnabled(controls.stake_box_enabled);
    stake_button_->setVisible(controls.okay_visible);
    stake_button_->setEnabled(controls.okay_enabled);
    for (QPushButton* button : value_buttons_) {
        button->setEnabled(controls.values_enabled);
        button->setVisible(controls.values_visible);
    }
    new_game_button_->setVisible(controls.new_game_offered);
    new_game_button_->setEnabled(controls.new_game_offered);
    emit new_game_enabled(controls.new_game_enabled);
}

void TableView::show_named_value(int value)
{
    QPalette palette = announcement_label_->palette();
    palette.setColor(QPalette::WindowText, QColor(25, 25, 25));
    announcement_label_->setPalette(palette);
    announcement_label_->set_look(FittedLabel::Look::plate);
    if (value >= kMinValue && value <= kMaxValue)
        announcement_label_->setText(texts::kNamedValues[value - kMinValue]);
}

void TableView::show_announcement(int value)
{
    announcement_label_->show();
    show_named_value(value);
    const QString named = texts::value_name(value);
    set_status(QString(shown_turn_ == Side::bot ? texts::kBotNames : texts::kPlayerNames).arg(named));
}

void TableView::hide_announcement()
{
    announcement_label_->hide();
}

void TableView::show_face(Card card)
{
    card_picture_->set_picture(cards_.face(card), QString::fromStdString(card_code(card)));
    const QString name = texts::card_name(card);
    set_card_name(name);
    set_status(QString(texts::kCardTurned).arg(name));
}

void TableView::set_card_name(const QString& name)
{
    if (card_picture_->accessibleName() == name)
        return;
    // Qt tells assistive technology of the new name.
    card_picture_->setAccessibleName(name);
}

void TableView::show_cross(int strokes)
{
    for (int i = 0; i < speeds::kCrossStrokes; ++i)
        cross_lines_[i]->setVisible(i < strokes);
}

void TableView::tell(const Message& message)
{
    set_status(message_line(message));
    if (message_window_)
        message_window_->show_message(message_text(message));
    else
        // Nobody to tell: the session goes on as if told.
        session_.message_closed();
}

void TableView::tell_on_table(const Message& message)
{
    set_status(message_line(message));
    // The reshuffle goes on with the bet: the status line says it, the card stays clean.
    if (message.what == Tell::reshuffle)
        return;
    QStringList lines = message_text(message).split(QStringLiteral("\r\n"));
    for (QString& line : lines)
        line = line.trimmed();
    result_plate_->setText(lines.join(u'\n'));
    result_plate_->show();
}

void TableView::show_turn_passed(Side side)
{
    set_status(side == Side::player ? texts::kTurnToPlayer : texts::kTurnToBot);
}

void TableView::show_game_over(const GameSummary& summary)
{
    result_plate_->hide();
    game_over_plate_->setText(game_over_text(summary));
    game_over_plate_->show();
    set_status(game_over_line(summary));
}

void TableView::show_settled_at_quit(std::int64_t change)
{
    set_status(settled_text(change));
}

void TableView::clear_plates()
{
    result_plate_->hide();
    game_over_plate_->hide();
}

void TableView::show_back()
{
    card_picture_->set_picture(cards_.back(), QStringLiteral("back"));
    set_card_name(texts::kBackName);
}

void TableView::choose_background()
{
    const int background = static_cast<int>(rng_.next() * 3);
    background_ = FittedPicture(main_.resource(QStringLiteral("Textures/images/back_%1.jpg").arg(background)));
    update();
}

} // namespace fortaklya
