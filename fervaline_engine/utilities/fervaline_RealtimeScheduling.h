#pragma once

#include <juce_core/juce_core.h>

namespace fervaline_engine
{

//==============================================================================
/**
    Puts the calling thread into the first-in first-out real-time class (SCHED_FIFO) when the
    system grants it, so that the threads that render audio run ahead of everything else on a
    busy machine. Whoever asks says in the log when the answer is no: the thread then keeps its
    ordinary priority and works as before, only with less protection against other work.

    The process-priority levels (GlobalFunctions::applyPriorityLevel) leave threads of this class
    alone. Any thread, for itself; no allocation.
*/
struct RealtimeScheduling
{
    /** The audio callback's priority, and the mixer threads' one below it: the audio thread, which
        waits for the mixer threads, is never held up by one of them on its own processor. The
        MIDI dispatcher's timer, which sends at wall-clock times to outputs without a frame
        clock, comes next, with the JACK MIDI input's delivery thread, which stamps what it hands
        on with the time it arrives. All stay below the kernel's own real-time threads. */
    static constexpr int audioThreadPriority = 10, mixerThreadPriority = 9, midiTimerPriority = 8,
                         midiInputDeliveryPriority = 8;

    /** Asks for SCHED_FIFO at that priority: 0 when granted, else the system's error number (the
        text is for the message thread to build: errorText). */
    static int requestForCurrentThread (int priority) noexcept;

    /** Puts the calling thread back into the ordinary class (SCHED_OTHER): 0 when done, else
        the system's error number. */
    static int leaveForCurrentThread() noexcept;

    /** Tests: every request from now on is refused with that error number (0: asks the system
        again). */
    static void setRefusedForTests (int errorNumber) noexcept;

    /** The words of a refusal, for the log. */
    static juce::String errorText (int errorNumber);

    /** True when the thread (a Linux thread id) runs in the first-in first-out class. */
    static bool isRealtime (int threadId) noexcept;

    /** The calling thread's class and priority, as text for logs and tests ("fifo 10", "other"). */
    static juce::String describeCurrentThread();

    /** While one lives, the calling thread's work has no deadline (an offline render's, on a mixer
        thread): a wait there makes nothing late, so a real-time thread may wait for what it needs
        as an ordinary one does. Nests; no allocation. */
    struct ScopedWorkWithoutDeadline
    {
        explicit ScopedWorkWithoutDeadline (bool applies = true) noexcept;
        ~ScopedWorkWithoutDeadline() noexcept;

        const bool applied;
        JUCE_DECLARE_NON_COPYABLE (ScopedWorkWithoutDeadline)
    };

    /** True on a real-time thread outside a ScopedWorkWithoutDeadline: its work is due by a
        deadline, and waiting only makes it late. Asks the system for the thread's class. */
    static bool isWorkOnThisThreadDue() noexcept;
};

} // namespace fervaline_engine
