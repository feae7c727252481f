/*
 * Writes the save query that carries a record line to the records server and reads one back into a
 * Record. save_query percent-encodes the line's windows-1251 bytes under Code and appends the ids.
 * read_save_query first splits trailing id fields off with split_trailing_fields, then finds Code
 * with code_value, decodes it and hands the line to parse_record_line. The ids must go first
 * because a query starting with "Code=" gives its whole rest to Code.
 */
#include "core/save_request.h"

#include "core/cp1251.h"
#include "core/record_delivery.h"

namespace fortaklya {

namespace {

// The fields' names: the line's, and the two ids after it.
constexpr std::string_view kSaveQueryKey = "Code";
constexpr std::string_view kIdKey = "id";
constexpr std::string_view kGameKey = "game";

// The 32 hex digits of a field at the very end of the query, in lower case; empty when
// the query does not end with "&<key>=" and exactly that.
std::string trailing_id(std::string_view query, std::string_view key)
{
    // For "id" the tail must hold at least 36 characters: "&id=" and 32 digits.
    if (query.size() < kRecordIdLength + key.size() + 2)
        return {};
    std::string_view digits = query.substr(query.size() - kRecordIdLength);
    std::string_view head = query.substr(query.size() - kRecordIdLength - key.size() - 2, key.size() + 2);
    // head is the key.size() + 2 characters just before the digits and must read "&", the key, "="
    // exactly.
    if (head[0] != '&' || head.substr(1, key.size()) != key || head.back() != '=')
        return {};
    std::string id;
    id.reserve(kRecordIdLength);
    for (char c : digits) {
        if (c >= '0' && c <= '9')
            id += c;
        else if (c >= 'a' && c <= 'f')
            id += c;
        else if (c >= 'A' && c <= 'F')
            id += static_cast<char>(c + ('a' - 'A'));
        else
            return {};
    }
    return id;
}

} // namespace

std::string save_query(std::u16string_view line, std::string_view id, std::string_view game)
{
    std::string query = std::string(kSaveQueryKey) + '=' + percent_encode(encode_cp1251(line));
    if (!id.empty()) {
        // id and game are appended as given, without escaping, and a game only ever follows an id.
        query.append("&").append(kIdKey).append("=").append(id);
        if (!game.empty())
            query.append("&").append(kGameKey).append("=").append(game);
    }
    return query;
}

std::optional<std::string> save_query(const Record& record, bool with_ids)
{
    const std::optional<std::u16string> line = record_line(record);
    if (!line)
        return std::nullopt;
    // Without ids only the Code field is sent.
    return with_ids ? save_query(*line, record.record_id, record.game_id) : save_query(*line);
}

TrailingFields split_trailing_fields(std::string_view query)
{
    TrailingFields fields{query, {}, {}};
    // Two rounds take the two fields in either order, each at most once: "...&game=G&id=I" yields
    // the id first, then the game. A second trailing "&id=" stays in rest.
    for (int round = 0; round < 2; ++round) {
        if (fields.id.empty()) {
            if (auto id = trailing_id(fields.rest, kIdKey); !id.empty()) {
                fields.id = std::move(id);
                fields.rest.remove_suffix(kRecordIdLength + kIdKey.size() + 2);
                continue;
            }
        }
        if (fields.game.empty()) {
            if (auto game = trailing_id(fields.rest, kGameKey); !game.empty()) {
                fields.game = std::move(game);
                fields.rest.remove_suffix(kRecordIdLength + kGameKey.size() + 2);
                continue;
            }
        }
        // Nothing matched at the end this round, so rest is final.
        break;
    }
    return fields;
}

std::optional<std::string_view> code_value(std::string_view query)
{
    const std::string key = std::string(kSaveQueryKey) + '=';
    // Everything after "Code=" is taken, "&" included, so a name sent with an unescaped "&" stays
    // whole.
    if (query.starts_with(key))
        return query.substr(key.size());
    std::size_t at = 0;
    // at <= size lets the empty pair after a trailing "&" be checked; after the last pair at
    // passes the end and the loop stops. "x=1&Code=AB" returns "AB".
    while (at <= query.size()) {
        std::size_t end = query.find('&', at);
        if (end == std::string_view::npos)
            end = query.size();
        std::string_view pair = query.substr(at, end - at);
        if (pair.starts_with(key))
            return pair.substr(key.size());
        at = end + 1;
    }
    return std::nullopt;
}

std::variant<SaveRequest, SaveRequestFault> read_save_query(std::string_view query)
{
    // Checked before any parsing, so an oversized query is answered 414 without being decoded.
    if (query.size() > kMaxSaveQuery)
        return SaveRequestFault{414, "query too long"};
    TrailingFields fields = split_trailing_fields(query);
    auto raw = code_value(fields.rest);
    if (!raw)
        return SaveRequestFault{400, "missing Code"};
    auto bytes = percent_decode(*raw);
    if (!bytes)
        return SaveRequestFault{400, "broken percent escape in Code"};
    auto parsed = parse_record_line(decode_cp1251(*bytes));
    if (auto* reason = std::get_if<std::string>(&parsed))
        return SaveRequestFault{400, std::move(*reason)};
    Record record = std::get<Record>(std::move(parsed));
    // The ids are copied into the record before the return moves them into the request.
    record.record_id = fields.id;
    record.game_id = fields.game;
    return SaveRequest{std::move(record), std::move(fields.id), std::move(fields.game)};
}

} // namespace fortaklya
