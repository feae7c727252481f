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

#include "core/deck.h"
#include "core/numtext.h"
#include "table/message_window.h"
#include "table/pause.h"
#include "table/picture_box.h"
#include "table/state.h"
#include "table/texts.h"
#include "table/twips.h"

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

TableWindow::TableWindow(MainGlobals& main, TableState& state, Rng& rng, double pause_scale,
                         QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                              | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                              | Qt::WindowCloseButtonHint),
      main_(main), t_(state), rng_(rng), pause_scale_(pause_scale),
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

    img_card_ = new PictureBox(table_);
    img_card_->setObjectName(QStringLiteral("img_card"));
    img_card_->setGeometry(twips(1560, 840, 2295, 3015));
    img_card_->setAccessibleName(QStringLiteral("Карта"));

    for (int i = 0; i < 6; ++i) {
        const Segment& s = kCross[i];
        line1_[i] = new CrossLine(twips_point(s.x1, s.y1), twips_point(s.x2, s.y2), table_);
        line1_[i]->setObjectName(QStringLiteral("Line1(%1)").arg(i));
    }

    lbl_num_ = new QLabel(QStringLiteral("Let's Play"), table_);
    lbl_num_->setObjectName(QStringLiteral("lbl_num"));
    lbl_num_->setGeometry(twips(1320, 2040, 2775, 495));
    lbl_num_->setFont(layout_font("Comic Sans MS", 20.25, true));
    lbl_num_->setAlignment(Qt::AlignCenter);
    // Until the first announcement the label is written in the window-background colour.
    QPalette design = lbl_num_->palette();
    design.setColor(QPalette::WindowText, design.color(QPalette::Base));
    lbl_num_->setPalette(design);
    lbl_num_->setAccessibleDescription(QStringLiteral("Названная карта"));
    // A soft halo keeps the text readable over the card's back: dark around the light
    // greeting, light around the dark announcements (my_switch turns it).
    auto* halo = new QGraphicsDropShadowEffect(lbl_num_);
    halo->setColor(QColor(0, 0, 0, 220));
    halo->setBlurRadius(14);
    halo->setOffset(0, 0);
    lbl_num_->setGraphicsEffect(halo);

    auto yellow_label = [this](const char* name, const QString& text, QRect geometry) {
        auto* label = new QLabel(text, table_);
        label->setObjectName(QString::fromLatin1(name));
        label->setGeometry(geometry);
        label->setFont(layout_font("Arial Narrow", 12, true));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setStyleSheet(QStringLiteral("color: #FFFF00;"));
        return label;
    };
    label1_ = yellow_label("Label1", QStringLiteral("Ход Компьютера"), twips(2880, 0, 2295, 375));
    label1_->setAccessibleDescription(QStringLiteral("Чей ход"));
    label2_ = yellow_label("Label2", QStringLiteral("Карта № 1"), twips(4080, 360, 1095, 375));
    label2_->setAccessibleDescription(QStringLiteral("Номер попытки"));

    txt_rate_ = new QLineEdit(texts::kStakeHint, table_);
    txt_rate_->setObjectName(QStringLiteral("txt_rate"));
    txt_rate_->setGeometry(twips(1560, 4080, 2295, 375));
    txt_rate_->setFont(layout_font("MS Sans Serif", 12, true));
    txt_rate_->setAlignment(Qt::AlignCenter);
    txt_rate_->setAccessibleName(QStringLiteral("Ставка"));
    txt_rate_->setAccessibleDescription(
        QStringLiteral("Enter нажимает «okay», а в ход игрока ведёт к кнопкам значений"));
    txt_rate_->installEventFilter(this);

    cmd_rate_accept_ = new QPushButton(QStringLiteral("okay"), table_);
    cmd_rate_accept_->setObjectName(QStringLiteral("cmd_rate_accept"));
    cmd_rate_accept_->setGeometry(twips(2160, 4800, 1095, 495));
    cmd_rate_accept_->setFont(layout_font("Comic Sans MS", 12, true));
    cmd_rate_accept_->setStyleSheet(QString::fromLatin1(kYellowButton));
    connect(cmd_rate_accept_, &QPushButton::clicked, this, &TableWindow::cmd_rate_accept_Click);
    cmd_rate_accept_->setToolTip(QStringLiteral("Клавиша Enter в поле ставки"));
    cmd_rate_accept_->setAccessibleDescription(cmd_rate_accept_->toolTip());
    connect(txt_rate_, &QLineEdit::returnPressed, this, &TableWindow::txt_rate_Return);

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
        connect(button, &QPushButton::clicked, this, [this, i] { Command2_Click(i); });
        command2_[i] = button;
    }

    txt_bank_ = new QLineEdit(QStringLiteral("Bank: 1234"), table_);
    txt_bank_->setObjectName(QStringLiteral("txt_bank"));
    txt_bank_->setGeometry(twips(1560, 5520, 2295, 375));
    txt_bank_->setFont(layout_font("MS Sans Serif", 12, true));
    txt_bank_->setAlignment(Qt::AlignCenter);
    txt_bank_->setEnabled(false);
    txt_bank_->setStyleSheet(QStringLiteral(
        "QLineEdit { background: #C0FFFF; color: #1A1A1A; border: 1px solid #5A8C8C; }"));
    txt_bank_->setAccessibleName(QStringLiteral("Банк"));

    // Tab order as laid out: stake box, okay, then the value buttons.
    setTabOrder(txt_rate_, cmd_rate_accept_);
    QWidget* previous = cmd_rate_accept_;
    for (QPushButton* button : command2_) {
        setTabOrder(previous, button);
        previous = button;
    }

    for (CrossLine* line : line1_)
        line->raise();
    lbl_num_->raise();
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
    new_game_ = add(file, "New_Game", QStringLiteral("Заново"), QKeySequence(Qt::CTRL | Qt::Key_N));
    ten_ = add(file, "ten", QStringLiteral("Горячая десятка"), QKeySequence(Qt::CTRL | Qt::Key_D));
    exit_ = add(file, "Exit", QStringLiteral("Уйти"), QKeySequence(Qt::CTRL | Qt::Key_X));

    QMenu* options = menuBar()->addMenu(QStringLiteral("Заморочки"));
    options->setObjectName(QStringLiteral("Options"));
    sounds_ = add(options, "sounds", QStringLiteral("Шорохи"), QKeySequence(Qt::CTRL | Qt::Key_S));
    music_ = add(options, "music", QStringLiteral("Музон"), QKeySequence(Qt::CTRL | Qt::Key_M));
    sounds_->setCheckable(true);
    music_->setCheckable(true);

    QMenu* help = menuBar()->addMenu(QStringLiteral("Хелп"));
    help->setObjectName(QStringLiteral("Help"));
    rules_ = add(help, "Rules", QStringLiteral("Подмога"), QKeySequence(Qt::Key_F1));
    autors_ = add(help, "Autors", QStringLiteral("Разрабы"), QKeySequence(Qt::Key_F2));

    connect(new_game_, &QAction::triggered, this, &TableWindow::New_Game_Click);
    connect(ten_, &QAction::triggered, this, [this] { if (hooks_.ten_Click) hooks_.ten_Click(); });
    connect(exit_, &QAction::triggered, this, &TableWindow::Exit_Click);
    // The check mark flips in sounds_Click / music_Click, after the click is played.
    connect(sounds_, &QAction::triggered, this, [this](bool now) {
        sounds_->setChecked(!now);
        sounds_Click();
    });
    connect(music_, &QAction::triggered, this, [this](bool now) {
        music_->setChecked(!now);
        if (hooks_.music_Click)
            hooks_.music_Click();
        else
            music_->setChecked(!music_->isChecked());
    });
    connect(rules_, &QAction::triggered, this, [this] { if (hooks_.Rules_Click) hooks_.Rules_Click(); });
    connect(autors_, &QAction::triggered, this, [this] { if (hooks_.Autors_Click) hooks_.Autors_Click(); });
}

