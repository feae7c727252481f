#include "record_store.h"

#include "database_uri.h"
#include "pg_record_store.h"
#include "sqlite_record_store.h"

namespace fortaklya::records {

std::unique_ptr<RecordStore> open_record_store(const std::string& database, RecordStore::TopChanged on_change,
                                               std::string& error)
{
    if (is_postgres_uri(database))
        return open_postgres_store(database, std::move(on_change), error);
    return SqliteRecordStore::open(database, std::move(on_change), error);
}

} // namespace fortaklya::records
