#include "submission.h"

#include "core/cp1251.h"

namespace fortaklya::records {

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

std::variant<RecordEntry, Rejection> read_submission(std::string_view query)
{
    if (query.size() > kMaxSaveQuery)
        return Rejection{414, "query too long"};
    auto raw = code_value(query);
    if (!raw)
        return Rejection{400, "missing Code"};
    auto bytes = percent_decode(*raw);
    if (!bytes)
        return Rejection{400, "broken percent escape in Code"};
    auto parsed = parse_record_line(decode_cp1251(*bytes));
    if (auto* reason = std::get_if<std::string>(&parsed))
        return Rejection{400, std::move(*reason)};
    return std::get<RecordEntry>(std::move(parsed));
}

} // namespace fortaklya::records
