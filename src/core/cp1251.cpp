/*
 * Converts between UTF-16 text and windows-1251 bytes, and between UTF-8 and UTF-16, without Qt.
 * ASCII maps straight across, bytes 0xC0..0xFF map by offset onto the block U+0410..U+044F, and
 * bytes 0x80..0xBF go through the 64-entry kHigh table, which to_byte searches backwards when
 * encoding. Decoding windows-1251 never fails; decoding UTF-8 rejects malformed input as a whole
 * with nullopt; encoding UTF-8 never fails and writes U+FFFD for a lone surrogate.
 */
#include "core/cp1251.h"

#include <array>

namespace fortaklya {

namespace {

// Bytes 0x80..0xBF; 0xC0..0xFF are А..я in order.
constexpr std::array<char16_t, 64> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

// The table's U+FFFD entry is excluded from the search, so U+FFFD itself gets no byte and becomes
// the caller's replacement.
std::optional<unsigned char> to_byte(char16_t c)
{
    if (c < 0x80)
        return static_cast<unsigned char>(c);
    // Example: U+0416 is 0xC0 + 6 = 0xC6.
    if (c >= 0x0410 && c <= 0x044F)
        return static_cast<unsigned char>(0xC0 + (c - 0x0410));
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == c && c != 0xFFFD)
            return static_cast<unsigned char>(0x80 + i);
    return std::nullopt;
}

} // namespace

std::string encode_cp1251(std::u16string_view text, char replacement)
{
    std::string out;
    // Output is at most one byte per code unit, so this reserve is always enough.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        // A surrogate pair is one character that windows-1251 cannot hold.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            ++i;
        // After a pair c still holds the high surrogate, which has no byte, so the whole pair
        // gives one replacement.
        auto byte = to_byte(c);
        out.push_back(byte ? static_cast<char>(*byte) : replacement);
    }
    return out;
}

std::u16string to_cp1251_repertoire(std::u16string_view text)
{
    // Every character windows-1251 holds comes back as it was; the rest became "?".
    return decode_cp1251(encode_cp1251(text, '?'));
}

std::u16string decode_cp1251(std::string_view bytes)
{
    std::u16string out;
    out.reserve(bytes.size());
    // Every byte has a mapping, so this gives exactly one UTF-16 unit per byte.
    for (char ch : bytes) {
        auto b = static_cast<unsigned char>(ch);
        if (b < 0x80)
            out.push_back(b);
        else if (b >= 0xC0)
            out.push_back(static_cast<char16_t>(0x0410 + (b - 0xC0)));
        else
            out.push_back(kHigh[b - 0x80]);
    }
    return out;
}

std::optional<std::u16string> decode_utf8(std::string_view bytes)
{
    std::u16string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        auto b0 = static_cast<unsigned char>(bytes[i]);
        char32_t cp;
        std::size_t len;
        // Lead bytes 0xC0, 0xC1 and 0xF5..0xFF and stray continuation bytes 0x80..0xBF fall to the
        // last branch and reject the input; excluding 0xC0 and 0xC1 here is what rules out
        // overlong two-byte forms.
        if (b0 < 0x80) {
            cp = b0;
            len = 1;
        } else if (b0 >= 0xC2 && b0 <= 0xDF) {
            cp = b0 & 0x1F;
            len = 2;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            cp = b0 & 0x0F;
            len = 3;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            cp = b0 & 0x07;
            len = 4;
        } else {
            return std::nullopt;
        }
        // A sequence cut off by the end of the input is rejected.
        if (i + len > bytes.size())
            return std::nullopt;
        for (std::size_t k = 1; k < len; ++k) {
            auto b = static_cast<unsigned char>(bytes[i + k]);
            if ((b & 0xC0) != 0x80)
                return std::nullopt;
            // Example: D0 96 gives (0x10 << 6) | 0x16 = 0x416.
            cp = (cp << 6) | (b & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
            return std::nullopt;
        // Code points above U+FFFF become a surrogate pair: U+1F600 less 0x10000 is 0xF600, giving
        // 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += len;
    }
    return out;
}

bool is_valid_utf8(std::string_view bytes)
{
    return decode_utf8(bytes).has_value();
}

std::string encode_utf8(std::u16string_view text)
{
    std::string out;
    // Only a first guess: Cyrillic takes two bytes each, so the string grows past it.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // Example: 0xD83D, 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            // A lone surrogate has no UTF-8 form that decode_utf8 would accept, so it is written
            // as U+FFFD.
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

} // namespace fortaklya
