#pragma once
#include "core/effects.h"
#include "ui/paper_dialog.h"

class QLabel;
class QPushButton;
class QScrollArea;

namespace fortaklya {

// The authors window: who made the game, its licence, and the fonts and libraries it uses
// with theirs. Its button is the only way out, so it has
// no close box and neither Escape nor the window manager closes it.
class AuthorsWindow : public PaperDialog {
    Q_OBJECT
public:
    explicit AuthorsWindow(QWidget* parent = nullptr);

    // Fills credits_label with the credits; loading again gives the same text.
    void load();

    // The credits as written: lines joined by CR LF (the label shows them with LF).
    QString credits_text() const { return credits_text_; }
    QLabel* credits_label() const { return credits_label_; }
    // Holds the label; scrolls when the credits are longer than the window.
    QScrollArea* credits_area() const { return credits_area_; }
    QPushButton* close_button() const { return close_button_; }

signals:
    // The window asks for an effect (the button's, as it goes).
    void effect_requested(Effect effect);

private:
    void close_clicked();

    QString credits_text_;
    QScrollArea* credits_area_;
    QLabel* credits_label_;
    QPushButton* close_button_;
};

} // namespace fortaklya
