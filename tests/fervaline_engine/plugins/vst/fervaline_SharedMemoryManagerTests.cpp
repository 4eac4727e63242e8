#include <fervaline_engine/plugins/vst/fervaline_PluginLogFile.h>
#include <fervaline_engine/plugins/vst/fervaline_SharedMemoryManager.h>
#include <fervaline_engine/utilities/fervaline_TempFolderHolder.h>

#include <support/fervaline_KillIfRunning.h>
#include <support/fervaline_TestSupport.h>

#include <boost/interprocess/shared_memory_object.hpp>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>
#include <unistd.h>

namespace fe = fervaline_engine;

namespace
{
using Role = fe::SharedMemoryManager::Role;
using Manager = fe::FervalineArgsSharedMemoryManager;

juce::File getSegmentFile (const juce::String& name)
{
    return juce::File ("/dev/shm/" + name);
}

juce::int64 steadyMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds> (steady_clock::now().time_since_epoch()).count();
}

/** A pid that no process has now. */
pid_t findDeadProcessID (int skip = 0)
{
    for (pid_t pid = 4000000; pid > 1000; --pid)
        if (::kill (pid, 0) != 0 && errno == ESRCH && skip-- == 0)
            return pid;

    return 0;
}

fe::FervalineArgs makeRecord (int opcode, int flag, juce::int64 pluginID)
{
    fe::FervalineArgs r;
    r.opcode = opcode;
    r.flag = flag;
    r.setPluginID (pluginID);
    return r;
}

juce::String toHex (const fe::FervalineArgs& r)
{
    return juce::String::toHexString (r.arguments, (int) sizeof (r.arguments), 0);
}

//==============================================================================
/** Answers the child's calls with fixed values and notes what it was asked, and on which thread. */
struct RecordingHandler  : public fe::MasterSharedMemoryManager::CallHandler
{
    void parameterChanged (juce::int64 id, int index, float value) override
    {
        const juce::ScopedLock sl (lock);
        calls.add ("parameterChanged " + juce::String (id) + " " + juce::String (index) + " " + juce::String (value) + where());
    }

    bool getPlayHeadPosition (juce::int64 id, fe::SharedMemoryManager::PoolBlock& block) override
    {
        note ("getPlayHeadPosition", id);

        if (block.getData() != nullptr && block.capacity >= 4)
            std::memcpy (block.getData(), "POS!", 4);

        return true;
    }

    juce::int64 getTempoAt (juce::int64 id, juce::int64) override                  { note ("getTempoAt", id); return 120; }
    int getAutomationState (juce::int64 id) override                                { note ("getAutomationState", id); return 77; }
    juce::Rectangle<int> getWindowBounds (juce::int64 id) override                  { note ("getWindowBounds", id); return { 1, 2, 3, 4 }; }
    void setWindowBounds (juce::int64 id, juce::Rectangle<int>) override            { note ("setWindowBounds", id); }
    void closeWindow (juce::int64 id) override                                      { note ("closeWindow", id); }
    bool keyPressed (juce::int64 id, int, int, juce::juce_wchar) override           { note ("keyPressed", id); return true; }
    bool keyStateChanged (bool) override                                            { note ("keyStateChanged", 0); return true; }
    bool isEditShowing (juce::int64 id) override                                    { note ("isEditShowing", id); return true; }
    void setWindowLocked (juce::int64 id, bool) override                            { note ("setWindowLocked", id); }
    bool isWindowLocked (juce::int64 id) override                                   { note ("isWindowLocked", id); return true; }

    juce::StringArray getCalls()
    {
        const juce::ScopedLock sl (lock);
        return calls;
    }

    static juce::String where()
    {
        return juce::MessageManager::existsAndIsCurrentThread() ? " on message thread" : " on call thread";
    }

    void note (const char* name, juce::int64 id)
    {
        const juce::ScopedLock sl (lock);
        calls.add (juce::String (name) + " " + juce::String (id) + where());
    }

    juce::CriticalSection lock;
    juce::StringArray calls;
};

/** A hosting child in this process: answers opcode 8 with twice the id, and counts its calls. */
struct EchoChild  : public Manager
{
    explicit EchoChild (const juce::String& segmentName)  : Manager (Role::slave, segmentName)   { startCallThreads(); }
    ~EchoChild() override   { deleteCallThreads(); }

