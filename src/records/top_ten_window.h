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
    QLabel* Label1() const { return label1_; }
    QLabel* LblName(int i) const { return lbl_name_.at(static_cast<std::size_t>(i)); }
    QLabel* LblScore(int i) const { return lbl_score_.at(static_cast<std::size_t>(i)); }
    QPushButton* Command1() const { return command1_; }
    // "Обновляется...", shown while a fresh download is on its way.
    QLabel* LblRefresh() const { return lbl_refresh_; }

    // Marks the rows as being refreshed, or as current.
    void set_refreshing(bool on);

    void Command1_Click();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* label1_;
    std::array<QLabel*, kRows> lbl_name_{};
    std::array<QLabel*, kRows> lbl_score_{};
    QLabel* lbl_refresh_;
    QPushButton* command1_;
};

} // namespace fortaklya
