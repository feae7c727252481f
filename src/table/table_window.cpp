#include "table/table_window.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QWindowStateChangeEvent>
#include <cmath>
#include <tuple>

#include "core/card_names.h"
#include "core/numtext.h"
#include "table/bet_cards_strip.h"
#include "table/bet_script.h"
#include "table/message_window.h"
#include "table/value_keys.h"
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
constexpr ValueButton kValueButtons[12] = {
    {u"2", 600, 4560, 495},   {u"3", 1200, 4560, 495},    {u"4", 1800, 4560, 495},    {u"5", 2400, 4560, 495},
    {u"6", 3000, 4560, 495},  {u"7", 3600, 4560, 495},    {u"8", 4200, 4560, 495},    {u"9", 600, 5040, 495},
    {u"10", 1200, 5040, 495}, {nullptr, 1800, 5040, 855}, {nullptr, 2760, 5040, 735}, {nullptr, 3600, 5040, 1095},
};

struct Segment {
    int x1, y1, x2, y2;
};
constexpr Segment kCross[6] = {
    {1560, 960, 2280, 1920}, {2280, 1920, 3000, 2880}, {3000, 2880, 3720, 3840},
    {3840, 720, 3120, 1680}, {3120, 1680, 2280, 2760}, {2280, 2760, 1440, 3840},
};

} // namespace

// The client area: the table fitted and centred in whatever room the window has, the
// background picture under it and in the margins.
class TableBackground : public Stage {
public:
    explicit TableBackground(TableWindow* owner) : Stage(kClient, owner), owner_(owner) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The cloth covers the whole area at the table's proportions, decoded for that size;
        // what overhangs a window of other proportions is cut off rather than stretched.
        const double cover = std::max(double(width()) / kClient.width(), double(height()) / kClient.height());
        const QSize covered(int(std::ceil(kClient.width() * cover)), int(std::ceil(kClient.height() * cover)));
        const QPixmap& cloth = owner_->background_.at(covered, devicePixelRatioF());
        if (cloth.isNull())
            p.fillRect(rect(), QColor(18, 74, 40));
        else
            p.drawPixmap((width() - covered.width()) / 2, (height() - covered.height()) / 2, cloth);
    }

private:
    TableWindow* owner_;
};

