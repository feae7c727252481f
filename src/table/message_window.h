#pragma once
#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;

namespace fortaklya {

// The message window: stake errors, the reshuffle notice and the result of every bet.
// Its button is the only way out, so Escape and the window manager cannot close it.
class MessageWindow : public QDialog {
    Q_OBJECT
public:
    explicit MessageWindow(QWidget* parent = nullptr);

    // Sets lbl_error (a CR LF pair is a line break) and waits until cmd_ok puts it away.
    void show_message(const QString& text);

    QLabel* lbl_error() const { return lbl_error_; }
    QPushButton* cmd_ok() const { return cmd_ok_; }

    // cmd_ok's own steps around hiding the window: the button sound, then the table's inputs.
    std::function<void()> play_button;
    std::function<void()> enable_table_inputs;

    void cmd_ok_Click();

protected:
    void paintEvent(QPaintEvent*) override;
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* lbl_error_;
    QPushButton* cmd_ok_;
};

} // namespace fortaklya
