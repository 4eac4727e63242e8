#pragma once

#include <fervaline_engine/selection/fervaline_SelectionManager.h>

#include <functional>

//==============================================================================
/**
    The values a selection had when a relative edit of it began (levels, pan positions), so that
    dragging one plug-in's value moves the others by the same amount and keeps their
    differences. Kept during one gesture on the same selection (its manager and change count);
    a new gesture captures again, so that values changed in between (elsewhere, or by undo) are
    not overwritten with the old ones. Without a manager every edit starts afresh.

    Held by a panel class; message thread.
*/
class RelativeEditCache
{
public:
    /** Captures the values again when a gesture starts (gestureStarts: the Edit's undo manager
        has nothing open yet) or the selection is not the one they were taken from. */
    void refreshIfNeeded (fervaline_engine::SelectionManager* manager, bool gestureStarts,
                          const std::function<juce::Array<float>()>& capture)
    {
        const auto changeCount = manager != nullptr ? manager->getChangeCount() : 0;

        if (gestureStarts || manager == nullptr || manager != selectionManager || changeCount != selectionChangeCount)
        {
            values = capture();
            selectionManager = manager;
            selectionChangeCount = changeCount;
        }
    }

    /** What object i gets when the first one is set to newValue: its offset to the first kept
        (objects past the captured ones count as having been 0). */
    float getValueFor (int index, float newValue) const
    {
        const auto first = values.isEmpty() ? 0.0f : values.getFirst();
        return newValue - first + (index < values.size() ? values.getUnchecked (index) : 0.0f);
    }

    /** Forgets the selection, so that the next edit captures again. */
    void clear()
    {
        selectionManager = nullptr;
        values.clear();
    }

private:
    fervaline_engine::SelectionManager* selectionManager = nullptr;
    int selectionChangeCount = 0;
    juce::Array<float> values;
};
