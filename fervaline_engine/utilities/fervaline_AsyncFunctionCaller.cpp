/*
 * Runs stored functions later from one posted message: updateAsync raises a function's due flag
 * and triggers the update, and handleAsyncUpdate takes each flag down and calls the functions it
 * found due. A function must be stored before it is marked, since a mark on an empty slot is
 * dropped.
 */
#include "fervaline_AsyncFunctionCaller.h"
#include "fervaline_CrashTracer.h"

namespace fervaline_engine
{

AsyncFunctionCaller::AsyncFunctionCaller() = default;

AsyncFunctionCaller::~AsyncFunctionCaller()
{
    cancelPendingUpdate();
}

void AsyncFunctionCaller::addFunction (int functionId, std::function<void()> function)
{
    if (! juce::isPositiveAndBelow (functionId, maxFunctions))
    {
        jassertfalse;
        return;
    }

    auto& entry = entries[(size_t) functionId];
    entry.pending = false;
    entry.function = std::move (function);
}

void AsyncFunctionCaller::updateAsync (int functionId)
{
    if (! juce::isPositiveAndBelow (functionId, maxFunctions) || ! entries[(size_t) functionId].function)
        return;

    // The flag goes up before the message is posted, so the delivery that follows is sure to find
    // it.
    entries[(size_t) functionId].pending = true;
    triggerAsyncUpdate();
}

void AsyncFunctionCaller::handleUpdateNowIfNeeded()
{
    juce::AsyncUpdater::handleUpdateNowIfNeeded();
}

void AsyncFunctionCaller::handleAsyncUpdate()
{
    FERVALINE_CRASH_TRACER

    // Clearing the flag first keeps a re-mark made by the function itself.
    for (auto& entry : entries)
        if (entry.pending.exchange (false) && entry.function)
            entry.function();
}

} // namespace fervaline_engine
