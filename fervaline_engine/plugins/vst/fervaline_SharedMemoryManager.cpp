#include "fervaline_SharedMemoryManager.h"

#include "../../utilities/fervaline_BlockingFunction.h"
#include "../../utilities/fervaline_ErrorLog.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/interprocess/shared_memory_object.hpp>
#include <boost/interprocess/sync/scoped_lock.hpp>

#include <cerrno>
#include <csignal>
#include <cxxabi.h>
#include <fcntl.h>
#include <limits>
#include <sys/mman.h>
#include <sys/stat.h>
#include <pthread.h>
#include <unistd.h>

namespace fervaline_engine
{

namespace bip = boost::interprocess;
using Lock = bip::scoped_lock<bip::interprocess_mutex>;

namespace
{
    constexpr const char* headerName = "SegmentHeader";
    constexpr const char* allocatorName = "SharedMemoryAllocator";
    constexpr const char* slaveQueueName = "SlaveCallQueue";
    constexpr const char* masterQueueName = "MasterCallQueue";
    constexpr const char* audioPoolName = "fervalineAudioPool";
    constexpr const char* memoryPoolName = "fervalineMemoryPool";

    // POSIX shared memory lives here on Linux, one file per segment.
    const juce::File sharedMemoryFolder ("/dev/shm");

    boost::posix_time::ptime timeFromNow (double milliseconds)
    {
        return boost::posix_time::microsec_clock::universal_time()
                 + boost::posix_time::microseconds ((juce::int64) (milliseconds * 1000.0));
    }

    bool isProcessAlive (pid_t pid)
    {
        return ::kill (pid, 0) == 0 || errno != ESRCH;
    }

    /** Whether the object of that name belongs to this user and nobody else may use it: the only
        kind of segment a slave trusts, or a master clears away. */
    bool isPrivateToThisUser (const juce::String& name)
    {
        const auto handle = ::shm_open (("/" + name).toRawUTF8(), O_RDONLY, 0);

        if (handle < 0)
            return false;

        struct stat info {};
        const auto ok = ::fstat (handle, &info) == 0
                          && info.st_uid == ::geteuid()
                          && (info.st_mode & 077) == 0;
        ::close (handle);
        return ok;
    }

    /** Removes segments that this user's masters left behind when they died, and an older one of
        this process's own name; live masters' segments and other users' stay. */
    void removeLeftoverSegments (const juce::String& ownName)
    {
        const auto prefix = SharedMemoryManager::getSegmentNameFor ((juce::uint32) ::geteuid(), 0).dropLastCharacters (1);

        for (const auto& entry : juce::RangedDirectoryIterator (sharedMemoryFolder, false, prefix + "*",
                                                                juce::File::findFiles | juce::File::ignoreHiddenFiles))
        {
            const auto name = entry.getFile().getFileName();
            const auto pidText = name.substring (prefix.length());

            if (pidText.isEmpty() || ! pidText.containsOnly ("0123456789"))
                continue;

            const auto pid = (pid_t) pidText.getLargeIntValue();

            if (name == ownName || (! isProcessAlive (pid) && isPrivateToThisUser (name)))
                bip::shared_memory_object::remove (name.toRawUTF8());
        }
    }

    void reportCallException (const std::exception* e)
    {
        logError ("Exception in a call across processes"
                    + (e != nullptr ? ": " + juce::String (e->what()) : juce::String()));
    }
}

//==============================================================================
/** A call as it waits in a queue: the record, how the call came out, and what its caller waits on. */
struct SharedMemoryManager::CallSlot
{
    enum Outcome : juce::uint8
    {
        pending,
        completed,      // a call thread ran it
        released        // releasePendingCalls let the caller go without running it
    };

    FervalineArgs record;
    juce::uint8 abandoned = 0;      // the caller stopped waiting: whoever finishes with the slot frees it
    juce::uint8 outcome = pending;
    bip::offset_ptr<CallSlot> next;
    std::atomic<juce::int32> completionCount { 0 };   // 0 posted, -1 waited for, 0 or more done
    bip::interprocess_mutex completionLock;
    bip::interprocess_condition completion;

