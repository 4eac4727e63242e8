#pragma once

#include <juce_events/juce_events.h>

#include "fervaline_engine/utilities/fervaline_SingletonHolder.h"

namespace fervaline_engine
{

class Selectable;

//==============================================================================
/**
    The one object that delivers Selectables' change notices and keeps the set of live
    Selectables.

    Created by the application at start-up before any Selectable exists (getInstance()), deleted
    at shut-down after the last one. Its locks may be taken on any thread, briefly and never
    around a callback, and never together; the notices are delivered on the message thread.
*/
class SelectableUpdateTimer  : public juce::AsyncUpdater,
                               private juce::DeletedAtShutdown
{
public:
    SelectableUpdateTimer();
    ~SelectableUpdateTimer() override;

    FERVALINE_DECLARE_SINGLETON (SelectableUpdateTimer, SingletonPolicy::recreatable)

    /** Guards the listener array of every Selectable. */
    juce::CriticalSection listenerLock;

    /** Every live Selectable, sorted by address; guarded by selectablesLock. */
    juce::SortedSet<Selectable*> selectables;
    juce::CriticalSection selectablesLock;

    //==============================================================================
    /** @internal */
    void handleAsyncUpdate() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SelectableUpdateTimer)
};

} // namespace fervaline_engine
