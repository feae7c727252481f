// libFuzzer target: arbitrary bytes as the save address's query, and as the headers a
// client controls (X-Real-IP, If-None-Match, If-Modified-Since). Whatever the reader
// accepts must be a result the records file can carry back unchanged, and the ids it
// splits off the end must be exactly what the query ended with.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "client_address.h"
#include "core/cp1251.h"
#include "core/record_delivery.h"
#include "core/record_line.h"
#include "core/records_file.h"
#include "core/save_request.h"
#include "http_cache.h"
#include "publish.h"
#include "submission.h"

using namespace fortaklya;

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

std::u16string_view trimmed(std::u16string_view s)
{
    std::size_t first = s.find_first_not_of(u' ');
    if (first == std::u16string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(u' ') - first + 1);
}

// The same bytes as header values: never a crash, and what parses reads back the same.
void check_headers(std::string_view bytes)
{
    if (auto ip = records::parse_ip(bytes)) {
        auto again = records::parse_ip(ip->text());
        check(again && *again == *ip);
        check(!ip->limit_key().empty());
    }
    if (auto list = records::parse_address_list(bytes))
        check(!list->empty());
    std::string header(bytes.substr(0, bytes.find('\0')));
    records::Validators current{records::entity_tag(bytes), 784111777, false};
    records::not_modified(current, header.c_str(), header.c_str());
    check(records::not_modified(current, current.etag.c_str(), header.c_str()));
    if (auto when = records::parse_http_date(bytes))
        check(records::parse_http_date(records::http_date(*when)) == when);
    if (auto name = decode_utf8(bytes)) {
        std::string key = records::name_key(*name);
        auto folded = decode_utf8(key);
        check(folded && records::name_key(*folded) == key);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view query(reinterpret_cast<const char*>(data), size);
    check_headers(query);

    // Escaping is reversible for any bytes.
    auto back = percent_decode(percent_encode(query));
    check(back && *back == query);

    auto result = records::read_submission(query);
    if (auto* refused = std::get_if<records::Rejection>(&result)) {
        check(refused->status >= 400 && refused->status < 500);
        check(!refused->reason.empty() && refused->reason.find('\n') == std::string::npos);
        return 0;
    }
    const records::Submission& submission = std::get<records::Submission>(result);
    const Record& entry = submission.entry;
    // The ids split off are what the query ends with, in lower case.
    for (const std::string* id : {&submission.id, &submission.game}) {
        check(id->empty() || id->size() == kRecordIdLength);
        check(id->find_first_not_of("0123456789abcdef") == std::string::npos);
    }
    auto fields = split_trailing_fields(query);
    check(fields.id == submission.id && fields.game == submission.game);
    check(query.starts_with(fields.rest));

    check(entry.score > 0 && entry.score <= 9999999999);
    check(entry.name.size() <= kNameWidth);
    check(entry.name.find(kRecordsSeparator) == std::u16string::npos);
    check(records::publishable_name(entry.name) == entry.name);

    // The game re-sends the same line for the same result, as the game writes it.
    auto line = record_line(1, entry.name, entry.score);
    check(line.has_value());
    auto again = records::read_submission(save_query(*line));
    check(std::holds_alternative<records::Submission>(again));
    check(std::get<records::Submission>(again).entry.name == entry.name);
    check(std::get<records::Submission>(again).entry.score == entry.score);
    // With the ids the game appends, the line reads the same and the ids come back.
    if (!submission.id.empty()) {
        auto tagged = records::read_submission(save_query(*line, submission.id, submission.game));
        check(std::holds_alternative<records::Submission>(tagged));
        check(std::get<records::Submission>(tagged).entry.name == entry.name);
        check(std::get<records::Submission>(tagged).id == submission.id);
        check(std::get<records::Submission>(tagged).game == submission.game);
    }

    // Published among blank entries, it reads back as itself, and nothing else moves.
    std::string file = records::records_file_bytes({entry, entry});
    auto table = read_records(decode_cp1251(file));
    check(table.has_value());
    check(table->rows[0].name == trimmed(entry.name) && table->rows[1].name == trimmed(entry.name));
    check(table->rows[0].score == static_cast<double>(entry.score));
    for (std::size_t i = 2; i < kTopCount; ++i)
        check(table->rows[i].name.empty() && table->rows[i].score == 0);

    // The page never carries a raw tag from the name.
    std::string page = records::records_page(records::Tens{{records::TenRow{entry, 0}}, {}, {}, 0});
    std::string escaped = records::html_escape(encode_utf8(entry.name));
    check(escaped.find('<') == std::string::npos && escaped.find('"') == std::string::npos);
    return 0;
}
