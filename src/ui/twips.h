#pragma once
// Window layouts are given in twips: 15 twips to one logical pixel.
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

namespace fortaklya {

constexpr int twip(int t)
{
    return (t + 7) / 15;
}
inline QSize twips(int w, int h)
{
    return {twip(w), twip(h)};
}
inline QRect twips(int left, int top, int w, int h)
{
    return {twip(left), twip(top), twip(w), twip(h)};
}
inline QPoint twips_point(int x, int y)
{
    return {twip(x), twip(y)};
}

// The layouts name Windows fonts; start-up maps them to installed families.
inline QFont layout_font(const char* family, double points, bool bold = false)
{
    QFont font(QString::fromLatin1(family));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// Texts keep the CR LF pairs they are written with; a Qt label breaks lines at LF alone.
inline QString shown_text(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

} // namespace fortaklya