    /** Marks the call done (under the completion lock) and wakes its caller; true when the caller
        had given up, so that the slot is now the marker's to free. */
    bool finish (Outcome newOutcome)
    {
        bool wasAbandoned;

        {
            Lock l (completionLock);
            outcome = newOutcome;
            wasAbandoned = abandoned != 0;
            ++completionCount;
        }

        if (! wasAbandoned)
            completion.notify_one();

        return wasAbandoned;
    }
};

//==============================================================================
/** One direction's calls: the pending list the callers append to and the call threads take from,
    a free list of slots for reuse, and the table of calls in flight. Lives in the segment. */
class SharedMemoryManager::CallQueue
{
public:
    explicit CallQueue (SharedMemoryManager& manager)
        : allocator (SharedMemoryAllocator::copyOf (manager.getAllocator())), header (manager.getHeader())
    {
    }

    ~CallQueue()
    {
        while (auto* slot = popPending())
            releaseSlot (*slot);

        bip::offset_ptr<CallSlot> slot;

        {
            Lock l (freeListLock);
            slot = freeHead;
            freeHead = nullptr;
        }

        while (slot != nullptr)
        {
            auto* s = slot.get();
            slot = s->next;
            s->completion.notify_all();
            s->~CallSlot();
            allocator.deallocate (s);
        }

        Lock l (conditionLock);
        callAvailable.notify_all();
    }

    enum class Result { completed, released, gaveUp };

    /** Posts the record and waits for it; the record takes the results only when completed. */
    Result call (FervalineArgs& record, std::optional<double> timeoutMs)
    {
        auto* slot = allocateSlot();

        if (slot == nullptr)
            return Result::gaveUp;

        const auto deadline = timeoutMs.has_value() ? juce::Time::getMillisecondCounterHiRes() + *timeoutMs
                                                    : std::numeric_limits<double>::infinity();
        addActiveCall (*slot);
        auto result = Result::gaveUp;

        try
        {
            slot->record = record;
            slot->abandoned = 0;
            slot->outcome = CallSlot::pending;
            slot->completionCount.exchange (0);
            post (*slot);
            result = waitForCompletion (*slot, deadline);

            if (result == Result::completed)
                record = slot->record;
        }
        catch (const std::exception& e)     { reportCallException (&e); result = Result::gaveUp; }
        catch (...)                         { reportCallException (nullptr); result = Result::gaveUp; }

        removeActiveCall (*slot);

        // A slot its caller gave up on still sits in the list or with a call thread; whoever
        // finishes with it frees it.
        if (result != Result::gaveUp)
            releaseSlot (*slot);

        return result;
    }

    /** The oldest pending slot, taken off the list; null when there is none. */
    CallSlot* popPending()
    {
        Lock l (pendingLock);
        auto slot = pendingHead;

        if (slot == nullptr)
            return nullptr;

        pendingHead = slot->next;

        if (pendingHead == nullptr)
            pendingTail = nullptr;

        slot->next = nullptr;
        --numPending;
        return slot.get();
    }

    /** Runs a taken slot's call and completes it. */
    void serve (SharedMemoryManager& manager, CallSlot& slot)
    {
        {
            Lock l (slot.completionLock);

            if (slot.abandoned != 0)
            {
                // Nobody waits for it any more: running it now would act on a caller's stale blocks.
                l.unlock();
                releaseSlot (slot);
                return;
            }
        }

        auto ran = false;

        try
        {
            ran = manager.handleCall (slot.record);
        }
        catch (abi::__forced_unwind&)       { throw; }
        catch (const std::exception& e)     { reportCallException (&e); }
        catch (...)                         { reportCallException (nullptr); }

        if (slot.finish (ran ? CallSlot::completed : CallSlot::released))
            releaseSlot (slot);
    }

