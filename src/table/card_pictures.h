#pragma once
#include <QSize>
#include <QString>

#include "core/deck.h"
#include "ui/pictures.h"

namespace fortaklya {

// The card faces and the back. Each is read and decoded when it is shown, at the size it
// is shown, and let go when another takes its place.
class CardPictures {
public:
    // The court cards carry the letters of `language`.
    CardPictures(const QString& cards_folder, QSize layout_size, Language language);

    FittedPicture back() const;
    FittedPicture face(Card card) const;

private:
    // `card` none for the back.
    FittedPicture picture(std::optional<Card> card) const;

    QString folder_;
    QSize size_;
    Language language_;
};

} // namespace fortaklya
