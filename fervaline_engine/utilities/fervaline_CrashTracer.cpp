/*
 * Keeps, for each thread, a stack of the CrashTracer records now alive on it, and turns all of
 * them into a report of where each thread was. A record's constructor pushes it and its destructor
 * pops it, on a stack that the thread claims at its first record and gives back when it ends.
 * Reports walk the shared list of stacks without a lock, relying on the atomic depth to tell which
 * slots are filled. There are two report paths with the same order and text: getReportLines builds
 * strings, while writeCrashReport works from fixed arrays and writes straight to a descriptor.
 */
#include "fervaline_CrashTracer.h"
#include "fervaline_CrashReport.h"
#include "fervaline_SignalSafeLine.h"

#include <atomic>
#include <unistd.h>
#include <sys/syscall.h>
#include <x86intrin.h>

namespace fervaline_engine
{

namespace
{
    /** One thread's live records. The owning thread alone writes it; a report reads it from
        another thread without locking, which is why each slot holds copies of the record's
        static texts rather than a pointer into a stack frame that may be gone. */
    struct ThreadRecordStack
    {
        static constexpr int capacity = 512;

        struct Slot
        {
            const CrashTracer* record;
            const char* file;
            const char* function;
            const char* pluginName;
            int line;
            juce::uint64 stamp;
        };

        std::atomic<int> depth { 0 };   // may exceed capacity: deeper records are not kept
        std::atomic<bool> inUse { true };
        juce::uint32 threadID = 0;
        ThreadRecordStack* next = nullptr;
        Slot slots[capacity];
    };

    /** All stacks ever made, newest first. Nodes are never freed, only handed to a later thread,
        so a report can walk the list at any moment. */
    std::atomic<ThreadRecordStack*> allStacks { nullptr };

    juce::uint32 getCurrentThreadSystemID() noexcept
    {
        return (juce::uint32) ::syscall (SYS_gettid);
    }

    ThreadRecordStack* acquireStack()
    {
        for (auto* s = allStacks.load (std::memory_order_acquire); s != nullptr; s = s->next)
        {
            bool expected = false;

            // The exchange lets one thread win a free stack; a thread that loses the race moves on
            // to the next one.
            if (s->inUse.compare_exchange_strong (expected, true))
            {
                s->depth.store (0);
                return s;
            }
        }

        auto* s = new ThreadRecordStack();
        s->next = allStacks.load();

        // A failed exchange loads the current head into s->next, so the empty loop body is enough
        // to retry with the right link.
        while (! allStacks.compare_exchange_weak (s->next, s))
        {}

        return s;
    }

    /** Gives the calling thread's stack back when the thread ends. */
    struct ThreadStackOwner
    {
        ThreadStackOwner() : stack (acquireStack())
        {
            // A reused stack still carries the ID of the thread that had it before, so it is set
            // anew for each owner.
            stack->threadID = getCurrentThreadSystemID();
        }

        ~ThreadStackOwner()
        {
            // Emptied before it is offered for reuse, so that the next owner does not start with
            // this thread's records.
            stack->depth.store (0);
            stack->inUse.store (false);
        }

        ThreadRecordStack* stack;
    };

    ThreadRecordStack& getStackForThisThread()
    {
        // Made on the thread's first call and destroyed at its end, which is what returns the
        // stack.
        thread_local ThreadStackOwner owner;
        return *owner.stack;
    }