void TableWindow::setMessageWindow(MessageWindow* form4)
{
    form4_ = form4;
    form4_->play_button = [this] { play("sounds/button.wav"); };
    form4_->enable_table_inputs = [this] { enable_inputs_after_message(); };
}

void TableWindow::play(const char* sound)
{
    if (hooks_.play_sound)
        hooks_.play_sound(main_.resource(QString::fromLatin1(sound)));
}

void TableWindow::Form_Load()
{
    t_.player_turn = false;
    main_.bank = 100;
    t_.deck_pos = 1;
    redraw();
    set_cross_visible(false);
    set_value_buttons_visible(false);
    t_.tries = 0;
    show_back();
    rand_img();
    cards_construct();
    shuffle();
    new_game_->setEnabled(false);
}

void TableWindow::cards_construct()
{
    t_.deck_fill = fortaklya::cards_construct(t_.deck);
}

void TableWindow::shuffle()
{
    play("sounds/shuffle.wav");
    if (deck_shuffler_)
        deck_shuffler_(t_.deck);
    else
        t_.rnd_index = shuffle_deck(t_.deck, rng_);
}

void TableWindow::rand_img()
{
    t_.rnd_index = static_cast<int>(rng_.next() * 3);
    background_ = FittedPicture(main_.resource(QStringLiteral("Textures/images/back_%1.jpg").arg(t_.rnd_index)));
    table_->update();
}

