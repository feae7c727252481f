#pragma once
// windows-1251, the code page of the records file and of the record line on the wire,
// and the UTF-8 <-> UTF-16 steps the server needs without Qt.
#include <optional>
#include <string>
#include <string_view>

namespace fortaklya {

// Characters windows-1251 cannot hold become `replacement`.
std::string encode_cp1251(std::u16string_view text, char replacement = '?');
// The text with every character windows-1251 cannot hold (a pair of surrogates counts as
// one, a lone surrogate too) replaced by "?", so it encodes to one byte per character.
std::u16string to_cp1251_repertoire(std::u16string_view text);
// Every byte maps to a character; the one unassigned byte (0x98) gives U+FFFD.
std::u16string decode_cp1251(std::string_view bytes);

bool is_valid_utf8(std::string_view bytes);
// nullopt when the bytes are not valid UTF-8.
std::optional<std::u16string> decode_utf8(std::string_view bytes);
std::string encode_utf8(std::u16string_view text);

} // namespace fortaklya
