#pragma once
// A token bucket per client address: a burst of submissions, then a steady rate.
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace fortaklya::records {

class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;

    // A burst or a rate of 0 lets everything through.
    RateLimiter(double burst, double per_second);

    bool enabled() const { return burst_ > 0 && per_second_ > 0; }
    // Takes one token from the address's bucket; false when it is empty.
    bool allow(const std::string& address, Clock::time_point now = Clock::now());

private:
    struct Bucket {
        double tokens;
        Clock::time_point at;
    };
    void forget_full_buckets(Clock::time_point now);

    double burst_;
    double per_second_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
    std::size_t prune_at_ = 4096;
};

} // namespace fortaklya::records
