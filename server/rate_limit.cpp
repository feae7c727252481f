#include "rate_limit.h"

#include <algorithm>

namespace fortaklya::records {

RateLimiter::RateLimiter(double burst, double per_second) : burst_(burst), per_second_(per_second) {}

bool RateLimiter::allow(const std::string& address, Clock::time_point now)
{
    if (!enabled())
        return true;
    std::lock_guard lock(mutex_);
    if (buckets_.size() >= prune_at_)
        forget_full_buckets(now);
    auto [it, fresh] = buckets_.try_emplace(address, Bucket{burst_, now});
    Bucket& b = it->second;
    if (!fresh) {
        std::chrono::duration<double> idle = now - b.at;
        b.tokens = std::min(burst_, b.tokens + std::max(0.0, idle.count()) * per_second_);
        b.at = std::max(b.at, now);
    }
    if (b.tokens < 1.0)
        return false;
    b.tokens -= 1.0;
    return true;
}

// A bucket that has refilled is the same as no bucket, so the table only holds the
// addresses that were busy lately.
void RateLimiter::forget_full_buckets(Clock::time_point now)
{
    std::erase_if(buckets_, [&](const auto& item) {
        std::chrono::duration<double> idle = now - item.second.at;
        return item.second.tokens + idle.count() * per_second_ >= burst_;
    });
    prune_at_ = std::max<std::size_t>(4096, buckets_.size() * 2);
}

} // namespace fortaklya::records
