#pragma once
#include <QDialog>
#include <functional>

#include "ui/effects.h"

class QLabel;
class QPushButton;

namespace fortaklya {

// The message window: stake errors, the reshuffle notice and the result of every bet.
// Its button is the only way out, so Escape and the window manager cannot close it.
class MessageWindow : public QDialog {
    Q_OBJECT
public:
    explicit MessageWindow(QWidget* parent = nullptr);

    // Sets text_label (a CR LF pair is a line break) and waits until ok_button puts it away.
    void show_message(const QString& text);

    QLabel* text_label() const { return text_label_; }
    QPushButton* ok_button() const { return ok_button_; }

    // ok_button's own steps around hiding the window: the button sound, then the table's inputs.
    std::function<void(Effect effect)> play;
    std::function<void()> enable_table_inputs;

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