    bool handleCall (fe::FervalineArgs& r) override
    {
        ++numCalls;
        r.set<juce::int32> (8, (juce::int32) (r.getPluginID() * 2));
        return true;
    }

    std::atomic<int> numCalls { 0 };
};

/** Another process: tests/helpers/shared_memory_peer in one of its roles. */
class Peer
{
public:
    explicit Peer (juce::StringArray arguments)
    {
        arguments.insert (0, fervaline_test::getHelperProgram ("shared_memory_peer").getFullPathName());
        started = process.start (arguments, juce::ChildProcess::wantStdOut);
    }

    ~Peer()     { fervaline_test::killIfRunning (process); }

    /** Waits (running the message loop) until the peer has ended; its whole output. */
    juce::String finish (int timeoutMs = 30000)
    {
        fervaline_test::pumpUntil ([this] { return ! process.isRunning(); }, timeoutMs);
        output += process.readAllProcessOutput();
        return output;
    }

    /** Reads the output until a line starting with the prefix; that line without the prefix. */
    juce::String readLine (const juce::String& prefix)
    {
        for (;;)
        {
            for (auto& line : juce::StringArray::fromLines (output))
                if (line.startsWith (prefix) && output.contains (line + "\n"))
                    return line.substring (prefix.length());

            // One byte at a time: the toolkit's read waits until it has filled the whole buffer.
            char c = 0;

            if (process.readProcessOutput (&c, 1) <= 0)
                return {};

            output += juce::String::fromUTF8 (&c, 1);
        }
    }

    void kill()
    {
        process.kill();
        process.waitForProcessToFinish (10000);     // reaped: the pid is gone
    }

    bool started = false;
    juce::ChildProcess process;
    juce::String output;
};

/** The fields of a peer's "call" line for one opcode. */
struct CallLine
{
    bool found = false, ok = false;
    juce::String arguments, block;
    juce::int64 at = 0;
};

CallLine findCallLine (const juce::String& output, int opcode, int occurrence = 0)
{
    for (auto& line : juce::StringArray::fromLines (output))
    {
        auto tokens = juce::StringArray::fromTokens (line, " ", {});

        if (tokens[0] == "call" && tokens[1].getIntValue() == opcode && occurrence-- == 0)
            return { true, tokens[3] == "1", tokens[5], tokens[9], tokens[7].getLargeIntValue() };
    }

    return {};
}

//==============================================================================
TEST (SharedMemorySegment, IsNamedForItsUserAndMasterAndOnlyItsUserMayOpenIt)
{
    RecordingHandler handler;
    fe::MasterSharedMemoryManager master (handler);

    EXPECT_EQ (master.getSegmentName(), "SharedMemoryManagerMemory_" + juce::String ((int) ::geteuid())
                                           + "_" + juce::String ((int) ::getpid()));
    ASSERT_TRUE (master.hasSegment());
    EXPECT_EQ (master.getUserCount(), 1);
    EXPECT_FALSE (master.isClosing());
    EXPECT_NE (master.getAudioPool(), nullptr);
    EXPECT_NE (master.getMemoryPool(), nullptr);

    int exitCode = -1;
    const auto mode = fervaline_test::runProgram ({ "/usr/bin/stat", "-c", "%a", getSegmentFile (master.getSegmentName()).getFullPathName() },
                                                  exitCode, 10000);
    EXPECT_EQ (mode.trim(), "600");
}

TEST (SharedMemorySegment, AChildTakesOnlyAMasterSegmentOfItsUserFromItsCommandLine)
{
    const auto own = fe::SharedMemoryManager::getSegmentNameFor ((juce::uint32) ::geteuid(), 4321);
    const auto other = fe::SharedMemoryManager::getSegmentNameFor ((juce::uint32) ::geteuid() + 1, 4321);

    struct Case { juce::String commandLine, expected; };
    const Case cases[] =
    {
        { "--pluginUID:abc " + fe::SharedMemoryManager::getCommandLineArgument (own),    own },
        { fe::SharedMemoryManager::getCommandLineArgument (own) + " --other",              own },
        { fe::SharedMemoryManager::getCommandLineArgument (other),                         {} },
        { "--sharedMemorySegment:jack_db-0",                                               {} },
        { "--sharedMemorySegment:" + own + "x",                                            {} },
        { "--sharedMemorySegment:../" + own,                                               {} },
        { "--pluginUID:abc",                                                               {} },
    };

    for (auto& c : cases)
        EXPECT_EQ (fe::SharedMemoryManager::findSegmentNameOnCommandLine (c.commandLine), c.expected) << c.commandLine;
}

