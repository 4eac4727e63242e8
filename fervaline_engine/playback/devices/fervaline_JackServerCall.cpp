#include "fervaline_JackServerCall.h"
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
    /** One call, shared by its caller and its thread. */
    struct Calling
    {
        std::mutex lock;
        std::condition_variable ended;
        bool hasStarted = false, hasEnded = false, passedItsLimit = false;
        std::chrono::steady_clock::time_point startTime;
        std::shared_ptr<JackClientOpeningLock> turn;
    };

    std::atomic<int> unansweredCalls { 0 };

    /** Set on the thread of a call while it runs. */
    thread_local bool onACallsThread = false;

    /** Calls run one at a time, as libjack would make them anyway. Never destroyed: a call
        that never ends holds it while the process exits. */
    std::mutex& callOrder()
    {
        static auto* order = new std::mutex();
        return *order;
    }
}

bool JackServerCall::run (const juce::String& serverName, const juce::String& call, std::function<void()> job,
                          Kind kind, int limitMs)
{
    // Already in its turn: waiting for a thread behind this one would only pass the limit.
    if (onACallsThread)
    {
        job();
        return true;
    }

    auto calling = std::make_shared<Calling>();
    const bool behindAnUnansweredCall = unansweredCalls.load() > 0;

    std::thread ([calling, kind, job = std::move (job)] () mutable
    {
        {
            const std::lock_guard<std::mutex> order (callOrder());
            onACallsThread = true;

            {
                auto turn = kind == Kind::opensOrClosesAClient ? std::make_shared<JackClientOpeningLock>() : nullptr;
                const std::lock_guard<std::mutex> sl (calling->lock);

                // Its caller may have gone on while it waited for the lock.
                if (turn != nullptr && calling->passedItsLimit)
                    turn->letGo();

                calling->turn = std::move (turn);
                calling->hasStarted = true;
                calling->startTime = std::chrono::steady_clock::now();
                calling->ended.notify_all();
            }

            job();

            // What the call held goes here too, after libjack let go of it.
            job = nullptr;
            onACallsThread = false;
        }

        const std::lock_guard<std::mutex> sl (calling->lock);
        calling->hasEnded = true;
        calling->turn = nullptr;

        if (calling->passedItsLimit)
            unansweredCalls.fetch_sub (1);

        calling->ended.notify_all();
    }).detach();

    // The limit is the server's answer, so it counts from the call's start: before it the call
    // waits for the process's calls ahead of it and for its turn in the lock file, which another
    // program's opening on a busy server can hold for a while (that wait has its own bound).
    const auto limit = std::chrono::milliseconds (behindAnUnansweredCall ? 0 : limitMs);
    const auto turnLimit = behindAnUnansweredCall || kind != Kind::opensOrClosesAClient
                               ? std::chrono::milliseconds (0)
                               : std::chrono::milliseconds (JackClientOpeningLock::defaultMaxWaitMs);

    std::unique_lock<std::mutex> sl (calling->lock);

    if (calling->ended.wait_for (sl, limit + turnLimit, [&] { return calling->hasStarted || calling->hasEnded; })
         && calling->ended.wait_until (sl, calling->startTime + limit, [&] { return calling->hasEnded; }))
        return true;

    calling->passedItsLimit = true;
    unansweredCalls.fetch_add (1);

    if (calling->turn != nullptr)
        calling->turn->letGo();

    sl.unlock();

    const auto server = "The JACK server \"" + serverName + "\"";
    logError (behindAnUnansweredCall
                ? server + " did not answer an earlier call, so " + call + " was left to run behind it"
                : server + " did not answer " + call + " within "
                    + juce::String (limitMs / 1000.0, 1) + " s; the program goes on without it");
    return false;
}

bool JackServerCall::close (const juce::String& serverName, const juce::String& what, std::function<void()> closeClient,
                            int limitMs)
{
    return run (serverName, "the close of " + what, std::move (closeClient), Kind::opensOrClosesAClient, limitMs);
}

int JackServerCall::getNumUnansweredCalls() noexcept
{
    return unansweredCalls.load();
}

juce::String JackServerCall::getDefaultServerName()
{
    return juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", "default");
}

} // namespace fervaline_engine
