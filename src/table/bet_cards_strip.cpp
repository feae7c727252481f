#include "table/bet_cards_strip.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

#include "core/deck.h"
#include "core/numtext.h"
#include "ui/texts.h"

namespace fortaklya {

namespace {

// Assistive technology sees the strip as a list and each card as one of its items.
QAccessibleInterface* strip_accessible(const QString& class_name, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (class_name == QLatin1String("fortaklya::BetCardsStrip"))
        return new QAccessibleWidget(widget, QAccessible::List);
    if (class_name == QLatin1String("fortaklya::BetCard"))
        return new QAccessibleWidget(widget, QAccessible::ListItem);
    return nullptr;
}

// The strip's size at the zoom of 1, in layout pixels; the cards are placed as parts of it.
constexpr QSizeF kStripLayout{96, 201};
constexpr QSizeF kCardLayout{29, 38};

} // namespace

BetCard::BetCard(FittedPicture picture, bool missed, QWidget* parent)
    : QWidget(parent), picture_(std::move(picture)), missed_(missed)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BetCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Decoded from the card's own picture at this size on this screen, so it stays sharp
    // at every zoom.
    const QPixmap& face = picture_.at(size(), devicePixelRatioF());
    const QRectF r = rect();
    const double unit = width() / kCardLayout.width();
    QPainterPath outline;
    outline.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 2.5 * unit, 2.5 * unit);
    p.setClipPath(outline);
    p.drawPixmap(rect(), face);
    p.setClipping(false);
    p.setPen(QPen(QColor(0, 0, 0, 110), std::max(1.0, 0.6 * unit)));
    p.drawPath(outline);
    if (missed_) {
        // The same red cross as over the big card, in a few strokes' width.
        // Thin enough to leave the corner's value readable.
        QPen pen(QColor(225, 0, 0, 215), std::max(1.2, 1.5 * unit), Qt::SolidLine, Qt::RoundCap);
        p.setPen(pen);
        const double inset = 4 * unit;
        const QRectF c = r.adjusted(inset, inset, -inset, -inset);
        p.drawLine(c.topLeft(), c.bottomRight());
        p.drawLine(c.topRight(), c.bottomLeft());
    }
}

BetCardsStrip::BetCardsStrip(const CardPictures& cards, QWidget* parent) : QWidget(parent), cards_(cards)
{
    static const bool installed = [] {
        QAccessible::installFactory(strip_accessible);
        return true;
    }();
    (void)installed;
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(texts::kBetCards);
}

void BetCardsStrip::show_cards(const std::vector<JudgedCard>& cards)
{
    const auto same = [](const JudgedCard& a, const JudgedCard& b) { return a.card == b.card && a.hit == b.hit; };
    bool starts_afresh = cards.size() < judged_.size();
    for (std::size_t i = 0; !starts_afresh && i < judged_.size(); ++i)
        starts_afresh = !same(cards[i], judged_[i]);
    if (starts_afresh) {
        qDeleteAll(shown_);
        shown_.clear();
        judged_.clear();
    }
    for (std::size_t i = judged_.size(); i < cards.size() && shown_.size() < kColumns * kRows; ++i) {
        auto* card = new BetCard(cards_.face(cards[i].card), !cards[i].hit, this);
        card->setObjectName(QStringLiteral("bet_card_%1").arg(i + 1));
        QString name = texts::card_name(cards[i].card);
        if (!cards[i].hit)
            name += texts::kMissedSuffix;
        card->setAccessibleName(name);
        shown_.push_back(card);
        place(int(shown_.size()) - 1);
        card->show();
        QAccessibleEvent added(card, QAccessible::ObjectCreated);
        QAccessible::updateAccessibility(&added);
    }
    judged_ = cards;
}

void BetCardsStrip::place(int index)
{
    // Rows of three from the top, read as the cards came.
    const double f = width() / kStripLayout.width();
    const double cell_w = kStripLayout.width() / kColumns, cell_h = kStripLayout.height() / kRows;
    const int column = index % kColumns, row = index / kColumns;
    const double left = (column * cell_w + (cell_w - kCardLayout.width()) / 2) * f;
    const double top = (row * cell_h + (cell_h - kCardLayout.height()) / 2) * f;
    const QRect placed(qRound(left), qRound(top), qRound(kCardLayout.width() * f), qRound(kCardLayout.height() * f));
    shown_[index]->setGeometry(placed);
}

void BetCardsStrip::resizeEvent(QResizeEvent*)
{
    for (int i = 0; i < shown_.size(); ++i)
        place(i);
}

} // namespace fortaklya