TEST (SharedMemorySegment, CallThreadsEndWhenIdleWithoutAChildAndAreMadeAgainOnRequest)
{
    RecordingHandler handler;
    fe::MasterSharedMemoryManager master (handler);

    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return master.getNumCallThreads() == 0; }, 5000));

    // With a child attached they stay: they have someone to serve.
    EchoChild child (master.getSegmentName());
    EXPECT_EQ (master.getUserCount(), 2);
    master.setNumCallThreads (3);
    fervaline_test::pumpFor (300);
    EXPECT_EQ (master.getNumCallThreads(), 3);
    EXPECT_EQ (child.getNumCallThreads(), 3);

    master.setNumCallThreads (1);
    EXPECT_EQ (master.getNumCallThreads(), 1);
}

TEST (SharedMemorySegment, ManagersThatCannotAttachStayEmpty)
{
    RecordingHandler handler;
    fe::MasterSharedMemoryManager master (handler);
    const auto path = getSegmentFile (master.getSegmentName()).getFullPathName();

    struct Case
    {
        const char* name;
        Role role;
        juce::String segmentName;
        std::function<void()> before, after;
    };

    const Case cases[] =
    {
        { "slave before any master", Role::slave, "SharedMemoryManagerMemory_0_1", {}, {} },
        { "segment of another user", Role::slave, master.getSegmentName(),
          [&] { ASSERT_EQ (::chown (path.toRawUTF8(), 65534, 65534), 0); },
          [&] { ::chown (path.toRawUTF8(), ::geteuid(), ::getegid()); } },
        { "segment others may read", Role::slave, master.getSegmentName(),
          [&] { ASSERT_EQ (::chmod (path.toRawUTF8(), 0644), 0); },
          [&] { ::chmod (path.toRawUTF8(), 0600); } },
        { "master that cannot create its segment", Role::master, "no/such/folder", {}, {} },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        if (c.before)
            c.before();

        {
            Manager m (c.role, c.segmentName);
            EXPECT_FALSE (m.hasSegment());
            EXPECT_FALSE (m.getUserCount().has_value());
            EXPECT_EQ (m.getAudioPool(), nullptr);
            EXPECT_EQ (m.getMemoryPool(), nullptr);
            EXPECT_EQ (m.getNumCallThreads(), 0);
            EXPECT_EQ (m.getNumCallsInProgress(), 0);

            auto record = makeRecord (8, 1, 21);
            EXPECT_FALSE (m.postToCallQueue (record));
            EXPECT_EQ (record.get<juce::int32> (8), 0);
            m.shutDown();
            m.releasePendingCalls();
        }

        if (c.after)
            c.after();

        EXPECT_EQ (master.getUserCount(), 1) << "the refused manager left the segment's count alone";
        EXPECT_FALSE (master.isClosing());
    }

    // Control: the segment itself was fine all along.
    EchoChild child (master.getSegmentName());
    EXPECT_TRUE (child.hasSegment());
}

TEST (SharedMemorySegment, AMasterClearsOnlyWhatItsUsersDeadMastersLeft)
{
    // A master killed outright, and one still running.
    Peer killed ({ "master" }), running ({ "master" });
    ASSERT_TRUE (killed.started && running.started);
    const auto killedName = killed.readLine ("segment ");
    const auto runningName = running.readLine ("segment ");
    ASSERT_TRUE (killedName.isNotEmpty() && runningName.isNotEmpty()) << killed.output << running.output;
    killed.kill();
    ASSERT_TRUE (getSegmentFile (killedName).existsAsFile());

    // Leftovers of dead masters that are not this user's.
    const auto uid = (juce::uint32) ::geteuid();
    const auto otherOwner = fe::SharedMemoryManager::getSegmentNameFor (uid, findDeadProcessID (0));
    const auto otherUser = fe::SharedMemoryManager::getSegmentNameFor (uid + 1, findDeadProcessID (1));

    // Made under a name no master clears and moved into place once they are what they should
    // be: a master of a parallel test must not find them half made.
    for (auto& name : { otherOwner, otherUser })
    {
        const auto draft = name + "_draft";

        {
            boost::interprocess::shared_memory_object object (boost::interprocess::create_only, draft.toRawUTF8(),
                                                              boost::interprocess::read_write,
                                                              boost::interprocess::permissions (0600));
            object.truncate (4096);
        }

        if (name == otherOwner)
            ASSERT_EQ (::chown (getSegmentFile (draft).getFullPathName().toRawUTF8(), 65534, 65534), 0);

        ASSERT_TRUE (getSegmentFile (draft).moveFileTo (getSegmentFile (name)));
    }

    {
        RecordingHandler handler;
        fe::MasterSharedMemoryManager master (handler);
        EXPECT_TRUE (master.hasSegment());

        EXPECT_FALSE (getSegmentFile (killedName).exists()) << "a dead master's segment of this user is removed";
        EXPECT_TRUE (getSegmentFile (runningName).exists()) << "a live master's segment stays";
        EXPECT_TRUE (getSegmentFile (otherOwner).exists()) << "another owner's segment stays";
        EXPECT_TRUE (getSegmentFile (otherUser).exists()) << "another user's name stays";
    }

    running.kill();

    for (auto& name : { otherOwner, otherUser, runningName })
        boost::interprocess::shared_memory_object::remove (name.toRawUTF8());
}

