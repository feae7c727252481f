/*
 * Writes int64 values and scores as text, and reads numbers out of text under two rules.
 * leading_number first removes blanks, then reads either an "&H"/"&O" literal through radix_number
 * or a decimal one through decimal_number. number_scan passes its text straight to decimal_number,
 * with no blank removal and no exponent.
 */
#include "core/numtext.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace fortaklya {

std::string number_text(std::int64_t value)
{
    // A non-negative value gets a space where the minus sign would stand.
    return value < 0 ? plain_number_text(value) : " " + plain_number_text(value);
}

std::string plain_number_text(std::int64_t value)
{
    return std::to_string(value);
}

namespace {

bool skipped(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

// The text without the characters the leading-number rule skips.
std::string squeezed(std::string_view text)
{
    // Blanks are removed wherever they stand, so "1 2.5" reads as "12.5".
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (!skipped(c))
            out.push_back(c);
    return out;
}

int digit_value(char c, int base)
{
    int d = -1;
    if (c >= '0' && c <= '9')
        d = c - '0';
    else if (c >= 'a' && c <= 'f')
        d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        d = c - 'A' + 10;
    // A digit beyond the base counts as no digit, so '8' ends an octal literal.
    return d < base ? d : -1;
}

// "&H"/"&O" literals keep the two's-complement reading of 16- and 32-bit values
// that the rule has always had ("&HFFFF" is -1).
double radix_number(std::string_view digits, int base)
{
    double value = 0;
    std::size_t count = 0;
    // exact stops growing once it reaches 2^40. From then on it no longer equals value, so neither
    // two's-complement branch applies and the plain value is returned.
    unsigned long long exact = 0;
    for (char c : digits) {
        int d = digit_value(c, base);
        if (d < 0)
            break;
        value = value * base + d;
        if (exact < (1ULL << 40))
            exact = exact * base + d;
        ++count;
    }
    if (count == 0)
        return 0;
    if (exact <= 0xFFFF && value == static_cast<double>(exact)) {
        // Hexadecimal with up to four digits reads as 16-bit: "&H8000" gives -32768. "&H0FFFF" has
        // five digits, so it falls to the 32-bit reading and gives 65535. Octal goes by value
        // alone, so "&O177777" gives -1.
        bool short_form = base == 16 ? count <= 4 : exact <= 0xFFFF;
        if (short_form)
            return exact >= 0x8000 ? static_cast<double>(exact) - 0x10000 : static_cast<double>(exact);
    }
    // A value of 32 bits or fewer reads as signed: "&H80000000" gives -2147483648.
    if (exact <= 0xFFFFFFFFULL && value == static_cast<double>(exact))
        return exact >= 0x80000000ULL ? static_cast<double>(exact) - 4294967296.0 : static_cast<double>(exact);
    return value;
}

// sign, digits, optional fraction, optional exponent when allow_exponent.
double decimal_number(std::string_view s, bool allow_exponent)
{
    std::size_t i = 0;
    std::string literal;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        literal.push_back(s[i++]);
    std::size_t mantissa_digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        literal.push_back(s[i++]);
        ++mantissa_digits;
    }
    if (i < s.size() && s[i] == '.') {
        literal.push_back(s[i++]);
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            literal.push_back(s[i++]);
            ++mantissa_digits;
        }
    }
    // A sign or "." with no digit reads as 0.
    if (mantissa_digits == 0)
        return 0;
    if (allow_exponent && i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        std::string exponent = "e";
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            exponent.push_back(s[j++]);
        std::size_t exponent_digits = 0;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9') {
            exponent.push_back(s[j++]);
            ++exponent_digits;
        }
        // An "e" with no digits after it is not part of the number: "5e+" reads as 5.
        if (exponent_digits > 0)
            literal += exponent;
    }
    // from_chars ignores the locale: the decimal point is always ".".
    bool negative = !literal.empty() && literal[0] == '-';
    // from_chars accepts no leading "+", so the sign is cut off here and applied at the end.
    std::size_t start = (!literal.empty() && (literal[0] == '-' || literal[0] == '+')) ? 1 : 0;
    double value = 0;
    auto [end, error] = std::from_chars(literal.data() + start, literal.data() + literal.size(), value);
    (void)end;
    // An out-of-range literal with a negative exponent has underflowed and gives 0. Any other has
    // overflowed: "1e999" gives infinity and "-1e999" gives minus infinity.
    if (error == std::errc::result_out_of_range) {
        bool tiny = literal.find("e-") != std::string::npos;
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return negative ? -value : value;
}

} // namespace

double leading_number(std::string_view text)
{
    std::string s = squeezed(text);
    if (s.size() >= 2 && s[0] == '&') {
        if (s[1] == 'H' || s[1] == 'h')
            return radix_number(std::string_view(s).substr(2), 16);
        if (s[1] == 'O' || s[1] == 'o')
            return radix_number(std::string_view(s).substr(2), 8);
        // "&" followed by any other character gives 0. A lone "&" falls through to the decimal
        // reading and also gives 0.
        return 0;
    }
    return decimal_number(s, true);
}

double number_scan(std::string_view text)
{
    // Nothing is removed first, so " 5" reads as 0, and "12e3" reads as 12 because no exponent is
    // taken.
    return decimal_number(text, false);
}

std::string score_text(double score)
{
    if (!std::isfinite(score))
        return "0";
    // Below 9e18 the rounded value fits in a long long. Beyond that, %.0f writes every digit, and
    // 400 bytes hold the largest double's 309 digits.
    if (std::fabs(score) < 9.0e18)
        return std::to_string(std::llround(score));
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.0f", score);
    return buffer;
}

} // namespace fortaklya
