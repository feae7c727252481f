/*
 * Runs a loop that alternates between draining posted jobs and calling the subclass's work(),
 * sleeping on one condition variable in between. post() queues under the mutex and starts the
 * thread on first use; finish_and_wait() sets quit_, after which the loop drains its jobs and
 * calls finish().
 */
#include "audio/sink_thread.h"

#include <chrono>

namespace fortaklya {

SinkThread::~SinkThread()
{
    finish_and_wait();
}

void SinkThread::post(std::function<void()> job)
{
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
    // isFinished() keeps an ended thread from restarting, so jobs posted after it ended stay
    // queued unrun.
    if (!isRunning() && !isFinished())
        start();
}

void SinkThread::finish_and_wait()
{
    if (!isRunning())
        return;
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_one();
    wait();
}

void SinkThread::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        while (!jobs_.empty()) {
            auto job = std::move(jobs_.front());
            jobs_.pop_front();
            // The lock is dropped while a job runs, so post() from another thread does not wait
            // for it.
            lock.unlock();
            job();
            lock.lock();
        }
        if (quit_)
            break;
        lock.unlock();
        const int next_ms = work();
        lock.lock();
        if (!jobs_.empty() || quit_)
            continue;
        if (next_ms < 0)
            wake_.wait(lock);
        else
            wake_.wait_for(lock, std::chrono::milliseconds(next_ms));
    }
    lock.unlock();
    finish();
}

} // namespace fortaklya
