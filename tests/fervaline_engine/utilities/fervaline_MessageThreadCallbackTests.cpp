/*
 * Exercises two ways of getting work onto the message thread: a blocking hand-over from another
 * thread, and a caller that runs marked functions by id. The test body itself acts as the message
 * thread: queued work can run while it pumps and stays pending while it sleeps or joins, and
 * several tests depend on that difference. Workers are pool jobs or juce::Threads, which can be
 * asked to stop, or a plain std::thread, which can't. Results come back through atomics, and the
 * fixed pumps near the end of a test give an unwanted late call time to show itself.
 */
#include <fervaline_engine/utilities/fervaline_AsyncFunctionCaller.h>
#include <fervaline_engine/utilities/fervaline_BlockingFunction.h>

#include <support/fervaline_TestSupport.h>
#include "support/fervaline_LogCapture.h"

#include <atomic>
#include <thread>

using namespace fervaline_engine;

namespace
{

// With no MessageManager this answers false instead of creating one.
bool isMessageThread()
{
    return juce::MessageManager::existsAndIsCurrentThread();
}

//==============================================================================
/** Runs a function on a juce::Thread. */
struct FunctionThread  : public juce::Thread
{
    explicit FunctionThread (std::function<void (FunctionThread&)> f)  : juce::Thread ("test"), function (std::move (f)) {}
    // Stops the thread while function and finished still exist, since run() uses both; it gets up
    // to five seconds to leave by itself.
    ~FunctionThread() override      { stopThread (5000); }
    // finished is set last, so a test that sees it true can read whatever function has written.
    void run() override             { function (*this); finished = true; }

    std::function<void (FunctionThread&)> function;
    std::atomic<bool> finished { false };
};

/** Runs a function as a pool job. */
struct FunctionJob  : public juce::ThreadPoolJob
{
    explicit FunctionJob (std::function<void()> f)  : juce::ThreadPoolJob ("test"), function (std::move (f)) {}
    JobStatus runJob() override     { function(); finished = true; return jobHasFinished; }

    std::function<void()> function;
    std::atomic<bool> finished { false };
};

//==============================================================================
TEST (MessageThreadCallback, RunsAtOnceWhenCalledOnTheMessageThread)
{
    bool ran = false;
    // ran takes the result of the thread check, so the test fails both when the function is
    // skipped and when it runs on another thread.
    callOnMessageThreadBlocking ([&] { ran = isMessageThread(); });
    EXPECT_TRUE (ran);

    BlockingFunction f ([] {});
    // Nothing pumps between this call and the check, so the function must run inside the call;
    // waiting here for a delivery would block the very thread that has to make it.
    f.triggerAndWaitForCallback();
    EXPECT_TRUE (f.hasFinished());
}

TEST (MessageThreadCallback, WorkerWaitsUntilTheMessageThreadHasRunIt)
{
    struct Result { std::atomic<bool> ranOnMessageThread { false }, doneBeforeReturn { false }; };

    auto callFromWorker = [] (Result& r)
    {
        std::atomic<bool> done { false };
        // The sleep widens the gap between starting and finishing: a call that returned when the
        // work was merely posted or begun would find done still false.
        callOnMessageThreadBlocking ([&] { juce::Thread::sleep (100); r.ranOnMessageThread = isMessageThread(); done = true; });
        r.doneBeforeReturn = done.load();
    };

    {
        SCOPED_TRACE ("pool job");
        Result r;
        juce::ThreadPool pool (1);
        FunctionJob job ([&] { callFromWorker (r); });
        // Passing false leaves ownership with the test, as the job lives on the stack.
        pool.addJob (&job, false);
        ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return job.finished.load(); }, 10000));
        EXPECT_TRUE (r.ranOnMessageThread);
        EXPECT_TRUE (r.doneBeforeReturn);
        // finished becomes true just before runJob() returns, so the pool may still be using the
        // job at this point. Waiting here lets the pool release it before job, declared after
        // pool, is destroyed first.
        pool.removeAllJobs (true, 1000);
    }

    {
        SCOPED_TRACE ("juce::Thread");
        Result r;
        FunctionThread thread ([&] (FunctionThread&) { callFromWorker (r); });
        thread.startThread();
        ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return thread.finished.load(); }, 10000));
        EXPECT_TRUE (r.ranOnMessageThread);
        EXPECT_TRUE (r.doneBeforeReturn);
    }
}

