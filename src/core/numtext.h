#pragma once
// Numbers as text, and numbers read from text.
#include <cstdint>
#include <string>
#include <string_view>

namespace fortaklya {

// Digits with one sign position in front: " 100", " 0", "-5".
std::string number_text(std::int64_t value);
// Digits only, with a minus sign when negative: "100", "-5".
std::string plain_number_text(std::int64_t value);

// The leading-number rule: the number a text begins with. Blanks, tabs and line
// feeds anywhere are skipped; sign, digits, "." fraction, exponent (E/e, sign,
// digits); "&H" hexadecimal and "&O" octal. A text that starts with no number is 0.
// Too large an exponent gives an infinity, never an error.
double leading_number(std::string_view text);

// The score scan of the records file: optional sign, digits, optional "." and
// digits; stops at anything else; 0 when the text starts with no number.
double number_scan(std::string_view text);

// A score as the top-ten window shows it: the nearest whole number, digits only.
std::string score_text(double score);

} // namespace fortaklya
