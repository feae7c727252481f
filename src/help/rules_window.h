#pragma once
#include "core/effects.h"
#include "ui/paper_dialog.h"

class QLabel;
class QPushButton;

namespace fortaklya {

// The rules window: a fixed window over the table with the rules, how to play them in
// plain words, and a "Тыц" button.
class RulesWindow : public PaperDialog {
    Q_OBJECT
    // The rules exactly as written, lines joined by CR LF; the label shows them with LF.
    Q_PROPERTY(QString rulesText READ rules_text)
public:
    explicit RulesWindow(QWidget* parent = nullptr);

    // Fills rules_label with the rules; loading again gives the same text.
    void load();

    QString rules_text() const { return rules_text_; }
    QLabel* title_label() const { return title_label_; }
    QLabel* rules_label() const { return rules_label_; }
    // How to play, in plain words, under the rules.
    QLabel* how_to_play_label() const { return how_to_play_label_; }
    QPushButton* close_button() const { return close_button_; }

signals:
    // The window asks for an effect (the button's, as it goes).
    void effect_requested(Effect effect);

private:
    void close_clicked();

    QString rules_text_;
    QLabel* title_label_;
    QLabel* rules_label_;
    QLabel* how_to_play_heading_;
    QLabel* how_to_play_label_;
    QPushButton* close_button_;
};

} // namespace fortaklya
