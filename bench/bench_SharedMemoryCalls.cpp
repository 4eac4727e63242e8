#include <benchmark/benchmark.h>
#include <fervaline_engine/plugins/vst/fervaline_SharedMemoryManager.h>

#include <condition_variable>
#include <mutex>
#include <thread>

// One call's round trip through the segment's queue (post, a call thread of the other side runs
// it, the caller wakes), against the plainest hand-over there is: one waiting thread handed a
// request through a mutex and condition variable and answering through another. The peer
// side's manager lives in this process, so that the bench measures the queue, not a second
// program's start; both sides go through the same interprocess objects a child would.

namespace fe = fervaline_engine;

namespace
{
    struct NoHandler  : public fe::MasterSharedMemoryManager::CallHandler
    {
        void parameterChanged (juce::int64, int, float) override {}
        bool getPlayHeadPosition (juce::int64, fe::SharedMemoryManager::PoolBlock&) override    { return false; }
        juce::int64 getTempoAt (juce::int64, juce::int64) override                              { return 0; }
        int getAutomationState (juce::int64) override                                           { return 0; }
        juce::Rectangle<int> getWindowBounds (juce::int64) override                             { return {}; }
        void setWindowBounds (juce::int64, juce::Rectangle<int>) override {}
        void closeWindow (juce::int64) override {}
        bool keyPressed (juce::int64, int, int, juce::juce_wchar) override                      { return false; }
        bool keyStateChanged (bool) override                                                    { return false; }
        bool isEditShowing (juce::int64) override                                               { return false; }
        void setWindowLocked (juce::int64, bool) override {}
        bool isWindowLocked (juce::int64) override                                              { return false; }
    };

    struct AnsweringChild  : public fe::FervalineArgsSharedMemoryManager
    {
        explicit AnsweringChild (const juce::String& name)  : FervalineArgsSharedMemoryManager (Role::slave, name)
        {
            startCallThreads();
        }

        ~AnsweringChild() override  { deleteCallThreads(); }

        bool handleCall (fe::FervalineArgs& r) override
        {
            r.set<juce::int32> (8, (juce::int32) r.getPluginID() + 1);
            return true;
        }
    };
}

static void callThroughSharedMemory (benchmark::State& state)
{
    NoHandler handler;
    fe::MasterSharedMemoryManager master (handler);
    AnsweringChild child (master.getSegmentName());
    juce::int64 id = 0;

    for (auto _ : state)
    {
        fe::FervalineArgs record;
        record.opcode = (juce::int32) fe::MasterCallOpcode::getLatencySamples;
        record.flag = fe::FervalineArgs::runOnCallThread;
        record.setPluginID (++id);

        // An audio-thread caller gives a block's length; the bench gives more, so that a loaded
        // machine's late wake-up is measured rather than dropped.
        if (! master.postToCallQueue (record, 1000.0) || record.get<juce::int32> (8) != (juce::int32) id + 1)
            state.SkipWithError ("the call was not answered");
    }
}

BENCHMARK (callThroughSharedMemory)->UseRealTime();

static void handOverThroughConditionVariable (benchmark::State& state)
{
    std::mutex lock;
    std::condition_variable requested, answered;
    juce::int64 request = 0, answer = 0;
    bool quit = false;

    std::thread server ([&]
    {
        std::unique_lock<std::mutex> l (lock);

        for (;;)
        {
            requested.wait (l, [&] { return quit || request != 0; });

            if (quit)
                return;

            answer = request + 1;
            request = 0;
            answered.notify_one();
        }
    });

    juce::int64 id = 0;

    for (auto _ : state)
    {
        std::unique_lock<std::mutex> l (lock);
        request = ++id;
        answer = 0;
        requested.notify_one();
        answered.wait (l, [&] { return answer != 0; });
        benchmark::DoNotOptimize (answer);
    }

    {
        const std::lock_guard<std::mutex> l (lock);
        quit = true;
    }

    requested.notify_one();
    server.join();
}

BENCHMARK (handOverThroughConditionVariable)->UseRealTime();

BENCHMARK_MAIN();