    struct ThreadSnapshot
    {
        juce::uint32 threadID;
        juce::uint64 newestStamp;
        juce::Array<ThreadRecordStack::Slot> slots; // innermost first
    };
}

//==============================================================================
CrashTracer::CrashTracer (const char* f, const char* fn, int l, const char* plugin) noexcept
    : file (f), function (fn), pluginName (plugin), line (l),
      threadID (getStackForThisThread().threadID)
{
    push (this);
}

CrashTracer::~CrashTracer() noexcept
{
    pop (this);
}

void CrashTracer::push (CrashTracer* record) noexcept
{
    auto& s = getStackForThisThread();
    record->stack = &s;

    auto depth = s.depth.load (std::memory_order_relaxed);

    // With 512 slots, a 513th nested record finds depth 512, is not stored and only raises depth
    // to 513; its pop brings depth back to 512 without touching a slot.
    if (depth < ThreadRecordStack::capacity)
        s.slots[depth] = { record, record->file, record->function, record->pluginName, record->line, __rdtsc() };

    // Stored after the slot is filled, with release order, so a report that loads this depth with
    // acquire also sees the slot's contents.
    s.depth.store (depth + 1, std::memory_order_release);
}

void CrashTracer::pop (CrashTracer* record) noexcept
{
    // The stack remembered at push, not looked up again; it is null once the record has been
    // popped, so a second pop does nothing.
    auto* s = static_cast<ThreadRecordStack*> (record->stack);

    if (s == nullptr)
        return;

    auto depth = s->depth.load (std::memory_order_relaxed);

    if (depth > ThreadRecordStack::capacity)
    {
        // Records beyond the capacity were counted but not kept: the innermost leave first.
        s->depth.store (depth - 1, std::memory_order_release);
        record->stack = nullptr;
        return;
    }

    // Searched from the top, because scoped records normally leave in reverse order and the first
    // slot looked at matches.
    for (int i = depth; --i >= 0;)
    {
        if (s->slots[i].record == record)
        {
            // Closes the gap when a record leaves before one pushed after it: removing B from A,
            // B, C leaves A, C. For the innermost record the loop does nothing.
            for (int j = i; j < depth - 1; ++j)
                s->slots[j] = s->slots[j + 1];

            s->depth.store (depth - 1, std::memory_order_release);
            record->stack = nullptr;
            return;
        }
    }
}

// Returns a pointer into the given text, just past its last slash of either kind, so nothing is
// allocated and both reports can use it. "a/b.cpp" gives "b.cpp", and a path without a slash comes
// back whole.
const char* CrashTracer::getFileNameFromPath (const char* path) noexcept
{
    if (path == nullptr)
        return "";

    auto* name = path;

    for (auto* p = path; *p != 0; ++p)
        if (*p == '/' || *p == '\\')
            name = p + 1;

    return name;
}

juce::StringArray CrashTracer::getReportLines()
{
    juce::Array<ThreadSnapshot> threads;

    for (auto* s = allStacks.load (std::memory_order_acquire); s != nullptr; s = s->next)
    {
        if (! s->inUse.load())
            continue;

        // Depth counts records that were not kept, so it is cut to the slots that exist: 514 reads
        // 512.
        auto depth = juce::jmin (s->depth.load (std::memory_order_acquire), (int) ThreadRecordStack::capacity);

        if (depth <= 0)
            continue;

        ThreadSnapshot snapshot { s->threadID, 0, {} };

        for (int i = depth; --i >= 0;)
        {
            auto slot = s->slots[i];
            snapshot.slots.add (slot);
            snapshot.newestStamp = juce::jmax (snapshot.newestStamp, slot.stamp);
        }

        threads.add (std::move (snapshot));
    }

    // Puts the thread that entered a traced scope last at the top, as "Thread 0"; the number is a
    // place in this order, not the system's thread ID.
    std::stable_sort (threads.begin(), threads.end(),
                      [] (const ThreadSnapshot& a, const ThreadSnapshot& b) { return a.newestStamp > b.newestStamp; });

    juce::StringArray lines;

    for (int k = 0; k < threads.size(); ++k)
    {
        lines.add ("Thread " + juce::String (k) + ":");

        auto& slots = threads.getReference (k).slots;

        for (int n = 0; n < slots.size(); ++n)
        {
            auto& slot = slots.getReference (n);

            if (slot.pluginName != nullptr)
                lines.add ("  ** Plugin crashed: " + juce::String (slot.pluginName));

            lines.add ("  " + juce::String (n) + ": " + getFileNameFromPath (slot.file) + ":"
                         + juce::String (slot.function) + ":" + juce::String (slot.line));
        }
    }

    return lines;
}

void writeCrashReport (int fd) noexcept
{
    // The same order as getReportLines: threads by their newest record, newest first.
    constexpr int maxThreads = 64;
    ThreadRecordStack* stacks[maxThreads];
    juce::uint64 newest[maxThreads];
    int numThreads = 0;

    for (auto* s = allStacks.load (std::memory_order_acquire); s != nullptr && numThreads < maxThreads; s = s->next)
    {
        if (! s->inUse.load())
            continue;

        auto depth = juce::jmin (s->depth.load (std::memory_order_acquire), (int) ThreadRecordStack::capacity);

        if (depth <= 0)
            continue;

        juce::uint64 stamp = 0;

        for (int i = 0; i < depth; ++i)
            stamp = juce::jmax (stamp, s->slots[i].stamp);

        // Insertion keeps equal stamps in walk order, as the stable sort does.
        int at = numThreads;

        // Moves older threads down to open a place: stamps arriving as 5, 9, 7 end up as 9, 7, 5.
        while (at > 0 && newest[at - 1] < stamp)
        {
            stacks[at] = stacks[at - 1];
            newest[at] = newest[at - 1];
            --at;
        }

        stacks[at] = s;
        newest[at] = stamp;
        ++numThreads;
    }

    SignalSafeLine line (fd);

    for (int k = 0; k < numThreads; ++k)
    {
        (line << "Thread " << k << ":").end();

        auto* s = stacks[k];
        // Read again, so a thread that has left its scopes since the sorting pass gets fewer
        // lines, or just its heading.
        auto depth = juce::jmin (s->depth.load (std::memory_order_acquire), (int) ThreadRecordStack::capacity);

        // i runs down the slots while n counts up: with depth 3, slot 2 is printed as 0, the
        // innermost.
        for (int i = depth, n = 0; --i >= 0; ++n)
        {
            auto slot = s->slots[i];

            if (slot.pluginName != nullptr)
                (line << "  ** Plugin crashed: " << slot.pluginName).end();

            (line << "  " << n << ": " << CrashTracer::getFileNameFromPath (slot.file) << ":" << slot.function << ":" << slot.line).end();
        }
    }
}

// Takes the path that allocates strings, unlike writeCrashReport, and logs line by line.
void CrashTracer::dump()
{
    for (auto& line : getReportLines())
        juce::Logger::writeToLog (line);
}

} // namespace fervaline_engine
