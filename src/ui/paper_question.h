#pragma once
#include "ui/paper_dialog.h"

class QLabel;

namespace fortaklya {

// A question on the game's paper with two answers, as the message window tells its news:
// «yes» does what was asked, «no» (its default, and what Escape and the close box do)
// leaves things as they are. Opened with open(); whoever asked hears finished() and reads
// answered_yes().
class PaperQuestion : public PaperDialog {
    Q_OBJECT
public:
    PaperQuestion(QWidget* parent, const QString& object_name, const QString& question, const QString& yes,
                  const QString& no);

    QLabel* question_label() const { return question_label_; }
    QPushButton* yes_button() const { return yes_button_; }
    QPushButton* no_button() const { return no_button_; }
    bool answered_yes() const { return result() == QDialog::Accepted; }

private:
    QLabel* question_label_;
    QPushButton* yes_button_;
    QPushButton* no_button_;
};

} // namespace fortaklya
