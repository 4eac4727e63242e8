#pragma once

#include "../../project/fervaline_ProjectItemID.h"
#include "../../utilities/fervaline_Identifiers.h"

#include <juce_data_structures/juce_data_structures.h>

namespace fervaline_engine
{

//==============================================================================
/**
    One wire of a rack, over its FILTERCONNECTION node: from an output pin of src to an input
    pin of dst. A null id stands for the rack itself (its input pins as a source, its output
    pins as a destination); pin 0 is the MIDI pin, pin p of 1 or more audio channel p - 1.

    Owned by its rack type's connection list; message thread. Writes go through the undo manager
    it was bound with.
*/
struct RackFilterConnection
{
    RackFilterConnection (const juce::ValueTree& v, juce::UndoManager* um)  : state (v)
    {
        src.referTo (state, IDs::src, um);
        dst.referTo (state, IDs::dst, um);
        srcPin.referTo (state, IDs::srcPin, um, 0);
        dstPin.referTo (state, IDs::dstPin, um, 0);
    }

    juce::ValueTree state;
    juce::CachedValue<ProjectItemID> src, dst;
    juce::CachedValue<int> srcPin, dstPin;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackFilterConnection)
};

} // namespace fervaline_engine