    /** Waits up to the time for a call to be posted, or for the thread to be told to stop; false
        when the time ran out with nothing pending. */
    bool waitForCall (double milliseconds, juce::Thread& thread)
    {
        Lock l (conditionLock);
        return callAvailable.timed_wait (l, timeFromNow (milliseconds),
                                         [&] { return numPending.load() > 0 || thread.threadShouldExit(); });
    }

    /** Wakes every call thread waiting on this queue (to stop them). */
    void wakeAllCallThreads()
    {
        Lock l (conditionLock);
        callAvailable.notify_all();
    }

    /** Lets every pending call's caller go without running the call; the slots leave the list. */
    void releasePendingCallers()
    {
        while (auto* slot = popPending())
            if (slot->finish (CallSlot::released))
                releaseSlot (*slot);
    }

    /** Wakes the callers of the calls in flight, so that they see the segment closing at once. */
    void wakeActiveCallers()
    {
        Lock l (activeCallsLock);

        for (auto& entry : activeCalls)
            if (entry != 0)
                slotAt (entry).completion.notify_all();
    }

    int countWaitingCalls()
    {
        Lock l (activeCallsLock);
        int count = 0;

        for (auto& entry : activeCalls)
            if (entry != 0 && slotAt (entry).completionCount.load() < 0)
                ++count;

        return count;
    }

private:
    SharedMemoryAllocator allocator;
    bip::offset_ptr<SegmentHeader> header;
    bip::interprocess_mutex freeListLock, pendingLock;
    bip::offset_ptr<CallSlot> pendingHead, pendingTail, freeHead;
    std::atomic<juce::uint32> numPending { 0 };
    bip::interprocess_condition callAvailable;
    bip::interprocess_mutex conditionLock;
    // Slots in flight, each as its distance from this queue (0 = empty): the same in both processes.
    juce::int64 activeCalls[maxCountedCalls] {};
    bip::interprocess_mutex activeCallsLock;

    CallSlot& slotAt (juce::int64 distance) noexcept
    {
        return *reinterpret_cast<CallSlot*> (reinterpret_cast<char*> (this) + distance);
    }

    juce::int64 distanceTo (CallSlot& slot) const noexcept
    {
        return reinterpret_cast<const char*> (&slot) - reinterpret_cast<const char*> (this);
    }

    CallSlot* allocateSlot()
    {
        {
            Lock l (freeListLock);

            if (auto slot = freeHead; slot != nullptr)
            {
                freeHead = slot->next;
                slot->next = nullptr;
                return slot.get();
            }
        }

        return createSlot();
    }

    CallSlot* createSlot()
    {
        auto* memory = allocator.allocate (sizeof (CallSlot));

        if (memory == nullptr)
            return nullptr;

        try
        {
            return new (memory) CallSlot();
        }
        catch (...)
        {
            allocator.deallocate (memory);
            return nullptr;
        }
    }

    void releaseSlot (CallSlot& slot)
    {
        Lock l (freeListLock);
        slot.next = freeHead;
        freeHead = &slot;
    }

    void post (CallSlot& slot)
    {
        slot.next = nullptr;
        Lock l (pendingLock);

        if (pendingTail != nullptr)
            pendingTail->next = &slot;
        else
            pendingHead = &slot;

        pendingTail = &slot;
        ++numPending;

        Lock c (conditionLock);
        callAvailable.notify_one();
    }

    bool isClosing() const noexcept
    {
        return header == nullptr || header->isClosing.load() != 0;
    }

    Result waitForCompletion (CallSlot& slot, double deadline)
    {
        Lock l (slot.completionLock);
        const auto isDone = [&] { return slot.completionCount.load() >= 0; };
        const auto outcome = [&] { return slot.outcome == CallSlot::completed ? Result::completed : Result::released; };

        if (--slot.completionCount >= 0)
            return outcome();

        for (;;)
        {
            const auto slice = juce::jmin ((double) callerWaitSliceMs, deadline - juce::Time::getMillisecondCounterHiRes());

            if (slice > 0)
                slot.completion.timed_wait (l, timeFromNow (slice), [&] { return isDone() || isClosing(); });

            if (isDone())
                return outcome();

            if (isClosing() || juce::Time::getMillisecondCounterHiRes() >= deadline)
            {
                slot.abandoned = 1;
                return Result::gaveUp;
            }
        }
    }

