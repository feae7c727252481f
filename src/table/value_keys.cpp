#include "table/value_keys.h"

#include <QKeyEvent>

#include "core/deck.h"
#include "ui/texts.h"

namespace fortaklya {

namespace {

// The keys of each value button; the first is shown in the tooltip first.
constexpr char16_t kValueKeys[kValues][2] = {
    {u'2', 0}, {u'3', 0}, {u'4', 0}, {u'5', 0},    {u'6', 0},    {u'7', 0},
    {u'8', 0}, {u'9', 0}, {u'0', 0}, {u'В', u'J'}, {u'Д', u'Q'}, {u'К', u'K'},
};

} // namespace

QString value_key_hint(int index)
{
    if (index < 0 || index >= kValues)
        return {};
    const char16_t* keys = kValueKeys[index];
    if (keys[1] == 0)
        return texts::kOneKey.tr().arg(QChar(keys[0]));
    // The Cyrillic key means nothing to a reader of another language: each language says
    // which keys it names.
    static constexpr texts::Text kTwoKeys[3] = {texts::kJackKeys, texts::kQueenKeys, texts::kKingKeys};
    return kTwoKeys[index - 9];
}

int value_button_for_key(const QKeyEvent& key)
{
    // Shift gives the capitals and the keypad its digits; Ctrl and Alt are the menus'.
    if (key.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))
        return -1;
    // The typed character decides, so the Russian and the Latin layout both work.
    QString text = key.text();
    if (text.isEmpty() && key.key() > 0 && key.key() < 0xFFFF)
        text = QChar(key.key());
    if (text.size() != 1)
        return -1;
    const QChar typed = text.front().toUpper();
    for (int index = 0; index < kValues; ++index)
        for (char16_t k : kValueKeys[index])
            if (k != 0 && typed == QChar(k))
                return index;
    return -1;
}

} // namespace fortaklya
