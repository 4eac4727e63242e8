#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace fervaline_engine
{

/** True for a valid tree of one of the track node types (TRACK, FOLDERTRACK, AUTOMATIONTRACK,
    MARKERTRACK, TEMPOTRACK). */
bool isTrackStateTree (const juce::ValueTree&);

/** Makes the destination hold the source's properties and deep copies of its children. A
    destination inside a parent is changed in place, through the undo manager, so that the parent
    keeps the same child object (an invalid source clears it); one without a parent simply becomes
    a deep copy. Returns the destination. */
juce::ValueTree copyValueTreeContents (juce::ValueTree& destination, const juce::ValueTree& source,
                                       juce::UndoManager*);

} // namespace fervaline_engine
