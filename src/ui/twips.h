#pragma once
// Window layouts are given in twips: 15 twips to one logical pixel.
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringView>
#include <algorithm>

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

// Where a text wraps, a number stays on the line of the word it goes with: a blank after a
// word that holds a digit («1-е место», "13 tries") or before one that begins with a digit
// («Ваш банк: 100») becomes a no-break space. Other blanks and line breaks stay.
inline QString numbers_kept_with_words(QString text)
{
    const auto word_before = [&text](qsizetype blank) {
        qsizetype start = blank;
        while (start > 0 && !text[start - 1].isSpace())
            --start;
        return QStringView(text).mid(start, blank - start);
    };
    for (qsizetype i = 1; i + 1 < text.size(); ++i) {
        if (text[i] != u' ' || text[i - 1].isSpace() || text[i + 1].isSpace())
            continue;
        const QStringView before = word_before(i);
        const bool number_before = std::any_of(before.begin(), before.end(), [](QChar c) { return c.isDigit(); });
        if (number_before || text[i + 1].isDigit())
            text[i] = QChar(0x00A0);
    }
    return text;
}

} // namespace fortaklya