TableWindow::TableWindow(ProgramState& main, Rng& rng, double pause_scale, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                              | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      main_(main), rng_(rng), game_(rng), script_(game_, *this, pause_scale),
      cards_(main.resource(QStringLiteral("Textures/cards")), kCard, main.language)
{
    setObjectName(QStringLiteral("Form2"));
    build_controls();
    build_menus();
}

TableWindow::~TableWindow() = default;

void TableWindow::build_controls()
{
    stage_ = new TableBackground(this);
    setCentralWidget(stage_);
    // The controls lie on the table, placed in layout pixels; the stage zooms them.
    table_ = stage_->content();

    card_picture_ = new PictureBox(table_);
    card_picture_->setObjectName(QStringLiteral("img_card"));
    card_picture_->setGeometry(twips(1560, 840, 2295, 3015));
    table_->installEventFilter(this);
    card_picture_->setAccessibleName(QCoreApplication::translate("cards", back_name().data()));
    card_picture_->setAccessibleDescription(texts::kCardOnTable);

    // The bet's cards so far, to the left of the card, as tall as it.
    bet_cards_ = new BetCardsStrip(cards_, table_);
    bet_cards_->setObjectName(QStringLiteral("bet_cards"));
    bet_cards_->setGeometry(4, 56, 96, 201);

    for (int i = 0; i < 6; ++i) {
        const Segment& s = kCross[i];
        cross_lines_[i] = new CrossLine(twips_point(s.x1, s.y1), twips_point(s.x2, s.y2), table_);
        cross_lines_[i]->setObjectName(QStringLiteral("Line1(%1)").arg(i));
    }

    announcement_label_ = new QLabel(texts::kLetsPlay, table_);
    announcement_label_->setObjectName(QStringLiteral("lbl_num"));
    announcement_label_->setGeometry(twips(1320, 2040, 2775, 495));
    announcement_label_->setFont(layout_font("Comic Sans MS", 20.25, true));
    announcement_label_->setAlignment(Qt::AlignCenter);
    // Until the first announcement the label is written in the window-background colour.
    QPalette design = announcement_label_->palette();
    design.setColor(QPalette::WindowText, design.color(QPalette::Base));
    announcement_label_->setPalette(design);
    announcement_label_->setAccessibleDescription(texts::kNamedCard);
    // A soft halo keeps the text readable over the card's back: dark around the light
    // greeting, light around the dark announcements (show_named_value turns it).
    auto* halo = new QGraphicsDropShadowEffect(announcement_label_);
    halo->setColor(QColor(0, 0, 0, 220));
    halo->setBlurRadius(14);
    halo->setOffset(0, 0);
    announcement_label_->setGraphicsEffect(halo);

    auto yellow_label = [this](const char* name, const QString& text, QRect geometry) {
        auto* label = new QLabel(text, table_);
        label->setObjectName(QString::fromLatin1(name));
        label->setGeometry(geometry);
        label->setFont(layout_font("Arial Narrow", 12, true));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setStyleSheet(QStringLiteral("color: #FFFF00;"));
        return label;
    };
    turn_label_ = yellow_label("Label1", texts::kBotsTurn, twips(2880, 0, 2295, 375));
    turn_label_->setAccessibleDescription(texts::kWhoseTurn);
    attempt_label_ = yellow_label("Label2", texts::kFirstCard, twips(4080, 360, 1095, 375));
    attempt_label_->setAccessibleDescription(texts::kAttemptNumber);
    // Left of the card number, above the card: seen without covering anything of a bet.
    record_place_label_ = new QLabel(table_);
    record_place_label_->setObjectName(QStringLiteral("lbl_record_place"));
    record_place_label_->setGeometry(twips(120, 360, 3900, 375));
    record_place_label_->setFont(layout_font("Arial Narrow", 11, true));
    record_place_label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    record_place_label_->setStyleSheet(QStringLiteral("color: #FFFFFF;"));
    record_place_label_->setAccessibleDescription(texts::kRecordPlaceName);
    record_place_label_->hide();

    // The guess, the card, the result and the turn in a line: what a screen reader hears
    // as the game goes on, and a note for anyone who looked away.
    status_line_ = new QLabel(table_);
    status_line_->setObjectName(QStringLiteral("statusLine"));
    status_line_->setGeometry(6, 4, 182, 46);
    status_line_->setFont(layout_font("Arial Narrow", 10, true));
    status_line_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    status_line_->setWordWrap(true);
    status_line_->setStyleSheet(QStringLiteral("color: #F4F1D0;"));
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
    connect(stake_button_, &QPushButton::clicked, this, [this] { script_.okay(stake_box_->text()); });
    stake_button_->setToolTip(texts::kOkayKey);
    stake_button_->setAccessibleDescription(stake_button_->toolTip());
    connect(stake_box_, &QLineEdit::returnPressed, this, &TableWindow::stake_box_entered);

    new_game_button_ = new QPushButton(texts::kNewGame, table_);
    new_game_button_->setObjectName(QStringLiteral("cmd_new_game"));
    new_game_button_->setGeometry(stake_button_->geometry());
    new_game_button_->setFont(stake_button_->font());
    new_game_button_->setStyleSheet(QString::fromLatin1(kYellowButton));
    new_game_button_->setAccessibleDescription(texts::kNewGameWithBank.tr().arg(kStartingBank));
    new_game_button_->setToolTip(texts::kNewGameWithBankKey.tr().arg(kStartingBank));
    // Enter presses it too, as Space does.
    new_game_button_->setAutoDefault(true);
    new_game_button_->hide();
    connect(new_game_button_, &QPushButton::clicked, this, [this] { new_game_action_->trigger(); });

    QFont value_font = layout_font("Arial Black", 9.75);
    value_font.setWeight(QFont::Black);
    for (int i = 0; i < 12; ++i) {
        const ValueButton& v = kValueButtons[i];
        auto* button =
            new QPushButton(v.caption ? QString::fromUtf16(v.caption) : QString(texts::kFaceButtons[i - 9]), table_);
        button->setObjectName(QStringLiteral("Command2(%1)").arg(i));
        button->setGeometry(twips(v.left, v.top, v.width, 375));
        button->setFont(value_font);
        button->setStyleSheet(QString::fromLatin1(kYellowButton));
        button->setToolTip(value_key_hint(i));
        button->setAccessibleDescription(button->toolTip());
        connect(button, &QPushButton::clicked, this, [this, i] { script_.value_chosen(i, stake_box_->text()); });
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

    for (CrossLine* line : cross_lines_)
        line->raise();
    announcement_label_->raise();
}

void TableWindow::build_menus()
{
    auto add = [this](QMenu* menu, const char* name, const QString& caption, QKeySequence key) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(key);
        // Shortcuts of the table's menu win over the text boxes' own editing keys.
        action->setShortcutContext(Qt::WindowShortcut);
        return action;
    };

    QMenu* file = menuBar()->addMenu(texts::kGameMenu);
    file->setObjectName(QStringLiteral("File"));
    new_game_action_ = add(file, "New_Game", texts::kNewGameItem, QKeySequence(Qt::CTRL | Qt::Key_N));
    top_ten_action_ = add(file, "ten", texts::kTopTenItem, QKeySequence(Qt::CTRL | Qt::Key_D));
    own_results_action_ = add(file, "own_results", texts::kOwnResults, QKeySequence(Qt::CTRL | Qt::Key_I));
    quit_action_ = add(file, "Exit", texts::kQuitItem, QKeySequence(Qt::CTRL | Qt::Key_X));

    QMenu* options = menuBar()->addMenu(texts::kOptionsMenu);
    options->setObjectName(QStringLiteral("Options"));
    // A greyed-out switch says why.
    options->setToolTipsVisible(true);
    sounds_action_ = add(options, "sounds", texts::kSoundsItem, QKeySequence(Qt::CTRL | Qt::Key_S));
    music_action_ = add(options, "music", texts::kMusicItem, QKeySequence(Qt::CTRL | Qt::Key_M));
    sounds_action_->setCheckable(true);
    music_action_->setCheckable(true);

    // «Темп»: one choice of three, shown as the preferences have it.
    QMenu* pace = options->addMenu(texts::kPace);
    pace->setObjectName(QStringLiteral("pace"));
    pace_actions_ = new QActionGroup(this);
    pace_actions_->setExclusive(true);
    for (const auto& [name, caption, value] : {std::tuple{"pace_as_is", texts::kPaceAsIs, Pace::as_is},
                                               std::tuple{"pace_brisk", texts::kPaceBrisk, Pace::brisk},
                                               std::tuple{"pace_quick", texts::kPaceQuick, Pace::quick}}) {
        QAction* action = pace->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        action->setCheckable(true);
        action->setData(int(value));
        pace_actions_->addAction(action);
        connect(action, &QAction::triggered, this, [this, chosen = value] {
            play(Effect::button);
            // The mark follows the owner's answer.
            set_pace(script_.pace());
            emit pace_requested(chosen);
        });
    }
    set_pace(Pace::as_is);
    build_zoom_menu(options);

    QMenu* help = menuBar()->addMenu(texts::kHelpMenu);
    help->setObjectName(QStringLiteral("Help"));
    rules_action_ = add(help, "Rules", texts::kRulesItem, QKeySequence(Qt::Key_F1));
    authors_action_ = add(help, "Autors", texts::kAuthorsItem, QKeySequence(Qt::Key_F2));

    connect(new_game_action_, &QAction::triggered, this, &TableWindow::start_new_game);
    connect(top_ten_action_, &QAction::triggered, this, &TableWindow::top_ten_requested);
    connect(own_results_action_, &QAction::triggered, this, &TableWindow::own_results_requested);
    connect(quit_action_, &QAction::triggered, this, &TableWindow::leave_game);
    // The check marks show switches owned elsewhere: the owner turns them, after the click
    // is played, and sets the marks.
    connect(sounds_action_, &QAction::triggered, this, [this](bool now) {
        sounds_action_->setChecked(!now);
        emit sounds_switch_requested();
    });
    connect(music_action_, &QAction::triggered, this, [this](bool now) {
        music_action_->setChecked(!now);
        emit music_switch_requested();
    });
    connect(rules_action_, &QAction::triggered, this, &TableWindow::rules_requested);
    connect(authors_action_, &QAction::triggered, this, &TableWindow::authors_requested);

    connect(&script_, &BetScript::drawn, this, &TableWindow::drawn);
    connect(&script_, &BetScript::announced, this, &TableWindow::announced);
    connect(&script_, &BetScript::bet_won, this, &TableWindow::bet_won);
    connect(&script_, &BetScript::bet_ended, this, &TableWindow::bet_ended);
    connect(&script_, &BetScript::running_changed, this, &TableWindow::turn_running);
    // The record's place belongs to the bet that won it: the next bet's first click clears it.
    connect(&script_, &BetScript::running_changed, this, [this](bool running) {
        if (running && !game_.bet_open())
            record_place_label_->hide();
    });
}

void TableWindow::build_zoom_menu(QMenu* options)
{
    QMenu* zoom = options->addMenu(texts::kZoomMenu);
    zoom->setObjectName(QStringLiteral("zoom"));
    auto add = [zoom](const char* name, const QString& caption, QList<QKeySequence> keys) {
        QAction* action = zoom->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        return action;
    };
    zoom_in_action_ =
        add("zoom_in", texts::kZoomIn, {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    zoom_out_action_ = add("zoom_out", texts::kZoomOut, {QKeySequence(Qt::CTRL | Qt::Key_Minus)});
    zoom_reset_action_ = add("zoom_reset", texts::kZoomReset, {QKeySequence(Qt::CTRL | Qt::Key_0)});
    zoom->addSeparator();
    full_screen_action_ = add("full_screen", texts::kFullScreen, {QKeySequence(Qt::Key_F11)});
    full_screen_action_->setCheckable(true);
    connect(zoom_in_action_, &QAction::triggered, this, &TableWindow::zoom_in_requested);
    connect(zoom_out_action_, &QAction::triggered, this, &TableWindow::zoom_out_requested);
    connect(zoom_reset_action_, &QAction::triggered, this, &TableWindow::zoom_reset_requested);
    connect(full_screen_action_, &QAction::triggered, this, [this] { set_full_screen(!isFullScreen()); });
}

void TableWindow::set_full_screen(bool on)
{
    if (on == isFullScreen())
        return;
    if (on) {
        maximised_before_full_screen_ = isMaximized();
        showFullScreen();
    } else if (maximised_before_full_screen_) {
        showMaximized();
    } else {
        showNormal();
    }
}

void TableWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange)
        full_screen_action_->setChecked(isFullScreen());
    QMainWindow::changeEvent(event);
}

void TableWindow::set_message_window(MessageWindow* message_window)
{
    message_window_ = message_window;
    connect(message_window_, &MessageWindow::button_pressed, this, [this] { play(Effect::button); });
    connect(message_window_, &QDialog::finished, &script_, &BetScript::message_closed);
}

void TableWindow::play(Effect effect)
{
    emit effect_requested(effect);
}

void TableWindow::load()
{
    game_.new_game();
    script_.show_counts();
    shown_turn_ = game_.side();
    set_status(turn_label_->text());
    show_bet_cards(game_.bet_cards());
    hide_cross();
    set_value_buttons_visible(false);
    show_back();
    choose_background();
    shuffle();
    new_game_action_->setEnabled(false);
}

void TableWindow::shuffle()
{
    play(Effect::shuffle);
    game_.new_deck();
}

void TableWindow::choose_background()
{
    const int background = static_cast<int>(rng_.next() * 3);
    background_ = FittedPicture(main_.resource(QStringLiteral("Textures/images/back_%1.jpg").arg(background)));
    stage_->update();
}

void TableWindow::show_counts(Side turn, int card_number, std::int64_t bank)
{
    turn_label_->setText(turn == Side::player ? texts::kPlayerGuesses : texts::kBotGuesses);
    attempt_label_->setText(texts::kCardNumber + QString::fromStdString(number_text(card_number)));
    bank_box_->setText(texts::kBank + QString::fromStdString(number_text(bank)));
    show_title();
    if (turn != shown_turn_) {
        shown_turn_ = turn;
        set_status(turn_label_->text());
    }
}

void TableWindow::show_title()
{
    setWindowTitle(texts::kGameName + QStringLiteral(" (") + main_.player_name + u')');
}

void TableWindow::start_new_game()
{
    play(Effect::button);
    new_game_action_->setEnabled(false);
    game_.new_game();
    show_bet_cards(game_.bet_cards());
    stake_box_->setText(texts::kStakeHint);
    hide_cross();
    set_value_buttons_visible(false);
    // Okay is back in its place, and the keyboard in the stake box, ready to be typed over.
    new_game_button_->hide();
    stake_button_->show();
    stake_button_->setEnabled(true);
    stake_box_->setEnabled(true);
    stake_box_->setFocus(Qt::OtherFocusReason);
    stake_box_->selectAll();
    choose_background();
    shuffle();
    script_.show_counts();
    record_place_label_->hide();
    emit game_started();
}

void TableWindow::set_pace(Pace pace)
{
    script_.set_pace(pace);
    for (QAction* action : pace_actions_->actions())
        action->setChecked(action->data().toInt() == int(pace));
}

QString TableWindow::status_text() const
{
    return status_line_->text();
}

void TableWindow::set_status(const QString& text)
{
    if (status_line_->text() == text)
        return;
    // Qt 6.4 has no announcement: the label's new name, which QLabel sends as a
    // NameChanged event, is what screen readers follow.
    status_line_->setText(text);
}

void TableWindow::leave_full_screen()
{
    if (isFullScreen())
        showNormal();
}

void TableWindow::show_bet_cards(const std::vector<JudgedCard>& cards)
{
    bet_cards_->show_cards(cards);
}

void TableWindow::disable_sound_switches(const QString& reason)
{
    for (QAction* action : {sounds_action_, music_action_}) {
        action->setEnabled(false);
        action->setToolTip(reason);
    }
}

void TableWindow::show_record_place(int place)
{
    record_place_label_->setText(QString(texts::kRecordPlace).arg(place));
    record_place_label_->show();
}

void TableWindow::leave_game()
{
    play(Effect::button);
    emit quit_requested();
}

void TableWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    emit quit_requested();
}

