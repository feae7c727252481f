#pragma once
#include <QDialog>

class QLabel;
class QPushButton;

namespace fortaklya {

// The message window: stake errors, the reshuffle notice and the result of every bet.
// Its button is the only way out, as in the game's own look: Escape and the window
// manager do not close it. Whoever waits for it awaits finished().
class MessageWindow : public QDialog {
    Q_OBJECT
public:
    explicit MessageWindow(QWidget* parent = nullptr);

    // Sets text_label (a CR LF pair is a line break) and opens the window over its parent;
    // returns at once. ok_button puts it away.
    void show_message(const QString& text);

    QLabel* text_label() const { return text_label_; }
    QPushButton* ok_button() const { return ok_button_; }

signals:
    // ok_button was pressed (its sound), just before the window goes.
    void button_pressed();

protected:
    void paintEvent(QPaintEvent*) override;
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ok_clicked();

    QLabel* text_label_;
    QPushButton* ok_button_;
};

} // namespace fortaklya
