#include "table/table_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>

#include "core/numtext.h"
#include "table/message_window.h"
#include "table/pause.h"
#include "ui/picture_box.h"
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
    const char16_t* caption;
    int left, top, width;
};
constexpr ValueButton kValueButtons[12] = {
    {u"2", 600, 4560, 495},     {u"3", 1200, 4560, 495},     {u"4", 1800, 4560, 495},
    {u"5", 2400, 4560, 495},    {u"6", 3000, 4560, 495},     {u"7", 3600, 4560, 495},
    {u"8", 4200, 4560, 495},    {u"9", 600, 5040, 495},      {u"10", 1200, 5040, 495},
    {u"Валет", 1800, 5040, 855}, {u"Дама", 2760, 5040, 735}, {u"Король", 3600, 5040, 1095},
};

struct Segment {
    int x1, y1, x2, y2;
};
constexpr Segment kCross[6] = {
    {1560, 960, 2280, 1920}, {2280, 1920, 3000, 2880}, {3000, 2880, 3720, 3840},
    {3840, 720, 3120, 1680}, {3120, 1680, 2280, 2760}, {2280, 2760, 1440, 3840},
};

} // namespace

// The client area: draws the table's background picture under every control.
class TableBackground : public QWidget {
public:
    explicit TableBackground(TableWindow* owner) : QWidget(owner), owner_(owner) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QPixmap& cloth = owner_->background_.at(size(), devicePixelRatioF());
        if (cloth.isNull())
            p.fillRect(rect(), QColor(18, 74, 40));
        else
            p.drawPixmap(0, 0, cloth);
    }

private:
    TableWindow* owner_;
};