bool TableWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The card lets clicks through to the table under it.
    if (watched == table_ && event->type() == QEvent::MouseButtonPress && script_.running()
        && card_picture_->geometry().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
        script_.skip();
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
            auto* key = static_cast<QKeyEvent*>(event);
            const QKeySequence pressed(key->keyCombination());
            for (QAction* action :
                 {new_game_action_, top_ten_action_, own_results_action_, quit_action_, sounds_action_, music_action_,
                  rules_action_, authors_action_, zoom_in_action_, zoom_out_action_, zoom_reset_action_})
                if (action->shortcuts().contains(pressed)) {
                    event->ignore();
                    return true;
                }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TableWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        if (script_.running())
            script_.skip();
        else
            leave_full_screen();
        return;
    }
    const int index = value_button_for_key(*event);
    if (index < 0) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    event->accept();
    // A held key repeats; only a fresh press counts.
    if (event->isAutoRepeat())
        return;
    // Exactly a click: a hidden or disabled button takes none, and the script ignores one
    // that arrives while a turn runs.
    QPushButton* button = value_buttons_[index];
    if (button->isVisible() && button->isEnabled())
        button->click();
}

void TableWindow::stake_box_entered()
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

void TableWindow::keyboard_after_bet(int value_button)
{
    // The keyboard goes on where the game does: the value keys in the player's turn (on
    // the button just pressed), the stake box in the bot's.
    QPushButton* value = value_buttons_[value_button < 0 ? 0 : value_button];
    if (value->isVisible() && value->isEnabled()) {
        value->setFocus(Qt::OtherFocusReason);
    } else if (stake_box_->isEnabled() && stake_button_->isVisible()) {
        stake_box_->setFocus(Qt::OtherFocusReason);
        stake_box_->selectAll();
    }
}

