/*
 * Turns stored records into two public forms: the records.dat bytes, in CP1251 with at most
 * kTopCount rows, and an HTML page listing today's, the week's and the all-time ten. Before either
 * form, each name goes through publishable_name. It cuts the name with record_name, turns
 * unprintable characters into '?' and breaks every row separator. The page also HTML-escapes the
 * names. name_key is used separately to build comparison keys: names that differ only in outer
 * blanks, letter case or Latin look-alikes of Cyrillic letters get the same key.
 */
#include "publish.h"

#include <algorithm>

#include "core/cp1251.h"
#include "core/record_dates.h"
#include "core/records_file.h"

namespace fortaklya::records {

namespace {

bool is_control(char16_t c)
{
    // C0 controls, DEL, the C1 range and U+FFFD all count as unprintable.
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == 0xFFFD;
}

// "5200" -> "5 200" with a narrow no-break space, for the page only.
std::string grouped(std::int64_t score)
{
    std::string digits = std::to_string(score);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A blank goes before each digit that starts a group of three counted from the right.
        // "1234567" has size 7, so it gets blanks at i=1 and i=4, giving "1 234 567".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += "\u202F";
        out += digits[i];
    }
    return out;
}

// "14.12.2026": the UTC day a row was stored, as the page's readers write dates.
std::string shown_date(std::int64_t stored_at)
{
    const std::string iso = utc_date(stored_at); // YYYY-MM-DD
    // This depends on utc_date giving fixed-width YYYY-MM-DD, so the substrings at 8, 5 and 0 are
    // the day, month and year.
    return iso.substr(8, 2) + "." + iso.substr(5, 2) + "." + iso.substr(0, 4);
}

} // namespace

std::string name_key(std::u16string_view name)
{
    // Cut to the line's width first: trimming after could leave blanks at the cut.
    std::u16string folded = record_name(name);
    // On an all-blank name, find_first_not_of returns npos, and min clamps it to size so the whole
    // string is erased.
    folded.erase(0, std::min(folded.size(), folded.find_first_not_of(u' ')));
    // When nothing is left, npos + 1 wraps to 0, so this erase is a no-op on an empty string.
    folded.erase(folded.find_last_not_of(u' ') + 1);
    // Each Latin capital or digit that passes for a Cyrillic letter, above that letter.
    static constexpr std::u16string_view look_alike = u"ABCEHKMOPTXY03";
    static constexpr std::u16string_view cyrillic = u"АВСЕНКМОРТХУОЗ";
    for (char16_t& c : folded) {
        // Case folding runs first, so a lowercase Latin 'a' becomes 'A' and is then swapped for
        // Cyrillic 'А' below. The ѐ..џ block moves to Ѐ..Џ.
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - 0x20);
        else if (c >= 0x430 && c <= 0x44F) // а..я
            c = static_cast<char16_t>(c - 0x20);
        else if (c >= 0x450 && c <= 0x45F) // ѐ, ё, ї, є, і, ў...
            c = static_cast<char16_t>(c - 0x50);
        if (auto at = look_alike.find(c); at != std::u16string_view::npos)
            c = cyrillic[at];
    }
    // The key is UTF-8 so it can be compared as plain bytes.
    return encode_utf8(folded);
}

std::u16string publishable_name(std::u16string_view name)
{
    std::u16string out = record_name(name);
    for (char16_t& c : out)
        if (is_control(c))
            c = u'?';
    // Dropping the star of every ">*<" cannot make a new one.
    for (std::size_t at = out.find(kRecordsSeparator); at != std::u16string::npos;
         at = out.find(kRecordsSeparator, at + 1))
        out[at + 1] = u'?';
    return out;
}

std::string records_file_bytes(const std::vector<Record>& best)
{
    std::vector<Record> safe;
    safe.reserve(best.size());
    // Only the name and score are carried over, and rows beyond kTopCount are dropped.
    for (std::size_t i = 0; i < best.size() && i < kTopCount; ++i)
        safe.push_back(Record{publishable_name(best[i].name), best[i].score});
    // write_records builds the text in UTF-16, and encode_cp1251 gives the file's bytes.
    return encode_cp1251(write_records(safe));
}

