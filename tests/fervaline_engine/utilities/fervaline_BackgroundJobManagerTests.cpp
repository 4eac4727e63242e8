#include <fervaline_engine/utilities/fervaline_BackgroundJobManager.h>
#include <fervaline_engine/utilities/fervaline_ElapsedTime.h>
#include <fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h>

#include <support/fervaline_TestSupport.h>

#include <atomic>

using namespace fervaline_engine;

namespace
{

//==============================================================================
/** A job whose progress the test sets; it runs until released (or stopped, unless stubborn). */
struct TestJob  : public ThreadPoolJobWithProgress
{
    explicit TestJob (float initialProgress = 0.0f, const juce::String& name = "test job")
        : ThreadPoolJobWithProgress (name), progress (initialProgress) {}

    float getProgress() override    { return progress; }

    JobStatus runJob() override
    {
        started = true;
        auto end = juce::Time::getMillisecondCounter() + (juce::uint32) stubbornMs;

        while (! released && (stubbornMs > 0 ? juce::Time::getMillisecondCounter() < end : ! shouldExit()))
            juce::Thread::sleep (2);

        return jobHasFinished;
    }

    std::atomic<float> progress;
    std::atomic<bool> released { false }, started { false };
    int stubbornMs = 0;     // > 0: ignores stop requests for this long
};

struct CountingJobListener  : public BackgroundJobManager::Listener
{
    CountingJobListener (juce::StringArray& log, juce::String n)  : calls (log), name (std::move (n)) {}
    void backgroundJobsChanged() override   { ++count; calls.add (name); }

    juce::StringArray& calls;
    juce::String name;
    int count = 0;
};

//==============================================================================
class BackgroundJobManagerTest  : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Polls are driven by hand here: no timer until a test asks for one.
        services.setApplicationInitialising (true);
        previous = ApplicationServices::setInstance (&services);
    }

    void TearDown() override
    {
        manager = nullptr;
        ApplicationServices::setInstance (previous);
    }

    HeadlessApplicationServices services;
    ApplicationServices* previous = nullptr;
    std::unique_ptr<BackgroundJobManager> manager = std::make_unique<BackgroundJobManager>();
};

TEST_F (BackgroundJobManagerTest, RisingProgressMovesHalfWayAndFallingIsShownAtOnce)
{
    TestJob first (0.4f);
    manager->addJobInfo (&first);
    EXPECT_FLOAT_EQ (manager->getTotalProgress(), 1.0f);

    manager->timerCallback();
    EXPECT_FLOAT_EQ (manager->getTotalProgress(), 0.4f);

    first.progress = 0.6f;

    for (auto expected : { 0.5f, 0.55f, 0.575f })
    {
        manager->timerCallback();
        EXPECT_FLOAT_EQ (manager->getTotalProgress(), expected);
    }

    first.progress = 0.8f;
    manager->timerCallback();   // rising: half-way to 0.8
    first.progress = 0.8f;

    TestJob second (0.0f);
    manager->addJobInfo (&second);
    manager->timerCallback();
    EXPECT_FLOAT_EQ (manager->getTotalProgress(), 0.4f) << "a new job at 0 drops the figure to the average at once";

    manager->removeJob (&first);
    manager->removeJob (&second);
}

TEST_F (BackgroundJobManagerTest, EmptyListGivesFullProgressAndStopsThePoll)
{
    TestJob job (0.2f);
    manager->addJobInfo (&job);
    manager->startTimerIfNeeded();
    manager->timerCallback();
    EXPECT_TRUE (manager->isTimerRunning());

    // The figure glides up to full after the last job goes, then the poll stops.
    manager->removeJob (&job);
    manager->timerCallback();
    EXPECT_FLOAT_EQ (manager->getTotalProgress(), 0.6f);

    for (int i = 0; i < 40 && manager->isTimerRunning(); ++i)
        manager->timerCallback();

    EXPECT_EQ (manager->getTotalProgress(), 1.0f);
    EXPECT_FALSE (manager->isTimerRunning());

    // With nothing listed from the start, one poll gives full progress and stops.
    BackgroundJobManager fresh;
    fresh.startTimer (40);
    fresh.timerCallback();
    EXPECT_EQ (fresh.getTotalProgress(), 1.0f);
    EXPECT_FALSE (fresh.isTimerRunning());
}

