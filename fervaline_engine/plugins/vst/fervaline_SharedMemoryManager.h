#pragma once

#include "fervaline_FervalineArgs.h"

#include <juce_graphics/juce_graphics.h>

#include <boost/interprocess/managed_shared_memory.hpp>
#include <boost/interprocess/offset_ptr.hpp>
#include <boost/interprocess/sync/interprocess_condition.hpp>
#include <boost/interprocess/sync/interprocess_mutex.hpp>

#include <array>
#include <atomic>
#include <memory>
#include <optional>

namespace fervaline_engine
{

//==============================================================================
/**
    One process's attachment to the shared-memory segment through which the main process (the
    master) and a plug-in hosting child (the slave) call each other: a header counting the
    attached processes, an allocator, one call queue per direction, and the call threads that
    serve the other side's queue.

    The master creates the segment under its own name, "SharedMemoryManagerMemory_<uid>_<pid>",
    readable and writable by its user only, and hands that name to the child, which opens it.
    Everything inside refers to everything else by offsets, so each process may map it anywhere.

    Nothing here throws: a segment that cannot be made or opened leaves an empty manager whose
    calls answer false. A manager is made and deleted on one thread (the message thread in the
    program); posting may come from any thread, the call threads run handleCall.
*/
class SharedMemoryManager
{
public:
    enum class Role { master, slave };

    static constexpr const char* segmentBaseName = "SharedMemoryManagerMemory";
    static constexpr size_t segmentSize = 64 * 1024 * 1024;
    static constexpr int defaultNumCallThreads = 3;
    static constexpr int maxCountedCalls = 50;
    static constexpr int callerWaitSliceMs = 50;
    static constexpr int callThreadIdleMs = 100;
    static constexpr int callThreadStopTimeoutMs = 5000;

    /** "SharedMemoryManagerMemory_<uid>_<pid>": the name a master of that user and process uses. */
    static juce::String getSegmentNameFor (juce::uint32 userID, juce::int64 processID);

    /** The name this process uses when it is the master. */
    static juce::String getSegmentNameForThisProcess();

    /** What a master adds to a hosting child's command line to name its segment:
        "--sharedMemorySegment:<name>". */
    static juce::String getCommandLineArgument (const juce::String& segmentName);

    /** The segment a child's command line names; empty unless it is a master's name of this
        user ("SharedMemoryManagerMemory_<uid>_<pid>"), so a command line cannot point the child
        at any other shared-memory object. */
    static juce::String findSegmentNameOnCommandLine (const juce::String& commandLine);

    /** Attaches in the given role. A master first removes what its user's dead masters left
        behind (and an older segment of its own name), then creates the segment with mode 0600; a
        slave opens an existing segment only when it belongs to this user and nobody else may use
        it. The call threads are started by the class that serves the calls (startCallThreads),
        once it is fully made. */
    SharedMemoryManager (Role, const juce::String& segmentName);
    virtual ~SharedMemoryManager();

    //==============================================================================
    /** Runs one incoming call on a call thread, reading the arguments and writing the results
        into the record; false when it could not be run (this side is stopping, or has no
        handler), and the caller is then told so. The base runs nothing. */
    virtual bool handleCall (FervalineArgs&)     { return false; }

    /** Posts a call to the other side and waits until it has been run. False when it was not
        run: no queue or no room in the segment, the segment closing, the call released by
        releasePendingCalls, or the time-out passing first (then the record is as posted). A call
        made from the audio thread must always give a time-out: a block's length. */
    bool postToCallQueue (FervalineArgs&, std::optional<double> timeoutMs = {});

    /** Makes exactly this many call threads serve the other side's queue; threads that ended on
        their own (idle without a child) are replaced. None without that queue. */
    void setNumCallThreads (int count);

    /** The call threads still running. */
    int getNumCallThreads() const;

    /** Gives up this side's place in the user count, marks the segment closing (every caller in
        both processes stops waiting) and tells the call threads to stop, without waiting. */
    void shutDown();

    /** The other side died: its threads may have left the segment's locks and conditions in
        any state (a condition with a dead waiter can block whoever signals it), so the
        objects inside are never destroyed; the segment is only unmapped. A master removes its
        name at once, so that a new segment of the same name may follow while this one is still
        mapped. */
    void markPeerLost() noexcept;
    bool isPeerLost() const noexcept                        { return peerLost; }

    /** Completes, without running them, all calls still pending in both queues, so that their
        callers return (with false). For after shutDown, when the other side has gone. */
    void releasePendingCalls();

    /** Callers, over both queues, that still wait for their calls (at most 50 are counted). */
    int getNumCallsInProgress() const;

