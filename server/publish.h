#pragma once
// What GET answers with: the records files and the people's page, built once per change
// of a ten and then served as they are.
#include <string>
#include <vector>

#include "core/record_line.h"
#include "tens.h"

namespace fortaklya::records {

// A name as it may appear in a published file, whatever the database holds: no
// control characters, no records separator, at most the line's 50 columns.
std::u16string publishable_name(std::u16string_view name);

// What bans and the duplicate window compare: the name without its padding, in upper
// case (Latin and Cyrillic), with the Latin letters and digits that look like Cyrillic
// ones (A B C E H K M O P T X Y 0 3) turned into them, as UTF-8. "  вася" and "ВАСЯ"
// are one name, and so are "Сова" and a Latin "COBA": a banned name cannot come back
// in disguise.
std::string name_key(std::u16string_view name);

// The records file for up to ten entries, best first, as windows-1251 bytes.
std::string records_file_bytes(const std::vector<Record>& best);

// A small UTF-8 HTML page with the three tens, today's first; the week's and all time's
// rows with the date each was stored.
std::string records_page(const Tens& tens);

// Text made safe inside HTML elements and quoted attributes.
std::string html_escape(std::string_view utf8);

} // namespace fortaklya::records
