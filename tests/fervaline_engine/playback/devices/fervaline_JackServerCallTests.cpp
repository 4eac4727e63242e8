#include "fervaline_engine/playback/devices/fervaline_JackClientOpeningLock.h"
#include "fervaline_engine/playback/devices/fervaline_JackServerCall.h"
#include "support/fervaline_LogCapture.h"
#include "support/fervaline_TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace fe = fervaline_engine;

namespace
{
    /** The user's other programs (other tests) open clients meanwhile: a lock of the test's own. */
    struct OwnLockFile
    {
        OwnLockFile()   { fe::JackClientOpeningLock::useLockFile (file); }
        ~OwnLockFile()  { fe::JackClientOpeningLock::useLockFile ({}); file.deleteFile(); }

        juce::File file = juce::File::createTempFile ("jack-clients.lock");
    };
}

// An opening or close that a server never answers keeps its thread, but not the user's lock on
// openings: past its limit the other openings of the user's programs take the lock at once
// instead of waiting their 2 s each behind it. While the call runs within its limit it holds the
// lock (the control: nobody else gets it then).
TEST (JackServerCall, AnOpeningPastItsLimitLetsTheOtherOpeningsHaveTheLock)
{
    const OwnLockFile ownLockFile;

    fervaline_test::LogCapture log;
    std::atomic<bool> inCall { false }, answer { false }, heldByAnotherDuringTheCall { true };

    std::thread other ([&]
    {
        while (! inCall)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        const fe::JackClientOpeningLock during (fe::JackClientOpeningLock::getLockFile(), 0);
        heldByAnotherDuringTheCall = during.isHeld();
    });

    const bool answered = fe::JackServerCall::run ("stopped", "the opening of a test client", [&]
    {
        inCall = true;

        while (! answer)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }, fe::JackServerCall::Kind::opensOrClosesAClient, 500);

    other.join();
    EXPECT_FALSE (answered);
    EXPECT_FALSE (heldByAnotherDuringTheCall);
    EXPECT_TRUE (log.contains ("*** ERROR: The JACK server \"stopped\" did not answer the opening of a test client within 0.5 s"));

    {
        const fe::JackClientOpeningLock after (fe::JackClientOpeningLock::getLockFile(), 0);
        EXPECT_TRUE (after.isHeld());
    }

    answer = true;
    EXPECT_TRUE (fervaline_test::pumpUntil ([] { return fe::JackServerCall::getNumUnansweredCalls() == 0; }));
}

// The limit is the server's: a close that waited for its turn while another program opened a
// client (1.8 s here, within the turn's own 2 s bound) and then got its answer at once is
// answered, with no error line. The control: a call that takes longer than the limit itself.
TEST (JackServerCall, TheWaitForTheTurnDoesNotCountAgainstTheServersLimit)
{
    const OwnLockFile ownLockFile;

    struct Case { int turnHeldMs, callMs; bool answered; };
    const Case cases[] = {
        { 1800, 200, true },    // 2 s in all: past the 1.2 s limit, but the server took 0.2 s
        { 0, 2400, false },     // the control: the server itself took twice the limit
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE ("turn held " + std::to_string (c.turnHeldMs) + " ms, call " + std::to_string (c.callMs) + " ms");
        fervaline_test::LogCapture log;
        std::atomic<bool> otherHasTheTurn { false };

        std::thread other ([&]
        {
            const fe::JackClientOpeningLock opening (fe::JackClientOpeningLock::getLockFile(), 0);
            otherHasTheTurn = true;
            std::this_thread::sleep_for (std::chrono::milliseconds (c.turnHeldMs));
        });

        while (! otherHasTheTurn)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        const bool answered = fe::JackServerCall::close ("busy", "a test client", [&]
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (c.callMs));
        }, 1200);

        other.join();
        EXPECT_EQ (answered, c.answered);
        EXPECT_EQ (log.contains ("*** ERROR: The JACK server \"busy\" did not answer the close of a test client within 1.2 s"), ! c.answered);
        EXPECT_TRUE (fervaline_test::pumpUntil ([] { return fe::JackServerCall::getNumUnansweredCalls() == 0; }));
    }
}
