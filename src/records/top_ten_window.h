#pragma once
#include <QDialog>
#include <array>

class QLabel;
class QPushButton;

namespace fortaklya {

// The top-ten window: ten rows of name and score, filled by the records download.
class TopTenWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int kRows = 10;

    explicit TopTenWindow(QWidget* parent = nullptr);

    // The heading; the only member of its control array, at index 1.
    QLabel* heading() const { return heading_; }
    QLabel* name_label(int i) const { return name_labels_.at(static_cast<std::size_t>(i)); }
    QLabel* score_label(int i) const { return score_labels_.at(static_cast<std::size_t>(i)); }
    QPushButton* close_button() const { return close_button_; }
    // "Обновляется...", shown while a fresh download is on its way.
    QLabel* refresh_label() const { return refresh_label_; }

    // Marks the rows as being refreshed, or as current.
    void set_refreshing(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void close_clicked();

    QLabel* heading_;
    std::array<QLabel*, kRows> name_labels_{};
    std::array<QLabel*, kRows> score_labels_{};
    QLabel* refresh_label_;
    QPushButton* close_button_;
};

} // namespace fortaklya
