#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

//==============================================================================
/** Cancels a stream from its own thread when the time limit passes or a stop is asked for;
    does nothing once it is destroyed (at the end of the fetch). */
class StreamWatchdog
{
public:
    enum class Outcome { running, timedOut, stopped };

    StreamWatchdog (juce::WebInputStream& s, int timeoutMs, const std::function<bool()>& shouldStop)
        : stream (s), deadline (std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs)),
          stopRequested (shouldStop),
          thread ([this] { watch(); })
    {
    }

    ~StreamWatchdog()
    {
        {
            const std::lock_guard<std::mutex> l (mutex);
            finished = true;
        }

        wake.notify_all();
        thread.join();
    }

    Outcome getOutcome() const      { return outcome.load(); }

private:
    void watch()
    {
        std::unique_lock<std::mutex> l (mutex);

        while (! finished)
        {
            if (std::chrono::steady_clock::now() >= deadline)
            {
                outcome = Outcome::timedOut;
                break;
            }

            if (stopRequested != nullptr && stopRequested())
            {
                outcome = Outcome::stopped;
                break;
            }

            wake.wait_for (l, std::chrono::milliseconds (50));
        }

        if (outcome != Outcome::running)
        {
            l.unlock();
            stream.cancel();    // the toolkit's cancel may be called while another thread reads
        }
    }

    juce::WebInputStream& stream;
    const std::chrono::steady_clock::time_point deadline;
    const std::function<bool()>& stopRequested;
    std::mutex mutex;
    std::condition_variable wake;
    bool finished = false;                      // guarded by mutex
    std::atomic<Outcome> outcome { Outcome::running };
    std::thread thread;                         // last: starts when the rest exists
};