    /** Call threads of deleted managers, in this process, still running a handler. */
    static int getNumStuckCallThreads();

    //==============================================================================
    bool isMaster() const noexcept                          { return role == Role::master; }
    const juce::String& getSegmentName() const noexcept     { return segmentName; }
    bool hasSegment() const noexcept                        { return segment != nullptr; }

    /** The attached-process count in the segment; empty without a header. */
    std::optional<int> getUserCount() const noexcept;

    /** Whether some process has run shutDown on the segment. */
    bool isClosing() const noexcept;

    //==============================================================================
    /** The segment's first named object: who is attached, and whether it is closing. */
    struct SegmentHeader
    {
        std::atomic<juce::int32> userCount { 0 };
        std::atomic<juce::uint8> isClosing { 0 };
    };

    using SegmentManager = boost::interprocess::managed_shared_memory::segment_manager;

    /** The segment's allocator as the objects inside it reach it (by offset). Queues, pools and
        blocks keep a copy of it rather than a reference to the named object, so that the last
        user may destroy the named objects in any order. */
    class SharedMemoryAllocator
    {
    public:
        SharedMemoryAllocator() = default;
        explicit SharedMemoryAllocator (SegmentManager*);

        /** A copy of the given allocator, or one that allocates nothing for null. */
        static SharedMemoryAllocator copyOf (const SharedMemoryAllocator*) noexcept;

        /** Null when the segment is full. */
        void* allocate (size_t numBytes) noexcept;
        void deallocate (void*) noexcept;

    private:
        boost::interprocess::offset_ptr<SegmentManager> segmentManager;
    };

    /** One reusable block of a pool; its data stay allocated between holders. */
    struct PoolBlock
    {
        explicit PoolBlock (SharedMemoryAllocator*) noexcept;

        /** Makes the block hold n bytes: grows the data when they are too small (keeping nothing),
            never shrinks them. A segment too full to grow leaves capacity and size 0. */
        void setSize (juce::uint32 numBytes) noexcept;

        /** Frees the data (the pool's destruction). */
        void freeData() noexcept;

        void* getData() const noexcept              { return data.get(); }

        juce::int32 index = 0;
        juce::uint32 capacity = 0;
        juce::uint32 size = 0;
        boost::interprocess::offset_ptr<unsigned char> data;
        SharedMemoryAllocator allocator;
        juce::uint8 isFree = 1;
    };

    /** 32 blocks handed out one holder at a time; the caller of a call holds its blocks and the
        receiving side finds them by index. */
    class MemoryBlockPool
    {
    public:
        static constexpr int numBlocks = 32;

        explicit MemoryBlockPool (SharedMemoryAllocator*);
        ~MemoryBlockPool();

        /** A held block, or null when all 32 are held or the segment is full. */
        PoolBlock* getBlock();

        /** Gives a held block back; its data stay for the next holder. */
        void releaseBlock (PoolBlock&);

        /** The receiving side's look-up: the block of an index 0-31 (which may not exist yet);
            null for any other index. No lock: the caller holds the block during its call. */
        PoolBlock* findBlock (int index) const noexcept;

    private:
        boost::interprocess::offset_ptr<PoolBlock> blocks[numBlocks];
        boost::interprocess::interprocess_mutex lock;
        SharedMemoryAllocator allocator;
        bool hasAllocator;
    };

    struct CallSlot;
    class CallQueue;
    class CallThread;

    SegmentHeader* getHeader() const noexcept               { return header; }
    SharedMemoryAllocator* getAllocator() const noexcept    { return allocator; }

protected:
    /** With no segment, null; in the master a new object of that name (null when it exists or
        the segment is full); in the slave the existing one (null when absent). */
    template <typename ObjectType, typename... Arguments>
    ObjectType* openNamedObject (const char* name, Arguments&&... arguments) noexcept
    {
        if (segment == nullptr)
            return nullptr;

        try
        {
            if (isMaster())
                return segment->construct<ObjectType> (name, std::nothrow) (std::forward<Arguments> (arguments)...);

            return segment->find<ObjectType> (name).first;
        }
        catch (...)
        {
            return nullptr;
        }
    }

    /** Destroys a named object of the segment; nothing without one. */
    template <typename ObjectType>
    void destroyNamedObject (const char* name) noexcept
    {
        if (segment != nullptr)
        {
            try { segment->destroy<ObjectType> (name); }
            catch (...) {}
        }
    }

    /** Starts the three call threads on the other side's queue. Called at the end of the
        constructor of the class whose handleCall serves the calls: a thread started earlier
        could run a call before that class exists. */
    void startCallThreads()                     { setNumCallThreads (defaultNumCallThreads); }

