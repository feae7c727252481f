/*
 * Remembers submission keys under one mutex so that a line sent again is answered from its first
 * copy's outcome. admit either registers a new key as pending or reports on a known one; finish
 * then settles it, either queueing it in stored_order_ for expiry or erasing it. Old stored keys
 * are dropped at each admit.
 */
#include "recent_submissions.h"

namespace fortaklya::records {

RecentSubmissions::RecentSubmissions(Clock::duration window, std::size_t max_remembered)
    : window_(window), max_remembered_(max_remembered)
{}

RecentSubmissions::Verdict RecentSubmissions::admit(const std::string& key, Clock::time_point now,
                                                    const std::function<bool()>& may_store, Done on_done)
{
    std::lock_guard lock(mutex_);
    forget_old(now);
    auto it = seen_.find(key);
    if (it != seen_.end()) {
        if (!it->second.pending)
            return Verdict::Stored;
        it->second.waiting.push_back(std::move(on_done));
        return Verdict::Waiting;
    }
    // Only a new key reaches may_store, so a resend of a pending or stored line costs no
    // rate-limit token.
    if (may_store && !may_store())
        return Verdict::Refused;
    seen_.emplace(key, Seen{});
    return Verdict::Fresh;
}

void RecentSubmissions::finish(const std::string& key, bool stored, Clock::time_point now)
{
    std::vector<Done> waiting;
    {
        std::lock_guard lock(mutex_);
        auto it = seen_.find(key);
        if (it == seen_.end())
            return;
        waiting.swap(it->second.waiting);
        if (stored) {
            it->second.pending = false;
            it->second.stored_at = now;
            stored_order_.emplace_back(now, key);
        } else {
            seen_.erase(it);
        }
    }
    // The waiters run after the lock is released, so one that calls admit again does not block on
    // this non-recursive mutex.
    for (Done& done : waiting)
        if (done)
            done(stored);
}

std::size_t RecentSubmissions::size() const
{
    std::lock_guard lock(mutex_);
    return seen_.size();
}

// Stored lines leave in the order they were stored, so the oldest is always in front.
void RecentSubmissions::forget_old(Clock::time_point now)
{
    while (!stored_order_.empty()
           && (now - stored_order_.front().first >= window_ || stored_order_.size() > max_remembered_)) {
        auto it = seen_.find(stored_order_.front().second);
        // Only a deque entry whose time matches the key's stored_at erases it, so an entry left
        // for an earlier storing cannot drop a newer one.
        if (it != seen_.end() && !it->second.pending && it->second.stored_at == stored_order_.front().first)
            seen_.erase(it);
        stored_order_.pop_front();
    }
}

} // namespace fortaklya::records