std::string html_escape(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    // This works byte by byte. Every byte of a multibyte UTF-8 sequence is 0x80 or above, so those
    // sequences pass through unchanged.
    for (char c : utf8) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string records_page(const Tens& tens)
{
    // dated adds a fourth column with the UTC day the row was stored. Today leaves it out because
    // every row there shares the same day.
    struct Section {
        Period period;
        const char* heading;
        bool dated;
    };
    static constexpr Section kSections[] = {
        {Period::Today, "Сегодня", false},
        {Period::Week, "Неделя", true},
        {Period::AllTime, "Всё время", true},
    };
    std::string sections;
    for (const Section& section : kSections) {
        const std::vector<TenRow>& ten = tens.of(section.period);
        std::string rows;
        for (std::size_t i = 0; i < ten.size() && i < kTopCount; ++i) {
            std::string name = encode_utf8(publishable_name(ten[i].entry.name));
            // Empty names count as blank too, since find_first_not_of on an empty string returns
            // npos. Such names are shown as an italic placeholder.
            bool blank = name.find_first_not_of(' ') == std::string::npos;
            rows += "<tr><td class=\"n\">" + std::to_string(i + 1) + "</td><td class=\"p\">"
                    + (blank ? std::string("<span class=\"none\">без имени</span>") : html_escape(name))
                    + "</td><td class=\"s\">" + grouped(ten[i].entry.score) + "</td>"
                    + (section.dated ? "<td class=\"d\">" + shown_date(ten[i].stored_at) + "</td>" : std::string())
                    + "</tr>\n";
        }
        // The colspan follows the column count, so the empty-table message spans the whole row
        // whether or not there is a date column.
        const std::string columns = section.dated ? "4" : "3";
        if (rows.empty())
            rows = "<tr><td colspan=\"" + columns + "\" class=\"empty\">Рекордов пока нет.</td></tr>\n";
        sections += std::string("<h2>") + section.heading
                    + "</h2>\n<table>\n<colgroup><col class=\"n\"><col><col class=\"s\">"
                    + (section.dated ? "<col class=\"d\">" : "") + "</colgroup>\n" + rows + "</table>\n";
    }

    // Fits a phone's 320 CSS pixels: each table is as wide as the page and no wider
    // (fixed layout), the place, the bank and the date keep their columns, and a name of
    // fifty letters without a blank breaks anywhere rather than widen the page.
    return "<!DOCTYPE html>\n"
           "<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<title>Фортакля — лучшие игроки</title>\n"
           "<style>\n"
           "html{-webkit-text-size-adjust:100%;text-size-adjust:100%}\n"
           "body{font-family:sans-serif;background:#0f3d24;color:#f4efe1;margin:0}\n"
           "main{box-sizing:border-box;max-width:36em;margin:0 auto;padding:1.5em .75em 2em}\n"
           "h1{font-weight:normal;font-size:1.6em;text-align:center;margin:.5em 0 1em;"
           "overflow-wrap:anywhere}\n"
           "h2{font-weight:normal;font-size:1.2em;color:#d9c27a;margin:1.4em 0 .4em}\n"
           "table{border-collapse:collapse;width:100%;table-layout:fixed}\n"
           "col.n{width:2.2em}\ncol.s{width:5.6em}\ncol.d{width:5.8em}\n"
           "td{padding:.45em .3em;border-bottom:1px solid #2d6a46;vertical-align:top}\n"
           "td.n{color:#d9c27a;text-align:right}\n"
           "td.p{overflow-wrap:anywhere;word-break:break-word}\n"
           "td.s{text-align:right;white-space:nowrap;font-variant-numeric:tabular-nums}\n"
           "td.d{text-align:right;white-space:nowrap;color:#9fb8a8;font-size:.85em;"
           "font-variant-numeric:tabular-nums}\n"
           ".none,.empty{color:#9fb8a8;font-style:italic}\n"
           "</style>\n</head>\n<body>\n<main>\n<h1>Фортакля: лучшие игроки</h1>\n"
           + sections + "</main>\n</body>\n</html>\n";
}

} // namespace fortaklya::records