//==============================================================================
TEST (SharedMemoryTeardown, AMasterAloneThatShutsDownLeavesItsSegmentForTheNextMaster)
{
    RecordingHandler handler;
    juce::String name;

    {
        fe::MasterSharedMemoryManager master (handler);
        name = master.getSegmentName();
        master.shutDown();
        EXPECT_EQ (master.getUserCount(), 0);
        EXPECT_TRUE (master.isClosing());
    }

    EXPECT_TRUE (getSegmentFile (name).existsAsFile()) << "the destructor's count of -1 keeps the name";

    {
        fe::MasterSharedMemoryManager next (handler);
        EXPECT_EQ (next.getUserCount(), 1) << "a fresh segment replaced the old one";
        EXPECT_FALSE (next.isClosing());
    }

    EXPECT_FALSE (getSegmentFile (name).exists()) << "alone and deleted without shutDown, the count reaches 0";
}

TEST (SharedMemoryTeardown, AMasterWithAChildInAnotherProcess)
{
    struct Case
    {
        const char* name;
        bool masterShutsDown;
        };

    const Case cases[] =
    {
        { "shutDown, then deleted", true },
        { "deleted without shutDown", false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto stopFile = juce::File::createTempFile ("stop");
        RecordingHandler handler;
        auto master = std::make_unique<fe::MasterSharedMemoryManager> (handler);
        const auto name = master->getSegmentName();

        Peer child ({ "serve", fe::SharedMemoryManager::getCommandLineArgument (name), stopFile.getFullPathName() });
        ASSERT_TRUE (child.started);
        ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return master->getUserCount() == 2; }, 20000)) << child.finish (1000);

        if (c.masterShutsDown)
        {
            master->shutDown();
            EXPECT_EQ (master->getUserCount(), 1);
            EXPECT_EQ (child.readLine ("closing "), "seen") << "the child's threads stopped";
            master.reset();
            EXPECT_FALSE (getSegmentFile (name).exists()) << "the count reached 0: the name is removed while the child still maps it";
        }
        else
        {
            master.reset();
            ASSERT_TRUE (getSegmentFile (name).existsAsFile()) << "nothing is destroyed while the child stays";

            Manager third (Role::slave, name);
            EXPECT_EQ (third.getUserCount(), 2);
            EXPECT_NE (third.getMemoryPool(), nullptr);
            EXPECT_NE (third.getAudioPool(), nullptr);
            third.setNumCallThreads (1);
            EXPECT_EQ (third.getNumCallThreads(), 1) << "the master's queue is still there to serve";
        }

        stopFile.create();
        const auto output = child.finish();
        EXPECT_TRUE (output.contains ("leaving " + juce::String (c.masterShutsDown ? 0 : 1))) << output;
        EXPECT_FALSE (getSegmentFile (name).exists()) << output;
        stopFile.deleteFile();
    }
}

