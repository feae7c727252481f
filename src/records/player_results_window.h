#pragma once
#include <QDate>
#include <QPointer>
#include <array>

#include "core/own_results.h"
#include "ui/paper_dialog.h"
#include "ui/paper_question.h"

class QLabel;
class QPushButton;

namespace fortaklya {

class BankChart;
class PlayerResults;

// «Мои итоги»: the player's own results on this machine, on the same paper as the top ten:
// the counts, the share won, the streaks and the time played, the bank over the bets of the
// last two games, and the best games. It shows what PlayerResults holds and follows it;
// «Сбросить» asks before erasing.
class PlayerResultsWindow : public PaperDialog {
    Q_OBJECT
public:
    // The best games the results list.
    static constexpr int kRows = static_cast<int>(OwnResults::kBestShown);

    explicit PlayerResultsWindow(PlayerResults& results, QWidget* parent = nullptr);

    QLabel* games_label() const { return games_label_; }
    QLabel* bot_turn_label() const { return bot_turn_label_; }
    QLabel* player_turn_label() const { return player_turn_label_; }
    QLabel* best_bank_label() const { return best_bank_label_; }
    QLabel* won_share_label() const { return won_share_label_; }
    QLabel* streaks_label() const { return streaks_label_; }
    QLabel* time_played_label() const { return time_played_label_; }
    BankChart* bank_chart() const { return bank_chart_; }
    // The best games: name with its rank, bank, date.
    QLabel* name_label(int i) const { return name_labels_.at(static_cast<std::size_t>(i)); }
    QLabel* bank_label(int i) const { return bank_labels_.at(static_cast<std::size_t>(i)); }
    QLabel* date_label(int i) const { return date_labels_.at(static_cast<std::size_t>(i)); }
    QPushButton* reset_button() const { return reset_button_; }
    QPushButton* close_button() const { return close_button_; }
    // «Стереть все итоги?» while it is open.
    PaperQuestion* reset_question() const { return reset_question_; }

    // Reads the file again (another game may have counted since) and shows the window.
    void open_results();

private:
    void show_results();
    void ask_reset();

    PlayerResults& results_;
    QLabel* heading_;
    QLabel* games_label_;
    QLabel* bot_turn_label_;
    QLabel* player_turn_label_;
    QLabel* best_bank_label_;
    QLabel* won_share_label_;
    QLabel* streaks_label_;
    QLabel* time_played_label_;
    BankChart* bank_chart_;
    QLabel* best_heading_;
    std::array<QLabel*, kRows> name_labels_{};
    std::array<QLabel*, kRows> bank_labels_{};
    std::array<QLabel*, kRows> date_labels_{};
    QPushButton* reset_button_;
    QPushButton* close_button_;
    QPointer<PaperQuestion> reset_question_;
};

// A date as the player's locale writes it, the year in full.
QString shown_date(const QDate& date);

} // namespace fortaklya
