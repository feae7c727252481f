#include "records/top_ten_window.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyle>

#include "records/top_ten.h"
#include "ui/scale.h"
#include "ui/texts.h"
#include "ui/twips.h"

namespace fortaklya {

namespace {

constexpr int kRowTop = 600;
constexpr int kRowStep = 360;

// A name from another player may be longer than its cell: it ends with "…" there, and its
// tooltip (and its text, which a screen reader reads) has it whole.
class NameLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QString shown = shown_text();
        style()->drawItemText(&painter, contentsRect(), int(alignment()), palette(), isEnabled(), shown,
                              foregroundRole());
        set_whole_name_tip(shown);
    }
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::ToolTip)
            set_whole_name_tip(shown_text());
        return QLabel::event(event);
    }

private:
    QString shown_text() const { return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width()); }
    void set_whole_name_tip(const QString& shown)
    {
        const QString tip = shown == text() ? QString() : text();
        if (toolTip() != tip)
            setToolTip(tip);
    }
};

template <typename Label = QLabel>
QLabel* make_label(QWidget* parent, const QString& name, const QString& text, const QRect& rect, const QFont& font,
                   Qt::Alignment alignment, const QString& description)
{
    auto* label = new Label(text, parent);
    label->setObjectName(name);
    label->setGeometry(rect);
    label->setFont(font);
    label->setAlignment(alignment);
    // Names come from other players: "<font size=7>" or "<img src=...>" stays text.
    label->setTextFormat(Qt::PlainText);
    // Transparent over the painted paper, black letters whatever the desktop theme.
    label->setAutoFillBackground(false);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    label->setFocusPolicy(Qt::NoFocus);
    // The caption is what a screen reader reads; a description adds the meaning.
    label->setAccessibleDescription(description);
    return label;
}

} // namespace

TopTenWindow::TopTenWindow(QWidget* parent)
    : PaperDialog(parent, QStringLiteral("Form3"), QSize(5760, 4680), Paper::suits)
{
    // Every other row lightly tinted, so a name finds its score across the gap.
    set_paper_rows(120, 4320 + 1215, kRowTop, kRowStep, kRows);

    heading_ = make_label(this, QStringLiteral("Label1(1)"), texts::kTopTenHeading, twips(240, 120, 5295, 495),
                          layout_font("Comic Sans MS", 15.75, true), Qt::AlignHCenter | Qt::AlignTop, texts::kHeading);

    for (int i = 0; i < kRows; ++i) {
        const int top = kRowTop + kRowStep * i;
        const QString place = QString::number(i + 1);
        name_labels_[static_cast<std::size_t>(i)] = make_label<NameLabel>(
            this, QStringLiteral("LblName(%1)").arg(i), texts::kNoData, twips(120, top, 4245, 375),
            layout_font("Comic Sans MS", 9.75), Qt::AlignLeft | Qt::AlignVCenter, texts::kPlayerInPlace + place);
        // Blank until a download has told it.
        score_labels_[static_cast<std::size_t>(i)] = make_label(
            this, QStringLiteral("LblScore(%1)").arg(i), QString(), twips(4320, top, 1215, 375),
            layout_font("Comic Sans MS", 9.75), Qt::AlignRight | Qt::AlignVCenter, texts::kScoreInPlace + place);
    }

    // Below the last row, beside the button, so the rows never move; it ends short of the
    // suit in the paper's corner, and the zoom keeps it there.
    refresh_label_ =
        make_label(this, QStringLiteral("LblRefresh"), texts::kRefreshing, twips(3480, 4200, 1860, 375),
                   layout_font("Comic Sans MS", 9.75), Qt::AlignRight | Qt::AlignVCenter, texts::kTopTenRefreshing);
    refresh_label_->hide();

    // Left of the button, clear of the suit in the corner, in two short lines.
    stale_label_ =
        make_label(this, QStringLiteral("LblStale"), QString(), twips(420, 4170, 1950, 450),
                   layout_font("Comic Sans MS", 7.5), Qt::AlignLeft | Qt::AlignVCenter, texts::kTopTenNotRefreshed);
    QPalette stale = stale_label_->palette();
    stale.setColor(QPalette::WindowText, QColor(0x9E, 0x2A, 0x2B));
    stale_label_->setPalette(stale);
    stale_label_->hide();

    for (int i = 0; i < kRows; ++i) {
        name_labels_[static_cast<std::size_t>(i)]->installEventFilter(this);
        score_labels_[static_cast<std::size_t>(i)]->installEventFilter(this);
    }

    close_button_ = make_close_button(QRect(2400, 4200, 975, 375), texts::kCloseTopTen);
    connect(close_button_, &QPushButton::clicked, this, &TopTenWindow::close_clicked);
}