//==============================================================================
TEST (SharedMemoryBlockPool, RefusesTheThirtyThirdBlockAndHandsOutTheReleasedOneWithItsData)
{
    RecordingHandler handler;
    fe::MasterSharedMemoryManager master (handler);
    auto* pool = master.getMemoryPool();
    ASSERT_NE (pool, nullptr);

    juce::Array<fe::SharedMemoryManager::PoolBlock*> held;

    for (int i = 0; i < 32; ++i)
    {
        auto* block = pool->getBlock();
        ASSERT_NE (block, nullptr) << i;
        EXPECT_EQ (block->index, i);
        EXPECT_EQ (block->isFree, 0);
        EXPECT_EQ (pool->findBlock (i), block);
        held.add (block);
    }

    EXPECT_EQ (pool->getBlock(), nullptr) << "all 32 are held";

    auto* fifth = held[5];
    fifth->setSize (100);
    std::memcpy (fifth->getData(), "kept", 5);
    pool->releaseBlock (*fifth);

    auto* again = pool->getBlock();
    EXPECT_EQ (again, fifth);
    EXPECT_EQ (again->index, 5);
    EXPECT_EQ (again->capacity, 100u);
    EXPECT_STREQ ((const char*) again->getData(), "kept");
    EXPECT_EQ (pool->getBlock(), nullptr);

    // The receiving side finds blocks by index only within the pool.
    for (int index : { -1, 32, 1000, std::numeric_limits<int>::min() })
        EXPECT_EQ (pool->findBlock (index), nullptr) << index;
}

TEST (SharedMemoryBlockPool, BlocksGrowBySetSizeAndKeepTheirDataAtSizeZero)
{
    RecordingHandler handler;
    fe::MasterSharedMemoryManager master (handler);
    auto* block = master.getAudioPool()->getBlock();
    ASSERT_NE (block, nullptr);
    EXPECT_EQ (block->getData(), nullptr);

    struct Step { juce::uint32 newSize, capacity, size; bool sameData; };
    const Step steps[] =
    {
        { 100, 100, 100, false },
        { 0,   100, 0,   true },     // the data stay for the next use
        { 60,  100, 60,  true },
        { 200, 200, 200, false },    // grown: the old data are freed, new ones taken
        { 50,  200, 50,  true },
    };

    for (auto& s : steps)
    {
        SCOPED_TRACE (s.newSize);
        auto* before = block->getData();
        block->setSize (s.newSize);
        EXPECT_EQ (block->capacity, s.capacity);
        EXPECT_EQ (block->size, s.size);
        EXPECT_NE (block->getData(), nullptr);

        if (s.sameData)
        {
            EXPECT_EQ (block->getData(), before);
        }
    }
}

TEST (SharedMemorySegment, AFullSegmentRefusesBlocksGrowthAndCalls)
{
    RecordingHandler handler;
    fe::MasterSharedMemoryManager master (handler);
    auto* allocator = master.getAllocator();
    auto* pool = master.getMemoryPool();
    ASSERT_TRUE (allocator != nullptr && pool != nullptr);

    auto* heldBefore = pool->getBlock();
    ASSERT_NE (heldBefore, nullptr);

    std::vector<void*> filler;

    for (size_t chunk = 1 << 20; chunk >= 8; chunk /= 2)
        while (auto* p = allocator->allocate (chunk))
            filler.push_back (p);

    ASSERT_FALSE (filler.empty());

    EXPECT_EQ (pool->getBlock(), nullptr) << "a new block needs room";
    heldBefore->setSize (4096);
    EXPECT_EQ (heldBefore->capacity, 0u);
    EXPECT_EQ (heldBefore->size, 0u);
    EXPECT_EQ (heldBefore->getData(), nullptr);

    auto record = makeRecord (8, 1, 3);
    EXPECT_FALSE (master.postToCallQueue (record, 1000.0)) << "no room for a call slot";

    for (auto* p : filler)
        allocator->deallocate (p);

    // Control: with room again, the same requests succeed.
    EXPECT_NE (pool->getBlock(), nullptr);
    heldBefore->setSize (4096);
    EXPECT_EQ (heldBefore->capacity, 4096u);
}

