#pragma once

#include "../../project/fervaline_ProjectItemID.h"

#include <vector>

namespace fervaline_engine
{

class EditElement;

//==============================================================================
/**
    The Edit's index of its live elements by id: a lookup is one hash probe, and adding an
    element allocates nothing of its own (the table grows by doubling), which matters when a
    load registers tens of thousands of clips.

    The first element added under an id keeps it; removing an element that does not hold its
    id's entry changes nothing. Invalid ids are never held. Not owning; used on the thread that
    changes the Edit (see EditElement).
*/
class EditElementRegister
{
public:
    EditElementRegister() = default;

    /** Holds the element under its id unless the id is invalid or already held. */
    void add (EditElement&);

    /** Drops the element's entry if the element holds it. */
    void remove (EditElement&);

    EditElement* find (ProjectItemID) const noexcept;

    int size() const noexcept       { return numUsed; }

private:
    //==============================================================================
    struct Slot
    {
        juce::int64 rawID = 0;      // 0: empty (no valid id is 0)
        EditElement* element = nullptr;
    };

    std::vector<Slot> slots;        // a power of two long, at most half full
    int numUsed = 0;

    size_t indexFor (juce::int64 rawID) const noexcept;
    void grow();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditElementRegister)
};

} // namespace fervaline_engine
