/*
 * Checks the lookup that maps a path to the SharedFile currently alive for it. Lookups return
 * counted references while the manager's own entry is not counted, so a file drops out as soon as
 * its last owner lets go. The tests cover lookup by path, delivery of change notices to listeners,
 * and lookups on several threads racing the last release on another.
 */
#include <gtest/gtest.h>
#include <fervaline_engine/audio_files/fervaline_SharedFileManager.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace fervaline_engine;

TEST (SharedFileManager, FindsLiveSharedFilesByPath)
{
    auto* manager = SharedFileManager::getInstance();
    ASSERT_NE (manager, nullptr);
    EXPECT_EQ (SharedFileManager::getInstance(), manager);

    juce::File path ("/tmp/fervaline_shared_test.fervalineedit");
    EXPECT_EQ (manager->getSharedFile (path), nullptr);

    {
        SharedFile::Ptr owner = new SharedFile (path);
        auto found = manager->getSharedFile (path);
        EXPECT_EQ (found.get(), owner.get());
        // The two references are owner and found. If the manager's entry counted as a third, the
        // file would outlive this scope and the lookup after it would still succeed.
        EXPECT_EQ (owner->getReferenceCount(), 2);
        // This path differs only in letter case and must count as another file, which suits
        // platforms where juce::File compares names case-sensitively, such as Linux.
        EXPECT_EQ (manager->getSharedFile (juce::File ("/tmp/FERVALINE_SHARED_TEST.fervalineedit")), nullptr);
    }

    EXPECT_EQ (manager->getSharedFile (path), nullptr);
}

TEST (SharedFileManager, TellsListenersOfAChange)
{
    struct Counter  : SharedFile::Listener
    {
        void sharedFileChanged (SharedFile&) override   { ++count; }
        int count = 0;
    };

    SharedFile::Ptr f = new SharedFile (juce::File ("/tmp/x.fervalineedit"));
    Counter a, b;
    f->addListener (&a);
    f->addListener (&b);
    f->notifyContentChanged();
    f->removeListener (&b);
    f->notifyContentChanged();

    EXPECT_EQ (a.count, 2);
    EXPECT_EQ (b.count, 1);
}

// A lookup on one thread must never hand out a file whose last owner is deleting it on another.
TEST (SharedFileManager, LookupsRacingTheLastReleaseNeverGetADyingFile)
{
    auto* manager = SharedFileManager::getInstance();
    ASSERT_NE (manager, nullptr);

    const juce::File path ("/tmp/fervaline_shared_race.fervalineedit");
    constexpr int numFinders = 3;
    std::atomic<bool> stop { false };
    std::atomic<int> started { 0 }, found { 0 }, wrong { 0 };
    std::vector<std::thread> finders;

    for (int i = 0; i < numFinders; ++i)
        finders.emplace_back ([&]
        {
            ++started;

            while (! stop)
            {
                // Null is a normal answer in the gap between two owners and counts as neither
                // found nor wrong.
                if (auto f = manager->getSharedFile (path))
                {
                    // A freed file shows itself here or when this reference is dropped.
                    if (f->getFile() == path && f->getReferenceCount() > 0)
                        ++found;
                    else
                        ++wrong;
                }
            }
        });

    // Waits until each finder is running, so that even the first release meets competing lookups.
    while (started < numFinders)
        std::this_thread::yield();

    for (auto end = juce::Time::getMillisecondCounter() + 1500; juce::Time::getMillisecondCounter() < end;)
    {
        SharedFile::Ptr owner = new SharedFile (path);

        // Long enough for the finders to see it; then the release races their lookups.
        for (int spin = 0; spin < 200 && owner->getReferenceCount() == 1; ++spin)
            std::this_thread::yield();

        // If a finder holds a reference at this moment, the file is deleted later on that finder's
        // thread; otherwise it is deleted here while lookups continue.
        owner = nullptr;
    }

    stop = true;

    for (auto& t : finders)
        t.join();

    EXPECT_EQ (manager->getSharedFile (path), nullptr);
    EXPECT_EQ (wrong.load(), 0);
    // Without a single hit the race was never exercised, and a zero in wrong would prove nothing.
    EXPECT_GT (found.load(), 0);
}
