#pragma once
// Steps: a C++20 coroutine for a script that waits between its steps without a nested
// event loop. A Steps object owns its coroutine frame: destroying it destroys the frame
// and, through the temporaries the frame holds, every Steps it is awaiting. So a script
// is cancelled by dropping its Steps, and a cancelled script can never be resumed.
//
// A Steps starts suspended; start() runs it to its first wait. Awaiting another Steps
// runs that one to its end first, as a call would.
#include <coroutine>
#include <exception>
#include <utility>

namespace fortaklya {

class Steps {
public:
    struct promise_type {
        std::coroutine_handle<> continuation;

        Steps get_return_object() { return Steps(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        auto final_suspend() noexcept
        {
            // Back to the awaiting script, if there is one; the top script simply stops.
            struct Return {
                bool await_ready() noexcept { return false; }
                std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> done) noexcept
                {
                    const std::coroutine_handle<> next = done.promise().continuation;
                    return next ? next : std::noop_coroutine();
                }
                void await_resume() noexcept {}
            };
            return Return{};
        }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };

    Steps() = default;
    Steps(Steps&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Steps& operator=(Steps&& other) noexcept
    {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Steps(const Steps&) = delete;
    Steps& operator=(const Steps&) = delete;
    ~Steps() { reset(); }

    // Runs the script until it first waits (or ends).
    void start()
    {
        if (handle_ && !handle_.done())
            handle_.resume();
    }
    bool done() const { return !handle_ || handle_.done(); }

    // Awaiting a Steps runs it to its end before the awaiting script goes on.
    bool await_ready() const noexcept { return done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept
    {
        handle_.promise().continuation = awaiting;
        return handle_;
    }
    void await_resume() const noexcept {}

private:
    explicit Steps(std::coroutine_handle<promise_type> handle) : handle_(handle) {}
    void reset()
    {
        if (handle_)
            std::exchange(handle_, {}).destroy();
    }

    std::coroutine_handle<promise_type> handle_;
};

} // namespace fortaklya
