#pragma once
#include <QWidget>
#include <cstdint>
#include <vector>

namespace fortaklya {

// The bank after each bet of the game played last, drawn over the one before it (fainter),
// on a scale from 0 to the highest bank either reached. A picture for the eye; a screen
// reader hears the same in words (its accessible description).
class BankChart : public QWidget {
    Q_OBJECT
public:
    explicit BankChart(QWidget* parent = nullptr);

    // `latest` the banks of the game played last, `before` of the one before it; either empty.
    void set_banks(std::vector<std::int64_t> latest, std::vector<std::int64_t> before);
    const std::vector<std::int64_t>& latest() const { return latest_; }
    const std::vector<std::int64_t>& before() const { return before_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<std::int64_t> latest_;
    std::vector<std::int64_t> before_;
};

} // namespace fortaklya