void TopTenWindow::follow(const TopTen& top_ten)
{
    show_rows(top_ten);
    set_stale_note(top_ten.stale_note());
    set_refreshing(top_ten.refreshing());
    connect(&top_ten, &TopTen::rows_changed, this, [this, &top_ten] { show_rows(top_ten); });
    connect(&top_ten, &TopTen::stale_note_changed, this, &TopTenWindow::set_stale_note);
    connect(&top_ten, &TopTen::refreshing_changed, this, &TopTenWindow::set_refreshing);
}

void TopTenWindow::show_rows(const TopTen& top_ten)
{
    const std::optional<RecordsTable>& table = top_ten.table();
    for (int i = 0; i < kRows; ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (!table) {
            // Blank scores until a download has told them.
            name_labels_[at]->setText(texts::kNoData);
            score_labels_[at]->setText(QStringLiteral(" "));
            continue;
        }
        const ShownRow row = shown_row(*table, at);
        name_labels_[at]->setText(QString::fromStdU16String(row.name));
        score_labels_[at]->setText(QString::fromStdString(row.score));
    }
    set_marked_row(top_ten.marked_row());
}

void TopTenWindow::set_refreshing(bool on)
{
    refresh_label_->setVisible(on);
    // The rows fade while they may be out of date.
    QPalette palette = name_labels_[0]->palette();
    palette.setColor(QPalette::WindowText, on ? QColor(0x70, 0x60, 0x50) : QColor(Qt::black));
    for (int i = 0; i < kRows; ++i) {
        name_labels_[static_cast<std::size_t>(i)]->setPalette(palette);
        score_labels_[static_cast<std::size_t>(i)]->setPalette(palette);
    }
}

void TopTenWindow::set_marked_row(int row)
{
    marked_row_ = row;
    for (int i = 0; i < kRows; ++i) {
        const QString place = QString::number(i + 1);
        const bool marked = i == row;
        for (QLabel* label : {name_labels_[static_cast<std::size_t>(i)], score_labels_[static_cast<std::size_t>(i)]}) {
            QFont font = label->font();
            if (font.bold() != marked) {
                font.setBold(marked);
                label->setFont(font);
            }
        }
        name_labels_[static_cast<std::size_t>(i)]->setAccessibleDescription(
            (marked ? texts::kYourRecordPlayerInPlace : texts::kPlayerInPlace) + place);
        score_labels_[static_cast<std::size_t>(i)]->setAccessibleDescription(
            (marked ? texts::kYourRecordScoreInPlace : texts::kScoreInPlace) + place);
    }
}

void TopTenWindow::set_stale_note(const QString& text)
{
    stale_label_->setText(text);
    stale_label_->setToolTip(QString(text).replace(u'\n', u' '));
    stale_label_->setVisible(!text.isEmpty());
}

bool TopTenWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FontChange && marked_row_ >= 0) {
        const auto row = static_cast<std::size_t>(marked_row_);
        if (watched == name_labels_[row] || watched == score_labels_[row]) {
            auto* label = static_cast<QLabel*>(watched);
            if (!label->font().bold()) {
                QFont font = label->font();
                font.setBold(true);
                label->setFont(font);
            }
        }
    }
    return PaperDialog::eventFilter(watched, event);
}

void TopTenWindow::close_clicked()
{
    hide();
}

} // namespace fortaklya