void TableWindow::offer_new_game()
{
    stake_button_->hide();
    stake_box_->setEnabled(false);
    set_value_buttons_visible(false);
    new_game_button_->show();
    new_game_button_->setEnabled(true);
    new_game_button_->setFocus(Qt::OtherFocusReason);
}

void TableWindow::enable_new_game()
{
    new_game_action_->setEnabled(true);
}

void TableWindow::show_named_value(int value)
{
    QPalette palette = announcement_label_->palette();
    palette.setColor(QPalette::WindowText, QColor(25, 25, 25));
    announcement_label_->setPalette(palette);
    if (auto* halo = qobject_cast<QGraphicsDropShadowEffect*>(announcement_label_->graphicsEffect()))
        halo->setColor(QColor(255, 255, 245, 235));
    if (value >= 2 && value <= 13)
        announcement_label_->setText(texts::kNamedValues[value - 2]);
}

void TableWindow::show_announcement(int value)
{
    announcement_label_->show();
    show_named_value(value);
    const QString named = QCoreApplication::translate("cards", value_name(value).data());
    set_status(QString(shown_turn_ == Side::bot ? texts::kBotNames : texts::kPlayerNames).arg(named));
}

void TableWindow::hide_announcement()
{
    announcement_label_->hide();
}

void TableWindow::show_face(const QString& card)
{
    card_picture_->set_picture(cards_.face(card), card);
    set_card_name(spoken_card_name(card));
    set_status(QString(texts::kCardTurned).arg(spoken_card_name(card)));
}

