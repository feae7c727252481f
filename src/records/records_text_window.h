#pragma once
#include <QDialog>
#include <functional>

class QPlainTextEdit;
class QPushButton;

namespace fortaklya {

// The records text window: loaded with the program, never shown by it. When the
// system closes it, the program ends.
class RecordsTextWindow : public QDialog {
    Q_OBJECT
public:
    explicit RecordsTextWindow(QWidget* parent = nullptr);
    std::function<void()> on_close;

    QPlainTextEdit* records_box() const { return records_box_; }
    QPushButton* close_button() const { return close_button_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    // Without a close box, only the button puts the window away.
    void reject() override {}

private:
    void close_clicked();

    QPlainTextEdit* records_box_;
    QPushButton* close_button_;
};

} // namespace fortaklya