//==============================================================================
TEST (SharedMemoryCalls, RoundTripBothWaysWithAChildProcess)
{
    RecordingHandler handler;
    fe::MasterSharedMemoryManager master (handler);
    auto stopFile = juce::File::createTempFile ("stop");

    {
        Peer server ({ "serve", fe::SharedMemoryManager::getCommandLineArgument (master.getSegmentName()), stopFile.getFullPathName() });
        ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return master.getUserCount() == 2; }, 20000)) << server.finish (1000);

        auto record = makeRecord ((int) fe::MasterCallOpcode::getTotalNumInputChannels, 1, 21);
        EXPECT_TRUE (master.postToCallQueue (record, 20000.0));
        EXPECT_EQ (record.get<juce::int32> (8), 42) << "the child's answer";
        EXPECT_EQ (record.getPluginID(), 21);

        stopFile.create();
        server.finish();
    }

    // The child's calls of the main process, one peer run: each call written as op:flag:id:int8:float12[:block].
    Peer caller ({ "call", fe::SharedMemoryManager::getCommandLineArgument (master.getSegmentName()),
                   "38:1:5:7:0.25",         // parameterChanged on the call thread
                   "41:0:6:0:0",            // flag 0: on the message thread
                   "40:1:6:0:0",
                   "49:1:6:0:0",
                   "39:1:6:0:0:block",      // the play head into a block of the child's
                   "39:1:6:32:0",           // no such block: nothing asked, results left alone
                   "39:1:6:-1:0",
                   "42:1:6:1234:0.5", "45:0:6:1234:0.5", "48:1:6:1234:0.5",
                   "57:1:6:1234:0.5", "-1:1:6:1234:0.5" });
    ASSERT_TRUE (caller.started);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return master.getUserCount() == 2 || ! caller.process.isRunning(); }, 20000));
    master.setNumCallThreads (3);   // they ended while nobody was attached
    const auto output = caller.finish();

    const auto calls = handler.getCalls();
    EXPECT_TRUE (calls.contains ("parameterChanged 5 7 0.25 on call thread")) << calls.joinIntoString ("\n");
    EXPECT_TRUE (calls.contains ("getAutomationState 6 on message thread")) << calls.joinIntoString ("\n");
    EXPECT_EQ (calls.size(), 5) << calls.joinIntoString ("\n");

    fe::FervalineArgs expected;
    expected.setPluginID (6);
    expected.set<juce::int32> (8, 77);
    EXPECT_EQ (findCallLine (output, 41).arguments, toHex (expected)) << output;

    expected = {};
    expected.setPluginID (6);
    expected.set<juce::int64> (16, 120);
    EXPECT_EQ (findCallLine (output, 40).arguments, toHex (expected)) << output;

    expected = {};
    expected.setPluginID (6);
    for (int i = 0; i < 4; ++i)
        expected.set<juce::int32> (8 + 4 * i, i + 1);
    EXPECT_EQ (findCallLine (output, 49).arguments, toHex (expected)) << output;

    const auto withBlock = findCallLine (output, 39, 0);
    EXPECT_TRUE (withBlock.ok);
    EXPECT_EQ (withBlock.block, juce::String::toHexString ("POS!\0\0\0\0", 8, 0)) << output;

    for (int occurrence : { 1, 2 })
    {
        const auto line = findCallLine (output, 39, occurrence);
        EXPECT_TRUE (line.ok);
        EXPECT_EQ (line.arguments.substring (24, 32), "00000000") << "+12 left alone: " << output;
    }

    // Reserved and unknown opcodes come back as posted.
    expected = {};
    expected.setPluginID (6);
    expected.set<juce::int32> (8, 1234);
    expected.set<float> (12, 0.5f);

    for (int opcode : { 42, 45, 48, 57, -1 })
    {
        const auto line = findCallLine (output, opcode);
        EXPECT_TRUE (line.found && line.ok) << opcode << "\n" << output;
        EXPECT_EQ (line.arguments, toHex (expected)) << opcode;
    }

    stopFile.deleteFile();
}

TEST (SharedMemoryCalls, TheFiftyFirstSimultaneousCallStillRuns)
{
    RecordingHandler handler;
    fe::MasterSharedMemoryManager master (handler);

    constexpr int numCalls = 51;
    std::atomic<int> numAnsweredRight { 0 }, numTrue { 0 };
    std::vector<std::thread> callers;

    for (int i = 0; i < numCalls; ++i)
    {
        callers.emplace_back ([&, i]
        {
            auto record = makeRecord ((int) fe::MasterCallOpcode::getTotalNumInputChannels, 1, 100 + i);

            if (master.postToCallQueue (record, 60000.0))
                ++numTrue;

            if (record.get<juce::int32> (8) == 2 * (100 + i))
                ++numAnsweredRight;
        });
    }

    // Nobody serves yet: every call waits, and 50 of them are counted.
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return master.getNumCallsInProgress() == 50; }, 10000))
        << master.getNumCallsInProgress();

    auto stopFile = juce::File::createTempFile ("stop");
    Peer server ({ "serve", fe::SharedMemoryManager::getCommandLineArgument (master.getSegmentName()), stopFile.getFullPathName() });

    for (auto& t : callers)
        t.join();

    EXPECT_EQ (numTrue.load(), numCalls);
    EXPECT_EQ (numAnsweredRight.load(), numCalls);
    EXPECT_EQ (master.getNumCallsInProgress(), 0);

    stopFile.create();
    server.finish();
    stopFile.deleteFile();
}

