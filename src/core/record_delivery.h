#pragma once
// What a won bank goes through on its way to the records server: whether it enters the
// top ten, how it waits in the outbox file, and what the server's reply makes of it.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/records_file.h"

namespace fortaklya {

// Every record carries an id of 128 random bits, so a resend is stored once however late.
inline constexpr std::size_t kRecordIdLength = 32;
// Whether `text` is 32 lowercase hexadecimal digits.
bool is_record_id(std::string_view text);
// 16 random bytes as 32 lowercase hex digits.
std::string record_id_from_bytes(const std::array<std::uint8_t, 16>& bytes);

// A record that has not reached the records server yet: the record itself (its id and its
// game's, which is empty for records of older versions) and how it waits.
struct OutboxRecord {
    // False while the record still has to be compared with a fresh top ten.
    bool decided = false;
    // When the bet was won, in seconds since the epoch: a record is not kept for ever.
    std::int64_t made_at = 0;
    Record record;

    friend bool operator==(const OutboxRecord&, const OutboxRecord&) = default;
};

// One line of the outbox file: the id, "send" or "wait", the time it was made, the game
// id or "-", and the record line, separated by one blank each (the record line keeps its
// own blanks). Lines without the game field, as the first version with ids wrote, are read
// too. Empty when the bank does not fit the line.
std::u16string outbox_file_line(const OutboxRecord& record);
// Reads one line of the outbox file back. A bare record line, as earlier versions of the
// game wrote, is a decided record with no id and no time; the caller gives it both.
// nullopt for anything else.
std::optional<OutboxRecord> read_outbox_file_line(std::u16string_view text);

// Whether a won bank is worth comparing with a fresh top ten: more than the starting bank,
// and not below the lowest score of the last top ten read (0 when none was).
bool may_enter_top_ten(std::int64_t bank, double lowest_known);

// A bank enters the top ten when it is more than the starting bank and strictly more
// than one of the ten scores. Decides the banks in order, each against the ten as the
// banks before it that enter have changed it.
std::vector<bool> decide_records(const RecordsTable& ten, const std::vector<std::int64_t>& banks);

// What a reply to a save request does to the record it carried.
enum class SaveOutcome {
    delivered,       // the records server has it
    refused,         // the records server will never take it: drop it
    send_without_id, // a server that refuses the id fields: send the bare line once more
    later,           // anything else: keep it and try again later
};
// `from_records_server` is whether the reply carries the records server's own header;
// `body` is the reply's body (2xx only); `id_sent` the id the request carried, or empty.
SaveOutcome judge_save_reply(int status, bool from_records_server, std::string_view body, std::string_view id_sent);

} // namespace fortaklya
