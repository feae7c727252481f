#pragma once
#include <array>

#include "core/records_file.h"
#include "ui/paper_dialog.h"

class QLabel;
class QPushButton;
class QTabBar;

namespace fortaklya {

class TopTen;

// The top-ten window: ten rows of name and score, as the online records hold them, for one
// period at a time, chosen by a tab (today, this week, all time); the week's and all
// time's rows say the day they were won.
class TopTenWindow : public PaperDialog {
    Q_OBJECT
public:
    // The rows of the records file.
    static constexpr int kRows = static_cast<int>(kTopCount);

    explicit TopTenWindow(QWidget* parent = nullptr);

    // Shows the rows of `top_ten` as they are and follows them from then on; the window
    // may be made long after the download it shows.
    void follow(const TopTen& top_ten);
    // Shows the ten of `period`, or all time's when the server keeps none of it.
    void show_period(Period period);
    Period period() const { return period_; }
    // «Сегодня», «Неделя», «Всё время»; hidden when the server keeps all time's ten alone.
    QTabBar* period_tabs() const { return period_tabs_; }
    // The day row `i` was stored, in the locale's format; empty when it is not known.
    QLabel* date_label(int i) const { return date_labels_.at(static_cast<std::size_t>(i)); }

    // The heading; the only member of its control array, at index 1.
    QLabel* heading() const { return heading_; }
    QLabel* name_label(int i) const { return name_labels_.at(static_cast<std::size_t>(i)); }
    QLabel* score_label(int i) const { return score_labels_.at(static_cast<std::size_t>(i)); }
    QPushButton* close_button() const { return close_button_; }
    // "Обновляется...", shown while a fresh download is on its way.
    QLabel* refresh_label() const { return refresh_label_; }

    // Marks the rows as being refreshed, or as current.
    void set_refreshing(bool on);
    // The row (0 to 9) that is the player's record stands out; -1 for none.
    void set_marked_row(int row);
    int marked_row() const { return marked_row_; }
    // Below the rows when a refresh failed: they are kept, and say when they were
    // downloaded. Empty hides it.
    QLabel* stale_label() const { return stale_label_; }
    void set_stale_note(const QString& text);

protected:
    // The zoom sets the rows' fonts afresh: the marked row stays bold.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void close_clicked();
    void show_rows(const TopTen& top_ten);

    QLabel* heading_;
    QTabBar* period_tabs_;
    Period period_ = Period::all_time;
    const TopTen* top_ten_ = nullptr;
    std::array<QLabel*, kRows> name_labels_{};
    std::array<QLabel*, kRows> date_labels_{};
    std::array<QLabel*, kRows> score_labels_{};
    QLabel* refresh_label_;
    QLabel* stale_label_;
    int marked_row_ = -1;
    QPushButton* close_button_;
};

} // namespace fortaklya
