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

    QPlainTextEdit* txt_records() const { return txt_records_; }
    QPushButton* Command1() const { return command1_; }

    void Command1_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    // Without a close box, only the button puts the window away.
    void reject() override {}

private:
    QPlainTextEdit* txt_records_;
    QPushButton* command1_;
};

} // namespace fortaklya
