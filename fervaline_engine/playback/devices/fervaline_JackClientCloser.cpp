#include "fervaline_JackClientCloser.h"
#include "fervaline_JackClientOpeningLock.h"
#include "../../utilities/fervaline_ErrorLog.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace fervaline_engine
{

namespace
{
    /** One close, shared by its caller and its thread. */
    struct Closing
    {
        std::mutex lock;
        std::condition_variable ended;
        bool hasEnded = false, passedItsLimit = false;
    };

    std::atomic<int> unansweredCloses { 0 };

    /** Closes run one at a time, as libjack would make them anyway. Never destroyed: a close
        that never ends holds it while the process exits. */
    std::mutex& closeOrder()
    {
        static auto* order = new std::mutex();
        return *order;
    }
}

bool JackClientCloser::close (const juce::String& what, std::function<void()> closeClient, int limitMs)
{
    auto closing = std::make_shared<Closing>();
    const bool behindAnUnansweredClose = unansweredCloses.load() > 0;

    std::thread ([closing, closeClient = std::move (closeClient)] () mutable
    {
        {
            const std::lock_guard<std::mutex> order (closeOrder());
            const JackClientOpeningLock turn;
            closeClient();

            // What the close held goes here too, after libjack let go of it.
            closeClient = nullptr;
        }

        const std::lock_guard<std::mutex> sl (closing->lock);
        closing->hasEnded = true;

        if (closing->passedItsLimit)
            unansweredCloses.fetch_sub (1);

        closing->ended.notify_all();
    }).detach();

    std::unique_lock<std::mutex> sl (closing->lock);

    if (closing->ended.wait_for (sl, std::chrono::milliseconds (behindAnUnansweredClose ? 0 : limitMs),
                                 [&] { return closing->hasEnded; }))
        return true;

    closing->passedItsLimit = true;
    unansweredCloses.fetch_add (1);
    sl.unlock();

    logError (behindAnUnansweredClose
                ? "The JACK server did not answer an earlier close, so " + what + " was left to close behind it"
                : "The JACK server did not answer the close of " + what + " within "
                    + juce::String (limitMs / 1000.0, 1) + " s; the program goes on without it");
    return false;
}

int JackClientCloser::getNumUnansweredCloses() noexcept
{
    return unansweredCloses.load();
}

} // namespace fervaline_engine