void TableWindow::redraw()
{
    if (t_.tries == 0)
        play("sounds/ring.wav");
    label1_->setText(t_.player_turn ? texts::kPlayerGuesses : texts::kBotGuesses);
    const int attempt = t_.tries == 0 ? 1 : (t_.player_turn ? t_.tries + 1 : t_.tries);
    label2_->setText(texts::kCardNumber + QString::fromStdString(number_text(attempt)));
    txt_bank_->setText(texts::kBank + QString::fromStdString(number_text(main_.bank)));
    setWindowTitle(texts::kGameName + QStringLiteral(" (") + main_.player_name + u')');
}

void TableWindow::sleep(double seconds)
{
    pause_for(seconds, pause_scale_);
}

void TableWindow::New_Game_Click()
{
    play("sounds/button.wav");
    new_game_->setEnabled(false);
    t_.player_turn = false;
    main_.bank = 100;
    txt_rate_->setText(texts::kStakeHint);
    t_.deck_pos = 1;
    set_cross_visible(false);
    set_value_buttons_visible(false);
    t_.tries = 0;
    rand_img();
    cards_construct();
    shuffle();
    redraw();
}

void TableWindow::sounds_Click()
{
    play("sounds/button.wav");
    sounds_->setChecked(!sounds_->isChecked());
}

void TableWindow::Exit_Click()
{
    play("sounds/button.wav");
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
    if (watched == txt_rate_) {
        if (event->type() == QEvent::MouseButtonPress && txt_rate_->isEnabled())
            txt_rate_Click();
        // The hint goes at the first key typed, as a click empties the box; the selection
        // is made once the box has taken the focus.
        if (event->type() == QEvent::FocusIn && txt_rate_->text() == texts::kStakeHint
            && static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason)
            QMetaObject::invokeMethod(txt_rate_, &QLineEdit::selectAll, Qt::QueuedConnection);
        if (event->type() == QEvent::ShortcutOverride) {
            // Let the menu's shortcuts (Ctrl+X, Ctrl+D...) act even while typing a stake.
            auto* key = static_cast<QKeyEvent*>(event);
            const QKeySequence pressed(key->keyCombination());
            for (QAction* action : {new_game_, ten_, exit_, sounds_, music_, rules_, autors_})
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
    for (QPushButton* button : command2_)
        button->setEnabled(enabled);
}

void TableWindow::set_value_buttons_visible(bool visible)
{
    for (QPushButton* button : command2_)
        button->setVisible(visible);
}

void TableWindow::set_cross_visible(bool visible)
{
    for (CrossLine* line : line1_)
        line->setVisible(visible);
}

void TableWindow::show_back()
{
    img_card_->setPicture(cards_.back(), QStringLiteral("back"));
}

} // namespace fortaklya
