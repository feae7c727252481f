// Every picture of the game is painted here: our own deck, the table cloths, the
// start pictures, the title logo and the icons. Drawing them in code keeps binary
// art out of the repository; all randomness comes from fixed seeds, so each build
// writes the same files.
#include <QColor>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextStream>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "assetgen.h"
#include "core/language.h"
#include "core/start_layout.h"

namespace assetgen {

using fortaklya::Language;

namespace {

constexpr double kScale = 3.0; // output pixels per logical point (HiDPI)
constexpr int kJpegQuality = 92;
constexpr double kCardW = 153, kCardH = 201;
constexpr double kPi = 3.14159265358979323846;

const QColor kRed(196, 18, 47);
const QColor kBlack(28, 28, 34);
const QColor kInk(48, 34, 30);
const QColor kGold(228, 176, 52);
const QColor kGoldDark(150, 104, 22);
const QColor kFlesh(247, 218, 190);
const QColor kPaper(255, 254, 250);

// A tiny xorshift generator: the standard distributions differ between library
// versions, this gives the same numbers on every machine.
class Rng {
public:
    explicit Rng(uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) { next(); }
    uint64_t next()
    {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 7;
        s_ ^= s_ << 17;
        return s_;
    }
    double uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    double range(double a, double b) { return a + (b - a) * uniform(); }
    // Sum of four uniforms scaled to unit variance: bell-shaped and cheap.
    double gauss() { return (uniform() + uniform() + uniform() + uniform() - 2.0) * 1.7320508; }

private:
    uint64_t s_;
};

double smooth(double t)
{
    return t * t * (3 - 2 * t);
}
double smoothstep(double a, double b, double x)
{
    return smooth(std::clamp((x - a) / (b - a), 0.0, 1.0));
}

// Smoothly interpolated lattice noise in [-1, 1] for blotches in cloth and wood.
class ValueNoise {
public:
    ValueNoise(int gw, int gh, uint64_t seed) : gw_(gw), gh_(gh), v_(size_t((gw + 1) * (gh + 1)))
    {
        Rng r(seed);
        for (auto& x : v_)
            x = r.uniform() * 2 - 1;
    }
    double at(double u, double v) const
    {
        const double x = std::clamp(u, 0.0, 1.0) * gw_, y = std::clamp(v, 0.0, 1.0) * gh_;
        const int ix = std::min(int(x), gw_ - 1), iy = std::min(int(y), gh_ - 1);
        const double fx = smooth(x - ix), fy = smooth(y - iy);
        auto g = [&](int a, int b) { return v_[size_t(b * (gw_ + 1) + a)]; };
        const double top = g(ix, iy) + (g(ix + 1, iy) - g(ix, iy)) * fx;
        const double bot = g(ix, iy + 1) + (g(ix + 1, iy + 1) - g(ix, iy + 1)) * fx;
        return top + (bot - top) * fy;
    }

private:
    int gw_, gh_;
    std::vector<double> v_;
};

QColor mix(const QColor& a, const QColor& b, double t)
{
    return QColor::fromRgbF(
        float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
        float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

QColor alpha(QColor c, int a)
{
    c.setAlpha(a);
    return c;
}

// ---------------------------------------------------------------- text

// The lettering font, loaded from the file a build dependency installs (the build
// names the path) rather than whatever the machine's font configuration offers, so
// every machine draws the same letters. Without it the pictures cannot be made.
QString fontFamily()
{
    static const QString family = [] {
        const QString file = QStringLiteral(FORTAKLYA_LETTERING_FONT);
        const QStringList families = QFontDatabase::applicationFontFamilies(QFontDatabase::addApplicationFont(file));
        if (families.isEmpty()) {
            QTextStream(stderr) << "assetgen: cannot load the lettering font " << file << "\n";
            std::exit(1);
        }
        return families.first();
    }();
    return family;
}

// Text as an outline, baseline at y = 0, scaled so capital letters are capHeight
// tall. Outlines scale exactly and allow gradients and strokes on titles.
QPainterPath textPath(const QString& s, double capHeight, double stretch = 1.0)
{
    QFont f(fontFamily());
    f.setStyleStrategy(QFont::NoFontMerging);
    f.setPixelSize(200);
    f.setWeight(QFont::Bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    static double cap = 0;
    if (cap == 0) {
        QPainterPath ref;
        ref.addText(0, 0, f, QStringLiteral("К"));
        cap = ref.boundingRect().height();
    }
    QPainterPath p;
    p.addText(0, 0, f, s);
    const double k = capHeight / cap;
    return QTransform::fromScale(k * stretch, k).map(p);
}

// The path moved so that its horizontal middle is at x and its baseline at y.
QPainterPath placeText(const QPainterPath& p, double x, double baseline)
{
    return p.translated(x - p.boundingRect().center().x(), baseline);
}

// Qt's fast smooth fetchers for turned or scaled ARGB32 pictures have AVX2 versions that
// round otherwise than the SSE2 ones; its generic path for RGBA8888 draws the same on every
// x86-64, so a picture is handed over in that format wherever it is drawn turned or scaled.
QImage forTransformedDrawing(const QImage& picture)
{
    return picture.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
}

// ---------------------------------------------------------------- suits

bool isRed(int suit)
{
    return suit == 3 || suit == 4;
}
QColor suitColor(int suit)
{
    return isRed(suit) ? kRed : kBlack;
}

// Suit signs in a unit box centred on the origin (y grows down), drawn as paths so
// they look the same on every machine.
QPainterPath suitPath(int suit)
{
    QPainterPath p;
    auto stem = [](double top) {
        QPainterPath s;
        s.moveTo(-0.035, top);
        s.quadTo(-0.03, 0.40, -0.21, 0.5);
        s.lineTo(0.21, 0.5);
        s.quadTo(0.03, 0.40, 0.035, top);
        s.closeSubpath();
        return s;
    };
    switch (suit) {
    case 1: { // spade: a heart upside down on a flared stem
        p.moveTo(0, -0.5);
        p.cubicTo(-0.2, -0.24, -0.5, -0.08, -0.5, 0.13);
        p.cubicTo(-0.5, 0.28, -0.4, 0.37, -0.27, 0.37);
        p.cubicTo(-0.16, 0.37, -0.07, 0.31, -0.02, 0.22);
        p.lineTo(0.02, 0.22);
        p.cubicTo(0.07, 0.31, 0.16, 0.37, 0.27, 0.37);
        p.cubicTo(0.4, 0.37, 0.5, 0.28, 0.5, 0.13);
        p.cubicTo(0.5, -0.08, 0.2, -0.24, 0, -0.5);
        p.closeSubpath();
        p = p.united(stem(0.15));
        break;
    }
    case 2: { // club: three leaves and a stem
        const double r = 0.215;
        p.addEllipse(QPointF(0, -0.285), r, r);
        p.addEllipse(QPointF(-0.268, 0.085), r, r);
        p.addEllipse(QPointF(0.268, 0.085), r, r);
        QPainterPath core;
        core.moveTo(0, -0.2);
        core.lineTo(-0.2, 0.12);
        core.lineTo(0.2, 0.12);
        core.closeSubpath();
        p.setFillRule(Qt::WindingFill);
        p = p.united(core).united(stem(0.05));
        break;
    }
    case 3: // heart
        p.moveTo(0, -0.29);
        p.cubicTo(-0.06, -0.46, -0.19, -0.5, -0.27, -0.5);
        p.cubicTo(-0.42, -0.5, -0.5, -0.38, -0.5, -0.23);
        p.cubicTo(-0.5, -0.01, -0.25, 0.2, 0, 0.5);
        p.cubicTo(0.25, 0.2, 0.5, -0.01, 0.5, -0.23);
        p.cubicTo(0.5, -0.38, 0.42, -0.5, 0.27, -0.5);
        p.cubicTo(0.19, -0.5, 0.06, -0.46, 0, -0.29);
        p.closeSubpath();
        break;
    default: // diamond with slightly drawn-in sides
        p.moveTo(0, -0.5);
        p.quadTo(0.19, -0.21, 0.39, 0);
        p.quadTo(0.19, 0.21, 0, 0.5);
        p.quadTo(-0.19, 0.21, -0.39, 0);
        p.quadTo(-0.19, -0.21, 0, -0.5);
        p.closeSubpath();
        break;
    }
    return p;
}

QPainterPath suitAt(int suit, QPointF c, double size, double degrees = 0)
{
    QTransform t;
    t.translate(c.x(), c.y());
    t.rotate(degrees);
    t.scale(size, size);
    return t.map(suitPath(suit));
}

void drawSuit(QPainter& p, int suit, QPointF c, double size, double degrees, const QColor& col)
{
    p.fillPath(suitAt(suit, c, size, degrees), col);
}

// ---------------------------------------------------------------- soft shadows

// Blurs a premultiplied image in place with a few box passes (close to a Gaussian).
void boxBlur(QImage& img, int radius)
{
    if (radius < 1)
        return;
    const int w = img.width(), h = img.height();
    std::vector<uint32_t> tmp(size_t(std::max(w, h)));
    auto pass = [&](uint32_t* data, int n, int stride) {
        for (int i = 0; i < n; ++i)
            tmp[size_t(i)] = data[size_t(i) * size_t(stride)];
        int acc[4] = {0, 0, 0, 0};
        auto add = [&](int idx, int sign) {
            const uint32_t v = tmp[size_t(std::clamp(idx, 0, n - 1))];
            for (int c = 0; c < 4; ++c)
                acc[c] += sign * int((v >> (8 * c)) & 0xff);
        };
        for (int i = -radius; i <= radius; ++i)
            add(i, 1);
        const int div = 2 * radius + 1;
        for (int i = 0; i < n; ++i) {
            uint32_t out = 0;
            for (int c = 0; c < 4; ++c)
                out |= uint32_t(acc[c] / div) << (8 * c);
            data[size_t(i) * size_t(stride)] = out;
            add(i + radius + 1, 1);
            add(i - radius, -1);
        }
    };
    for (int rep = 0; rep < 3; ++rep) {
        for (int y = 0; y < h; ++y)
            pass(reinterpret_cast<uint32_t*>(img.scanLine(y)), w, 1);
        auto* base = reinterpret_cast<uint32_t*>(img.bits());
        const int stride = int(img.bytesPerLine() / 4);
        for (int x = 0; x < w; ++x)
            pass(base + x, h, stride);
    }
}

// Paints a blurred copy of `shape` (in the painter's current coordinates) as a
// shadow. The blur runs on a quarter-size image so it stays fast.
void softShadow(QPainter& p, const QPainterPath& shape, double blur, const QColor& col, QPointF offset = {})
{
    const QTransform dev = p.worldTransform();
    const QPainterPath s = dev.map(shape.translated(offset));
    const double margin = blur * dev.m11() * 2 + 4;
    const QRectF box = s.boundingRect().adjusted(-margin, -margin, margin, margin);
    constexpr double down = 4.0;
    QImage small(int(std::ceil(box.width() / down)) + 1, int(std::ceil(box.height() / down)) + 1,
                 QImage::Format_ARGB32_Premultiplied);
    small.fill(Qt::transparent);
    {
        QPainter q(&small);
        q.setRenderHint(QPainter::Antialiasing);
        q.scale(1 / down, 1 / down);
        q.translate(-box.topLeft());
        q.fillPath(s, col);
    }
    boxBlur(small, std::max(1, int(std::lround(blur * dev.m11() / down / 1.7))));
    p.save();
    p.resetTransform();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(box.topLeft(), QSizeF(small.width() * down, small.height() * down)),
                forTransformedDrawing(small));
    p.restore();
}

// ---------------------------------------------------------------- cards

// The card body; the caller decides what fills the corners outside it.
QPainterPath cardOutline()
{
    QPainterPath body;
    body.addRoundedRect(QRectF(0.5, 0.5, kCardW - 1, kCardH - 1), 7, 7);
    return body;
}

void paintCardBody(QPainter& p)
{
    const QPainterPath body = cardOutline();
    QLinearGradient g(0, 0, kCardW * 0.3, kCardH);
    g.setColorAt(0, kPaper);
    g.setColorAt(1, QColor(245, 243, 236));
    p.fillPath(body, g);
    p.setPen(QPen(QColor(138, 138, 132), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawPath(body);
}

// The court cards' letters are the player's: В, Д, К in Russian, J, Q, K in English.
QString valueLabel(int value, Language language)
{
    const bool english = language == Language::english;
    switch (value) {
    case 11: return english ? QStringLiteral("J") : QStringLiteral("В");
    case 12: return english ? QStringLiteral("Q") : QStringLiteral("Д");
    case 13: return english ? QStringLiteral("K") : QStringLiteral("К");
    default: return QString::number(value);
    }
}

// The queen's «Д» of the index, drawn by hand: the lettering face's Д is a triangle on
// feet, which at a small size reads as an "A" (and the deck has no aces). This one has the
// upright sides and the flat roof of a written Д, in strokes as round as the face's.
QPainterPath queenLetter(double capHeight)
{
    const double h = capHeight, w = 0.86 * h, stroke = 0.19 * h, half = stroke / 2;
    QPainterPath lines;
    // Left side, a little bowed, from the roof down to the base.
    lines.moveTo(0.28 * w, -h + half);
    lines.cubicTo(0.28 * w, -0.45 * h, 0.22 * w, -0.15 * h, 0.08 * w, -half);
    // The roof and the right side.
    lines.moveTo(0.28 * w, -h + half);
    lines.lineTo(0.86 * w, -h + half);
    lines.lineTo(0.86 * w, -half);
    // The base, wider than the body, with a foot at each end.
    lines.moveTo(-0.02 * w, 0.2 * h);
    lines.lineTo(-0.02 * w, -half);
    lines.lineTo(1.02 * w, -half);
    lines.lineTo(1.02 * w, 0.2 * h);
    QPainterPathStroker pen;
    pen.setWidth(stroke);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen.createStroke(lines).simplified();
}

// Value and suit in the top-left corner and, turned over, in the bottom-right one.
void paintIndices(QPainter& p, int value, int suit, Language language)
{
    const QColor c = suitColor(suit);
    const bool queen_letter = value == 12 && language == Language::russian;
    const QPainterPath label = placeText(
        queen_letter ? queenLetter(15.5) : textPath(valueLabel(value, language), 15.5, value == 10 ? 0.74 : 1.0), 13,
        22.5);
    const QPainterPath sign = suitAt(suit, QPointF(13, 34), 11.5);
    for (int corner = 0; corner < 2; ++corner) {
        p.save();
        if (corner) {
            p.translate(kCardW, kCardH);
            p.rotate(180);
        }
        p.fillPath(label, c);
        p.fillPath(sign, c);
        p.restore();
    }
}

// Classic pip positions: column -1/0/1, row 0 (top) .. 1 (bottom).
struct Pip {
    double col, row;
};

std::vector<Pip> pipLayout(int v)
{
    std::vector<Pip> pips;
    auto sides = [&](std::initializer_list<double> rows) {
        for (double r : rows) {
            pips.push_back({-1, r});
            pips.push_back({1, r});
        }
    };
    switch (v) {
    case 2: pips = {{0, 0}, {0, 1}}; break;
    case 3: pips = {{0, 0}, {0, 0.5}, {0, 1}}; break;
    case 4: sides({0, 1}); break;
    case 5:
        sides({0, 1});
        pips.push_back({0, 0.5});
        break;
    case 6: sides({0, 0.5, 1}); break;
    case 7:
        sides({0, 0.5, 1});
        pips.push_back({0, 0.25});
        break;
    case 8:
        sides({0, 0.5, 1});
        pips.push_back({0, 0.25});
        pips.push_back({0, 0.75});
        break;
    case 9:
        sides({0, 1.0 / 3, 2.0 / 3, 1});
        pips.push_back({0, 0.5});
        break;
    default:
        sides({0, 1.0 / 3, 2.0 / 3, 1});
        pips.push_back({0, 1.0 / 6});
        pips.push_back({0, 5.0 / 6});
        break;
    }
    return pips;
}

void paintPips(QPainter& p, int value, int suit)
{
    const double size = value <= 3 ? 30 : value <= 8 ? 27 : 25;
    const double top = 40, bottom = 161;
    for (const Pip& pip : pipLayout(value)) {
        const QPointF c(kCardW / 2 + pip.col * 30, top + pip.row * (bottom - top));
        // Pips below the middle are upside down, as on any proper deck.
        drawSuit(p, suit, c, size, pip.row > 0.51 ? 180 : 0, suitColor(suit));
    }
}

// Court palette: the suit's own colour for the robe, a contrasting second colour.
struct Court {
    QColor primary, secondary, hair;
};

Court courtColours(int value, int suit)
{
    Court c;
    switch (suit) {
    case 1:
        c.primary = QColor(32, 52, 104);
        c.secondary = QColor(186, 26, 48);
        break;
    case 2:
        c.primary = QColor(30, 86, 60);
        c.secondary = QColor(186, 26, 48);
        break;
    case 3:
        c.primary = QColor(190, 22, 46);
        c.secondary = QColor(36, 72, 150);
        break;
    default:
        c.primary = QColor(190, 22, 46);
        c.secondary = QColor(34, 110, 72);
        break;
    }
    c.hair = value == 13 ? QColor(214, 210, 200) : value == 12 ? QColor(128, 56, 30) : QColor(92, 58, 32);
    return c;
}

struct Pen {
    QPainter& p;
    void shape(const QPainterPath& path, const QBrush& fill, double width = 0.8) const
    {
        p.setPen(QPen(kInk, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(fill);
        p.drawPath(path);
    }
    void line(QPointF a, QPointF b, const QColor& col, double width) const
    {
        p.setPen(QPen(col, width, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(a, b);
    }
    // A rod: ink underneath, colour on top, so it reads as outlined.
    void rod(QPointF a, QPointF b, const QColor& col, double width) const
    {
        line(a, b, kInk, width + 1.4);
        line(a, b, col, width);
    }
};

QPainterPath ellipse(QPointF c, double rx, double ry)
{
    QPainterPath e;
    e.addEllipse(c, rx, ry);
    return e;
}

QBrush goldBrush(double y0, double y1)
{
    QLinearGradient g(0, y0, 0, y1);
    g.setColorAt(0, QColor(252, 222, 120));
    g.setColorAt(0.55, kGold);
    g.setColorAt(1, QColor(196, 136, 30));
    return g;
}

// Eyes, brows, nose and mouth; `lady` gives lashes and red lips.
void paintFace(QPainter& p, double cx, double cy, bool lady, bool young)
{
    const Pen pen{p};
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(240, 150, 140, lady ? 90 : 55));
    p.drawEllipse(QPointF(cx - 6, cy + 4.5), 2.6, 1.8);
    p.drawEllipse(QPointF(cx + 6, cy + 4.5), 2.6, 1.8);
    for (int side : {-1, 1}) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(cx + side * 4.1, cy), 1.9, 1.2);
        p.setBrush(QColor(40, 60, 90));
        p.drawEllipse(QPointF(cx + side * 4.0, cy), 1.05, 1.1);
        QPainterPath brow;
        brow.moveTo(cx + side * 1.8, cy - 2.6);
        brow.quadTo(cx + side * 4.2, cy - 4.0, cx + side * 6.6, cy - 2.4);
        p.setPen(QPen(kInk, lady ? 0.5 : 0.75, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawPath(brow);
        QPainterPath lid;
        lid.moveTo(cx + side * 2.1, cy - 0.3);
        lid.quadTo(cx + side * 4.1, cy - 1.9, cx + side * 6.2, cy - 0.1);
        p.setPen(QPen(kInk, 0.55, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(lid);
        if (lady)
            pen.line(QPointF(cx + side * 6.2, cy - 0.1), QPointF(cx + side * 7.1, cy - 0.9), kInk, 0.45);
    }
    QPainterPath nose;
    nose.moveTo(cx - 0.2, cy + 0.8);
    nose.quadTo(cx - 1.8, cy + 4.6, cx - 0.9, cy + 5.2);
    nose.quadTo(cx + 0.2, cy + 5.6, cx + 1.1, cy + 5.0);
    p.setPen(QPen(QColor(150, 96, 76), 0.55, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(nose);
    QPainterPath mouth;
    mouth.moveTo(cx - 2.6, cy + 7.6);
    mouth.quadTo(cx, cy + (young || lady ? 9.4 : 8.6), cx + 2.6, cy + 7.6);
    if (lady) {
        mouth.quadTo(cx, cy + 7.0, cx - 2.6, cy + 7.6);
        p.setPen(QPen(QColor(160, 30, 40), 0.4));
        p.setBrush(QColor(205, 50, 60));
    } else {
        p.setPen(QPen(QColor(150, 60, 50), 0.7, Qt::SolidLine, Qt::RoundCap));
    }
    p.drawPath(mouth);
}

// Half of a court card: a bust in a W x H box whose bottom edge is the
// panel's middle line; the other half is the same bust turned over.
void paintCourtHalf(QPainter& p, int value, int suit, double W, double H)
{
    const Pen pen{p};
    const Court col = courtColours(value, suit);
    const double cx = W / 2;
    const double headY = value == 12 ? 41 : 40;
    const bool king = value == 13, queen = value == 12, jack = value == 11;

    // Hair behind the head and shoulders.
    if (queen) {
        QPainterPath hair;
        hair.moveTo(cx - 11, 30);
        hair.cubicTo(cx - 22, 38, cx - 18, 62, cx - 26, 76);
        hair.lineTo(cx + 26, 76);
        hair.cubicTo(cx + 18, 62, cx + 22, 38, cx + 11, 30);
        hair.closeSubpath();
        hair = hair.united(ellipse(QPointF(cx, 38), 13.5, 13.5));
        pen.shape(hair, col.hair);
    } else if (king) {
        pen.shape(ellipse(QPointF(cx, 43), 14.5, 13), col.hair);
    } else {
        // A page-boy cut down to the jaw.
        QPainterPath hair = ellipse(QPointF(cx, 37), 12.8, 12.5);
        QPainterPath bob;
        bob.moveTo(cx - 12.8, 37);
        bob.lineTo(cx - 13.4, 48);
        bob.quadTo(cx - 13.4, 51.5, cx - 10, 51.5);
        bob.lineTo(cx + 10, 51.5);
        bob.quadTo(cx + 13.4, 51.5, cx + 13.4, 48);
        bob.lineTo(cx + 12.8, 37);
        bob.closeSubpath();
        pen.shape(hair.united(bob), col.hair);
    }

    // Robe and shoulders.
    const double sh = queen ? 42 : 46;
    QPainterPath robe;
    robe.moveTo(cx - sh - 1, H + 1);
    robe.lineTo(cx - sh, 75);
    robe.cubicTo(cx - sh + 1, 64, cx - sh + 10, 59, cx - 21, 57.5);
    robe.lineTo(cx + 21, 57.5);
    robe.cubicTo(cx + sh - 10, 59, cx + sh - 1, 64, cx + sh, 75);
    robe.lineTo(cx + sh + 1, H + 1);
    robe.closeSubpath();
    pen.shape(robe, col.primary);
    p.save();
    p.setClipPath(robe, Qt::IntersectClip);
    if (king) {
        // Front panel in the second colour with gold edges and studs.
        QPainterPath front;
        front.addRect(QRectF(cx - 11, 56, 22, H));
        pen.shape(front, col.secondary);
        pen.line(QPointF(cx - 11, 56), QPointF(cx - 11, H), kGold, 1.6);
        pen.line(QPointF(cx + 11, 56), QPointF(cx + 11, H), kGold, 1.6);
        for (double y = 72; y < H; y += 7) {
            QPainterPath d;
            d.moveTo(cx, y - 2.6);
            d.lineTo(cx + 2.2, y);
            d.lineTo(cx, y + 2.6);
            d.lineTo(cx - 2.2, y);
            d.closeSubpath();
            pen.shape(d, kGold, 0.4);
        }
        // Gold embroidery on the shoulders.
        for (int side : {-1, 1})
            for (double k = 0; k < 3; ++k)
                pen.shape(ellipse(QPointF(cx + side * (22 + k * 6.5), 72 + k * 3), 1.8, 1.8), kGold, 0.4);
    } else if (queen) {
        // Bodice in the second colour, laced in gold, with a white chemise above.
        QPainterPath bodice;
        bodice.moveTo(cx - 17, 60);
        bodice.lineTo(cx - 10, H + 1);
        bodice.lineTo(cx + 10, H + 1);
        bodice.lineTo(cx + 17, 60);
        bodice.closeSubpath();
        pen.shape(bodice, col.secondary);
        for (double y = 70; y < H; y += 4.5) {
            pen.line(QPointF(cx - 4, y), QPointF(cx + 4, y + 2.5), kGold, 0.7);
            pen.line(QPointF(cx + 4, y), QPointF(cx - 4, y + 2.5), kGold, 0.7);
        }
        QPainterPath chemise;
        chemise.moveTo(cx - 17, 57);
        chemise.quadTo(cx, 68, cx + 17, 57);
        chemise.closeSubpath();
        pen.shape(chemise, kPaper, 0.6);
        for (int side : {-1, 1})
            pen.line(QPointF(cx + side * 25, 62), QPointF(cx + side * 36, H), kGold, 1.3);
    } else {
        // Doublet: slashed sleeves in gold and the second colour, a plain chest
        // with buttons and a chain.
        for (int side : {-1, 1}) {
            QPainterPath sleeve;
            sleeve.moveTo(cx + side * 21, 57);
            sleeve.cubicTo(cx + side * 25, 68, cx + side * 24, 78, cx + side * 22, H + 2);
            sleeve.lineTo(cx + side * (sh + 2), H + 2);
            sleeve.lineTo(cx + side * (sh + 2), 57);
            sleeve.closeSubpath();
            pen.shape(sleeve, col.primary);
            p.save();
            p.setClipPath(sleeve, Qt::IntersectClip);
            for (double x = 27; x <= 46; x += 6.5) {
                QPainterPath slash;
                slash.addRoundedRect(QRectF(cx + side * x - 1.6, 60, 3.2, H), 1.6, 1.6);
                pen.shape(slash, x < 35 ? col.secondary : kGold, 0.4);
            }
            p.restore();
        }
        pen.line(QPointF(cx, 60), QPointF(cx, H + 2), kGoldDark, 0.8);
        for (double y = 67; y < H; y += 5.5)
            pen.shape(ellipse(QPointF(cx, y), 1.3, 1.3), kGold, 0.4);
        QPainterPath chain;
        chain.moveTo(cx - 19, 61);
        chain.quadTo(cx, 80, cx + 19, 61);
        p.setPen(QPen(kGold, 1.1, Qt::DotLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawPath(chain);
        pen.shape(ellipse(QPointF(cx, 70.5), 3.4, 3.4), goldBrush(67, 74), 0.5);
        pen.shape(suitAt(suit, QPointF(cx, 70.5), 3.4), suitColor(suit), 0.2);
    }
    p.restore();

    // Neck and head.
    QPainterPath neck;
    neck.addRect(QRectF(cx - 4.6, headY + 6, 9.2, 12));
    pen.shape(neck, kFlesh, 0.7);
    pen.shape(ellipse(QPointF(cx, headY), queen ? 9.6 : 10.2, 12.4), kFlesh);

    // Collars.
    if (king) {
        QPainterPath ermine;
        ermine.moveTo(cx - 34, 59);
        ermine.cubicTo(cx - 20, 72, cx + 20, 72, cx + 34, 59);
        ermine.cubicTo(cx + 24, 55, cx + 10, 55.5, cx, 58);
        ermine.cubicTo(cx - 10, 55.5, cx - 24, 55, cx - 34, 59);
        ermine.closeSubpath();
        pen.shape(ermine, kPaper);
        p.setPen(Qt::NoPen);
        p.setBrush(kBlack);
        for (double x : {-24.0, -12.0, 0.0, 12.0, 24.0}) {
            const double y = 60.5 + (1 - (x * x) / 700.0) * 3.5;
            QPainterPath tail;
            tail.moveTo(cx + x, y - 1.2);
            tail.lineTo(cx + x + 0.9, y + 1.3);
            tail.lineTo(cx + x - 0.9, y + 1.3);
            tail.closeSubpath();
            p.drawPath(tail);
        }
    } else if (queen) {
        p.setPen(QPen(kInk, 0.3));
        for (int i = -5; i <= 5; ++i) {
            const double t = i / 5.0;
            p.setBrush(QColor(250, 248, 240));
            p.drawEllipse(QPointF(cx + t * 9, 58.2 + (1 - t * t) * 3.5), 1.1, 1.1);
        }
        pen.shape(suitAt(suit, QPointF(cx, 64.6), 3.6), kGold, 0.35);
    } else {
        // A white ruff.
        QPainterPath ruff;
        const int n = 14;
        for (int i = 0; i <= n; ++i) {
            const double a = kPi * (0.05 + 0.9 * i / double(n));
            const QPointF out(cx - std::cos(a) * 20, 58 + std::sin(a) * 5.5);
            if (i == 0)
                ruff.moveTo(out);
            else
                ruff.quadTo(QPointF(cx - std::cos(a - 0.1) * 23, 58 + std::sin(a - 0.1) * 7.5), out);
        }
        ruff.cubicTo(cx + 12, 54, cx - 12, 54, cx - std::cos(kPi * 0.05) * 20, 58 + std::sin(kPi * 0.05) * 5.5);
        ruff.closeSubpath();
        pen.shape(ruff, kPaper, 0.6);
    }

    paintFace(p, cx, headY - 1, queen, jack);

    // Head-dress.
    if (king) {
        QPainterPath beard;
        beard.moveTo(cx - 10.2, headY);
        beard.cubicTo(cx - 11, headY + 13, cx - 6, headY + 22, cx, headY + 27);
        beard.cubicTo(cx + 6, headY + 22, cx + 11, headY + 13, cx + 10.2, headY);
        beard.cubicTo(cx + 8.5, headY + 6, cx + 5.5, headY + 9.5, cx, headY + 9.5);
        beard.cubicTo(cx - 5.5, headY + 9.5, cx - 8.5, headY + 6, cx - 10.2, headY);
        beard.closeSubpath();
        pen.shape(beard, col.hair, 0.7);
        for (double x : {-5.0, 0.0, 5.0})
            pen.line(QPointF(cx + x, headY + 12), QPointF(cx + x * 0.6, headY + 21), QColor(160, 154, 144), 0.5);
        QPainterPath moust;
        moust.moveTo(cx, headY + 5.6);
        moust.cubicTo(cx - 4, headY + 4.6, cx - 7, headY + 6, cx - 8.4, headY + 8.8);
        moust.cubicTo(cx - 6, headY + 7.6, cx - 3, headY + 7.8, cx, headY + 7.0);
        moust.cubicTo(cx + 3, headY + 7.8, cx + 6, headY + 7.6, cx + 8.4, headY + 8.8);
        moust.cubicTo(cx + 7, headY + 6, cx + 4, headY + 4.6, cx, headY + 5.6);
        moust.closeSubpath();
        pen.shape(moust, col.hair, 0.5);

        // Crown with five points and jewels.
        QPainterPath crown;
        const double base = headY - 9, top = headY - 30;
        crown.moveTo(cx - 14, base);
        crown.lineTo(cx - 15.5, top + 5);
        crown.lineTo(cx - 9.5, base - 8);
        crown.lineTo(cx - 7, top + 2);
        crown.lineTo(cx - 3.2, base - 9);
        crown.lineTo(cx, top);
        crown.lineTo(cx + 3.2, base - 9);
        crown.lineTo(cx + 7, top + 2);
        crown.lineTo(cx + 9.5, base - 8);
        crown.lineTo(cx + 15.5, top + 5);
        crown.lineTo(cx + 14, base);
        crown.closeSubpath();
        pen.shape(crown, goldBrush(top, base));
        for (QPointF tip : {QPointF(cx - 15.5, top + 5), QPointF(cx - 7, top + 2), QPointF(cx, top),
                            QPointF(cx + 7, top + 2), QPointF(cx + 15.5, top + 5)})
            pen.shape(ellipse(tip, 1.5, 1.5), kGold, 0.5);
        QPainterPath band;
        band.addRect(QRectF(cx - 14.5, base - 5, 29, 5.5));
        pen.shape(band, goldBrush(base - 5, base));
        pen.shape(ellipse(QPointF(cx, base - 2.2), 2.0, 1.9),
                  col.secondary == kRed ? col.secondary : QColor(190, 24, 48), 0.5);
        pen.shape(ellipse(QPointF(cx - 8, base - 2.2), 1.4, 1.4), QColor(40, 90, 170), 0.5);
        pen.shape(ellipse(QPointF(cx + 8, base - 2.2), 1.4, 1.4), QColor(40, 90, 170), 0.5);

        // Sceptre on the left, held low.
        const QPointF a(cx - 37, H + 2), b(cx - 31, 17);
        pen.rod(a, b, kGold, 2.2);
        pen.shape(ellipse(b, 3.8, 3.8), goldBrush(b.y() - 4, b.y() + 4));
        pen.rod(b - QPointF(0, 3.5), b - QPointF(0, 8.5), kGold, 1.3);
        pen.rod(b - QPointF(2.4, 6.5), b - QPointF(-2.4, 6.5), kGold, 1.3);
        QPainterPath cuff;
        cuff.addRoundedRect(QRectF(cx - 42, 72, 12, 4), 1.5, 1.5);
        pen.shape(ellipse(QPointF(cx - 35.8, 68), 4.2, 3.6), kFlesh, 0.7);
        pen.shape(cuff, kPaper, 0.6);
    } else if (queen) {
        // Locks over the shoulders.
        for (int side : {-1, 1}) {
            QPainterPath lock;
            lock.moveTo(cx + side * 9.5, headY - 2);
            lock.cubicTo(cx + side * 14, headY + 8, cx + side * 12, headY + 18, cx + side * 18, headY + 26);
            lock.cubicTo(cx + side * 19, headY + 16, cx + side * 17, headY + 4, cx + side * 13, headY - 6);
            lock.closeSubpath();
            pen.shape(lock, col.hair, 0.6);
        }
        QPainterPath fringe;
        fringe.moveTo(cx - 10, headY - 3);
        fringe.cubicTo(cx - 9, headY - 12, cx - 2, headY - 13, cx + 1, headY - 12);
        fringe.cubicTo(cx - 4, headY - 9, cx - 7, headY - 7, cx - 10, headY - 3);
        fringe.closeSubpath();
        QPainterPath fringe2 = QTransform(-1, 0, 0, 1, 2 * cx, 0).map(fringe);
        pen.shape(fringe.united(fringe2), col.hair, 0.5);

        // A diadem with three arches and pearls.
        const double base = headY - 10.5, top = headY - 27;
        QPainterPath crown;
        crown.moveTo(cx - 11, base);
        crown.lineTo(cx - 12, base - 5);
        crown.quadTo(cx - 11, top + 4, cx - 7.5, top + 5);
        crown.quadTo(cx - 5, base - 8, cx - 3.5, base - 7);
        crown.quadTo(cx - 3, top, cx, top);
        crown.quadTo(cx + 3, top, cx + 3.5, base - 7);
        crown.quadTo(cx + 5, base - 8, cx + 7.5, top + 5);
        crown.quadTo(cx + 11, top + 4, cx + 12, base - 5);
        crown.lineTo(cx + 11, base);
        crown.closeSubpath();
        pen.shape(crown, goldBrush(top, base));
        for (QPointF pearl : {QPointF(cx - 7.5, top + 4.5), QPointF(cx, top - 0.8), QPointF(cx + 7.5, top + 4.5)})
            pen.shape(ellipse(pearl, 1.5, 1.5), QColor(252, 250, 244), 0.4);
        pen.shape(suitAt(suit, QPointF(cx, base - 4.8), 4.2), col.secondary, 0.35);

        // A rose held at the right shoulder.
        const QPointF rose(cx + 29, 54);
        pen.rod(QPointF(cx + 31, H + 2), rose, QColor(60, 120, 60), 1.0);
        for (int side : {-1, 1}) {
            QPainterPath leaf;
            const QPointF base2(cx + 30.3, 66);
            leaf.moveTo(base2);
            leaf.quadTo(base2 + QPointF(side * 5, -5), base2 + QPointF(side * 8, -2));
            leaf.quadTo(base2 + QPointF(side * 5, 2), base2);
            pen.shape(leaf, QColor(74, 140, 70), 0.45);
        }
        for (int i = 0; i < 5; ++i) {
            const double a = i * 2 * kPi / 5 - kPi / 2;
            pen.shape(ellipse(rose + QPointF(std::cos(a) * 2.6, std::sin(a) * 2.6), 2.8, 2.8), QColor(214, 44, 62),
                      0.45);
        }
        pen.shape(ellipse(rose, 2.3, 2.3), QColor(176, 24, 44), 0.45);
        p.setPen(QPen(QColor(120, 10, 30), 0.4));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(rose.x() - 1.2, rose.y() - 1.2, 2.4, 2.4), 30 * 16, 250 * 16);
        pen.shape(ellipse(QPointF(cx + 29.8, 70), 4.0, 3.4), kFlesh, 0.7);
    } else {
        // A beret with a plume, worn at an angle.
        const double brim = headY - 9;
        // Fringe under the cap, then the plume sweeping back to the left,
        // away from the halberd.
        QPainterPath fringe;
        fringe.moveTo(cx - 10.2, headY - 2.5);
        fringe.quadTo(cx - 3, headY - 6.5, cx + 10.2, headY - 3.5);
        fringe.lineTo(cx + 10, headY - 10);
        fringe.lineTo(cx - 10, headY - 10);
        fringe.closeSubpath();
        pen.shape(fringe, col.hair, 0.6);
        QPainterPath plume;
        plume.moveTo(cx - 4, brim - 9);
        plume.cubicTo(cx - 12, brim - 20, cx - 20, brim - 24, cx - 28, brim - 24);
        plume.cubicTo(cx - 22, brim - 18, cx - 16, brim - 12, cx - 10, brim - 5);
        plume.closeSubpath();
        pen.shape(plume, kPaper, 0.6);
        QPainterPath rib;
        rib.moveTo(cx - 6, brim - 7);
        rib.cubicTo(cx - 13, brim - 16, cx - 19, brim - 20, cx - 26, brim - 23);
        p.setPen(QPen(QColor(170, 170, 170), 0.4));
        p.setBrush(Qt::NoBrush);
        p.drawPath(rib);
        QPainterPath cap;
        cap.moveTo(cx - 15, brim);
        cap.cubicTo(cx - 17, brim - 10, cx - 4, brim - 15, cx + 6, brim - 13);
        cap.cubicTo(cx + 14, brim - 11, cx + 19, brim - 6, cx + 17, brim - 1);
        cap.closeSubpath();
        pen.shape(cap, col.secondary);
        QPainterPath brimPath;
        brimPath.moveTo(cx - 15.5, brim + 1);
        brimPath.quadTo(cx, brim - 4, cx + 17.5, brim - 1);
        brimPath.lineTo(cx + 17, brim - 4);
        brimPath.quadTo(cx, brim - 7, cx - 15, brim - 2);
        brimPath.closeSubpath();
        pen.shape(brimPath, goldBrush(brim - 6, brim + 1), 0.6);
        pen.shape(suitAt(suit, QPointF(cx + 8, brim - 3.2), 5.5), col.primary, 0.4);

        // Halberd on the right.
        const double sx = cx + 36;
        pen.rod(QPointF(sx, H + 2), QPointF(sx, 11), QColor(150, 100, 50), 1.8);
        QPainterPath blade;
        blade.moveTo(sx, 21);
        blade.cubicTo(sx + 9, 18, sx + 11, 26, sx + 9, 31);
        blade.cubicTo(sx + 7, 28, sx + 3, 28, sx, 29);
        blade.closeSubpath();
        QPainterPath spike;
        spike.moveTo(sx - 1.4, 14);
        spike.lineTo(sx, 3);
        spike.lineTo(sx + 1.4, 14);
        spike.closeSubpath();
        spike.moveTo(sx, 22);
        spike.lineTo(sx - 6, 25);
        spike.lineTo(sx, 27);
        spike.closeSubpath();
        QLinearGradient steel(sx - 6, 0, sx + 11, 0);
        steel.setColorAt(0, QColor(236, 240, 244));
        steel.setColorAt(1, QColor(150, 160, 172));
        pen.shape(blade, steel, 0.6);
        pen.shape(spike, steel, 0.6);
        pen.shape(ellipse(QPointF(sx - 0.5, 68), 4.0, 3.4), kFlesh, 0.7);
        QPainterPath cuff;
        cuff.addRoundedRect(QRectF(sx - 7, 72, 12, 4), 1.5, 1.5);
        pen.shape(cuff, kPaper, 0.6);
    }

    // Suit sign in the panel corner.
    pen.shape(suitAt(suit, QPointF(8.5, 9.5), 10), suitColor(suit), 0.0001);
}

void paintCourt(QPainter& p, int value, int suit)
{
    const QRectF panel(24.5, 13, kCardW - 49, kCardH - 26);
    const QColor frameCol = suitColor(suit);
    QPainterPath frame;
    frame.addRoundedRect(panel, 2.5, 2.5);
    p.fillPath(frame, QColor(251, 247, 236));
    const double W = panel.width(), H = panel.height() / 2;
    for (int half = 0; half < 2; ++half) {
        p.save();
        p.setClipPath(frame);
        if (half) {
            p.translate(panel.center());
            p.rotate(180);
            p.translate(-panel.center());
        }
        p.translate(panel.topLeft());
        p.setClipRect(QRectF(0, 0, W, H), Qt::IntersectClip);
        paintCourtHalf(p, value, suit, W, H);
        p.restore();
    }
    // The middle line with a small lozenge, then the frame on top of everything.
    p.setPen(QPen(kInk, 0.8));
    p.drawLine(QPointF(panel.left(), panel.center().y()), QPointF(panel.right(), panel.center().y()));
    p.setPen(QPen(kGoldDark, 2.2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(frame);
    p.setPen(QPen(frameCol, 0.9));
    p.drawPath(frame);
    QPainterPath inner;
    inner.addRoundedRect(panel.adjusted(-2.4, -2.4, 2.4, 2.4), 4, 4);
    p.setPen(QPen(alpha(frameCol, 140), 0.5));
    p.drawPath(inner);
}

enum class Corners {
    Dark,
    Transparent
};

QImage renderCard(int value, int suit, Corners corners, Language language = Language::russian)
{
    QImage img(int(kCardW * kScale), int(kCardH * kScale), QImage::Format_ARGB32_Premultiplied);
    // The game lays cards on cloth of three colours; a dark neutral reads as a
    // thin shadow on any of them.
    img.fill(corners == Corners::Dark ? QColor(34, 44, 38) : QColor(Qt::transparent));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(kScale, kScale);
    paintCardBody(p);
    if (value >= 11)
        paintCourt(p, value, suit);
    else
        paintPips(p, value, suit);
    paintIndices(p, value, suit, language);
    return img;
}

void paintBackPattern(QPainter& p, const QRectF& field, double radius, const QColor& dark, const QColor& light)
{
    QPainterPath clip;
    clip.addRoundedRect(field, radius, radius);
    QRadialGradient g(field.center(), field.height() * 0.62);
    g.setColorAt(0, light);
    g.setColorAt(1, dark);
    p.fillPath(clip, g);
    p.save();
    p.setClipPath(clip);
    // Fine diagonal lattice, laid symmetrically about the centre.
    const QPointF c = field.center();
    const double step = 6.4, span = field.width() + field.height();
    p.setPen(QPen(QColor(255, 230, 220, 70), 0.45));
    for (double k = -span; k <= span; k += step) {
        p.drawLine(QPointF(c.x() + k - span, c.y() - span), QPointF(c.x() + k + span, c.y() + span));
        p.drawLine(QPointF(c.x() + k + span, c.y() - span), QPointF(c.x() + k - span, c.y() + span));
    }
    // Little lozenges in every other cell.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 215, 160, 90));
    for (double i = -20; i <= 20; ++i)
        for (double j = -20; j <= 20; ++j) {
            if (int(std::abs(i + j)) % 2)
                continue;
            const QPointF q(c.x() + (i + j) * step / 2, c.y() + (j - i) * step / 2 + step / 2);
            if (!field.adjusted(-step, -step, step, step).contains(q))
                continue;
            QPainterPath d;
            d.moveTo(q + QPointF(0, -1.1));
            d.lineTo(q + QPointF(1.1, 0));
            d.lineTo(q + QPointF(0, 1.1));
            d.lineTo(q + QPointF(-1.1, 0));
            d.closeSubpath();
            p.drawPath(d);
        }
    p.restore();
}

// Medallion with an eight-petal rosette: symmetric whichever way the card lies.
void paintRosette(QPainter& p, QPointF c, double rx, double ry, const QColor& ground)
{
    QPainterPath oval = ellipse(c, rx, ry);
    p.fillPath(oval, ground);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 250, 240), 1.3));
    p.drawPath(oval);
    p.setPen(QPen(kGold, 0.7));
    p.drawPath(ellipse(c, rx - 2.6, ry - 2.6));
    p.drawPath(ellipse(c, rx + 2.4, ry + 2.4));
    for (int i = 0; i < 16; ++i) {
        const double a = i * kPi / 8;
        const double s = (i % 2) ? 0.62 : 1.0;
        QPainterPath petal;
        const double len = (rx - 5) * s * (1 + 0.3 * std::abs(std::sin(a)) * (ry / rx - 1) * 2);
        petal.moveTo(0, 0);
        petal.cubicTo(len * 0.35, -len * 0.22, len * 0.8, -len * 0.16, len, 0);
        petal.cubicTo(len * 0.8, len * 0.16, len * 0.35, len * 0.22, 0, 0);
        QTransform t;
        t.translate(c.x(), c.y());
        t.rotate(a * 180 / kPi);
        p.setPen(QPen(QColor(255, 246, 230), 0.5));
        p.setBrush((i % 2) ? alpha(kGold, 220) : QColor(255, 246, 236, 235));
        p.drawPath(t.map(petal));
    }
    p.setPen(QPen(kGoldDark, 0.5));
    p.setBrush(goldBrush(c.y() - 4, c.y() + 4));
    p.drawEllipse(c, 4, 4);
}

QImage renderBack(Corners corners)
{
    QImage img(int(kCardW * kScale), int(kCardH * kScale), QImage::Format_ARGB32_Premultiplied);
    img.fill(corners == Corners::Dark ? QColor(34, 44, 38) : QColor(Qt::transparent));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(kScale, kScale);
    paintCardBody(p);
    const QRectF field(8, 8, kCardW - 16, kCardH - 16);
    paintBackPattern(p, field, 4, QColor(104, 12, 28), QColor(170, 30, 50));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 250, 240), 1.0));
    QPainterPath line;
    line.addRoundedRect(field.adjusted(3.5, 3.5, -3.5, -3.5), 2.5, 2.5);
    p.drawPath(line);
    p.setPen(QPen(kGold, 0.6));
    QPainterPath line2;
    line2.addRoundedRect(field.adjusted(5.5, 5.5, -5.5, -5.5), 2, 2);
    p.drawPath(line2);
    paintRosette(p, QPointF(kCardW / 2, kCardH / 2), 30, 40, QColor(120, 14, 32));
    // Corner ornaments, all four alike.
    for (int i = 0; i < 4; ++i) {
        const double x = i % 2 ? field.right() - 13 : field.left() + 13;
        const double y = i / 2 ? field.bottom() - 13 : field.top() + 13;
        QPainterPath d;
        d.moveTo(x, y - 5);
        d.lineTo(x + 5, y);
        d.lineTo(x, y + 5);
        d.lineTo(x - 5, y);
        d.closeSubpath();
        p.setPen(QPen(QColor(255, 250, 240), 0.8));
        p.setBrush(QColor(120, 14, 32));
        p.drawPath(d);
        p.setPen(Qt::NoPen);
        p.setBrush(kGold);
        p.drawEllipse(QPointF(x, y), 1.5, 1.5);
    }
    return img;
}

// ---------------------------------------------------------------- cloth and wood

struct Cloth {
    QColor base;
    double lightX, lightY; // where the lamp is, as fractions of the picture
    double light;          // how much brighter under the lamp
    double vignette;       // how much darker at the corners
    uint64_t seed;
};

// Felt: fine fibre noise, faint blotches, a lamp and a vignette.
QImage paintCloth(int w, int h, const Cloth& c)
{
    QImage img(w, h, QImage::Format_RGB32);
    const ValueNoise big(5, 6, c.seed), mid(22, 26, c.seed + 1);
    Rng rng(c.seed + 2);
    // White noise softened once so the grain feels like fibres, not sensor noise.
    std::vector<float> grain(size_t(w) * size_t(h));
    for (auto& g : grain)
        g = float(rng.gauss());
    std::vector<float> soft(grain.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int x0 = std::max(0, x - 1), x1 = std::min(w - 1, x + 1);
            const size_t row = size_t(y) * size_t(w);
            soft[row + size_t(x)] =
                0.5f * grain[row + size_t(x)] + 0.25f * (grain[row + size_t(x0)] + grain[row + size_t(x1)]);
        }
    const double aspect = double(w) / h;
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        const int y0 = std::max(0, y - 1), y1 = std::min(h - 1, y + 1);
        for (int x = 0; x < w; ++x) {
            const double u = (x + 0.5) / w, v = (y + 0.5) / h;
            const double dl = std::hypot((u - c.lightX) * aspect, v - c.lightY);
            const double dc =
                std::hypot((u - 0.5) * aspect / std::max(aspect, 1.0) * 2, (v - 0.5) * 2 / std::max(1.0, 1 / aspect));
            double shade = 1 + c.light * (1 - smoothstep(0.0, 0.95, dl)) - c.vignette * smoothstep(0.45, 1.45, dc);
            shade *= 1 + 0.035 * big.at(u, v) + 0.018 * mid.at(u, v);
            const double g =
                0.6 * soft[size_t(y) * size_t(w) + size_t(x)]
                + 0.2 * (soft[size_t(y0) * size_t(w) + size_t(x)] + soft[size_t(y1) * size_t(w) + size_t(x)]);
            const double n = 1 + 0.065 * g;
            auto ch = [&](double base) { return std::clamp(int(std::lround(base * shade * n)), 0, 255); };
            line[x] = qRgb(ch(c.base.red()), ch(c.base.green()), ch(c.base.blue()));
        }
    }
    return img;
}

const Cloth kCloths[3] = {
    {QColor(30, 112, 62), 0.5, 0.3, 0.16, 0.42, 101}, // billiard green
    {QColor(112, 28, 40), 0.5, 0.3, 0.16, 0.42, 202}, // burgundy
    {QColor(28, 50, 100), 0.5, 0.3, 0.16, 0.42, 303}, // navy
};

// Dark planks of a table top at night, lit by a lamp.
QImage paintWood(int w, int h, uint64_t seed)
{
    QImage img(w, h, QImage::Format_RGB32);
    const ValueNoise warp(8, 40, seed), tint(4, 8, seed + 1);
    Rng rng(seed + 2);
    const double plank = h / 7.3;
    std::vector<double> plankShift(16), plankTint(16);
    for (size_t i = 0; i < plankShift.size(); ++i) {
        plankShift[i] = rng.range(0, 100);
        plankTint[i] = rng.range(-0.08, 0.08);
    }
    const QColor dark(52, 28, 16), light(118, 70, 38);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        const int k = std::min(int(y / plank), 15);
        const double t = y / plank - k;
        const double seam = smoothstep(0.0, 0.012, t) * smoothstep(1.0, 0.988, t);
        for (int x = 0; x < w; ++x) {
            const double u = double(x) / w, v = double(y) / h;
            const double wv = warp.at(u, std::fmod(v + plankShift[size_t(k)] * 0.01, 1.0));
            const double grain = 0.5 + 0.5 * std::sin((t * 9 + wv * 3.0 + u * 0.6) * kPi * 2);
            const double fine = 0.5 + 0.5 * std::sin((t * 41 + wv * 7.0) * kPi * 2);
            double m = 0.35 + 0.35 * grain * grain + 0.1 * fine + plankTint[size_t(k)] + 0.1 * tint.at(u, v);
            m = std::clamp(m, 0.0, 1.0);
            const double lamp = std::hypot((u - 0.5) * 1.35, (v - 0.42) * 1.0);
            const double shade = (0.35 + 0.95 * (1 - smoothstep(0.05, 0.85, lamp))) * (0.25 + 0.75 * seam);
            const double n = 1 + 0.05 * rng.gauss();
            auto ch = [&](int a, int b) { return std::clamp(int(std::lround((a + (b - a) * m) * shade * n)), 0, 255); };
            line[x] = qRgb(ch(dark.red(), light.red()), ch(dark.green(), light.green()), ch(dark.blue(), light.blue()));
        }
    }
    return img;
}

// ---------------------------------------------------------------- props for the start pictures

// A card lying on the table, centred at c and turned by `degrees`, with a soft shadow.
void layCard(QPainter& p, const QImage& card, QPointF c, double widthLogical, double degrees, double shadow = 0.55)
{
    const double k = widthLogical / kCardW;
    p.save();
    p.translate(c);
    p.rotate(degrees);
    p.scale(k, k);
    QPainterPath outline = cardOutline().translated(-kCardW / 2, -kCardH / 2);
    softShadow(p, outline, 6, QColor(0, 0, 0, int(255 * shadow)), QPointF(3, 5));
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(-kCardW / 2, -kCardH / 2, kCardW, kCardH), forTransformedDrawing(card));
    p.restore();
}

// A casino chip seen from above.
void paintChip(QPainter& p, QPointF c, double r, const QColor& col, double degrees)
{
    softShadow(p, ellipse(c, r, r), r * 0.25, QColor(0, 0, 0, 140), QPointF(r * 0.08, r * 0.16));
    p.save();
    p.translate(c);
    p.rotate(degrees);
    QRadialGradient g(QPointF(-r * 0.3, -r * 0.3), r * 1.4);
    g.setColorAt(0, col.lighter(125));
    g.setColorAt(1, col.darker(120));
    p.setPen(QPen(col.darker(170), r * 0.04));
    p.setBrush(g);
    p.drawEllipse(QPointF(0, 0), r, r);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 248, 240));
    for (int i = 0; i < 6; ++i) {
        QPainterPath dash;
        dash.addRect(QRectF(-r * 0.16, -r * 0.99, r * 0.32, r * 0.24));
        p.drawPath(QTransform().rotate(i * 60).map(dash));
    }
    p.setPen(QPen(QColor(250, 248, 240, 220), r * 0.05, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(0, 0), r * 0.64, r * 0.64);
    p.setPen(QPen(col.darker(140), r * 0.03));
    p.setBrush(col.lighter(108));
    p.drawEllipse(QPointF(0, 0), r * 0.52, r * 0.52);
    p.restore();
}

// A stack of chips in gentle perspective, the way they stand beside a player.
void paintChipStack(QPainter& p, QPointF base, double r, int count, const QColor& col)
{
    const double ry = r * 0.55, th = r * 0.2;
    // Light chips get dark inserts so the rim pattern still shows.
    const QColor insert = col.lightness() > 180 ? QColor(36, 66, 140) : QColor(240, 236, 228);
    QPainterPath foot = ellipse(base, r, ry);
    softShadow(p, foot, r * 0.35, QColor(0, 0, 0, 170), QPointF(r * 0.15, r * 0.1));
    for (int i = 0; i < count; ++i) {
        const QPointF c = base + QPointF(((i * 37) % 5 - 2) * r * 0.02, -i * th);
        QPainterPath side;
        side.moveTo(c.x() - r, c.y() - th);
        side.lineTo(c.x() - r, c.y());
        side.arcTo(QRectF(c.x() - r, c.y() - ry, 2 * r, 2 * ry), 180, 180);
        side.lineTo(c.x() + r, c.y() - th);
        side.closeSubpath();
        QLinearGradient g(c.x() - r, 0, c.x() + r, 0);
        g.setColorAt(0, col.darker(170));
        g.setColorAt(0.35, col);
        g.setColorAt(1, col.darker(200));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawPath(side);
        // Inserts on the rim, narrower towards the sides.
        p.setBrush(insert);
        for (int j = 0; j < 6; ++j) {
            const double a = (j + 0.5 * (i % 2)) * kPi / 3 + 0.2;
            const double s = std::sin(a);
            if (std::cos(a) <= 0.15)
                continue;
            const double half = r * 0.11 * std::cos(a);
            p.drawRect(
                QRectF(c.x() + s * r - half, c.y() - th + th * 0.15, 2 * half, th * 0.7 + ry * 0.1 * std::cos(a)));
        }
        p.setPen(QPen(QColor(0, 0, 0, 90), r * 0.015));
        p.setBrush(Qt::NoBrush);
        p.drawPath(side);
    }
    const QPointF top = base + QPointF(((count - 1) * 37 % 5 - 2) * r * 0.02, -count * th);
    p.save();
    p.translate(top);
    p.scale(1, ry / r);
    QRadialGradient g(QPointF(-r * 0.3, -r * 0.5), r * 1.5);
    g.setColorAt(0, col.lighter(130));
    g.setColorAt(1, col.darker(115));
    p.setPen(QPen(col.darker(160), r * 0.03));
    p.setBrush(g);
    p.drawEllipse(QPointF(0, 0), r, r);
    p.setPen(Qt::NoPen);
    p.setBrush(insert);
    for (int i = 0; i < 6; ++i) {
        QPainterPath dash;
        dash.addRect(QRectF(-r * 0.15, -r * 0.99, r * 0.3, r * 0.22));
        p.drawPath(QTransform().rotate(i * 60 + 15).map(dash));
    }
    p.setPen(QPen(alpha(insert, 200), r * 0.05, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(0, 0), r * 0.62, r * 0.62);
    p.restore();
}

// The game's name in gold with a dark edge and a soft shadow, in the player's letters,
// centred at x and ending (its edge included) at the line the start window keeps free
// under it for its records line.
void paintTitle(QPainter& p, Language language, double x, double cap, const QColor& top, const QColor& bottom,
                const QColor& edge)
{
    const QString name = language == Language::english ? QStringLiteral("Fortaklya") : QStringLiteral("Фортакля");
    // The start window leaves room for the Cyrillic name: the Latin one is no wider.
    const double room = textPath(QStringLiteral("Фортакля"), cap).boundingRect().width();
    const double wide = textPath(name, cap).boundingRect().width();
    cap = wide > room ? cap * room / wide : cap;
    const QPainterPath letters = placeText(textPath(name, cap), x, 0);
    const QPainterPath t =
        letters.translated(0, fortaklya::kStartTitleBottom - cap * 0.05 - letters.boundingRect().bottom());
    const QRectF b = t.boundingRect();
    softShadow(p, t, cap * 0.18, QColor(0, 0, 0, 200), QPointF(cap * 0.04, cap * 0.09));
    p.setPen(QPen(edge, cap * 0.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(t);
    QLinearGradient g(0, b.top(), 0, b.bottom());
    g.setColorAt(0, top);
    g.setColorAt(0.5, mix(top, bottom, 0.4));
    g.setColorAt(0.52, bottom);
    g.setColorAt(1, bottom.darker(115));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPath(t);
    p.setPen(QPen(QColor(255, 255, 240, 120), cap * 0.025));
    p.setBrush(Qt::NoBrush);
    p.drawPath(t.translated(0, -cap * 0.02));
}

// Where the start window puts its controls, in logical pixels; the title stays clear of them.
constexpr double kStartW = 496, kStartH = 368;

QImage startPicture0(Language language)
{
    const int w = int(kStartW * kScale), h = int(kStartH * kScale);
    QImage img = paintCloth(w, h, {QColor(26, 104, 58), 0.5, 0.42, 0.3, 0.55, 404});
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(kScale, kScale);
    const QImage back = renderBack(Corners::Transparent);
    // Cards scattered along the edges; the middle belongs to the title logo.
    layCard(p, back, QPointF(30, 40), 96, -28);
    layCard(p, renderCard(7, 3, Corners::Transparent), QPointF(88, 30), 96, 14);
    layCard(p, renderCard(10, 1, Corners::Transparent), QPointF(462, 118), 96, -18);
    layCard(p, back, QPointF(470, 226), 96, 24);
    layCard(p, renderCard(5, 4, Corners::Transparent), QPointF(20, 212), 96, 32);
    paintChip(p, QPointF(84, 252), 17, QColor(30, 70, 150), 10);
    paintChip(p, QPointF(106, 238), 17, QColor(190, 30, 40), 40);
    paintChip(p, QPointF(416, 36), 15, QColor(30, 30, 34), 5);
    paintTitle(p, language, 198, 42, QColor(255, 238, 170), QColor(222, 160, 40), QColor(60, 30, 6));
    return img;
}

QImage startPicture1(Language language)
{
    const int w = int(kStartW * kScale), h = int(kStartH * kScale);
    QImage img = paintWood(w, h, 505);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(kScale, kScale);
    // A felt mat under the lamp.
    const QRectF mat(60, 66, 376, 232);
    QPainterPath matPath;
    matPath.addRoundedRect(mat, 120, 120);
    softShadow(p, matPath, 8, QColor(0, 0, 0, 200), QPointF(0, 4));
    {
        p.save();
        p.setClipPath(matPath);
        const QImage felt = paintCloth(int(mat.width() * kScale), int(mat.height() * kScale),
                                       {QColor(22, 80, 60), 0.5, 0.2, 0.25, 0.5, 606});
        p.drawImage(mat, felt);
        p.restore();
    }
    p.setPen(QPen(QColor(200, 150, 60, 200), 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawPath(matPath);
    QPainterPath inner;
    inner.addRoundedRect(mat.adjusted(7, 7, -7, -7), 113, 113);
    p.setPen(QPen(QColor(220, 180, 90, 90), 0.8));
    p.drawPath(inner);
    // Chips stacked at the sides, a few cards face down.
    paintChipStack(p, QPointF(42, 222), 20, 7, QColor(180, 28, 40));
    paintChipStack(p, QPointF(76, 246), 20, 4, QColor(26, 64, 150));
    paintChipStack(p, QPointF(34, 262), 20, 3, QColor(236, 232, 224).darker(105));
    paintChipStack(p, QPointF(452, 150), 19, 9, QColor(24, 24, 28));
    paintChipStack(p, QPointF(462, 196), 19, 5, QColor(180, 28, 40));
    const QImage back = renderBack(Corners::Transparent);
    layCard(p, back, QPointF(430, 40), 90, 62);
    layCard(p, renderCard(13, 3, Corners::Transparent, language), QPointF(462, 62), 90, 72);
    layCard(p, renderCard(12, 1, Corners::Transparent, language), QPointF(44, 62), 90, -64);
    paintChip(p, QPointF(140, 30), 14, QColor(200, 150, 30), 20);
    paintTitle(p, language, 198, 42, QColor(255, 250, 235), QColor(236, 196, 120), QColor(70, 8, 16));
    return img;
}

// ---------------------------------------------------------------- logo and icons

QImage titleLogo(Language language)
{
    QImage img(1200, 1200, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(kScale, kScale);
    // A glow behind the fan so it reads on cloth and on wood alike.
    QRadialGradient glow(QPointF(200, 176), 118);
    glow.setColorAt(0, QColor(255, 220, 140, 90));
    glow.setColorAt(0.6, QColor(255, 220, 140, 30));
    glow.setColorAt(1, QColor(255, 220, 140, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(QPointF(200, 176), 118, 118);
    // Four cards fanned from a common pivot below the middle.
    struct Fan {
        int value, suit;
    };
    const Fan fan[] = {{0, 0}, {11, 2}, {12, 4}, {13, 3}, {0, 1}};
    const QPointF pivot(200, 330);
    const double cardW = 96, k = cardW / kCardW, spread = 17;
    const QImage back = renderBack(Corners::Transparent);
    for (int i = 0; i < 4; ++i) {
        const double deg = (i - 1.5) * spread;
        const QImage face = fan[i].value ? renderCard(fan[i].value, fan[i].suit, Corners::Transparent, language) : back;
        p.save();
        p.translate(pivot);
        p.rotate(deg);
        p.translate(0, -172);
        p.scale(k, k);
        softShadow(p, cardOutline().translated(-kCardW / 2, -kCardH / 2), 7, QColor(0, 0, 0, 150), QPointF(4, 6));
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(-kCardW / 2, -kCardH / 2, kCardW, kCardH), forTransformedDrawing(face));
        p.restore();
    }
    return img;
}

// 16 and 24 px: two upright cards snapped to whole pixels, a heart on the front
// one; anything turned or outlined finer than a pixel would turn to mush.
QImage tinyIcon(int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const double u = size / 16.0;
    auto card = [&](QRectF r, const QColor& edge, const QColor& fill) {
        const QRectF px(std::round(r.x() * u), std::round(r.y() * u), std::round(r.width() * u),
                        std::round(r.height() * u));
        QPainterPath outer, inner;
        outer.addRoundedRect(px, 1.6 * u, 1.6 * u);
        inner.addRoundedRect(px.adjusted(1, 1, -1, -1), 1.0 * u, 1.0 * u);
        p.fillPath(outer, edge);
        p.fillPath(inner, fill);
        return px;
    };
    card(QRectF(0, 0.5, 10, 13), QColor(80, 8, 22), QColor(178, 28, 50));
    const QRectF face = card(QRectF(5, 2.5, 11, 13.5), QColor(44, 44, 48), kPaper);
    p.fillPath(suitAt(3, face.center() + QPointF(0, 0.3 * u), 7.6 * u), kRed);
    return img;
}

// Two fanned cards: a red back and a white face with a heart.
QImage icon(int size)
{
    if (size <= 24)
        return tinyIcon(size);
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const double u = size / 256.0;
    p.scale(u, u);
    const double px = 1 / u; // one output pixel in design units
    const bool small = size <= 48;
    const double cw = small ? 130 : 124, ch = small ? 176 : 170, rr = small ? 16 : 14;
    auto cardAt = [&](double cx, double cy, double deg) {
        QTransform t;
        t.translate(cx, cy);
        t.rotate(deg);
        QPainterPath r;
        r.addRoundedRect(QRectF(-cw / 2, -ch / 2, cw, ch), rr, rr);
        return std::make_pair(t, t.map(r));
    };
    const double edge = small ? 1.2 * px : 3.2;
    // Back card.
    auto [tb, backPath] = cardAt(98, 122, -16);
    if (!small)
        softShadow(p, backPath, 10, QColor(0, 0, 0, 110), QPointF(3, 6));
    p.setPen(QPen(QColor(80, 8, 22), edge));
    p.setBrush(QColor(170, 26, 48));
    p.drawPath(backPath);
    if (!small) {
        p.save();
        p.setClipPath(backPath);
        p.setTransform(tb, true);
        p.setPen(QPen(QColor(255, 230, 220, 90), 3));
        for (double k = -400; k <= 400; k += 22) {
            p.drawLine(QPointF(k - 200, -200), QPointF(k + 200, 200));
            p.drawLine(QPointF(k + 200, -200), QPointF(k - 200, 200));
        }
        p.setPen(QPen(QColor(255, 250, 240), 7));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(-cw / 2 + 12, -ch / 2 + 12, cw - 24, ch - 24), 6, 6);
        p.restore();
    }
    // Face card.
    auto [tf, facePath] = cardAt(158, 134, 12);
    if (!small)
        softShadow(p, facePath, 12, QColor(0, 0, 0, 140), QPointF(4, 8));
    p.setPen(QPen(QColor(70, 70, 72), edge));
    p.setBrush(kPaper);
    p.drawPath(facePath);
    p.setTransform(tf * QTransform::fromScale(u, u));
    p.fillPath(suitAt(3, QPointF(0, small ? 4 : 10), small ? 100 : 88), kRed);
    if (!small) {
        const QPainterPath k = placeText(textPath(QStringLiteral("К"), 30), -cw / 2 + 20, -ch / 2 + 44);
        p.fillPath(k, kRed);
        p.fillPath(suitAt(3, QPointF(-cw / 2 + 20, -ch / 2 + 60), 18), kRed);
    }
    return img;
}

bool saveJpeg(const QImage& img, const QString& path)
{
    const bool ok = img.convertToFormat(QImage::Format_RGB32).save(path, "JPG", kJpegQuality);
    if (!ok)
        QTextStream(stderr) << "assetgen: cannot write " << path << "\n";
    return ok;
}

// Undone pixel by pixel: Qt's converter from premultiplied alpha has SSE4.1 and AVX2
// versions whose rounding differs from the plain one.
bool savePng(const QImage& img, const QString& path)
{
    QImage straight = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < straight.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(straight.scanLine(y));
        for (int x = 0; x < straight.width(); ++x)
            line[x] = qUnpremultiply(line[x]);
    }
    straight.reinterpretAsFormat(QImage::Format_ARGB32);
    const bool ok = straight.save(path, "PNG");
    if (!ok)
        QTextStream(stderr) << "assetgen: cannot write " << path << "\n";
    return ok;
}

// The game reads each picture from the smallest size that covers what it shows: the
// layout size and larger ones, all made from the one drawing at kScale.
constexpr double kRatios[] = {1, 1.5, 2, 3};

QString variantPath(const QString& path, double ratio)
{
    if (ratio == 1)
        return path;
    const int dot = int(path.lastIndexOf('.'));
    return path.left(dot) + '@' + QString::number(ratio) + 'x' + path.mid(dot);
}

QImage atRatio(const QImage& master, double ratio)
{
    const QSize size(int(std::lround(master.width() / kScale * ratio)),
                     int(std::lround(master.height() / kScale * ratio)));
    return size == master.size() ? master : master.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

bool saveJpegSizes(const QImage& master, const QString& path)
{
    bool ok = true;
    for (double r : kRatios)
        ok &= saveJpeg(atRatio(master, r), variantPath(path, r));
    return ok;
}

bool savePngSizes(const QImage& master, const QString& path)
{
    bool ok = true;
    for (double r : kRatios)
        ok &= savePng(atRatio(master, r), variantPath(path, r));
    return ok;
}

} // namespace

int make_pictures(const QString& out, const QString& generated)
{
    const QString cards = out + "/Textures/cards", images = out + "/Textures/images";
    QDir().mkpath(cards);
    QDir().mkpath(images);
    QDir().mkpath(generated);
    bool ok = saveJpegSizes(renderBack(Corners::Dark), cards + "/back.jpg");
    for (int v = 2; v <= 13; ++v)
        for (int s = 1; s <= 4; ++s)
            ok &= saveJpegSizes(renderCard(v, s, Corners::Dark), QString("%1/%2_%3.jpg").arg(cards).arg(v).arg(s));
    for (int i = 0; i < 3; ++i)
        ok &= saveJpegSizes(paintCloth(int(350 * kScale), int(405 * kScale), kCloths[i]),
                            QString("%1/back_%2.jpg").arg(images).arg(i));
    // Only the logo's visible part ships, 298 x 238 from (54, 58) of its 400 x 400 place:
    // the game reads less than half the pixels at start. The edges are even layout pixels,
    // so they fall on whole pixels at every size.
    const QRect visible(54, 58, 298, 238);
    // What carries letters is drawn again for the English game, into folders "en" beside
    // the Russian pictures: the court cards, the start pictures and the logo.
    for (const Language language : {Language::russian, Language::english}) {
        const QString in = language == Language::english ? QStringLiteral("/en") : QString();
        QDir().mkpath(cards + in);
        QDir().mkpath(images + in);
        QDir().mkpath(generated + in);
        for (int v = 11; v <= 13 && language == Language::english; ++v)
            for (int s = 1; s <= 4; ++s)
                ok &= saveJpegSizes(renderCard(v, s, Corners::Dark, language),
                                    QString("%1/%2_%3.jpg").arg(cards + in).arg(v).arg(s));
        ok &= saveJpegSizes(startPicture0(language), images + in + "/logo_0.jpg");
        ok &= saveJpegSizes(startPicture1(language), images + in + "/logo_1.jpg");
        ok &= savePngSizes(titleLogo(language).copy(QRect(visible.topLeft() * kScale, visible.size() * kScale)),
                           generated + in + "/logo.png");
    }
    // The window icon, read at start: title bars and task bars show it at 64 pixels at most
    // (the desktop's larger icons come from the installed theme sizes below).
    ok &= savePng(icon(128), generated + "/icon.png");
    for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
        const QString dir = QString("%1/icons/%2").arg(generated).arg(size);
        QDir().mkpath(dir);
        ok &= savePng(icon(size), dir + "/fortaklya.png");
    }
    return ok ? 0 : 1;
}

} // namespace assetgen
