#pragma once
// Reading a submitted result out of the save address's raw query: the game's own save
// request (core/save_request.h), read back under the names the server uses for it.
#include <string_view>
#include <variant>

#include "core/save_request.h"

namespace fortaklya::records {

using Submission = SaveRequest;
// A query that is no save request, with the status the server answers it with.
using Rejection = SaveRequestFault;

// The query after "?" as it arrived (see read_save_query).
std::variant<Submission, Rejection> read_submission(std::string_view query);

} // namespace fortaklya::records