    void addActiveCall (CallSlot& slot)
    {
        Lock l (activeCallsLock);

        for (auto& entry : activeCalls)
        {
            if (entry == 0)
            {
                entry = distanceTo (slot);
                return;
            }
        }
    }

    void removeActiveCall (CallSlot& slot)
    {
        Lock l (activeCallsLock);

        for (auto& entry : activeCalls)
            if (entry == distanceTo (slot))
                entry = 0;
    }
};

//==============================================================================
/** A thread of this process that runs the calls of the other side's queue. It ends when told
    to, when it finds nothing to do in a closing segment, or after 100 ms without a call while no
    second process is attached. */
class SharedMemoryManager::CallThread  : public juce::Thread
{
public:
    CallThread (SharedMemoryManager& m, CallQueue& q, std::shared_ptr<bip::managed_shared_memory> mapping)
        : juce::Thread ("Call Thread"), manager (m), queue (q), keepMapped (std::move (mapping))
    {
        startThread();
    }

    ~CallThread() override
    {
        signalStop();
        stopThread (callThreadStopTimeoutMs);
    }

    /** Waits up to the time for the thread to end; false when it is still in a handler. */
    bool waitToEnd (int milliseconds)
    {
        return waitForThreadToExit (milliseconds);
    }

    void signalStop()
    {
        signalThreadShouldExit();

        try { queue.wakeAllCallThreads(); }
        catch (...) {}
    }

    void run() override
    {
        // The toolkit kills a thread that does not stop in time by cancelling it, and the unwinding
        // that starts would end the whole program; a stuck thread is left to finish instead.
        int previousState = 0;
        pthread_setcancelstate (PTHREAD_CANCEL_DISABLE, &previousState);

        try
        {
            while (! threadShouldExit())
            {
                if (auto* slot = queue.popPending())
                    queue.serve (manager, *slot);
                else if (isClosing() || (! queue.waitForCall (callThreadIdleMs, *this) && endsForLackOfPeer()))
                    break;  // once closing, no caller waits for an answer any more
            }
        }
        catch (abi::__forced_unwind&)       { throw; }
        catch (const std::exception& e)     { reportCallException (&e); }
        catch (...)                         { reportCallException (nullptr); }
    }

    /** Whether the thread has decided to end because it has had no peer: setNumCallThreads
        replaces such a thread even while it is still finishing. */
    bool hasEndedForLackOfPeer() const noexcept     { return endedForLackOfPeer.load(); }

private:
    SharedMemoryManager& manager;
    CallQueue& queue;
    const std::shared_ptr<bip::managed_shared_memory> keepMapped;
    std::atomic<bool> endedForLackOfPeer { false };

    // Decided under the manager's lock that setNumCallThreads counts under: a peer that attaches
    // while a thread is leaving then finds it gone, never counted as one that serves.
    bool endsForLackOfPeer()
    {
        const juce::ScopedLock sl (manager.callThreadLifeLock);

        if (hasPeer())
            return false;

        endedForLackOfPeer = true;
        return true;
    }

    bool hasPeer() const noexcept
    {
        auto* h = manager.getHeader();
        return h != nullptr && h->userCount.load() >= 2;
    }

    bool isClosing() const noexcept
    {
        return manager.isClosing();
    }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CallThread)
};

//==============================================================================
namespace
{
    /** Call threads that were still in a handler when their manager went: kept until they end,
        then deleted by the next manager that stops its threads. */
    struct StuckCallThreads
    {
        juce::CriticalSection lock;
        juce::OwnedArray<juce::Thread> threads;

