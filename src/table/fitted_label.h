#pragma once
// A label that draws its text within its own box at any zoom and window size: the font it
// was given (zoomed with the table) shrinks until the text, wrapped where the label wraps,
// fits. Nothing it shows reaches over a neighbour, whatever the language or the fonts.
#include <QLabel>

namespace fortaklya {

class FittedLabel : public QLabel {
    Q_OBJECT
public:
    enum class Look {
        plain,    // the text in the palette's colour
        plate,    // dark text on a light rounded plate that hugs it: reads on a card's back
        outlined, // light text ringed with a dark outline: reads on any cloth or card
    };

    explicit FittedLabel(QWidget* parent = nullptr);

    void set_look(Look look);
    Look look() const { return look_; }

    // The font the text is drawn in now: the label's own, or smaller until the text fits.
    QFont fitted_font() const;
    // Where the text is drawn: within the label's box, inside the plate's padding.
    QRect text_room() const;
    // The box the text's lines take once drawn in fitted_font(), within text_room().
    QRect text_box() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int text_flags() const;
    // The text as drawn: a number never wraps apart from its word.
    QString drawn_text() const;

    Look look_ = Look::plain;
};

} // namespace fortaklya
