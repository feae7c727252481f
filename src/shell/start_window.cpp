#include "shell/start_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QValidator>
#include <functional>

#include "core/game.h"
#include "core/player_name.h"
#include "core/random.h"
#include "core/start_layout.h"
#include "table/message_texts.h"
#include "ui/picture_box.h"
#include "ui/state.h"
#include "ui/texts.h"
#include "ui/twips.h"

namespace fortaklya {

namespace {
constexpr QSize kClient{496, 368};
const QString kLogo = QStringLiteral(":/logo.png");
// The logo's picture is its visible part, shown this far inside its place.
constexpr QSize kLogoSize{298, 238};
constexpr QPoint kLogoInside{54, 58};
// How long the reason for a refused key stays under the name box.
constexpr int kRefusedHintMs = 4000;

// The name box takes only what the records carry unchanged (core/player_name.h): a
// refused key or the refused part of a paste is left out, and the window is told why.
class NameValidator : public QValidator {
public:
    NameValidator(std::function<void(bool too_long)> refused, QObject* parent)
        : QValidator(parent), refused_(std::move(refused))
    {}
    State validate(QString& input, int& pos) const override
    {
        const FittedName fitted = fit_player_name(input.toStdU16String());
        if (!fitted.dropped_character && !fitted.cut)
            return Acceptable;
        // The cursor stays after what was kept of the text before it.
        pos = int(fit_player_name(QStringView(input).left(pos).toString().toStdU16String()).name.size());
        input = QString::fromStdU16String(fitted.name);
        refused_(fitted.cut && !fitted.dropped_character);
        return Acceptable;
    }

private:
    std::function<void(bool)> refused_;
};
} // namespace

QString clean_player_name(const QString& typed)
{
    QString name;
    name.reserve(typed.size());
    for (QChar c : typed) {
        const char16_t u = c.unicode();
        // Control characters (a pasted tab, a line break) and the stand-in for a broken
        // character would get the record refused; a blank keeps the name readable.
        const bool control = u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0) || u == 0xFFFD;
        name += control ? QChar(u' ') : c;
    }
    // The records file's separator cannot stand in a name; dropping its star may make a
    // new one (">>*<*<"), hence the loop.
    const QString separator = QStringLiteral(">*<");
    while (name.contains(separator))
        name.replace(separator, QStringLiteral("><"));
    return name;
}