        static StuckCallThreads& get()
        {
            static StuckCallThreads instance;
            return instance;
        }

        void add (juce::Thread* t)
        {
            const juce::ScopedLock sl (lock);
            threads.add (t);
        }

        void deleteEnded()
        {
            const juce::ScopedLock sl (lock);

            for (int i = threads.size(); --i >= 0;)
                if (! threads.getUnchecked (i)->isThreadRunning())
                    threads.remove (i);
        }

        int countRunning()
        {
            const juce::ScopedLock sl (lock);
            int count = 0;

            for (auto* t : threads)
                if (t->isThreadRunning())
                    ++count;

            return count;
        }
    };
}

//==============================================================================
SharedMemoryManager::SharedMemoryAllocator::SharedMemoryAllocator (SegmentManager* manager)
    : segmentManager (manager)
{
}

SharedMemoryManager::SharedMemoryAllocator SharedMemoryManager::SharedMemoryAllocator::copyOf (const SharedMemoryAllocator* a) noexcept
{
    return a != nullptr ? *a : SharedMemoryAllocator();
}

void* SharedMemoryManager::SharedMemoryAllocator::allocate (size_t numBytes) noexcept
{
    try
    {
        return segmentManager != nullptr ? segmentManager->allocate (numBytes, std::nothrow) : nullptr;
    }
    catch (...)
    {
        return nullptr;
    }
}

void SharedMemoryManager::SharedMemoryAllocator::deallocate (void* memory) noexcept
{
    if (memory != nullptr && segmentManager != nullptr)
    {
        try { segmentManager->deallocate (memory); }
        catch (...) {}
    }
}

//==============================================================================
SharedMemoryManager::PoolBlock::PoolBlock (SharedMemoryAllocator* a) noexcept
    : allocator (SharedMemoryAllocator::copyOf (a))
{
}

void SharedMemoryManager::PoolBlock::setSize (juce::uint32 numBytes) noexcept
{
    if (capacity < numBytes)
    {
        freeData();

        if (auto* memory = allocator.allocate (numBytes))
        {
            data = static_cast<unsigned char*> (memory);
            capacity = numBytes;
        }
    }

    size = capacity != 0 ? numBytes : 0;
}

void SharedMemoryManager::PoolBlock::freeData() noexcept
{
    if (data != nullptr)
        allocator.deallocate (data.get());

    data = nullptr;
    capacity = 0;
    size = 0;
}

//==============================================================================
SharedMemoryManager::MemoryBlockPool::MemoryBlockPool (SharedMemoryAllocator* a)
    : allocator (SharedMemoryAllocator::copyOf (a)), hasAllocator (a != nullptr)
{
}

SharedMemoryManager::MemoryBlockPool::~MemoryBlockPool()
{
    if (! hasAllocator)
        return;

    for (auto& block : blocks)
    {
        if (block == nullptr)
            break;

        block->freeData();
        auto* b = block.get();
        block = nullptr;
        b->~PoolBlock();
        allocator.deallocate (b);
    }
}

SharedMemoryManager::PoolBlock* SharedMemoryManager::MemoryBlockPool::getBlock()
{
    if (! hasAllocator)
        return nullptr;

    try
    {
        Lock l (lock);

        for (int i = 0; i < numBlocks; ++i)
        {
            auto& entry = blocks[i];

            if (entry == nullptr)
            {
                auto* memory = allocator.allocate (sizeof (PoolBlock));

                if (memory == nullptr)
                    return nullptr;

                entry = new (memory) PoolBlock (&allocator);
            }
            else if (entry->isFree == 0)
            {
                continue;
            }

            entry->index = i;
            entry->isFree = 0;
            return entry.get();
        }
    }
    catch (...) {}

    return nullptr;
}

void SharedMemoryManager::MemoryBlockPool::releaseBlock (PoolBlock& block)
{
    try
    {
        Lock l (lock);
        block.isFree = 1;
    }
    catch (...) {}
}

