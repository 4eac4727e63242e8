/*
 * Tests a lock on a file that is taken on construction, waiting up to a given number of
 * milliseconds, and let go on destruction. One test competes for it with a separate process; the
 * other offers paths that the lock must refuse. Both work in a temporary folder of their own.
 */
#include <fervaline_engine/playback/devices/fervaline_JackClientOpeningLock.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace fervaline_engine;

namespace
{
    // createTempFile only picks an unused name, so the constructor makes the folder. Declare it
    // before any lock in a test: it is then destroyed last, after the locks inside it are
    // released.
    struct ScratchFolder
    {
        ScratchFolder()   { folder.createDirectory(); }
        ~ScratchFolder()  { folder.deleteRecursively(); }

        juce::File folder = juce::File::createTempFile ("jack-lock");
    };
}

TEST (JackClientOpeningLock, AnotherProgramHoldingTheLockMakesAnOpeningWaitItsTurn)
{
    ScratchFolder scratch;
    auto lockFile = scratch.folder.getChildFile ("clients.lock");

    {
        // The control: a free lock is taken with no waiting. The block releases it before the
        // other process asks for it.
        const JackClientOpeningLock first (lockFile, 0);
        ASSERT_TRUE (first.isHeld());
    }

    // Another process (util-linux's flock) holds it for two seconds.
    juce::ChildProcess holder;
    ASSERT_TRUE (holder.start (juce::StringArray { "flock", "-x", lockFile.getFullPathName(), "sh", "-c", "echo held; sleep 2" }));

    char line[8] {};
    // Blocks until "held" arrives. flock starts the shell only once it has the lock, so this
    // output proves that the lock is taken.
    ASSERT_GT (holder.readProcessOutput (line, 5), 0);

    const auto start = juce::Time::getMillisecondCounterHiRes();
    {
        const JackClientOpeningLock waiting (lockFile, 200);
        EXPECT_FALSE (waiting.isHeld());
    }
    // The 200 ms wait ends well inside the two-second hold; 10 ms are allowed for timer
    // inaccuracy.
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - start, 190.0);

    ASSERT_TRUE (holder.waitForProcessToFinish (20000));

    // The holder's end lets the lock go.
    const JackClientOpeningLock after (lockFile, 5000);
    EXPECT_TRUE (after.isHeld());
}

TEST (JackClientOpeningLock, AFileThatIsNotTheUsersOwnIsNeverWaitedOn)
{
    ScratchFolder scratch;
    auto target = scratch.folder.getChildFile ("target");

    struct Case
    {
        const char* name;
        // Deferred, so each path is made only when its case runs.
        std::function<juce::File()> make;
    };

    std::vector<Case> cases {
        { "a symbolic link", [&]
          {
              auto link = scratch.folder.getChildFile ("link.lock");
              // The target is never created, so the link dangles; opening through it with a create
              // flag would make the target.
              EXPECT_EQ (symlink (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
              return link;
          } },
        { "a folder", [&]
          {
              auto folder = scratch.folder.getChildFile ("folder.lock");
              folder.createDirectory();
              return folder;
          } },
    };

    // Only root can give a file away.
    if (geteuid() == 0)
        cases.push_back ({ "another user's file", [&]
                           {
                               auto file = scratch.folder.getChildFile ("theirs.lock");
                               file.create();
                               EXPECT_EQ (chown (file.getFullPathName().toRawUTF8(), 12345, 12345), 0);
                               return file;
                           } });

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Nobody else holds these paths, so a lock that is not held means the file itself was
        // refused.
        const JackClientOpeningLock lock (c.make(), 0);
        EXPECT_FALSE (lock.isHeld());
    }

    // The link was not followed to make its target.
    EXPECT_FALSE (target.exists());
}
