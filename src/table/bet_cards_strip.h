#pragma once
// The cards of the bet so far, small, beside the card on the table: what was drawn,
// crossed out where it missed. Screen readers read it as a list of the cards' names.
#include <QList>
#include <QWidget>
#include <vector>

#include "core/game.h"
#include "table/card_pictures.h"

namespace fortaklya {

// One small card of the strip.
class BetCard : public QWidget {
    Q_OBJECT
public:
    BetCard(FittedPicture picture, bool missed, QWidget* parent);
    bool missed() const { return missed_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    FittedPicture picture_;
    bool missed_;
};

class BetCardsStrip : public QWidget {
    Q_OBJECT
public:
    // A bet has at most this many cards; they lie in rows of kColumns.
    static constexpr int kColumns = 3;
    static constexpr int kRows = 5;

    BetCardsStrip(const CardPictures& cards, QWidget* parent);

    // Shows `cards`: the ones already shown stay, new ones are added, and fewer than shown
    // (a new bet) starts the strip afresh.
    void show_cards(const std::vector<JudgedCard>& cards);
    QList<BetCard*> shown() const { return shown_; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void place(int index);

    const CardPictures& cards_;
    QList<BetCard*> shown_;
    std::vector<JudgedCard> judged_;
};

} // namespace fortaklya