SharedMemoryManager::PoolBlock* SharedMemoryManager::MemoryBlockPool::findBlock (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, numBlocks) ? blocks[index].get() : nullptr;
}

//==============================================================================
juce::String SharedMemoryManager::getSegmentNameFor (juce::uint32 userID, juce::int64 processID)
{
    return juce::String (segmentBaseName) + "_" + juce::String (userID) + "_" + juce::String (processID);
}

juce::String SharedMemoryManager::getSegmentNameForThisProcess()
{
    return getSegmentNameFor ((juce::uint32) ::geteuid(), (juce::int64) ::getpid());
}

juce::String SharedMemoryManager::getCommandLineArgument (const juce::String& name)
{
    return "--sharedMemorySegment:" + name;
}

juce::String SharedMemoryManager::findSegmentNameOnCommandLine (const juce::String& commandLine)
{
    const juce::String key ("--sharedMemorySegment:");
    const auto start = commandLine.indexOf (key);

    if (start < 0)
        return {};

    const auto name = commandLine.substring (start + key.length()).upToFirstOccurrenceOf (" ", false, false).trim();
    const auto prefix = getSegmentNameFor ((juce::uint32) ::geteuid(), 0).dropLastCharacters (1);
    const auto pid = name.substring (prefix.length());

    if (! name.startsWith (prefix) || pid.isEmpty() || pid.length() > 10 || ! pid.containsOnly ("0123456789"))
        return {};

    return name;
}

SharedMemoryManager::SharedMemoryManager (Role r, const juce::String& name)
    : role (r), segmentName (name)
{
    try
    {
        attach();
    }
    catch (...)
    {
        // A manager that stopped part-way keeps what it reached; everything tests for null.
    }
}

void SharedMemoryManager::attach()
{
    if (isMaster())
    {
        removeLeftoverSegments (segmentName);
        bip::permissions ownerOnly (0600);
        segment = std::make_shared<bip::managed_shared_memory> (bip::create_only, segmentName.toRawUTF8(),
                                                                segmentSize, nullptr, ownerOnly);
    }
    else
    {
        if (! isPrivateToThisUser (segmentName))
            return;

        segment = std::make_shared<bip::managed_shared_memory> (bip::open_only, segmentName.toRawUTF8());
    }

    header = openNamedObject<SegmentHeader> (headerName);

    if (header != nullptr)
        ++header->userCount;

    allocator = openNamedObject<SharedMemoryAllocator> (allocatorName, segment->get_segment_manager());
    slaveQueue = openNamedObject<CallQueue> (slaveQueueName, *this);
    masterQueue = openNamedObject<CallQueue> (masterQueueName, *this);
}

SharedMemoryManager::~SharedMemoryManager()
{
    deleteCallThreads();

    if (peerLost)
    {
        // Its name went when the peer was lost; a later segment may carry it by now.
    }
    else if (header != nullptr && --header->userCount == 0)
    {
        destroyNamedObject<SharedMemoryAllocator> (allocatorName);
        destroyNamedObject<CallQueue> (slaveQueueName);
        destroyNamedObject<CallQueue> (masterQueueName);
        bip::shared_memory_object::remove (segmentName.toRawUTF8());
    }

    segment.reset();
}

void SharedMemoryManager::deleteCallThreads()
{
    removeCallThreadsBeyond (0);
}

void SharedMemoryManager::removeCallThreadsBeyond (int numToKeep)
{
    // Told all at once, so that threads stuck in handlers cost their 5 s once, not once a thread.
    for (int i = numToKeep; i < callThreads.size(); ++i)
        callThreads.getUnchecked (i)->signalStop();

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) callThreadStopTimeoutMs;

    while (callThreads.size() > numToKeep)
    {
        auto* t = callThreads.getLast();

        if (! t->waitToEnd (juce::jmax (1, (int) (deadline - juce::Time::getMillisecondCounter()))))
        {
            logError ("A call thread did not stop within " + juce::String (callThreadStopTimeoutMs)
                        + " ms: its call is still running; it is left to finish on its own");
            callThreads.removeLast (1, false);
            StuckCallThreads::get().add (t);
            continue;
        }

        callThreads.removeLast();
    }

    StuckCallThreads::get().deleteEnded();
}