StartWindow::StartWindow(ProgramState& main, Rng& rng, double shown_at, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint),
      main_(main), rng_(rng)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(texts::kGameName);
    setFixedSize(kClient);

    const double r = rng_.next();
    start_picture_ = static_cast<int>(r + r);
    background_ = FittedPicture(picture_in_language(
        main_.resource(QStringLiteral("Textures/images/logo_%1.jpg").arg(start_picture_)), main_.language));
    // Decoding the two pictures takes about as long as making the widgets and their fonts;
    // done side by side, the first frame comes sooner.
    const double ratio = devicePixelRatioF();
    pictures_ahead_ = std::make_unique<PicturesAhead>();
    const QString logo = picture_in_language(kLogo, main_.language);
    pictures_ahead_->read(logo, picture_pixels(kLogoSize, shown_at * ratio), shown_at * ratio);
    pictures_ahead_->read(background_.path(), picture_pixels(picture_pixels(kClient, shown_at), ratio));

    // The title logo lies over the start picture, under the name box and the button.
    logo_ = new QLabel(this);
    logo_->setObjectName(QStringLiteral("Image1"));
    logo_->setGeometry(twips(720, 240, 6000, 6000));
    logo_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    logo_->setStyleSheet(
        QStringLiteral("QLabel { padding-left: %1px; padding-top: %2px; }").arg(kLogoInside.x()).arg(kLogoInside.y()));
    show_picture(logo_, logo, kLogoSize);
    logo_->setAttribute(Qt::WA_TransparentForMouseEvents);

    name_box_ = new QLineEdit(texts::kNameHint, this);
    name_box_->setObjectName(QStringLiteral("Text1"));
    name_box_->setGeometry(twips(2520, 360, 2655, 510));
    name_box_->setFont(layout_font("Comic Sans MS", 14.25));
    name_box_->setAlignment(Qt::AlignCenter);
    name_box_->setAccessibleName(texts::kPlayerName);
    name_box_->installEventFilter(this);
    name_box_->setValidator(new NameValidator([this](bool too_long) { tell_name_refused(too_long); }, name_box_));

    name_refused_ = new QLabel(this);
    name_refused_->setObjectName(QStringLiteral("nameRefused"));
    name_refused_->setGeometry(twips(1920, 900, 3855, 330));
    name_refused_->setFont(layout_font("Arial", 9, true));
    name_refused_->setAlignment(Qt::AlignCenter);
    name_refused_->setWordWrap(true);
    name_refused_->setStyleSheet(
        QStringLiteral("QLabel { color: #ffff00; background: rgba(0, 0, 0, 150); border-radius: 4px; }"));
    name_refused_->setAccessibleDescription(texts::kPlayerName);
    name_refused_->hide();
    name_refused_timer_.setSingleShot(true);
    connect(&name_refused_timer_, &QTimer::timeout, name_refused_, &QLabel::hide);

    records_line_ = new QLabel(this);
    records_line_->setObjectName(QStringLiteral("recordsLine"));
    // Under the game's name in the start picture (kStartTitleBottom), never over it: two
    // lines of small type between it and the window's foot.
    records_line_->setGeometry(
        twips(120, kStartTitleBottom * 15 + 30, 5760, (kClient.height() - kStartTitleBottom) * 15 - 60));
    records_line_->setFont(layout_font("Arial", 7.5, true));
    records_line_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    records_line_->setWordWrap(true);
    records_line_->setTextFormat(Qt::PlainText);
    records_line_->setStyleSheet(QStringLiteral(
        "QLabel { color: #ffff00; background: rgba(0, 0, 0, 150); border-radius: 4px; padding: 0 4px; }"));
    records_line_->setFocusPolicy(Qt::NoFocus);
    records_line_->hide();
    // Shown only when a table was kept (show_kept_table), each on a dark plate so it reads
    // over the cards of the start picture.
    const QString plate = QStringLiteral("background: rgba(0, 0, 0, 200); color: #ffffff; border-radius: 4px;");
    kept_table_line_ = new QLabel(this);
    kept_table_line_->setObjectName(QStringLiteral("keptTable"));
    kept_table_line_->setGeometry(twips(2520, 1260, 2655, 330));
    kept_table_line_->setFont(layout_font("Arial", 9, true));
    kept_table_line_->setAlignment(Qt::AlignCenter);
    kept_table_line_->setStyleSheet(QStringLiteral("QLabel { %1 }").arg(plate));
    kept_table_line_->hide();
    // Under the choice: what the quit did to the kept bank, when it played a bet out.
    settled_line_ = new QLabel(this);
    settled_line_->setObjectName(QStringLiteral("settledAtQuit"));
    settled_line_->setGeometry(twips(1920, 2130, 3855, 330));
    settled_line_->setFont(layout_font("Arial", 9, true));
    settled_line_->setAlignment(Qt::AlignCenter);
    settled_line_->setStyleSheet(QStringLiteral("QLabel { %1 }").arg(plate));
    settled_line_->hide();
    // The box itself stays unstyled, so its mark is drawn as every check box's is.
    start_afresh_plate_ = new QWidget(this);
    start_afresh_plate_->setObjectName(QStringLiteral("startAfreshPlate"));
    start_afresh_plate_->setAttribute(Qt::WA_StyledBackground);
    start_afresh_plate_->setGeometry(twips(2520, 1650, 2655, 360));
    start_afresh_plate_->setStyleSheet(QStringLiteral("#startAfreshPlate { %1 }").arg(plate));
    start_afresh_box_ = new QCheckBox(texts::kStartAfresh, start_afresh_plate_);
    start_afresh_box_->setObjectName(QStringLiteral("startAfresh"));
    start_afresh_box_->setGeometry(twips(90, 0, 2655 - 180, 360));
    start_afresh_box_->setFont(layout_font("Arial", 9, true));
    start_afresh_box_->setAccessibleName(texts::kStartAfresh);
    start_afresh_box_->setToolTip(texts::kStartAfreshTip.tr().arg(kStartingBank));
    QPalette white_text = start_afresh_box_->palette();
    white_text.setColor(QPalette::WindowText, Qt::white);
    start_afresh_box_->setPalette(white_text);
    start_afresh_plate_->hide();

    start_button_ = new QPushButton(texts::kGo, this);
    start_button_->setObjectName(QStringLiteral("Command1"));
    start_button_->setGeometry(twips(6000, 4920, 1335, 495));
    start_button_->setFont(layout_font("Comic Sans MS", 12, true));
    connect(start_button_, &QPushButton::clicked, this, &StartWindow::start_clicked);
    // Enter in the name box reaches keyPressEvent below, which starts the game once.

    setTabOrder(start_button_, name_box_);
    setTabOrder(name_box_, start_afresh_box_);
    setTabOrder(start_afresh_box_, start_button_);
    name_box_->setFocus();
}

