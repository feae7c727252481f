#pragma once
#include "ui/paper_dialog.h"

class QLabel;
class QPushButton;

namespace fortaklya {

// The message window: stake errors, the reshuffle notice and the result of every bet.
// It goes as a message box does: the close box and Escape do what its button does.
// Whoever waits for it awaits finished().
class MessageWindow : public PaperDialog {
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

private:
    void ok_clicked();

    QLabel* text_label_;
    QPushButton* ok_button_;
};

} // namespace fortaklya
