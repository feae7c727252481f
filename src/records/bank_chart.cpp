/*
 * Draws the bank per bet for two games as lines and keeps a spoken summary of the latest one.
 * set_banks stores both series, rewrites the accessible description and asks for a repaint.
 * paintEvent then works in order: the left margin for the top figure, the legend rows, the plot
 * box, the axes and labels, both lines, and last the legend strokes.
 */
#include "records/bank_chart.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "core/numtext.h"
#include "ui/texts.h"

namespace fortaklya {

namespace {

const QColor kInk(0x22, 0x1A, 0x12);
const QColor kLatest(0xB0, 0x1E, 0x1E);
const QColor kBefore(0x3A, 0x5A, 0x80, 150);

QString number(std::int64_t value)
{
    return QString::fromStdString(plain_number_text(value));
}

} // namespace

BankChart::BankChart(QWidget* parent) : QWidget(parent)
{
    setAccessibleName(texts::kBankChartName);
    setFocusPolicy(Qt::NoFocus);
    // Starts with no data, so the description is the no-bets text before any game is given.
    set_banks({}, {});
}

void BankChart::set_banks(std::vector<std::int64_t> latest, std::vector<std::int64_t> before)
{
    latest_ = std::move(latest);
    before_ = std::move(before);
    if (latest_.empty()) {
        setAccessibleDescription(texts::kNoBetsYet);
    } else {
        // Only the latest game counts here: for {100, 250, 180} the summary tells 3 bets, last
        // 180, highest 250.
        const std::int64_t top = *std::max_element(latest_.begin(), latest_.end());
        setAccessibleDescription(
            QString(texts::kBankChartTold).arg(latest_.size()).arg(number(latest_.back())).arg(number(top)));
    }
    update();
}

void BankChart::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(font());
    const QFontMetricsF metrics(font(), this);
    const double line = metrics.height();
    // Room for the highest bank's figure at the left and the legend over the plot.
    std::int64_t top = 0;
    for (const auto* banks : {&latest_, &before_})
        for (std::int64_t bank : *banks)
            top = std::max(top, bank);
    const QString top_text = number(top);
    const double left = metrics.horizontalAdvance(top_text) + line * 0.4;
    // The legend over the plot: a short stroke of each colour before its words, on as
    // many rows as the width asks for.
    struct Entry {
        QColor colour;
        QString words;
        QPointF at;
    };
    std::vector<Entry> legend;
    if (!latest_.empty())
        legend.push_back({kLatest, texts::kLatestGame, {}});
    if (!before_.empty())
        legend.push_back({kBefore, texts::kGameBefore, {}});
    QPointF pen(left, line * 0.6);
    for (Entry& entry : legend) {
        const double wide = line * 1.3 + metrics.horizontalAdvance(entry.words);
        // The first entry on a row never wraps, so an entry wider than the widget still sits alone
        // on its own row.
        if (pen.x() > left && pen.x() + wide > width()) {
            pen.setX(left);
            pen.ry() += line;
        }
        entry.at = pen;
        pen.rx() += wide + line;
    }
    // With a legend, this is its last row's y plus half a line; without one, the plot starts near
    // the top.
    const double legend_bottom = legend.empty() ? 0 : pen.y() + line * 0.5;
    // The plot's bottom ends 1.1 lines above the widget's bottom, which is the room the bet count
    // is drawn in under the axis.
    const QRectF plot(left, legend_bottom + line * 0.6, width() - left - line * 0.3,
                      height() - legend_bottom - line * 1.7);
    p.setPen(QPen(kInk, std::max(1.0, line / 14)));
    p.drawLine(plot.bottomLeft(), plot.bottomRight());
    p.drawLine(plot.bottomLeft(), plot.topLeft());
    if (latest_.empty()) {
        p.drawText(plot, Qt::AlignCenter | Qt::TextWordWrap, texts::kNoBetsYet);
        return;
    }
    p.drawText(QRectF(0, plot.top() - line / 2, left - line * 0.2, line), Qt::AlignRight | Qt::AlignVCenter, top_text);
    p.drawText(QRectF(0, plot.bottom() - line / 2, left - line * 0.2, line), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("0"));
    // The x scale covers the longer game, so both lines share one axis: with 4 and 6 bets the last
    // label reads 6.
    const std::size_t bets = std::max(latest_.size(), before_.size());
    p.drawText(QRectF(plot.left(), plot.bottom(), plot.width(), line * 1.1), Qt::AlignRight | Qt::AlignBottom,
               number(std::int64_t(bets)));

    // A bet n of `bets` lies at its share of the width; the first bet at the left edge.
    const auto at = [&](std::size_t n, std::int64_t bank) {
        // With bets = 5, bet n = 2 lies at 2/4 of the width; a lone bet sits at the centre.
        const double x = bets > 1 ? plot.left() + plot.width() * double(n) / double(bets - 1) : plot.center().x();
        // If every bank is 0, top stays 0 and all points lie on the axis instead of dividing by
        // zero.
        const double y = plot.bottom() - (top > 0 ? plot.height() * double(bank) / double(top) : 0);
        return QPointF(x, y);
    };
    const auto draw = [&](const std::vector<std::int64_t>& banks, const QColor& colour, double width) {
        if (banks.empty())
            return;
        p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // One bank gives no segment to stroke, so a filled dot of the pen's width marks it.
        if (banks.size() == 1) {
            p.setBrush(colour);
            p.drawEllipse(at(0, banks.front()), width, width);
            p.setBrush(Qt::NoBrush);
            return;
        }
        QPainterPath path(at(0, banks.front()));
        for (std::size_t n = 1; n < banks.size(); ++n)
            path.lineTo(at(n, banks[n]));
        p.drawPath(path);
    };
    // The earlier game is drawn first and thinner, so the latest game's line is painted over it.
    draw(before_, kBefore, std::max(1.0, line / 9));
    draw(latest_, kLatest, std::max(1.5, line / 6));

    for (const Entry& entry : legend) {
        p.setPen(QPen(entry.colour, std::max(1.5, line / 6), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(entry.at, entry.at + QPointF(line, 0));
        p.setPen(kInk);
        // Shifting the baseline by half of ascent minus descent centres the words on the stroke
        // drawn at entry.at.
        p.drawText(entry.at + QPointF(line * 1.3, metrics.ascent() / 2 - metrics.descent() / 2), entry.words);
    }
}

} // namespace fortaklya