void StartWindow::show_kept_table(qint64 bank, std::optional<qint64> settled)
{
    if (settled) {
        settled_line_->setText(settled_text(*settled));
        settled_line_->show();
    }
    kept_table_line_->setText(texts::kTableKept.tr().arg(bank));
    kept_table_line_->setAccessibleName(kept_table_line_->text());
    kept_table_line_->show();
    table_kept_ = true;
    start_afresh_box_->setChecked(false);
    start_afresh_plate_->show();
}

bool StartWindow::start_afresh() const
{
    return !table_kept_ || start_afresh_box_->isChecked();
}

void StartWindow::name_box_clicked()
{
    name_box_->clear();
}

void StartWindow::tell_name_refused(bool too_long)
{
    name_refused_->setText(too_long ? texts::kNameTooLong.tr().arg(kLongestPlayerName)
                                    : texts::kNameCharacterRefused.tr());
    name_refused_->show();
    name_refused_->raise();
    name_refused_timer_.start(kRefusedHintMs);
}

void StartWindow::tell_records_failure(const QString& text)
{
    // A plain label: the focus and the name typed stay where they are.
    records_line_->setText(text);
    records_line_->setAccessibleName(text);
    records_line_->show();
}

void StartWindow::clear_records_failure()
{
    records_line_->hide();
    records_line_->clear();
}

void StartWindow::start_clicked()
{
    emit effect_requested(Effect::button);
    QString name = clean_player_name(name_box_->text());
    if (name != name_box_->text())
        name_box_->setText(name);
    if (name == texts::kNameHint || name.isEmpty()) {
        name = texts::kAnonymous;
        name_box_->setText(texts::kAnonymous);
    }
    hide();
    emit player_seated(name);
}

void StartWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPixmap& picture = background_.at(size(), devicePixelRatioF());
    if (picture.isNull()) {
        // Without its start picture the window still looks deliberate.
        QLinearGradient fill(0, 0, 0, height());
        fill.setColorAt(0, QColor(24, 60, 38));
        fill.setColorAt(1, QColor(8, 28, 18));
        p.fillRect(rect(), fill);
    } else {
        p.drawPixmap(0, 0, picture);
    }
    p.end();
    if (!painted_) {
        painted_ = true;
        // The logo was taken when shown and the picture just now; a zoom changed in
        // between leaves pictures nobody will ask for.
        pictures_read_ahead_ = pictures_ahead_->taken();
        pictures_ahead_.reset();
        emit first_painted();
    }
}

void StartWindow::showEvent(QShowEvent* event)
{
    // The name is what the window asks for: typed at once, it replaces the hint (or the
    // name kept from the last game), and Enter goes.
    name_box_->setFocus(Qt::ActiveWindowFocusReason);
    name_box_->selectAll();
    QWidget::showEvent(event);
}

void StartWindow::hideEvent(QHideEvent* event)
{
    // Once the game has begun the window is not seen again; should it be, both pictures are
    // read afresh when it shows.
    background_.drop();
    logo_->setPixmap(QPixmap());
    QWidget::hideEvent(event);
}

void StartWindow::release_window()
{
    if (isHidden() && testAttribute(Qt::WA_WState_Created))
        destroy();
}

void StartWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    emit close_requested();
}

void StartWindow::keyPressEvent(QKeyEvent* event)
{
    // Enter starts the game wherever the focus is, as in a dialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        start_button_->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool StartWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == name_box_ && event->type() == QEvent::MouseButtonPress)
        name_box_clicked();
    return QWidget::eventFilter(watched, event);
}

} // namespace fortaklya
