#include <gtest/gtest.h>
#include <fervaline_engine/audio_files/fervaline_SharedFileManager.h>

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
        EXPECT_EQ (owner->getReferenceCount(), 2);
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
