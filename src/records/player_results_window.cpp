/*
 * Builds and fills the «Мои итоги» dialog from a PlayerResults. The constructor lays out the
 * figure labels, the bank chart, the rows of best games and two buttons at fixed positions derived
 * from the constants below. It then connects PlayerResults::changed to show_results(), so every
 * load, counted bet or reset redraws the window. open_results() reloads the file before showing,
 * and ask_reset() erases the results only after a yes in a question dialog. shown_date() formats
 * the dates in the best-games rows.
 */
#include "records/player_results_window.h"

#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

#include "core/numtext.h"
#include "records/bank_chart.h"
#include "records/player_results.h"
#include "ui/elided_label.h"
#include "ui/texts.h"
#include "ui/twips.h"

namespace fortaklya {

namespace {

// Positions and sizes are in the units twips() takes, measured from the dialog's top left; kWidth
// and kHeight size the paper itself.
constexpr int kWidth = 8400;
constexpr int kFiguresTop = 600;
constexpr int kFigureStep = 330;
constexpr int kFigures = 7;
// The chart beside the figures, as tall as they are.
constexpr int kChartLeft = 4920;
constexpr int kChartRight = kWidth - 240;
// The best-games heading sits 180 below the seventh figure row: 600 + 330 × 7 + 180 = 3090, and
// the first row sits 360 lower, at 3450.
constexpr int kBestTop = kFiguresTop + kFigureStep * kFigures + 180;
constexpr int kRowTop = kBestTop + 360;
constexpr int kRowStep = 330;
// The best games' columns: name, bank, date.
constexpr int kNameLeft = 120;
constexpr int kBankLeft = 5520;
constexpr int kDateLeft = 6900;
constexpr int kRowsRight = kWidth - 225;
// Both follow from kRows, so a longer best-games list moves the buttons down and makes the dialog
// taller.
constexpr int kButtonsTop = kRowTop + kRowStep * PlayerResultsWindow::kRows + 120;
constexpr int kHeight = kButtonsTop + 375 + 240;

// Label picks the class that is created, which must derive from QLabel because a QLabel* is
// returned; ElidedLabel is passed for the name cells.
template <typename Label = QLabel>
QLabel* make_label(QWidget* parent, const QString& name, const QRect& rect, const QFont& font, Qt::Alignment alignment,
                   const QString& description)
{
    auto* label = new Label(parent);
    label->setObjectName(name);
    label->setGeometry(rect);
    label->setFont(font);
    label->setAlignment(alignment);
    // A name is the player's own typing: it stays text.
    label->setTextFormat(Qt::PlainText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    label->setFocusPolicy(Qt::NoFocus);
    label->setAccessibleDescription(description);
    return label;
}

QString number(std::int64_t value)
{
    return QString::fromStdString(plain_number_text(value));
}

// Whole minutes only, with seconds dropped. For example, 3725 seconds is 62 minutes and shows as
// kHoursMinutes with 1 and "02"; 59 minutes or fewer shows kMinutes.
QString time_text(std::int64_t seconds)
{
    const std::int64_t minutes = seconds / 60;
    if (minutes < 60)
        return QString(texts::kMinutes).arg(minutes);
    return QString(texts::kHoursMinutes).arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

QString shown_date(const QDate& date)
{
    // The locale's own short form, with the year whole: 14.12.2026, 12/14/2026.
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    // A two-digit year is widened: for example, "dd.MM.yy" becomes "dd.MM.yyyy". A format that
    // already has "yyyy" is left alone.
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return QLocale().toString(date, format);
}

namespace {} // namespace

// Creates every child widget once; show_results() only changes their text afterwards.
PlayerResultsWindow::PlayerResultsWindow(PlayerResults& results, QWidget* parent)
    : PaperDialog(parent, QStringLiteral("FormResults"), QSize(kWidth, kHeight), Paper::suits), results_(results)
{
    setWindowTitle(texts::kOwnResults);
    // The rows of the best games tinted as the top ten's are.
    set_paper_rows(kNameLeft, kRowsRight, kRowTop, kRowStep, kRows);

    const QFont text_font = layout_font("Comic Sans MS", 9.75);
    heading_ = make_label(this, QStringLiteral("LblResultsTitle"), twips(240, 120, kWidth - 480, 495),
                          layout_font("Comic Sans MS", 15.75, true), Qt::AlignHCenter | Qt::AlignTop, texts::kHeading);
    heading_->setText(QString(texts::kOwnResults).toUpper());

    // Each figure ends 120 before the chart: its width is 4920 − 420 − 120 = 4380.
    const auto figure = [&](const char* name, int row, const QString& description) {
        return make_label(this, QString::fromLatin1(name),
                          twips(420, kFiguresTop + kFigureStep * row, kChartLeft - 420 - 120, 375), text_font,
                          Qt::AlignLeft | Qt::AlignVCenter, description);
    };
    games_label_ = figure("LblGames", 0, texts::kGamesPlayedName);
    bot_turn_label_ = figure("LblBotTurn", 1, texts::kBotTurnBetsName);
    player_turn_label_ = figure("LblPlayerTurn", 2, texts::kPlayerTurnBetsName);
    best_bank_label_ = figure("LblBestBank", 3, texts::kBestBankName);
    won_share_label_ = figure("LblWonShare", 4, texts::kWonShareName);
    streaks_label_ = figure("LblStreaks", 5, texts::kStreaksName);
    time_played_label_ = figure("LblTimePlayed", 6, texts::kTimePlayedName);

    bank_chart_ = new BankChart(this);
    bank_chart_->setObjectName(QStringLiteral("bank_chart"));
    // The chart is 330 × 6 + 375 = 2355 tall, so it ends at 2955, the bottom of the seventh figure
    // label, which starts at 600 + 330 × 6 = 2580.
    bank_chart_->setGeometry(
        twips(kChartLeft, kFiguresTop, kChartRight - kChartLeft, kFigureStep * (kFigures - 1) + 375));
    bank_chart_->setFont(layout_font("Comic Sans MS", 8));

    best_heading_ =
        make_label(this, QStringLiteral("LblBestGames"), twips(240, kBestTop, kWidth - 480, 375),
                   layout_font("Comic Sans MS", 11.25, true), Qt::AlignHCenter | Qt::AlignVCenter, texts::kListHeading);
    best_heading_->setText(texts::kBestGames);

    // Each row has three cells, and a gap of 120 separates the name from the bank and the bank
    // from the date.
    for (int i = 0; i < kRows; ++i) {
        const int top = kRowTop + kRowStep * i;
        const QString place = QString::number(i + 1);
        const auto at = static_cast<std::size_t>(i);
        // A name of 50 letters ends in "…" within its cell, as in the top ten.
        name_labels_[at] = make_label<ElidedLabel>(this, QStringLiteral("LblOwnName(%1)").arg(i),
                                                   twips(kNameLeft, top, kBankLeft - kNameLeft - 120, 375), text_font,
                                                   Qt::AlignLeft | Qt::AlignVCenter, texts::kGamePlayerInPlace + place);
        bank_labels_[at] = make_label(this, QStringLiteral("LblOwnBank(%1)").arg(i),
                                      twips(kBankLeft, top, kDateLeft - kBankLeft - 120, 375), text_font,
                                      Qt::AlignRight | Qt::AlignVCenter, texts::kGameBankInPlace + place);
        date_labels_[at] = make_label(this, QStringLiteral("LblOwnDate(%1)").arg(i),
                                      twips(kDateLeft, top, kRowsRight - kDateLeft, 375), text_font,
                                      Qt::AlignRight | Qt::AlignVCenter, texts::kGameDateInPlace + place);
    }

    // The two buttons sit 240 to either side of the dialog's middle.
    reset_button_ = make_button(texts::kResetResults, QStringLiteral("cmd_reset"),
                                QRect(kWidth / 2 - 1455 - 240, kButtonsTop, 1455, 375));
    reset_button_->setAccessibleDescription(texts::kResetResultsName);
    connect(reset_button_, &QPushButton::clicked, this, &PlayerResultsWindow::ask_reset);

    close_button_ = make_close_button(QRect(kWidth / 2 + 240, kButtonsTop, 975, 375), texts::kCloseOwnResults);
    // Closing only hides the dialog, so its widgets and the link to PlayerResults stay in place
    // for the next open_results().
    connect(close_button_, &QPushButton::clicked, this, &QDialog::hide);

    // Any change to the results, including a reset or a bet counted in the game, refreshes the
    // labels even while the window is hidden.
    connect(&results_, &PlayerResults::changed, this, &PlayerResultsWindow::show_results);
    show_results();
}

void PlayerResultsWindow::open_results()
{
    // load() ends by emitting changed, so the labels already show the reread file when the window
    // appears.
    results_.load();
    show();
    activateWindow();
    close_button_->setFocus();
}

// Reads the totals, the last two games and the best games from PlayerResults and rewrites every
// label and the chart.
void PlayerResultsWindow::show_results()
{
    const OwnResults& own = results_.results();
    const ResultsTotals totals = own.totals();
    games_label_->setText(QString(texts::kGamesPlayed).arg(totals.games));
    // Index 0 of won and lost holds the bets in the bot's turn, and index 1 holds those in the
    // player's turn.
    bot_turn_label_->setText(QString(texts::kBotTurnBets).arg(totals.bets.won[0]).arg(totals.bets.lost[0]));
    player_turn_label_->setText(QString(texts::kPlayerTurnBets).arg(totals.bets.won[1]).arg(totals.bets.lost[1]));
    // With no games yet there is no best bank to show, so kNoBestBank is shown in its place.
    best_bank_label_->setText(totals.games > 0 ? QString(texts::kBestBank).arg(number(totals.best_bank))
                                               : texts::kNoBestBank.tr());
    const std::optional<int> share = won_percent(totals.bets);
    // won_percent gives no value when there is no share to show, and kNoWonShare fills that case.
    won_share_label_->setText(share ? QString(texts::kWonShare).arg(*share) : texts::kNoWonShare.tr());
    streaks_label_->setText(QString(texts::kStreaks).arg(totals.streak).arg(totals.best_streak));
    time_played_label_->setText(QString(texts::kTimePlayed).arg(time_text(totals.played_seconds)));
    const std::vector<GameTally> last = own.last_games();
    // With fewer than two games the missing series is passed as an empty vector.
    bank_chart_->set_banks(last.size() > 0 ? last[0].banks : std::vector<std::int64_t>{},
                           last.size() > 1 ? last[1].banks : std::vector<std::int64_t>{});

    const std::vector<GameTally> best = own.best_games(kRows);
    for (int i = 0; i < kRows; ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (at < best.size()) {
            const GameTally& game = best[at];
            // A name that is blank after trimming is shown as kAnonymous.
            const QString name = QString::fromStdU16String(game.name).trimmed();
            name_labels_[at]->setText(QString::fromStdString(number_text(i + 1)) + QStringLiteral(". ")
                                      + (name.isEmpty() ? texts::kAnonymous : name));
            bank_labels_[at]->setText(number(game.best_bank));
            // started_at is read as seconds since the epoch, and the date is taken in local time.
            date_labels_[at]->setText(shown_date(QDateTime::fromSecsSinceEpoch(game.started_at).date()));
        } else {
            // An empty row still reads as its place, so the list keeps its shape.
            name_labels_[at]->setText(i == 0 && best.empty() ? texts::kNoGamesYet.tr()
                                                             : QString::fromStdString(number_text(i + 1)) + u'.');
            bank_labels_[at]->setText(QString());
            date_labels_[at]->setText(QString());
        }
    }
}

void PlayerResultsWindow::ask_reset()
{
    // reset_question_ is a QPointer that becomes null once the question closes and deletes itself,
    // so a second click while it is open does nothing.
    if (reset_question_)
        return;
    auto* question =
        new PaperQuestion(this, QStringLiteral("reset_question"), texts::kEraseOwnResults, texts::kErase, texts::kKeep);
    question->setWindowTitle(texts::kGameName);
    question->setAttribute(Qt::WA_DeleteOnClose);
    reset_question_ = question;
    connect(question, &QDialog::finished, this, [this, question] {
        // reset() wipes the results and emits changed, which redraws this window.
        if (question->answered_yes())
            results_.reset();
    });
    question->open();
}

} // namespace fortaklya
