#pragma once
#include <QThread>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace fortaklya {

// A thread that owns QAudioSinks and never runs an event loop. Qt's PulseAudio sink
// wakes its thread every 20 ms while a stream is open; here those ticks are never
// delivered, and the thread wakes only when it has jobs or asks to (see work()).
class SinkThread : public QThread {
public:
    ~SinkThread() override;
    // Runs the job on the thread, after the jobs posted before it.
    void post(std::function<void()> job);
    // Runs the remaining jobs, then finish(), and ends the thread; waits for that.
    void finish_and_wait();

protected:
    // Called on the thread after each batch of jobs and on each wake-up; returns the
    // milliseconds until it wants to be called again, or -1 for "only when a job comes".
    virtual int work() = 0;
    // Called on the thread before it ends: the sinks are deleted where they live.
    virtual void finish() = 0;

private:
    void run() override;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool quit_ = false;
};

} // namespace fortaklya