void TableWindow::set_card_name(const QString& name)
{
    if (card_picture_->accessibleName() == name)
        return;
    // Qt tells assistive technology of the new name.
    card_picture_->setAccessibleName(name);
}

void TableWindow::show_cross_stroke(int stroke)
{
    cross_lines_[stroke]->show();
}

void TableWindow::hide_cross()
{
    for (CrossLine* line : cross_lines_)
        line->hide();
}

void TableWindow::show_message(const QString& text)
{
    // In one line: a headline without a stop of its own gets one before the bank.
    QStringList lines = text.split(QStringLiteral("\r\n"));
    for (QString& line : lines) {
        line = line.simplified();
        if (&line != &lines.back() && !line.isEmpty() && !QStringLiteral(".!?").contains(line.back()))
            line += u'.';
    }
    set_status(lines.join(u' '));
    if (message_window_)
        message_window_->show_message(text);
    else
        // Nobody to tell: the script goes on as if told.
        script_.message_closed();
}

void TableWindow::set_stake_box_enabled(bool enabled)
{
    stake_box_->setEnabled(enabled);
}

void TableWindow::set_okay_enabled(bool enabled)
{
    stake_button_->setEnabled(enabled);
}

void TableWindow::set_okay_visible(bool visible)
{
    stake_button_->setVisible(visible);
}

void TableWindow::set_value_buttons_enabled(bool enabled)
{
    for (QPushButton* button : value_buttons_)
        button->setEnabled(enabled);
}

void TableWindow::set_value_buttons_visible(bool visible)
{
    for (QPushButton* button : value_buttons_)
        button->setVisible(visible);
}

void TableWindow::show_back()
{
    card_picture_->set_picture(cards_.back(), QStringLiteral("back"));
    set_card_name(QCoreApplication::translate("cards", back_name().data()));
}

} // namespace fortaklya