TableWindow::TableWindow(ProgramState& main, Rng& rng, double pause_scale,
                         QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                              | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                              | Qt::WindowCloseButtonHint),
      main_(main), rng_(rng), game_(rng), pause_scale_(pause_scale),
      cards_(main.resource(QStringLiteral("Textures/cards")), kCard)
{
    setObjectName(QStringLiteral("Form2"));
    build_controls();
    build_menus();
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

TableWindow::~TableWindow() = default;

void TableWindow::build_controls()
{
    table_ = new TableBackground(this);
    table_->setFixedSize(kClient);
    setCentralWidget(table_);

    card_picture_ = new PictureBox(table_);
    card_picture_->setObjectName(QStringLiteral("img_card"));
    card_picture_->setGeometry(twips(1560, 840, 2295, 3015));
    card_picture_->setAccessibleName(QStringLiteral("Карта"));

    for (int i = 0; i < 6; ++i) {
        const Segment& s = kCross[i];
        cross_lines_[i] = new CrossLine(twips_point(s.x1, s.y1), twips_point(s.x2, s.y2), table_);
        cross_lines_[i]->setObjectName(QStringLiteral("Line1(%1)").arg(i));
    }

    announcement_label_ = new QLabel(QStringLiteral("Let's Play"), table_);
    announcement_label_->setObjectName(QStringLiteral("lbl_num"));
    announcement_label_->setGeometry(twips(1320, 2040, 2775, 495));
    announcement_label_->setFont(layout_font("Comic Sans MS", 20.25, true));
    announcement_label_->setAlignment(Qt::AlignCenter);
    // Until the first announcement the label is written in the window-background colour.
    QPalette design = announcement_label_->palette();
    design.setColor(QPalette::WindowText, design.color(QPalette::Base));
    announcement_label_->setPalette(design);
    announcement_label_->setAccessibleDescription(QStringLiteral("Названная карта"));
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
    turn_label_ = yellow_label("Label1", QStringLiteral("Ход Компьютера"), twips(2880, 0, 2295, 375));
    turn_label_->setAccessibleDescription(QStringLiteral("Чей ход"));
    attempt_label_ = yellow_label("Label2", QStringLiteral("Карта № 1"), twips(4080, 360, 1095, 375));
    attempt_label_->setAccessibleDescription(QStringLiteral("Номер попытки"));

    stake_box_ = new QLineEdit(texts::kStakeHint, table_);
    stake_box_->setObjectName(QStringLiteral("txt_rate"));
    stake_box_->setGeometry(twips(1560, 4080, 2295, 375));
    stake_box_->setFont(layout_font("MS Sans Serif", 12, true));
    stake_box_->setAlignment(Qt::AlignCenter);
    stake_box_->setAccessibleName(QStringLiteral("Ставка"));
    stake_box_->setAccessibleDescription(
        QStringLiteral("Enter нажимает «okay», а в ход игрока ведёт к кнопкам значений"));
    stake_box_->installEventFilter(this);

    stake_button_ = new QPushButton(QStringLiteral("okay"), table_);
    stake_button_->setObjectName(QStringLiteral("cmd_rate_accept"));
    stake_button_->setGeometry(twips(2160, 4800, 1095, 495));
    stake_button_->setFont(layout_font("Comic Sans MS", 12, true));
    stake_button_->setStyleSheet(QString::fromLatin1(kYellowButton));
    connect(stake_button_, &QPushButton::clicked, this, &TableWindow::stake_accepted);
    stake_button_->setToolTip(QStringLiteral("Клавиша Enter в поле ставки"));
    stake_button_->setAccessibleDescription(stake_button_->toolTip());
    connect(stake_box_, &QLineEdit::returnPressed, this, &TableWindow::stake_box_entered);

    new_game_button_ = new QPushButton(QStringLiteral("Заново"), table_);
    new_game_button_->setObjectName(QStringLiteral("cmd_new_game"));
    new_game_button_->setGeometry(stake_button_->geometry());
    new_game_button_->setFont(stake_button_->font());
    new_game_button_->setStyleSheet(QString::fromLatin1(kYellowButton));
    new_game_button_->setAccessibleDescription(QStringLiteral("Начать новую игру с банком 100"));
    new_game_button_->setToolTip(QStringLiteral("Начать новую игру с банком 100 (Ctrl+N)"));
    // Enter presses it too, as Space does.
    new_game_button_->setAutoDefault(true);
    new_game_button_->hide();
    connect(new_game_button_, &QPushButton::clicked, this, [this] { new_game_action_->trigger(); });

    QFont value_font = layout_font("Arial Black", 9.75);
    value_font.setWeight(QFont::Black);
    for (int i = 0; i < 12; ++i) {
        const ValueButton& v = kValueButtons[i];
        auto* button = new QPushButton(QString::fromUtf16(v.caption), table_);
        button->setObjectName(QStringLiteral("Command2(%1)").arg(i));
        button->setGeometry(twips(v.left, v.top, v.width, 375));
        button->setFont(value_font);
        button->setStyleSheet(QString::fromLatin1(kYellowButton));
        button->setToolTip(value_key_hint(i));
        button->setAccessibleDescription(button->toolTip());
        connect(button, &QPushButton::clicked, this, [this, i] { value_button_clicked(i); });
        value_buttons_[i] = button;
    }

    bank_box_ = new QLineEdit(QStringLiteral("Bank: 1234"), table_);
    bank_box_->setObjectName(QStringLiteral("txt_bank"));
    bank_box_->setGeometry(twips(1560, 5520, 2295, 375));
    bank_box_->setFont(layout_font("MS Sans Serif", 12, true));
    bank_box_->setAlignment(Qt::AlignCenter);
    bank_box_->setEnabled(false);
    bank_box_->setStyleSheet(QStringLiteral(
        "QLineEdit { background: #C0FFFF; color: #1A1A1A; border: 1px solid #5A8C8C; }"));
    bank_box_->setAccessibleName(QStringLiteral("Банк"));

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

    QMenu* file = menuBar()->addMenu(QStringLiteral("Игруля"));
    file->setObjectName(QStringLiteral("File"));
    new_game_action_ = add(file, "New_Game", QStringLiteral("Заново"), QKeySequence(Qt::CTRL | Qt::Key_N));
    top_ten_action_ = add(file, "ten", QStringLiteral("Горячая десятка"), QKeySequence(Qt::CTRL | Qt::Key_D));
    quit_action_ = add(file, "Exit", QStringLiteral("Уйти"), QKeySequence(Qt::CTRL | Qt::Key_X));

    QMenu* options = menuBar()->addMenu(QStringLiteral("Заморочки"));
    options->setObjectName(QStringLiteral("Options"));
    // A greyed-out switch says why.
    options->setToolTipsVisible(true);
    sounds_action_ = add(options, "sounds", QStringLiteral("Шорохи"), QKeySequence(Qt::CTRL | Qt::Key_S));
    music_action_ = add(options, "music", QStringLiteral("Музон"), QKeySequence(Qt::CTRL | Qt::Key_M));
    sounds_action_->setCheckable(true);
    music_action_->setCheckable(true);

    QMenu* help = menuBar()->addMenu(QStringLiteral("Хелп"));
    help->setObjectName(QStringLiteral("Help"));
    rules_action_ = add(help, "Rules", QStringLiteral("Подмога"), QKeySequence(Qt::Key_F1));
    authors_action_ = add(help, "Autors", QStringLiteral("Разрабы"), QKeySequence(Qt::Key_F2));

    connect(new_game_action_, &QAction::triggered, this, &TableWindow::start_new_game);
    connect(top_ten_action_, &QAction::triggered, this, [this] { if (hooks_.show_top_ten) hooks_.show_top_ten(); });
    connect(quit_action_, &QAction::triggered, this, &TableWindow::leave_game);
    // The check marks show switches owned elsewhere: the owner turns them, after the click
    // is played, and sets the marks.
    connect(sounds_action_, &QAction::triggered, this, [this](bool now) {
        sounds_action_->setChecked(!now);
        if (hooks_.switch_sounds) {
            hooks_.switch_sounds();
            return;
        }
        play(Effect::button);
        sounds_action_->setChecked(!sounds_action_->isChecked());
    });
    connect(music_action_, &QAction::triggered, this, [this](bool now) {
        music_action_->setChecked(!now);
        if (hooks_.switch_music)
            hooks_.switch_music();
        else
            music_action_->setChecked(!music_action_->isChecked());
    });
    connect(rules_action_, &QAction::triggered, this, [this] { if (hooks_.show_rules) hooks_.show_rules(); });
    connect(authors_action_, &QAction::triggered, this, [this] { if (hooks_.show_authors) hooks_.show_authors(); });
}

void TableWindow::set_message_window(MessageWindow* message_window)
{
    message_window_ = message_window;
    message_window_->play = [this](Effect effect) { play(effect); };
    message_window_->enable_table_inputs = [this] { enable_inputs_after_message(); };
}

void TableWindow::play(Effect effect)
{
    if (hooks_.play)
        hooks_.play(effect);
}

void TableWindow::load()
{
    game_.new_game();
    redraw();
    set_cross_visible(false);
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
    table_->update();
}

void TableWindow::redraw()
{
    if (game_.attempts_counted() == 0)
        play(Effect::ring);
    turn_label_->setText(game_.side() == Side::player ? texts::kPlayerGuesses : texts::kBotGuesses);
    attempt_label_->setText(texts::kCardNumber + QString::fromStdString(number_text(game_.card_number())));
    bank_box_->setText(texts::kBank + QString::fromStdString(number_text(game_.bank())));
    setWindowTitle(texts::kGameName + QStringLiteral(" (") + main_.player_name + u')');
}

void TableWindow::sleep(double seconds)
{
    pause_for(seconds, pause_scale_);
}

void TableWindow::start_new_game()
{
    play(Effect::button);
    new_game_action_->setEnabled(false);
    game_.new_game();
    stake_box_->setText(texts::kStakeHint);
    set_cross_visible(false);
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
    redraw();
}

void TableWindow::disable_sound_switches(const QString& reason)
{
    for (QAction* action : {sounds_action_, music_action_}) {
        action->setEnabled(false);
        action->setToolTip(reason);
    }
}

void TableWindow::leave_game()
{
    play(Effect::button);
    if (hooks_.quit_game)
        hooks_.quit_game();
}

void TableWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    if (hooks_.quit_game)
        hooks_.quit_game();
}

