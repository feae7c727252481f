#include "submission.h"

#include "core/cp1251.h"

namespace fortaklya::records {

namespace {

// The 32 hex digits of a field at the very end of the query, in lower case; empty when
// the query does not end with "&<key>=" and exactly that.
std::string trailing_id(std::string_view query, std::string_view key)
{
    if (query.size() < kIdLength + key.size() + 2)
        return {};
    std::string_view digits = query.substr(query.size() - kIdLength);
    std::string_view head = query.substr(query.size() - kIdLength - key.size() - 2, key.size() + 2);
    if (head[0] != '&' || head.substr(1, key.size()) != key || head.back() != '=')
        return {};
    std::string id;
    id.reserve(kIdLength);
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

TrailingFields split_trailing_fields(std::string_view query)
{
    TrailingFields fields{query, {}, {}};
    for (int round = 0; round < 2; ++round) {
        if (fields.id.empty()) {
            if (auto id = trailing_id(fields.rest, "id"); !id.empty()) {
                fields.id = std::move(id);
                fields.rest.remove_suffix(kIdLength + 4);
                continue;
            }
        }
        if (fields.game.empty()) {
            if (auto game = trailing_id(fields.rest, "game"); !game.empty()) {
                fields.game = std::move(game);
                fields.rest.remove_suffix(kIdLength + 6);
                continue;
            }
        }
        break;
    }
    return fields;
}

std::optional<std::string_view> code_value(std::string_view query)
{
    const std::string_view key = "Code=";
    if (query.starts_with(key))
        return query.substr(key.size());
    std::size_t at = 0;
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

std::variant<Submission, Rejection> read_submission(std::string_view query)
{
    if (query.size() > kMaxSaveQuery)
        return Rejection{414, "query too long"};
    TrailingFields fields = split_trailing_fields(query);
    auto raw = code_value(fields.rest);
    if (!raw)
        return Rejection{400, "missing Code"};
    auto bytes = percent_decode(*raw);
    if (!bytes)
        return Rejection{400, "broken percent escape in Code"};
    auto parsed = parse_record_line(decode_cp1251(*bytes));
    if (auto* reason = std::get_if<std::string>(&parsed))
        return Rejection{400, std::move(*reason)};
    return Submission{std::get<RecordEntry>(std::move(parsed)), std::move(fields.id), std::move(fields.game)};
}

} // namespace fortaklya::records