int SharedMemoryManager::getNumStuckCallThreads()
{
    return StuckCallThreads::get().countRunning();
}

//==============================================================================
bool SharedMemoryManager::postToCallQueue (FervalineArgs& record, std::optional<double> timeoutMs)
{
    // Blocks are processed on the audio thread, which must never wait on a hung child for good.
    jassert (! (isMaster() && record.opcode == (juce::int32) MasterCallOpcode::processBlock && ! timeoutMs.has_value()));

    auto* queue = getOutgoingQueue();

    if (queue == nullptr)
        return false;

    try
    {
        return queue->call (record, timeoutMs) == CallQueue::Result::completed;
    }
    catch (...)
    {
        return false;
    }
}

void SharedMemoryManager::setNumCallThreads (int count)
{
    count = juce::jmax (0, count);

    {
        const juce::ScopedLock sl (callThreadLifeLock);

        for (int i = callThreads.size(); --i >= 0;)
            if (! callThreads.getUnchecked (i)->isThreadRunning() || callThreads.getUnchecked (i)->hasEndedForLackOfPeer())
                callThreads.remove (i);
    }

    removeCallThreadsBeyond (count);

    if (auto* queue = getIncomingQueue())
        while (callThreads.size() < count)
            callThreads.add (new CallThread (*this, *queue, segment));
}

int SharedMemoryManager::getNumCallThreads() const
{
    int count = 0;

    for (auto* t : callThreads)
        if (t->isThreadRunning())
            ++count;

    return count;
}

void SharedMemoryManager::shutDown()
{
    if (header != nullptr)
    {
        --header->userCount;
        header->isClosing.exchange (1);
    }

    for (auto* t : callThreads)
        t->signalStop();

    try
    {
        for (auto* queue : getQueuesWithLiveCallers())
            if (queue != nullptr)
                queue->wakeActiveCallers();
    }
    catch (...) {}
}

std::array<SharedMemoryManager::CallQueue*, 2> SharedMemoryManager::getQueuesWithLiveCallers() const noexcept
{
    // The dead side's callers waited on conditions of their own slots: signalling one of those
    // may block, and nobody is left to wake. Only this side's callers are let go.
    if (peerLost)
        return { getOutgoingQueue(), nullptr };

    return { masterQueue, slaveQueue };
}

void SharedMemoryManager::releasePendingCalls()
{
    try
    {
        for (auto* queue : getQueuesWithLiveCallers())
            if (queue != nullptr)
                queue->releasePendingCallers();
    }
    catch (...) {}
}

int SharedMemoryManager::getNumCallsInProgress() const
{
    int count = 0;

    try
    {
        for (auto* queue : { slaveQueue, masterQueue })
            if (queue != nullptr)
                count += queue->countWaitingCalls();
    }
    catch (...) {}

    return count;
}

std::optional<int> SharedMemoryManager::getUserCount() const noexcept
{
    if (header == nullptr)
        return {};

    return header->userCount.load();
}

void SharedMemoryManager::markPeerLost() noexcept
{
    if (peerLost.exchange (true) || ! isMaster())
        return;

    try { bip::shared_memory_object::remove (segmentName.toRawUTF8()); }
    catch (...) {}
}

bool SharedMemoryManager::isClosing() const noexcept
{
    return header != nullptr && header->isClosing.load() != 0;
}


//==============================================================================
FervalineArgsSharedMemoryManager::FervalineArgsSharedMemoryManager (Role r, const juce::String& name)
    : SharedMemoryManager (r, name)
{
    if (getAllocator() != nullptr)
    {
        audioPool = openPool (audioPoolName);
        memoryPool = openPool (memoryPoolName);
    }
}