TEST_F (BackgroundJobManagerTest, NoPollStartsBeforeStartUpHasFinished)
{
    TestJob job (0.2f);
    manager->addJobInfo (&job);
    EXPECT_FALSE (manager->isTimerRunning());

    manager->startTimerIfNeeded();      // the end of start-up
    EXPECT_TRUE (manager->isTimerRunning());
    manager->removeJob (&job);
    manager->stopTimer();

    services.setApplicationInitialising (false);
    manager->startTimerIfNeeded();
    EXPECT_FALSE (manager->isTimerRunning()) << "nothing listed, nothing to poll";

    TestJob later (0.2f);
    manager->addJobInfo (&later);
    EXPECT_TRUE (manager->isTimerRunning());

    // The poll follows the job from the message loop and stops once it is gone.
    later.progress = 1.0f;
    manager->removeJob (&later);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return ! manager->isTimerRunning(); }, 2000));
    EXPECT_FLOAT_EQ (manager->getTotalProgress(), 1.0f);
}

TEST_F (BackgroundJobManagerTest, ListingRecordsTheJobAndNumbersIt)
{
    TestJob a (0.25f, "first"), b (0.5f, "second");
    manager->addJobInfo (&a);
    manager->addJobInfo (&b);

    auto infos = manager->getJobInfos();
    ASSERT_EQ (infos.size(), 2u);
    EXPECT_EQ (infos[0].name, "first");
    EXPECT_FLOAT_EQ (infos[0].progress, 0.25f);
    EXPECT_EQ (infos[0].index, 1);
    EXPECT_EQ (infos[1].index, 2);
    EXPECT_FALSE (infos[1].canCancel);

    EXPECT_EQ (BackgroundJobManager::getNextIndex (16777214), 16777215);
    EXPECT_EQ (BackgroundJobManager::getNextIndex (16777215), 0);

    manager->removeJob (&a);
    manager->removeJob (&b);
    manager->removeJob (&b);    // not listed: harmless
    EXPECT_TRUE (manager->getJobInfos().empty());
}

TEST_F (BackgroundJobManagerTest, DestroyedJobLeavesTheListAndListenersAreToldOnce)
{
    juce::StringArray calls;
    CountingJobListener first (calls, "first"), second (calls, "second");
    manager->addListener (&first);
    manager->addListener (&second);

    auto* job = new TestJob();
    manager->addJob (job, false);
    job->released = true;
    ASSERT_TRUE (manager->getPool().waitForJobToFinish (job, 5000));
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());     // the notice of the new job
    calls.clear();
    first.count = 0;

    job->setName ("renamed");
    EXPECT_EQ (manager->getJobInfos()[0].name, "renamed");
    delete job;

    EXPECT_TRUE (manager->getJobInfos().empty());
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return first.count > 0; }, 2000));
    fervaline_test::pumpFor (30);      // fixed: no second notice may come
    EXPECT_EQ (first.count, 1) << "the rename and the removal coalesce into one notice";
    EXPECT_EQ (calls.joinIntoString (","), "second,first") << "last registered is told first";

    manager->removeListener (&first);
    manager->removeListener (&second);
}

TEST_F (BackgroundJobManagerTest, PoolDeletesFinishedJobsAndTheyLeaveTheList)
{
    for (int i = 0; i < 20; ++i)
    {
        auto* job = new TestJob();
        job->released = true;
        manager->addJob (job, true);
    }

    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return manager->getJobInfos().empty(); }, 10000));
    EXPECT_EQ (manager->getPool().getNumThreads(), 8);

    manager->addJob (nullptr, true);    // ignored
    EXPECT_TRUE (manager->getJobInfos().empty());
}

