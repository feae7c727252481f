#pragma once
#include <QLabel>

namespace fortaklya {

// A label for a name that may be longer than its cell: it ends with "…" there, and its
// tooltip (and its text, which a screen reader reads) has it whole.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    // What the cell shows: the text, cut with "…" where it would not fit.
    QString shown_text() const;
    // A label beside it (a row's date) whose room the name leaves free while it shows text.
    void stop_before(const QLabel* neighbour) { neighbour_ = neighbour; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void set_whole_name_tip(const QString& shown);

    const QLabel* neighbour_ = nullptr;
};

} // namespace fortaklya