bool TableWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == stake_box_) {
        if (event->type() == QEvent::MouseButtonPress && stake_box_->isEnabled())
            clear_stake_box();
        // The hint goes at the first key typed, as a click empties the box; the selection
        // is made once the box has taken the focus.
        if (event->type() == QEvent::FocusIn && stake_box_->text() == texts::kStakeHint
            && static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason)
            QMetaObject::invokeMethod(stake_box_, &QLineEdit::selectAll, Qt::QueuedConnection);
        if (event->type() == QEvent::ShortcutOverride) {
            // Let the menu's shortcuts (Ctrl+X, Ctrl+D...) act even while typing a stake.
            auto* key = static_cast<QKeyEvent*>(event);
            const QKeySequence pressed(key->keyCombination());
            for (QAction* action : {new_game_action_, top_ten_action_, quit_action_, sounds_action_, music_action_, rules_action_, authors_action_})
                if (action->shortcut() == pressed) {
                    event->ignore();
                    return true;
                }
        }
    }
    return QMainWindow::eventFilter(watched, event);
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

void TableWindow::set_cross_visible(bool visible)
{
    for (CrossLine* line : cross_lines_)
        line->setVisible(visible);
}

void TableWindow::show_back()
{
    card_picture_->set_picture(cards_.back(), QStringLiteral("back"));
}

} // namespace fortaklya