TEST (SharedMemoryCalls, AWaiterInTheOtherProcessReturnsSoonAfterShutDown)
{
    RecordingHandler handler;
    fe::MasterSharedMemoryManager master (handler);
    master.setNumCallThreads (0);   // nobody serves the child's call

    Peer caller ({ "call", fe::SharedMemoryManager::getCommandLineArgument (master.getSegmentName()), "41:1:9:1234:0.5" });
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return master.getNumCallsInProgress() == 1; }, 20000)) << caller.finish (1000);

    const auto shutDownAt = steadyMilliseconds();
    master.shutDown();
    const auto output = caller.finish();
    const auto line = findCallLine (output, 41);

    ASSERT_TRUE (line.found) << output;
    EXPECT_FALSE (line.ok) << "given up, not answered";

    fe::FervalineArgs asPosted;
    asPosted.setPluginID (9);
    asPosted.set<juce::int32> (8, 1234);
    asPosted.set<float> (12, 0.5f);
    EXPECT_EQ (line.arguments, toHex (asPosted));

    // Closing wakes the waiter at once, and its 50 ms slices bound it without the wake-up; the
    // margin is for a loaded machine. Without closing detection it would wait its whole 20 s.
    EXPECT_LT (line.at - shutDownAt, 1000) << output;
    EXPECT_TRUE (handler.getCalls().isEmpty());
}

TEST (SharedMemoryCalls, ACallThatTimesOutAnswersFalseAndIsNeverRunLater)
{
    RecordingHandler handler;
    fe::MasterSharedMemoryManager master (handler);

    auto record = makeRecord ((int) fe::MasterCallOpcode::getTotalNumInputChannels, 1, 21);
    const auto start = juce::Time::getMillisecondCounterHiRes();
    EXPECT_FALSE (master.postToCallQueue (record, 30.0));
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - start, 29.0);
    EXPECT_EQ (record.get<juce::int32> (8), 0) << "the record is as posted";
    EXPECT_EQ (master.getNumCallsInProgress(), 0);

    {
        EchoChild child (master.getSegmentName());
        auto next = makeRecord ((int) fe::MasterCallOpcode::getTotalNumInputChannels, 1, 22);
        EXPECT_TRUE (master.postToCallQueue (next, 20000.0));
        EXPECT_EQ (next.get<juce::int32> (8), 44);
        child.setNumCallThreads (0);    // whatever its threads took is done now
        EXPECT_EQ (child.numCalls.load(), 1) << "the abandoned call was dropped, not run";
    }
}

TEST (SharedMemoryCalls, ReleasedCallsAnswerFalseWithTheRecordAsPosted)
{
    RecordingHandler handler;
    fe::MasterSharedMemoryManager master (handler);

    std::atomic<bool> result { true };
    fe::FervalineArgs record = makeRecord ((int) fe::MasterCallOpcode::getLatencySamples, 1, 3);
    record.set<juce::int32> (8, 99);
    std::thread caller ([&] { result = master.postToCallQueue (record); });

    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return master.getNumCallsInProgress() == 1; }, 10000));
    master.shutDown();
    master.releasePendingCalls();
    caller.join();

    EXPECT_FALSE (result.load());
    EXPECT_EQ (record.get<juce::int32> (8), 99);
    EXPECT_EQ (master.getNumCallsInProgress(), 0);

    // Shut down alone, the master leaves its segment for the next one: not for the next test.
    boost::interprocess::shared_memory_object::remove (master.getSegmentName().toRawUTF8());
}

//==============================================================================
// Read by a handler that outlives the manager it ran for.
std::atomic<bool> releaseStuckHandler { false }, stuckHandlerReturned { false };

