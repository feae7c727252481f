#include "records/player_results_window.h"

#include <QDateTime>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "core/numtext.h"
#include "records/player_results.h"
#include "ui/texts.h"
#include "ui/twips.h"

namespace fortaklya {

namespace {

constexpr int kWidth = 5760;
constexpr int kFiguresTop = 600;
constexpr int kFigureStep = 330;
constexpr int kBestTop = 2280;
constexpr int kRowTop = 2640;
constexpr int kRowStep = 330;
constexpr int kButtonsTop = kRowTop + kRowStep * PlayerResultsWindow::kRows + 120;
constexpr int kHeight = kButtonsTop + 375 + 240;

QLabel* make_label(QWidget* parent, const QString& name, const QRect& rect, const QFont& font, Qt::Alignment alignment,
                   const QString& description)
{
    auto* label = new QLabel(parent);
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

} // namespace

PlayerResultsWindow::PlayerResultsWindow(PlayerResults& results, QWidget* parent)
    : PaperDialog(parent, QStringLiteral("FormResults"), QSize(kWidth, kHeight), Paper::suits), results_(results)
{
    setWindowTitle(texts::kOwnResults);
    // The rows of the best games tinted as the top ten's are.
    set_paper_rows(120, 4260 + 1275, kRowTop, kRowStep, kRows);

    const QFont text_font = layout_font("Comic Sans MS", 9.75);
    heading_ = make_label(this, QStringLiteral("LblResultsTitle"), twips(240, 120, 5295, 495),
                          layout_font("Comic Sans MS", 15.75, true), Qt::AlignHCenter | Qt::AlignTop, texts::kHeading);
    heading_->setText(QString(texts::kOwnResults).toUpper());

    const auto figure = [&](const char* name, int row, const QString& description) {
        return make_label(this, QString::fromLatin1(name), twips(420, kFiguresTop + kFigureStep * row, 4920, 375),
                          text_font, Qt::AlignLeft | Qt::AlignVCenter, description);
    };
    games_label_ = figure("LblGames", 0, texts::kGamesPlayedName);
    bot_turn_label_ = figure("LblBotTurn", 1, texts::kBotTurnBetsName);
    player_turn_label_ = figure("LblPlayerTurn", 2, texts::kPlayerTurnBetsName);
    best_bank_label_ = figure("LblBestBank", 3, texts::kBestBankName);

    best_heading_ =
        make_label(this, QStringLiteral("LblBestGames"), twips(240, kBestTop, 5295, 375),
                   layout_font("Comic Sans MS", 11.25, true), Qt::AlignHCenter | Qt::AlignVCenter, texts::kListHeading);
    best_heading_->setText(texts::kBestGames);

    for (int i = 0; i < kRows; ++i) {
        const int top = kRowTop + kRowStep * i;
        const QString place = QString::number(i + 1);
        const auto at = static_cast<std::size_t>(i);
        name_labels_[at] = make_label(this, QStringLiteral("LblOwnName(%1)").arg(i), twips(120, top, 2880, 375),
                                      text_font, Qt::AlignLeft | Qt::AlignVCenter, texts::kGamePlayerInPlace + place);
        bank_labels_[at] = make_label(this, QStringLiteral("LblOwnBank(%1)").arg(i), twips(3000, top, 1140, 375),
                                      text_font, Qt::AlignRight | Qt::AlignVCenter, texts::kGameBankInPlace + place);
        date_labels_[at] = make_label(this, QStringLiteral("LblOwnDate(%1)").arg(i), twips(4260, top, 1275, 375),
                                      text_font, Qt::AlignRight | Qt::AlignVCenter, texts::kGameDateInPlace + place);
    }

    reset_button_ = make_button(texts::kResetResults, QStringLiteral("cmd_reset"), QRect(1200, kButtonsTop, 1455, 375));
    reset_button_->setAccessibleDescription(texts::kResetResultsName);
    connect(reset_button_, &QPushButton::clicked, this, &PlayerResultsWindow::ask_reset);

    close_button_ = make_close_button(QRect(3240, kButtonsTop, 975, 375), texts::kCloseOwnResults);
    connect(close_button_, &QPushButton::clicked, this, &QDialog::hide);

    connect(&results_, &PlayerResults::changed, this, &PlayerResultsWindow::show_results);
    show_results();
}

void PlayerResultsWindow::open_results()
{
    results_.load();
    show();
    activateWindow();
    close_button_->setFocus();
}

void PlayerResultsWindow::show_results()
{
    const OwnResults& own = results_.results();
    const ResultsTotals totals = own.totals();
    games_label_->setText(QString(texts::kGamesPlayed).arg(totals.games));
    bot_turn_label_->setText(QString(texts::kBotTurnBets).arg(totals.bets.won[0]).arg(totals.bets.lost[0]));
    player_turn_label_->setText(QString(texts::kPlayerTurnBets).arg(totals.bets.won[1]).arg(totals.bets.lost[1]));
    best_bank_label_->setText(totals.games > 0 ? QString(texts::kBestBank).arg(number(totals.best_bank))
                                               : texts::kNoBestBank.tr());

    const std::vector<GameTally> best = own.best_games(kRows);
    for (int i = 0; i < kRows; ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (at < best.size()) {
            const GameTally& game = best[at];
            const QString name = QString::fromStdU16String(game.name).trimmed();
            name_labels_[at]->setText(QString::fromStdString(number_text(i + 1)) + QStringLiteral(". ")
                                      + (name.isEmpty() ? texts::kAnonymous : name));
            bank_labels_[at]->setText(number(game.best_bank));
            date_labels_[at]->setText(
                QDateTime::fromSecsSinceEpoch(game.started_at).toString(QStringLiteral("dd.MM.yyyy")));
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
    if (reset_question_)
        return;
    auto* question = new QMessageBox(QMessageBox::Question, texts::kGameName, texts::kEraseOwnResults,
                                     QMessageBox::Yes | QMessageBox::No, this);
    question->setObjectName(QStringLiteral("reset_question"));
    question->setDefaultButton(QMessageBox::No);
    question->setAttribute(Qt::WA_DeleteOnClose);
    question->button(QMessageBox::Yes)->setText(texts::kErase);
    question->button(QMessageBox::No)->setText(texts::kKeep);
    reset_question_ = question;
    connect(question, &QMessageBox::finished, this, [this, question] {
        if (question->clickedButton() == question->button(QMessageBox::Yes))
            results_.reset();
    });
    question->open();
}

} // namespace fortaklya
