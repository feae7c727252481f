/*
 * Reads a submission by passing the raw query unchanged to read_save_query.
 */
#include "submission.h"

namespace fortaklya::records {

std::variant<Submission, Rejection> read_submission(std::string_view query)
{
    return read_save_query(query);
}

} // namespace fortaklya::records