TEST (SharedMemoryCalls, AHandlerThatHangsIsWaitedForFiveSecondsOnce)
{
    struct StuckChild  : public Manager
    {
        explicit StuckChild (const juce::String& name)  : Manager (Role::slave, name)   { startCallThreads(); }
        ~StuckChild() override   { deleteCallThreads(); }

        bool handleCall (fe::FervalineArgs&) override
        {
            for (int i = 0; i < 3000 && ! releaseStuckHandler; ++i)
                std::this_thread::sleep_for (std::chrono::milliseconds (5));

            stuckHandlerReturned = true;
            return true;
        }
    };

    releaseStuckHandler = false;
    stuckHandlerReturned = false;

    RecordingHandler handler;
    fe::MasterSharedMemoryManager master (handler);
    auto child = std::make_unique<StuckChild> (master.getSegmentName());

    // Two threads stuck at once: deleting waits 5 s for both together.
    std::vector<std::thread> callers;

    for (int i = 0; i < 2; ++i)
        callers.emplace_back ([&] { auto r = makeRecord (8, 1, 1); master.postToCallQueue (r, 200.0); });

    for (auto& t : callers)
        t.join();

    const auto start = juce::Time::getMillisecondCounterHiRes();
    child.reset();
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;

    EXPECT_GE (elapsed, 4900.0);
    EXPECT_LT (elapsed, 9500.0) << "the threads share one 5 s wait";
    EXPECT_FALSE (stuckHandlerReturned.load());
    EXPECT_EQ (fe::SharedMemoryManager::getNumStuckCallThreads(), 2);

    releaseStuckHandler = true;
    EXPECT_TRUE (fervaline_test::pumpUntil ([] { return fe::SharedMemoryManager::getNumStuckCallThreads() == 0; }, 10000));
    EXPECT_TRUE (stuckHandlerReturned.load());
}

//==============================================================================
class PluginLogFileTest  : public fervaline_test::ScratchAppDataTest {};

TEST_F (PluginLogFileTest, ReadsOneIdALineAndSkipsLinesWithoutOne)
{
    struct Case
    {
        const char* name;
        const char* text;
        juce::Array<juce::int64> ids;
    };

    const Case cases[] =
    {
        { "final line break",    "5\n-3\n",                     { 5, -3 } },
        { "CR LF",               "5\r\n-3\r\n\r\n",             { 5, -3 } },
        { "CR alone",            "7\r8",                        { 7, 8 } },
        { "blanks, sign, tail",  "  +12abc\n\t-4 5\n",          { 12, -4 } },
        { "junk",                "abc\n-\n+\n \n0x\n",          { 0 } },
        { "limits",              "9223372036854775807\n-9223372036854775808\n9223372036854775808\n",
                                 { std::numeric_limits<juce::int64>::max(), std::numeric_limits<juce::int64>::min() } },
        { "empty",               "",                            {} },
    };

    auto file = appDataFolder.getChildFile ("log");

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (file.replaceWithText (c.text, false, false, nullptr));
        EXPECT_EQ (fe::PluginLogFile::readPluginLogFile (file), c.ids);
    }

    EXPECT_TRUE (fe::PluginLogFile::readPluginLogFile (appDataFolder.getChildFile ("missing")).isEmpty());
}

TEST_F (PluginLogFileTest, CrashedIdsComeFromBothChildKindsInTheTemporaryFolder)
{
    auto x86 = fe::PluginLogFile::getPluginLogFile (false);
    auto x64 = fe::PluginLogFile::getPluginLogFile (true);
    ASSERT_NE (fe::getTempFolderHolder(), nullptr);
    EXPECT_EQ (x86.getParentDirectory(), fe::getTempFolderHolder()->getTempFolder());
    EXPECT_EQ (x86.getFileName(), "fervaline_plugin_log_x86");
    EXPECT_EQ (x64.getFileName(), "fervaline_plugin_log_x64");

    EXPECT_TRUE (fe::PluginLogFile::getCrashedPluginIDs().isEmpty());

    x86.getParentDirectory().createDirectory();
    ASSERT_TRUE (x64.replaceWithText ("2\n3\n"));
    ASSERT_TRUE (x86.replaceWithText ("1\n"));
    EXPECT_EQ (fe::PluginLogFile::getCrashedPluginIDs(), juce::Array<juce::int64> ({ 1, 2, 3 }));

    x86.deleteFile();
    x64.deleteFile();
}

} // namespace
