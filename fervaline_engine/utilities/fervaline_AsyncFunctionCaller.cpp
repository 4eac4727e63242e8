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
    auto entry = std::make_unique<Entry>();
    entry->function = std::move (function);
    entries[functionId] = std::move (entry);
}

void AsyncFunctionCaller::updateAsync (int functionId)
{
    auto found = entries.find (functionId);

    if (found == entries.end())
        return;

    found->second->pending = true;
    triggerAsyncUpdate();
}

void AsyncFunctionCaller::handleUpdateNowIfNeeded()
{
    juce::AsyncUpdater::handleUpdateNowIfNeeded();
}

void AsyncFunctionCaller::handleAsyncUpdate()
{
    FERVALINE_CRASH_TRACER

    // Looked up again after each call, so a function that adds or replaces entries does not
    // break the walk. Clearing the flag first keeps a re-mark made by the function itself.
    for (auto it = entries.begin(); it != entries.end();)
    {
        auto functionId = it->first;
        auto& entry = *it->second;

        if (entry.pending.exchange (false) && entry.function)
            entry.function();

        it = entries.upper_bound (functionId);
    }
}

} // namespace fervaline_engine
