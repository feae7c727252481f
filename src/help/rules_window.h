#pragma once
#include "core/effects.h"
#include "ui/paper_dialog.h"

#include <QFont>
#include <QList>

class QLabel;
class QPushButton;
class QGridLayout;

namespace fortaklya {

// The rules window: a fixed window over the table with the rules, how to play them in
// plain words, the keys, and a "Тыц" button. The text is in a plain face, one block under
// the other with no gaps of their own.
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
    // How to play, in plain words, under the rules, and the keys as a list.
    QLabel* how_to_play_label() const { return how_to_play_label_; }
    // The keys' list: an item each, its text plain, behind a bullet.
    const QList<QLabel*>& key_labels() const { return key_labels_; }
    // What holds the rules, how to play and the keys, one under the other.
    QWidget* body() const { return body_; }
    QPushButton* close_button() const { return close_button_; }

signals:
    // The window asks for an effect (the button's, as it goes).
    void effect_requested(Effect effect);

private:
    void close_clicked();
    // A row of the keys' list: a bullet, then the item's label.
    QWidget* key_item();

    QString rules_text_;
    QLabel* title_label_;
    QLabel* rules_label_;
    QLabel* how_to_play_heading_;
    QLabel* how_to_play_label_;
    QLabel* keys_heading_;
    QGridLayout* keys_list_;
    QList<QLabel*> key_labels_;
    QFont body_font_;
    QWidget* body_;
    QPushButton* close_button_;
};

} // namespace fortaklya