FervalineArgsSharedMemoryManager::~FervalineArgsSharedMemoryManager()
{
    deleteCallThreads();

    // The count is 0 here only for the second manager of a shut-down pair (shutDown took one).
    if (auto* h = getHeader(); h != nullptr && h->userCount.load() == 0 && ! isPeerLost())
    {
        destroyNamedObject<MemoryBlockPool> (audioPoolName);
        destroyNamedObject<MemoryBlockPool> (memoryPoolName);
    }
}

SharedMemoryManager::MemoryBlockPool* FervalineArgsSharedMemoryManager::openPool (const char* name) noexcept
{
    return openNamedObject<MemoryBlockPool> (name, getAllocator());
}

//==============================================================================
MasterSharedMemoryManager::MasterSharedMemoryManager (CallHandler& o)
    : FervalineArgsSharedMemoryManager (Role::master, getSegmentNameForThisProcess()), owner (o)
{
    startCallThreads();
}

MasterSharedMemoryManager::~MasterSharedMemoryManager()
{
    deleteCallThreads();
}

bool MasterSharedMemoryManager::handleCall (FervalineArgs& record)
{
    if (record.flag != FervalineArgs::runOnMessageThread)
    {
        dispatchCall (record);
        return true;
    }

    // The call thread waits in slices and stops waiting when told to stop, so a message thread
    // that deletes this manager is not held up by the call it would have to run.
    BlockingFunction call ([this, &record] { dispatchCall (record); });
    call.triggerAndWaitForCallback();
    return call.hasFinished();
}

void MasterSharedMemoryManager::dispatchCall (FervalineArgs& r)
{
    using Op = SlaveCallOpcode;
    const auto id = r.getPluginID();
    const auto rectangleAt8 = [&r] { return juce::Rectangle<int> (r.get<juce::int32> (8), r.get<juce::int32> (12),
                                                                  r.get<juce::int32> (16), r.get<juce::int32> (20)); };

    switch ((Op) r.opcode)
    {
        case Op::parameterChanged:      owner.parameterChanged (id, r.get<juce::int32> (8), r.get<float> (12)); break;
        case Op::getTempoAt:            r.set<juce::int64> (16, owner.getTempoAt (id, r.get<juce::int64> (8))); break;
        case Op::getAutomationState:    r.set<juce::int32> (8, owner.getAutomationState (id)); break;
        case Op::setWindowBounds:       owner.setWindowBounds (id, rectangleAt8()); break;
        case Op::closeWindow:           owner.closeWindow (id); break;
        case Op::keyStateChanged:       r.set<juce::uint8> (9, owner.keyStateChanged (r.get<juce::uint8> (8) != 0)); break;
        case Op::isEditShowing:         r.set<juce::uint8> (8, owner.isEditShowing (id)); break;
        case Op::setWindowLocked:       owner.setWindowLocked (id, r.get<juce::uint8> (8) != 0); break;
        case Op::isWindowLocked:        r.set<juce::uint8> (8, owner.isWindowLocked (id)); break;

        case Op::getPlayHeadPosition:
            if (auto* pool = getMemoryPool())
                if (auto* block = pool->findBlock (r.get<juce::int32> (8)))
                    r.set<juce::int32> (12, owner.getPlayHeadPosition (id, *block) ? 1 : 0);
            break;

        case Op::getWindowBounds:
        {
            const auto bounds = owner.getWindowBounds (id);
            r.set<juce::int32> (8, bounds.getX());
            r.set<juce::int32> (12, bounds.getY());
            r.set<juce::int32> (16, bounds.getWidth());
            r.set<juce::int32> (20, bounds.getHeight());
            break;
        }

        case Op::keyPressed:
            r.set<juce::uint8> (20, owner.keyPressed (id, r.get<juce::int32> (8), r.get<juce::int32> (12),
                                                      (juce::juce_wchar) r.get<juce::int32> (16)));
            break;

        default:
            break;      // 42-48 and anything out of range come back as posted
    }
}

} // namespace fervaline_engine