TEST (MessageThreadCallback, ForeignThreadIsLoggedAndNotWaitedFor)
{
    fervaline_test::LogCapture log;
    std::atomic<bool> ran { false };

    // The message thread is blocked in join(), so the work cannot run before the caller returns.
    std::thread foreign ([&] { callOnMessageThreadBlocking ([&] { ran = true; }); });
    foreign.join();

    // Exactly one line is expected, so both silence and a repeated report fail.
    EXPECT_EQ (log.countLinesContaining ("*** ERROR: Rogue call to triggerAndWaitForCallback()"), 1);
    EXPECT_FALSE (ran.load());

    // Its BlockingFunction is gone, so the late delivery must do nothing (a fixed wait: nothing to see).
    fervaline_test::pumpFor (100);
    EXPECT_FALSE (ran.load());
}

TEST (MessageThreadCallback, StopRequestEndsTheWaitAndCancelsTheWork)
{
    std::atomic<bool> ran { false }, returned { false };
    juce::ThreadPool pool (1);
    FunctionJob job ([&] { callOnMessageThreadBlocking ([&] { ran = true; }); returned = true; });
    pool.addJob (&job, false);

    // Not pumping: the work stays pending while the job waits in its slices.
    juce::Thread::sleep (150);
    // After 150 ms without a pump the job must still be waiting; otherwise the stop request below
    // would have no wait to end.
    EXPECT_FALSE (returned.load());

    auto start = juce::Time::getMillisecondCounter();
    // Passing true asks the running job to stop, then waits up to 2000 ms for it. The tighter 1000
    // ms bound on the next line separates a prompt reaction from one that nearly used up the
    // time-out.
    EXPECT_TRUE (pool.removeJob (&job, true, 2000));
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 1000u);
    EXPECT_TRUE (returned.load());

    fervaline_test::pumpFor (100);      // fixed: the work must not run
    EXPECT_FALSE (ran.load()) << "work ran after its waiter had destroyed it";
}

TEST (MessageThreadCallback, JobAlreadyAskedToStopDoesNotWait)
{
    std::atomic<bool> ran { false };
    std::atomic<juce::uint32> waited { 0 };
    juce::ThreadPool pool (1);

    struct StoppedJob  : public juce::ThreadPoolJob
    {
        StoppedJob (std::atomic<bool>& r, std::atomic<juce::uint32>& w)  : juce::ThreadPoolJob ("stopped"), ran (r), waited (w) {}

        JobStatus runJob() override
        {
            // The request is made before the wait begins, so the wait has to notice a flag that is
            // already set.
            signalJobShouldExit();
            BlockingFunction f ([this] { ran = true; });
            auto start = juce::Time::getMillisecondCounter();
            f.triggerAndWaitForCallback();
            // The added 1 keeps a wait of 0 ms apart from the initial 0, which means that this
            // line was never reached. The bound of 40 below therefore allows at most 38 measured
            // milliseconds.
            waited = juce::Time::getMillisecondCounter() - start + 1;
            return jobHasFinished;
        }

        std::atomic<bool>& ran;
        std::atomic<juce::uint32>& waited;
    };

    StoppedJob job (ran, waited);
    pool.addJob (&job, false);
    // This blocks the message thread, so the job can only finish if it doesn't need the function
    // delivered.
    ASSERT_TRUE (pool.waitForJobToFinish (&job, 2000));
    EXPECT_GT (waited.load(), 0u);
    EXPECT_LT (waited.load(), 40u);
    fervaline_test::pumpFor (50);       // fixed: the work must not run
    EXPECT_FALSE (ran.load());
}

