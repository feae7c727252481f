/*
 * Builds the Russian names of cards from two fixed tables indexed by value and suit, giving empty
 * text for anything outside the deck's ranges. The code overload names a string only if card_code
 * would write exactly that string back, then names it from its value and suit.
 */
#include "core/card_names.h"

#include "core/deck.h"
#include "core/numtext.h"

// The names are the texts a translation starts from; lupdate finds them by this mark
// (context "cards"), and the windows translate them when they show them.
#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(context, text) text
#endif

namespace fortaklya {

namespace {

constexpr const char* kValueNames[] = {
    QT_TRANSLATE_NOOP("cards", "Двойка"),    QT_TRANSLATE_NOOP("cards", "Тройка"),
    QT_TRANSLATE_NOOP("cards", "Четвёрка"),  QT_TRANSLATE_NOOP("cards", "Пятёрка"),
    QT_TRANSLATE_NOOP("cards", "Шестёрка"),  QT_TRANSLATE_NOOP("cards", "Семёрка"),
    QT_TRANSLATE_NOOP("cards", "Восьмёрка"), QT_TRANSLATE_NOOP("cards", "Девятка"),
    QT_TRANSLATE_NOOP("cards", "Десятка"),   QT_TRANSLATE_NOOP("cards", "Валет"),
    QT_TRANSLATE_NOOP("cards", "Дама"),      QT_TRANSLATE_NOOP("cards", "Король"),
};
constexpr const char* kSuitNames[] = {
    QT_TRANSLATE_NOOP("cards", "пик"),
    QT_TRANSLATE_NOOP("cards", "треф"),
    QT_TRANSLATE_NOOP("cards", "червей"),
    QT_TRANSLATE_NOOP("cards", "бубён"),
};
constexpr const char* kBackName = QT_TRANSLATE_NOOP("cards", "Рубашка");

} // namespace

std::string_view value_name(int value)
{
    // Value 2 is index 0, so value 12 gives index 10; 1 or 14 gives "".
    return value >= kMinValue && value <= kMaxValue ? kValueNames[value - kMinValue] : "";
}

std::string_view suit_name(int suit)
{
    // Suits count from 1, so suit 3 picks index 2.
    return suit >= 1 && suit <= kSuits ? kSuitNames[suit - 1] : "";
}

std::string_view back_name()
{
    return kBackName;
}

std::string card_name(int value, int suit)
{
    const std::string_view value_part = value_name(value);
    const std::string_view suit_part = suit_name(suit);
    // Either part empty means no card, so a half name such as a value alone is never returned.
    if (value_part.empty() || suit_part.empty())
        return {};
    return std::string(value_part) + ' ' + std::string(suit_part);
}

std::string card_name(std::string_view code)
{
    const std::size_t mark = code.find('_');
    if (mark == std::string_view::npos)
        return {};
    // The suit is the number after the underscore; the cast drops any fraction.
    const double suit = leading_number(code.substr(mark + 1));
    // "12_1x" or "12_" is no card of ours.
    if (card_code(card_value(code), static_cast<int>(suit)) != code)
        return {};
    // Reached only for a code card_code writes itself, such as "12_1", value 12 and suit 1.
    return card_name(card_value(code), static_cast<int>(suit));
}

} // namespace fortaklya
