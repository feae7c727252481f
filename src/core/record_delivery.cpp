/*
 * Reads and writes outbox lines, makes record ids, and decides what happens to a won bank and to
 * the server's reply to sending it. outbox_file_line writes the id, state, time and game words,
 * each followed by a blank, then the record line from record_line. read_outbox_file_line reads
 * that shape back and also accepts bare record lines. decide_records ranks banks against a fresh
 * top ten, and judge_save_reply turns an HTTP reply into a SaveOutcome.
 */
#include "core/record_delivery.h"

#include <algorithm>
#include <charconv>
#include <functional>

#include "core/game.h"
#include "core/record_line.h"

namespace fortaklya {

namespace {

// The state word: decided records are sent, while undecided ones still wait for a top ten.
constexpr std::u16string_view kDecided = u"send";
constexpr std::u16string_view kUndecided = u"wait";

std::string_view trimmed(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::optional<Record> record_of_line(std::u16string_view line)
{
    auto parsed = parse_record_line(line);
    if (auto* record = std::get_if<Record>(&parsed))
        return std::move(*record);
    return std::nullopt;
}

// Splits off the text up to the next blank; nullopt when there is none.
std::optional<std::u16string_view> next_word(std::u16string_view& text)
{
    const std::size_t blank = text.find(u' ');
    if (blank == std::u16string_view::npos || blank == 0)
        return std::nullopt;
    const std::u16string_view word = text.substr(0, blank);
    text.remove_prefix(blank + 1);
    return word;
}

// The word as ASCII text; false for anything outside ASCII.
bool ascii_id(std::u16string_view word, std::string& out)
{
    out.clear();
    for (char16_t c : word) {
        if (c > 0x7f)
            return false;
        out += static_cast<char>(c);
    }
    return true;
}

} // namespace

bool is_record_id(std::string_view text)
{
    return text.size() == kRecordIdLength && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

std::string record_id_from_bytes(const std::array<std::uint8_t, 16>& bytes)
{
    // Each byte gives two digits, high nibble first: 0x3a becomes "3a".
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string id;
    id.reserve(kRecordIdLength);
    for (std::uint8_t byte : bytes) {
        id += kDigits[byte >> 4];
        id += kDigits[byte & 0x0f];
    }
    return id;
}

std::u16string outbox_file_line(const OutboxRecord& outbox_record)
{
    const Record& record = outbox_record.record;
    const std::optional<std::u16string> line = record_line(record);
    // A bank the record line cannot hold gives an empty result rather than a partial line.
    if (!line)
        return {};
    std::u16string out(record.record_id.begin(), record.record_id.end());
    out += u' ';
    out += outbox_record.decided ? kDecided : kUndecided;
    out += u' ';
    const std::string made_at = std::to_string(outbox_record.made_at);
    out.append(made_at.begin(), made_at.end());
    out += u' ';
    if (record.game_id.empty())
        out += u'-';
    else
        out.append(record.game_id.begin(), record.game_id.end());
    out += u' ';
    out += *line;
    return out;
}

std::optional<OutboxRecord> read_outbox_file_line(std::u16string_view text)
{
    // A bare record line is tried first: earlier files held only that, so it comes back decided,
    // with no id and made_at 0.
    if (std::optional<Record> bare = record_of_line(text))
        return OutboxRecord{true, 0, std::move(*bare)};
    const auto id = next_word(text);
    const auto state = next_word(text);
    const auto made_at = next_word(text);
    if (!id || !state || !made_at)
        return std::nullopt;
    // The record line begins with a blank; anything else before it is the game field.
    std::optional<std::u16string_view> game;
    // When what follows made_at starts with a blank, the game field is absent, as in older lines;
    // otherwise the next word must be the game id, and "-" leaves game_id empty.
    if (!text.starts_with(u' ') && !(game = next_word(text)))
        return std::nullopt;
    std::optional<Record> read = record_of_line(text);
    if (!read)
        return std::nullopt;
    OutboxRecord outbox_record{false, 0, std::move(*read)};
    Record& record = outbox_record.record;
    if (!ascii_id(*id, record.record_id) || !is_record_id(record.record_id))
        return std::nullopt;
    if (game && *game != u"-" && (!ascii_id(*game, record.game_id) || !is_record_id(record.game_id)))
        return std::nullopt;
    if (*state == kDecided)
        outbox_record.decided = true;
    else if (*state != kUndecided)
        return std::nullopt;
    // Only digits are accepted, so a sign or a blank makes the line unreadable; from_chars still
    // rejects a number too large for int64.
    std::string digits;
    for (char16_t c : *made_at) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        digits += static_cast<char>(c);
    }
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), outbox_record.made_at);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return outbox_record;
}

bool may_enter_top_ten(std::int64_t bank, double lowest_known)
{
    // A lowest_known of 0 means no top ten was read, so any bank above the start may compete; a
    // bank equal to the lowest passes here, though decide_records needs strictly more.
    return bank > kStartingBank && (lowest_known == 0 || static_cast<double>(bank) >= lowest_known);
}

std::vector<bool> decide_records(const RecordsTable& table, const std::vector<std::int64_t>& banks)
{
    std::vector<double> ten;
    for (const RecordsRow& row : table.rows)
        ten.push_back(row.score);
    std::vector<bool> enters;
    enters.reserve(banks.size());
    for (std::int64_t bank : banks) {
        // Example: the lowest of the ten is 500 and the next is 550, and the banks 700 and 600 are
        // both above kStartingBank. 700 replaces 500, then 600 beats 550 and replaces it.
        const auto lowest = std::min_element(ten.begin(), ten.end());
        const bool record = bank > kStartingBank && static_cast<double>(bank) > *lowest;
        // The bank takes the place of the lowest score it beat, as the server will rank it.
        if (record)
            *lowest = static_cast<double>(bank);
        enters.push_back(record);
    }
    return enters;
}

SaveOutcome judge_save_reply(int status, bool from_records_server, std::string_view body, std::string_view id_sent)
{
    if (status >= 200 && status <= 299) {
        // Trimming lets "OK\r\n" or a body padded with blanks still count as OK.
        const std::string_view said = trimmed(body);
        // An acknowledgement names the id; a server that knows no ids says "OK" or nothing.
        // Anything else is somebody else's page (a captive portal's, say).
        if (said.empty() || said == "OK")
            return SaveOutcome::delivered;
        // Only "OK " followed by exactly the id sent counts; a different id means the reply is not
        // for this record.
        if (!id_sent.empty() && said.size() == 3 + id_sent.size() && said.starts_with("OK ")
            && said.substr(3) == id_sent)
            return SaveOutcome::delivered;
        return SaveOutcome::later;
    }
    // Only the records server's own refusals are final: a proxy's or another server's
    // 4xx says nothing about the record.
    if (!from_records_server)
        return SaveOutcome::later;
    // A 400 to a request carrying an id may come from a server that rejects the id fields, so the
    // bare line is tried once more; without an id the 400 is final.
    if (status == 400)
        return id_sent.empty() ? SaveOutcome::refused : SaveOutcome::send_without_id;
    if (status == 403 || status == 414)
        return SaveOutcome::refused;
    return SaveOutcome::later;
}

} // namespace fortaklya
