#include "records/top_ten_window.h"

#include <QDate>
#include <QEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTabBar>
#include <algorithm>

#include "records/top_ten.h"
#include "ui/elided_label.h"
#include "ui/scale.h"
#include "ui/texts.h"
#include "ui/twips.h"

namespace fortaklya {

namespace {

// The tabs lie between the heading and the rows.
constexpr int kTabsTop = 630;
constexpr int kTabsHeight = 390;
constexpr int kRowTop = kTabsTop + kTabsHeight;
constexpr int kRowStep = 360;
// Below the rows: the refresh and stale notes and the button.
constexpr int kFootTop = kRowTop + 10 * kRowStep;
// The day a row was won, right of its name and left of its score.
constexpr int kDateLeft = 3000;
constexpr int kDateWidth = 1245;

// The tabs in the order they show, one per period.
constexpr std::array<Period, kPeriodCount> kTabs{Period::today, Period::week, Period::all_time};

int tab_of(Period period)
{
    return static_cast<int>(std::find(kTabs.begin(), kTabs.end(), period) - kTabs.begin());
}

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
    : PaperDialog(parent, QStringLiteral("Form3"), QSize(5760, 4680 + kTabsHeight + 30), Paper::suits)
{
    // Every other row lightly tinted, so a name finds its score across the gap.
    set_paper_rows(120, 4320 + 1215, kRowTop, kRowStep, kRows);

    heading_ = make_label(this, QStringLiteral("Label1(1)"), texts::kTopTenHeading, twips(240, 120, 5295, 495),
                          layout_font("Comic Sans MS", 15.75, true), Qt::AlignHCenter | Qt::AlignTop, texts::kHeading);

    // One tab per period, reached by Tab and switched with the arrow keys; each tab's name is
    // its caption.
    period_tabs_ = new QTabBar(this);
    period_tabs_->setObjectName(QStringLiteral("TenPeriods"));
    period_tabs_->setGeometry(twips(120, kTabsTop, 5415, kTabsHeight));
    period_tabs_->setFont(layout_font("Comic Sans MS", 9.75, true));
    period_tabs_->setDrawBase(false);
    period_tabs_->setExpanding(false);
    period_tabs_->setFocusPolicy(Qt::StrongFocus);
    period_tabs_->setAccessibleName(texts::kTenPeriods);
    for (Period period : kTabs) {
        const QString caption = period == Period::today  ? texts::kTenToday.tr()
                                : period == Period::week ? texts::kTenWeek.tr()
                                                         : texts::kTenAllTime.tr();
        const int tab = period_tabs_->addTab(caption);
        period_tabs_->setAccessibleTabName(tab, caption);
    }
    period_tabs_->setCurrentIndex(tab_of(period_));
    // Shown once the server is known to keep tens of a period.
    period_tabs_->hide();
    connect(period_tabs_, &QTabBar::currentChanged, this, [this](int tab) {
        if (tab < 0 || tab >= int(kTabs.size()))
            return;
        period_ = kTabs[static_cast<std::size_t>(tab)];
        if (top_ten_)
            show_rows(*top_ten_);
    });

    for (int i = 0; i < kRows; ++i) {
        const int top = kRowTop + kRowStep * i;
        const QString place = QString::number(i + 1);
        name_labels_[static_cast<std::size_t>(i)] = make_label<ElidedLabel>(
            this, QStringLiteral("LblName(%1)").arg(i), texts::kNoData, twips(120, top, 4245, 375),
            layout_font("Comic Sans MS", 9.75), Qt::AlignLeft | Qt::AlignVCenter, texts::kPlayerInPlace + place);
        date_labels_[static_cast<std::size_t>(i)] = make_label(
            this, QStringLiteral("LblDate(%1)").arg(i), QString(), twips(kDateLeft, top, kDateWidth, 375),
            layout_font("Comic Sans MS", 8.25), Qt::AlignRight | Qt::AlignVCenter, texts::kDateInPlace + place);
        date_labels_[static_cast<std::size_t>(i)]->hide();
        static_cast<ElidedLabel*>(name_labels_[static_cast<std::size_t>(i)])
            ->stop_before(date_labels_[static_cast<std::size_t>(i)]);
        // Blank until a download has told it.
        score_labels_[static_cast<std::size_t>(i)] = make_label(
            this, QStringLiteral("LblScore(%1)").arg(i), QString(), twips(4320, top, 1215, 375),
            layout_font("Comic Sans MS", 9.75), Qt::AlignRight | Qt::AlignVCenter, texts::kScoreInPlace + place);
    }

    // Below the last row, beside the button, so the rows never move; it ends short of the
    // suit in the paper's corner, and the zoom keeps it there.
    refresh_label_ =
        make_label(this, QStringLiteral("LblRefresh"), texts::kRefreshing, twips(3480, kFootTop, 1860, 375),
                   layout_font("Comic Sans MS", 9.75), Qt::AlignRight | Qt::AlignVCenter, texts::kTopTenRefreshing);
    refresh_label_->hide();

    // Left of the button, clear of the suit in the corner, in two short lines.
    stale_label_ =
        make_label(this, QStringLiteral("LblStale"), QString(), twips(420, kFootTop - 30, 1950, 450),
                   layout_font("Comic Sans MS", 7.5), Qt::AlignLeft | Qt::AlignVCenter, texts::kTopTenNotRefreshed);
    QPalette stale = stale_label_->palette();
    stale.setColor(QPalette::WindowText, QColor(0x9E, 0x2A, 0x2B));
    stale_label_->setPalette(stale);
    stale_label_->hide();

    for (int i = 0; i < kRows; ++i) {
        name_labels_[static_cast<std::size_t>(i)]->installEventFilter(this);
        score_labels_[static_cast<std::size_t>(i)]->installEventFilter(this);
        date_labels_[static_cast<std::size_t>(i)]->installEventFilter(this);
    }

    close_button_ = make_close_button(QRect(2400, kFootTop, 975, 375), texts::kCloseTopTen);
    connect(close_button_, &QPushButton::clicked, this, &TopTenWindow::close_clicked);
}

void TopTenWindow::follow(const TopTen& top_ten)
{
    top_ten_ = &top_ten;
    show_rows(top_ten);
    set_stale_note(top_ten.stale_note());
    set_refreshing(top_ten.refreshing());
    connect(&top_ten, &TopTen::rows_changed, this, [this, &top_ten] { show_rows(top_ten); });
    connect(&top_ten, &TopTen::stale_note_changed, this, &TopTenWindow::set_stale_note);
    connect(&top_ten, &TopTen::refreshing_changed, this, &TopTenWindow::set_refreshing);
}

void TopTenWindow::show_period(Period period)
{
    if (top_ten_ && !top_ten_->keeps(period))
        period = Period::all_time;
    period_ = period;
    // Changing the tab shows its rows; the same tab shows them afresh.
    if (period_tabs_->currentIndex() != tab_of(period))
        period_tabs_->setCurrentIndex(tab_of(period));
    else if (top_ten_)
        show_rows(*top_ten_);
}

void TopTenWindow::show_rows(const TopTen& top_ten)
{
    // An older server keeps all time's ten alone: it shows without tabs, as it always did.
    bool any_period = false;
    for (Period period : kTabs) {
        period_tabs_->setTabVisible(tab_of(period), top_ten.keeps(period));
        any_period = any_period || (period != Period::all_time && top_ten.keeps(period));
    }
    period_tabs_->setVisible(any_period);
    if (!top_ten.keeps(period_)) {
        show_period(Period::all_time);
        return;
    }
    const std::optional<RecordsTable>& table = top_ten.table(period_);
    // Today's rows were all won today: they need no date.
    const bool dated = period_ != Period::today;
    for (int i = 0; i < kRows; ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (!table) {
            // Blank scores until a download has told them.
            name_labels_[at]->setText(texts::kNoData);
            score_labels_[at]->setText(QStringLiteral(" "));
            date_labels_[at]->clear();
            date_labels_[at]->hide();
            continue;
        }
        const ShownRow row = shown_row(*table, at);
        name_labels_[at]->setText(QString::fromStdU16String(row.name));
        score_labels_[at]->setText(QString::fromStdString(row.score));
        const QDate day = QDate::fromString(QString::fromStdString(table->rows[at].date), Qt::ISODate);
        const QString date =
            dated && day.isValid() && !row.name.empty() ? QLocale().toString(day, QLocale::ShortFormat) : QString();
        date_labels_[at]->setText(date);
        date_labels_[at]->setVisible(!date.isEmpty());
        name_labels_[at]->update();
    }
    set_marked_row(top_ten.marked_row(period_));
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
        date_labels_[static_cast<std::size_t>(i)]->setPalette(palette);
    }
}

void TopTenWindow::set_marked_row(int row)
{
    marked_row_ = row;
    for (int i = 0; i < kRows; ++i) {
        const QString place = QString::number(i + 1);
        const bool marked = i == row;
        for (QLabel* label : {name_labels_[static_cast<std::size_t>(i)], score_labels_[static_cast<std::size_t>(i)],
                              date_labels_[static_cast<std::size_t>(i)]}) {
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
        if (watched == name_labels_[row] || watched == score_labels_[row] || watched == date_labels_[row]) {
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
