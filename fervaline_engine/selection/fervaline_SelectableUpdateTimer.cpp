#include "fervaline_SelectableUpdateTimer.h"
#include "fervaline_Selectable.h"
#include "fervaline_engine/utilities/fervaline_CrashTracer.h"

#include <vector>

namespace fervaline_engine
{

JUCE_IMPLEMENT_SINGLETON (SelectableUpdateTimer)

SelectableUpdateTimer::SelectableUpdateTimer() = default;

SelectableUpdateTimer::~SelectableUpdateTimer()
{
    cancelPendingUpdate();
    clearSingletonInstance();
}

void SelectableUpdateTimer::handleAsyncUpdate()
{
    FERVALINE_CRASH_TRACER

    std::vector<std::pair<Selectable*, juce::uint64>> pending;

    {
        const juce::ScopedLock sl (selectablesLock);

        for (auto* s : selectables)
            if (s->needsAnUpdate.load())
                pending.emplace_back (s, s->getSelectableGeneration());
    }

    // Each one is checked again: an earlier callback may have deleted it (and another object
    // may have been built at its address since).
    for (auto& [object, generation] : pending)
        if (Selectable::isSelectableValid (object, generation))
            object->sendChangeCallbackToListeners();
}

} // namespace fervaline_engine
