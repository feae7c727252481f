#pragma once
// The file the table is kept in across a quit, shared by every game under one home: each
// writes its own table whole, under the lock, and the last to write (the last to quit) is
// the one the next start finds. A damaged file is set aside, never deleted.
#include <QString>
#include <optional>

#include "core/kept_table.h"

namespace fortaklya {

// The table the file keeps; nothing when it keeps none or holds no possible table (then it is
// set aside beside itself).
std::optional<KeptTable> read_kept_table_file(const QString& path);
// Keeps `table` in the file, or no table (an empty file). False when it could not be
// written.
bool write_kept_table_file(const QString& path, const std::optional<KeptTable>& table);

} // namespace fortaklya