TEST (MessageThreadCallback, WaiterThatGivesUpWhileTheWorkRunsKeepsItAlive)
{
    std::atomic<bool> workFinished { false }, finishedBeforeReturn { false };
    juce::String captured = "kept alive by the callback";

    FunctionThread thread ([&] (FunctionThread& self)
    {
        // copy belongs to the lambda itself, so reading it after the sleep shows whether the
        // lambda's captures are still alive.
        callOnMessageThreadBlocking ([&, copy = captured]
        {
            self.signalThreadShouldExit();        // the waiter gives up now...
            juce::Thread::sleep (200);              // ...while this still runs
            EXPECT_EQ (copy, "kept alive by the callback");
            workFinished = true;
        });

        // Read straight after the call returns: it is true only if the waiter stayed for the
        // remaining 200 ms despite having been told to stop.
        finishedBeforeReturn = workFinished.load();
    });

    thread.startThread();
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return thread.finished.load(); }, 10000));
    EXPECT_TRUE (workFinished.load());
    EXPECT_TRUE (finishedBeforeReturn.load()) << "the waiter freed the callback while it ran";
}

//==============================================================================
TEST (AsyncFunctionCaller, DueFunctionsRunOnceEachInIdOrder)
{
    AsyncFunctionCaller caller;
    juce::StringArray calls;
    caller.addFunction (7, [&] { calls.add ("7"); });
    caller.addFunction (2, [&] { calls.add ("2"); });
    caller.addFunction (5, [&] { calls.add ("5"); });

    // 7 is marked twice and ahead of 2, yet the result is "2,7": one run each, lowest id first. 5
    // is registered but never marked, so it stays out.
    caller.updateAsync (7);
    caller.updateAsync (2);
    caller.updateAsync (7);
    caller.updateAsync (42);    // unknown: nothing

    // Marking alone runs nothing, even on the message thread.
    EXPECT_TRUE (calls.isEmpty());
    EXPECT_TRUE (fervaline_test::deliverPendingMessages());
    EXPECT_EQ (calls.joinIntoString (","), "2,7");

    fervaline_test::pumpFor (50);       // fixed: nothing more may run
    EXPECT_EQ (calls.joinIntoString (","), "2,7") << "ran again without being marked";
}

TEST (AsyncFunctionCaller, UnknownIdPostsNothing)
{
    AsyncFunctionCaller caller;
    int runs = 0;
    caller.addFunction (1, [&] { ++runs; });
    caller.updateAsync (3);
    // This runs marked functions without a pump, as the next test shows, so zero runs means that
    // id 3 did not set off function 1.
    caller.handleUpdateNowIfNeeded();
    EXPECT_EQ (runs, 0);
}

TEST (AsyncFunctionCaller, FunctionThatMarksItselfRunsAgainNextTime)
{
    AsyncFunctionCaller caller;
    int runs = 0;
    // Runs 1 and 2 mark the function again; on run 3 the test 3 < 3 fails and the chain ends.
    caller.addFunction (1, [&] { if (++runs < 3) caller.updateAsync (1); });

    caller.updateAsync (1);
    caller.handleUpdateNowIfNeeded();
    // A mark made during a run waits for the next delivery. If it were handled in the same pass,
    // runs would already be 3 here.
    EXPECT_EQ (runs, 1);

    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return runs == 3; }, 2000));
    fervaline_test::pumpFor (50);       // fixed: no fourth run may come
    EXPECT_EQ (runs, 3);
}

TEST (AsyncFunctionCaller, MarksFromOtherThreadsCoalesce)
{
    AsyncFunctionCaller caller;
    std::atomic<int> runs { 0 };
    caller.addFunction (1, [&] { ++runs; });

    std::vector<std::thread> threads;

    for (int i = 0; i < 4; ++i)
        threads.emplace_back ([&] { for (int n = 0; n < 100; ++n) caller.updateAsync (1); });

    // Joining without pumping holds back delivery until all 4 x 100 = 400 marks are in. If
    // messages were pumped meanwhile, more than one run would be legitimate.
    for (auto& t : threads)
        t.join();

    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return runs.load() > 0; }));
    fervaline_test::pumpFor (50);       // fixed: no second run may come
    EXPECT_EQ (runs.load(), 1);
}

TEST (AsyncFunctionCaller, DestroyedCallerRunsNothing)
{
    // Declared outside the block so that a late call would still have a live counter to increment.
    int runs = 0;

    {
        AsyncFunctionCaller caller;
        caller.addFunction (1, [&] { ++runs; });
        caller.updateAsync (1);
    }

    fervaline_test::pumpFor (50);       // fixed: nothing may run
    EXPECT_EQ (runs, 0);
}

} // namespace
