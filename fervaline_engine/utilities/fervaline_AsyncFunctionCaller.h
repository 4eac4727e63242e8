#pragma once

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <functional>

namespace fervaline_engine
{

//==============================================================================
/**
    A set of numbered deferred actions: any code marks one as due with updateAsync(), and the
    message thread then runs every due action once, lowest id first. Repeated marks before the
    delivery coalesce into one run.

    Owned by the object whose actions these are; functions are added while it is set up, on the
    message thread. updateAsync may be called from any thread.

    Ids are small numbers, 0 to maxFunctions - 1: a fixed table indexed by id, so a caller
    costs no allocation of its own (every clip has one).
*/
class AsyncFunctionCaller  : private juce::AsyncUpdater
{
public:
    AsyncFunctionCaller();
    ~AsyncFunctionCaller() override;

    static constexpr int maxFunctions = 8;

    /** Stores the function under the id (not due), replacing any function with that id. An id
        outside the table is refused. */
    void addFunction (int functionId, std::function<void()> function);

    /** Marks the function as due and posts the delivery; an unknown id does nothing. */
    void updateAsync (int functionId);

    /** Runs the due functions now, on the calling (message) thread. */
    void handleUpdateNowIfNeeded();

private:
    //==============================================================================
    struct Entry
    {
        std::atomic<bool> pending { false };    // set by any thread, cleared by the message thread
        std::function<void()> function;
    };

    std::array<Entry, maxFunctions> entries;

    void handleAsyncUpdate() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AsyncFunctionCaller)
};

} // namespace fervaline_engine
