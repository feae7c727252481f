/*
 * Holds the bans as an immutable set swapped whole behind a shared pointer, and picks the store's
 * backend from the database string.
 */
#include "record_store.h"

#include "database_uri.h"
#include "pg_record_store.h"
#include "publish.h"
#include "sqlite_record_store.h"

namespace fortaklya::records {

bool RecordStore::is_banned(std::u16string_view name) const
{
    std::shared_ptr<const std::unordered_set<std::string>> banned;
    {
        std::lock_guard lock(banned_mutex_);
        banned = banned_;
    }
    // The pointer is copied under the lock and the lookup runs outside it; before the first
    // replace_banned nothing counts as banned.
    return banned && !banned->empty() && banned->count(name_key(name)) > 0;
}

void RecordStore::replace_banned(std::unordered_set<std::string> name_keys)
{
    // The set is built before the lock is taken; readers still holding the old set keep it alive.
    auto fresh = std::make_shared<const std::unordered_set<std::string>>(std::move(name_keys));
    std::lock_guard lock(banned_mutex_);
    banned_ = std::move(fresh);
}

std::unique_ptr<RecordStore> open_record_store(const std::string& database, const ServerClock& clock,
                                               RecordStore::TopChanged on_change, std::string& error)
{
    if (is_postgres_uri(database))
        return open_postgres_store(database, clock, std::move(on_change), error);
    return SqliteRecordStore::open(database, clock, std::move(on_change), error);
}

} // namespace fortaklya::records
