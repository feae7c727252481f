#pragma once
// A won result, one type from the bet that won it to the records server's row. Its text
// line (record_line.h) is made only where it goes onto the wire or the disk.
#include <cstdint>
#include <string>

namespace fortaklya {

struct Record {
    std::u16string name;
    std::int64_t score = 0;
    // 32 lowercase hex digits each; empty where an older game sent none (or not yet given).
    std::string game_id{};
    std::string record_id{};

    friend bool operator==(const Record&, const Record&) = default;
};

} // namespace fortaklya
