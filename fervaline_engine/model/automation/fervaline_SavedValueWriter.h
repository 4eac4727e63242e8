#pragma once

#include "../../utilities/fervaline_SingletonHolder.h"
#include <juce_events/juce_events.h>
#include <atomic>

namespace fervaline_engine
{

class AutomatableEditElement;

//==============================================================================
/**
    Writes into the state tree, on the message thread, the saved values that playback moved.
    Playback changes parameters on the audio thread, which may not post a message (posting takes
    the message queue's lock and may allocate): it only raises flags on the parameter, its
    element and here, and this one timer looks at them every 20 ms.

    Process-wide; elements register while they live. Register, unregister and the timer run on
    the message thread; noteWritePending on any thread (lock-free).
*/
class SavedValueWriter  : public juce::DeletedAtShutdown,
                          private juce::Timer
{
public:
    FERVALINE_DECLARE_SINGLETON (SavedValueWriter, SingletonPolicy::recreatable)
    ~SavedValueWriter() override;

    static constexpr int intervalMs = 20;

    void addElement (AutomatableEditElement&);
    void removeElement (AutomatableEditElement&);

    /** Some element has a value to write. Any thread, never blocks. */
    static void noteWritePending() noexcept     { anyWritePending.store (true, std::memory_order_release); }

    /** Writes every pending value now (the timer does this; tests and shut-down may too). */
    void writePendingValues();

private:
    //==============================================================================
    SavedValueWriter();
    void timerCallback() override               { writePendingValues(); }

    juce::Array<AutomatableEditElement*> elements;
    static inline std::atomic<bool> anyWritePending { false };     // set by any thread, taken by the message thread

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SavedValueWriter)
};

} // namespace fervaline_engine
