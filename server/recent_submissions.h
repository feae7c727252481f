#pragma once
// Submissions seen lately, so a line sent again (the game re-sends one whose reply it
// lost) is answered like the first and stored once.
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace fortaklya::records {

// How long a line sent again without an id is taken for a resend of the first, on one
// server (RecentSubmissions) and on several sharing a database (store_rules.h).
inline constexpr std::chrono::seconds kRepeatWindow{600};

class RecentSubmissions {
public:
    using Clock = std::chrono::steady_clock;
    using Done = std::function<void(bool stored)>;

    enum class Verdict {
        Fresh,   // new: store it, then call finish()
        Stored,  // the same line was stored within the window: answer OK, store nothing
        Waiting, // the same line is being stored: on_done is called with its outcome
        Refused, // new, but may_store said no
    };

    // Beyond max_remembered stored lines the oldest are forgotten early, so a flood
    // (or a limit turned off) cannot grow the table without end.
    explicit RecentSubmissions(Clock::duration window = kRepeatWindow, std::size_t max_remembered = 200000);

    // key names the sender and the line. may_store runs (under the lock) only for a new
    // line and decides whether it may be stored at all (the rate limit).
    Verdict admit(const std::string& key, Clock::time_point now, const std::function<bool()>& may_store, Done on_done);
    // The outcome of a Fresh line; wakes those Waiting on it. A failed line is forgotten,
    // so sending it again tries again.
    void finish(const std::string& key, bool stored, Clock::time_point now);

    std::size_t size() const;

private:
    struct Seen {
        bool pending = true;
        Clock::time_point stored_at{};
        std::vector<Done> waiting;
    };
    void forget_old(Clock::time_point now);

    Clock::duration window_;
    std::size_t max_remembered_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Seen> seen_;
    std::deque<std::pair<Clock::time_point, std::string>> stored_order_;
};

} // namespace fortaklya::records