TEST_F (BackgroundJobManagerTest, ShutDownIsBoundedAndLateJobsDoNotTouchTheManager)
{
    manager = std::make_unique<BackgroundJobManager> (BackgroundJobManager::ShutdownLimits { 100, 100, 100 });

    TestJob stubborn;
    stubborn.stubbornMs = 400;
    manager->addJob (&stubborn, false);

    TestJob waiting;    // never starts if all threads were busy; here it simply stops
    manager->addJob (&waiting, false);

    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return stubborn.started.load(); }, 5000));

    auto start = juce::Time::getMillisecondCounter();
    manager = nullptr;
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 6000u);

    EXPECT_EQ (stubborn.getManager(), nullptr);
    EXPECT_EQ (waiting.getManager(), nullptr);
    stubborn.setName ("after the manager");     // must not reach the deleted manager
}

TEST_F (BackgroundJobManagerTest, StopAllJobsRemovesJobsThatHaveNotStarted)
{
    for (int i = 0; i < 12; ++i)
    {
        auto* job = new TestJob();
        manager->addJob (job, true);    // 8 run and wait for a stop, 4 queue
    }

    EXPECT_TRUE (manager->stopAllJobs (5000));

    // The pool thread deletes a finished job just after it leaves the pool.
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return manager->getJobInfos().empty(); }, 2000));
    EXPECT_EQ (manager->getPool().getNumJobs(), 0);
}

TEST_F (BackgroundJobManagerTest, PollingWhileThePoolDeletesJobsIsSafe)
{
    /** Its progress lives on the heap and is freed by its destructor. */
    struct HeapJob  : public ThreadPoolJobWithProgress
    {
        HeapJob()  : ThreadPoolJobWithProgress ("heap") {}
        ~HeapJob() override                 { removeFromManager(); progress.reset(); }
        float getProgress() override        { return *progress; }
        JobStatus runJob() override         { *progress = 0.5f; juce::Thread::sleep (1); return jobHasFinished; }

        std::unique_ptr<float> progress = std::make_unique<float> (0.0f);
    };

    for (int i = 0; i < 200; ++i)
        manager->addJob (new HeapJob(), true);

    auto end = juce::Time::getMillisecondCounter() + 10000;

    while (! manager->getJobInfos().empty() && juce::Time::getMillisecondCounter() < end)
        manager->timerCallback();

    EXPECT_TRUE (manager->getJobInfos().empty());
}

// Most jobs leave the list only in the base's destructor, after their own has run: a poll in
// between must not abort the program on the pure function of a half-destroyed job.
TEST_F (BackgroundJobManagerTest, APollWhileAJobIsBeingDeletedNeverAbortsTheProgram)
{
    /** Takes its time to go once the job's own destructor has run: the window is as wide as a
        pool thread held up there on a busy machine. */
    struct SlowToGoBase  : public ThreadPoolJobWithProgress
    {
        SlowToGoBase()  : ThreadPoolJobWithProgress ("slow to go") {}
        ~SlowToGoBase() override            { juce::Thread::sleep (20); }
    };

    struct PlainJob  : public SlowToGoBase
    {
        float getProgress() override        { return 0.5f; }
        JobStatus runJob() override         { return jobHasFinished; }
    };

    for (int i = 0; i < 10; ++i)
        manager->addJob (new PlainJob(), true);

    auto end = juce::Time::getMillisecondCounter() + 10000;
    int numPolls = 0;

    while (! manager->getJobInfos().empty() && juce::Time::getMillisecondCounter() < end)
    {
        manager->timerCallback();
        ++numPolls;
    }

    EXPECT_TRUE (manager->getJobInfos().empty());
    EXPECT_GT (numPolls, 10) << "the poll did not run while the jobs went";
}

TEST (ElapsedTime, DescribesTheDuration)
{
    ElapsedTime elapsed;
    elapsed.start = juce::Time::getCurrentTime() - juce::RelativeTime::seconds (90);
    EXPECT_GE (elapsed.getElapsedTime().inSeconds(), 90.0);
    EXPECT_TRUE (elapsed.getElapsedDescription().contains ("min")) << elapsed.getElapsedDescription();
    EXPECT_EQ (juce::RelativeTime().getDescription ("0"), "0");
}

} // namespace
