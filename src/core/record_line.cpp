/*
 * Builds and reads back the 62-character record line that carries a won result, and holds the
 * byte-level percent escapes that put it in a query. record_line lays out the mark, the name
 * fitted by record_name and the bank. won_record makes the Record whose name is exactly what
 * parse_record_line will read back from that line. Both ends refuse the same names through
 * name_fault, so a line won_record approves is one the reader accepts.
 */
#include "core/record_line.h"

#include "core/cp1251.h"
#include "core/numtext.h"
#include "core/records_file.h"

namespace fortaklya {

std::u16string record_name(std::u16string_view name)
{
    // Names of 50 units or fewer pass whole; only longer ones are cut.
    if (name.size() <= kNameWidth)
        return std::u16string(name);
    std::size_t cut = kNameWidth;
    char16_t last = name[cut - 1];
    // A high surrogate (D800–DBFF) as the 50th unit would be split from its low half, so it is
    // dropped too: a 51-unit name whose 50th unit is a high surrogate keeps 49 units.
    if (last >= 0xD800 && last <= 0xDBFF)
        --cut;
    return std::u16string(name.substr(0, cut));
}

std::optional<std::u16string> record_line(int record_mark, std::u16string_view name, std::int64_t bank)
{
    std::string bank_text = number_text(bank);
    // A ten-digit bank fills the ten columns: the sign's blank is the one it has no room for.
    if (bank_text.size() == kBankWidth + 1 && bank > 0)
        bank_text = plain_number_text(bank);
    // An eleven-digit bank gives a twelve-character text, which the step above leaves alone, so it
    // is refused here; this check also keeps the bank's padding count below from going negative.
    if (bank_text.size() > kBankWidth)
        return std::nullopt;
    // One "?" per character the line's code page cannot hold, so the line on the wire
    // keeps its 62 bytes whatever the name holds.
    std::u16string fitted = record_name(to_cp1251_repertoire(name));
    // With mark 1 this is the two-character " 1" the reader expects, so the line is 2 + 50 + 10 =
    // 62 characters.
    std::string mark = number_text(record_mark);

    std::u16string line(mark.begin(), mark.end());
    // fitted is at most 50 units, so this pads the name to the right edge of its column; a name
    // cut to 49 units at a surrogate gets one more blank.
    line.append(kNameWidth - fitted.size(), u' ');
    line += fitted;
    line.append(kBankWidth - bank_text.size(), u' ');
    line.append(bank_text.begin(), bank_text.end());
    return line;
}

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

std::string percent_encode(std::string_view bytes)
{
    std::string out;
    // Every escaped byte takes three characters, so this is the longest the output can be.
    out.reserve(bytes.size() * 3);
    for (char ch : bytes) {
        auto b = static_cast<unsigned char>(ch);
        bool unreserved = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-'
                          || b == '.' || b == '_' || b == '~';
        if (unreserved) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            // High nibble then low nibble in upper-case hex: byte 0xE9 becomes "%E9", a blank
            // "%20".
            out.push_back(kHex[b >> 4]);
            out.push_back(kHex[b & 0xF]);
        }
    }
    return out;
}

std::optional<std::string> percent_decode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        // An escape needs two more characters after the "%": a trailing "%4" or a lone "%" gives
        // nullopt rather than a partial byte.
        if (i + 2 >= text.size())
            return std::nullopt;
        int hi = hex_value(text[i + 1]);
        int lo = hex_value(text[i + 2]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        out.push_back(static_cast<char>(hi * 16 + lo));
        // Together with the loop's own step this skips both hex digits; "%41" yields "A".
        i += 2;
    }
    return out;
}

namespace {

// Why the records server would refuse this name in a line; nullopt when it would not.
std::optional<std::string> name_fault(std::u16string_view name)
{
    for (char16_t c : name)
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == 0xFFFD)
            return std::string("name holds a control character");
    // The separator inside a name would split it into extra fields once the name is written into
    // the records file and read back.
    if (name.find(kRecordsSeparator) != std::u16string_view::npos)
        return std::string("name holds the records separator");
    return std::nullopt;
}

std::u16string_view without_leading_blanks(std::u16string_view name)
{
    const std::size_t first = name.find_first_not_of(u' ');
    // An all-blank name becomes empty rather than being refused.
    return first == std::u16string_view::npos ? std::u16string_view() : name.substr(first);
}

} // namespace

std::optional<Record> won_record(std::u16string_view name, std::int64_t bank)
{
    // The line right-aligns the name, so blanks before it do not come back from the line.
    const std::u16string fitted = record_name(to_cp1251_repertoire(name));
    // Stripping leading blanks makes record.name equal to what parse_record_line returns for this
    // record's line, so own_row can later match it.
    Record record{std::u16string(without_leading_blanks(fitted)), bank, {}, {}};
    // The line is built here only to learn whether the bank fits ten columns; a bank of 0 or less
    // is refused before that.
    if (bank <= 0 || !record_line(1, record.name, bank) || name_fault(record.name))
        return std::nullopt;
    return record;
}

std::optional<std::u16string> record_line(const Record& record)
{
    // Always mark 1, the only mark parse_record_line accepts.
    return record_line(1, record.name, record.score);
}

std::variant<Record, std::string> parse_record_line(std::u16string_view line)
{
    if (line.size() != kRecordLineLength)
        return std::string("record line must be 62 characters long");
    if (line.substr(0, 2) != u" 1")
        return std::string("record line must start with the mark \" 1\"");

    std::u16string_view name = without_leading_blanks(line.substr(2, kNameWidth));
    if (auto fault = name_fault(name))
        return std::move(*fault);

    // The score's ten columns start at 52, right after the two-character mark and the name's 50.
    std::u16string_view score_field = line.substr(2 + kNameWidth, kBankWidth);
    std::size_t digits_at = score_field.find_first_not_of(u' ');
    // Ten digits fill the field; fewer stand right-aligned after blanks.
    if (digits_at == std::u16string_view::npos)
        return std::string("score is missing");
    std::int64_t score = 0;
    // At most ten digits reach this loop, so the value stays below 10^10 and cannot overflow
    // int64.
    for (std::size_t i = digits_at; i < score_field.size(); ++i) {
        char16_t c = score_field[i];
        if (c < u'0' || c > u'9')
            return std::string("score must be a positive whole number");
        score = score * 10 + (c - u'0');
    }
    // A leading zero is refused as well as a score of 0: "0000000123" fails, so each score has
    // only one accepted text.
    if (score <= 0 || score_field[digits_at] == u'0')
        return std::string("score must be a positive whole number");
    return Record{std::u16string(name), score, {}, {}};
}

} // namespace fortaklya