    /** Stops and deletes the call threads, waiting at most 5 s for all of them together; one
        still stuck in a handler then is logged and left to end on its own (it keeps the segment
        mapped and touches nothing else once its handler returns; a later manager deletes it). Each subclass that overrides
        handleCall calls it first in its destructor, so that no thread runs a handler of a
        half-destroyed object. */
    void deleteCallThreads();

private:
    //==============================================================================
    const Role role;
    const juce::String segmentName;
    // Shared with the call threads: one left stuck in a handler keeps the mapping it works in.
    std::shared_ptr<boost::interprocess::managed_shared_memory> segment;
    SegmentHeader* header = nullptr;
    SharedMemoryAllocator* allocator = nullptr;
    CallQueue* masterQueue = nullptr;
    CallQueue* slaveQueue = nullptr;
    juce::OwnedArray<CallThread> callThreads;
    std::atomic<bool> peerLost { false };
    juce::CriticalSection callThreadLifeLock;      // a call thread's leaving for lack of a peer against setNumCallThreads

    void attach();
    void removeCallThreadsBeyond (int numToKeep);
    CallQueue* getOutgoingQueue() const noexcept    { return isMaster() ? masterQueue : slaveQueue; }
    CallQueue* getIncomingQueue() const noexcept    { return isMaster() ? slaveQueue : masterQueue; }
    std::array<CallQueue*, 2> getQueuesWithLiveCallers() const noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedMemoryManager)
};

//==============================================================================
/**
    A manager that also opens the segment's two block pools: "fervalineAudioPool" for audio and
    "fervalineMemoryPool" for strings, XML and MIDI.
*/
class FervalineArgsSharedMemoryManager  : public SharedMemoryManager
{
public:
    FervalineArgsSharedMemoryManager (Role, const juce::String& segmentName);
    ~FervalineArgsSharedMemoryManager() override;

    MemoryBlockPool* getAudioPool() const noexcept      { return audioPool; }
    MemoryBlockPool* getMemoryPool() const noexcept     { return memoryPool; }

private:
    MemoryBlockPool* audioPool = nullptr;
    MemoryBlockPool* memoryPool = nullptr;

    MemoryBlockPool* openPool (const char* name) noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FervalineArgsSharedMemoryManager)
};

//==============================================================================
/**
    The main process's manager: creates the segment under this process's name and hands the calls
    the hosting child makes (opcodes 38-56) to its owner. Calls flagged for the message thread run
    there while their call thread waits; the others run on the call thread.
*/
class MasterSharedMemoryManager  : public FervalineArgsSharedMemoryManager
{
public:
    /** What the child may ask of the main process, per hosted instance id. */
    struct CallHandler
    {
        virtual ~CallHandler() = default;

        virtual void parameterChanged (juce::int64 pluginID, int parameterIndex, float newValue) = 0;
        /** Writes the host's play-head position into the child's block; false without one. */
        virtual bool getPlayHeadPosition (juce::int64 pluginID, PoolBlock&) = 0;
        virtual juce::int64 getTempoAt (juce::int64 pluginID, juce::int64 time) = 0;
        virtual int getAutomationState (juce::int64 pluginID) = 0;
        virtual juce::Rectangle<int> getWindowBounds (juce::int64 pluginID) = 0;
        virtual void setWindowBounds (juce::int64 pluginID, juce::Rectangle<int>) = 0;
        virtual void closeWindow (juce::int64 pluginID) = 0;
        virtual bool keyPressed (juce::int64 pluginID, int keyCode, int modifiers, juce::juce_wchar textCharacter) = 0;
        virtual bool keyStateChanged (bool isKeyDown) = 0;
        virtual bool isEditShowing (juce::int64 pluginID) = 0;
        virtual void setWindowLocked (juce::int64 pluginID, bool locked) = 0;
        virtual bool isWindowLocked (juce::int64 pluginID) = 0;
    };

    explicit MasterSharedMemoryManager (CallHandler& owner);
    ~MasterSharedMemoryManager() override;

    /** Runs dispatchCall on the call thread, or on the message thread for a flag-0 call (false
        when the call thread was told to stop before the message thread ran it). */
    bool handleCall (FervalineArgs&) override;

    /** Runs the owner's handler of opcodes 38-41 and 49-56 and writes its results into the
        record; any other opcode leaves the record as posted. */
    void dispatchCall (FervalineArgs&);

private:
    CallHandler& owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterSharedMemoryManager)
};

} // namespace fervaline_engine
