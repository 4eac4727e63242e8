#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <fervaline_engine/project/fervaline_ProjectItemID.h>

namespace fervaline_engine
{

/*  Small operations that several areas share, each a few lines. Free functions; any thread
    unless noted (the state-tree ones: the thread that owns the tree).
*/

/** The range from start to start + length; its end never lies before its start. */
juce::Range<double> getTimeRange (double start, double length) noexcept;

/** The index of the first string of a that also occurs in b (exact, case-sensitive); -1 when b
    is empty or no string is shared. */
int indexOfFirstShared (const juce::StringArray& a, const juce::StringArray& b);

/** Removes the tree from its parent, without undo. */
void removeFromParent (juce::ValueTree&);

/** The ProjectItemID written as text in a cached state-tree value. */
ProjectItemID projectItemIDFromValue (const juce::CachedValue<juce::String>&);

/** The waveform drawing style the thumbnails use; start-up sets it from the user settings. */
void setWaveformDrawingStyle (juce::uint8 style) noexcept;
juce::uint8 getWaveformDrawingStyle() noexcept;

/** The two signed 8-bit levels of a thumbnail column: round (value x 127) within -128 … 127.
    A column never comes out flat: equal levels get the maximum raised by one, or the minimum
    lowered by one when the maximum is already 127. */
std::pair<juce::int8, juce::int8> packMinMax (float minValue, float maxValue) noexcept;

} // namespace fervaline_engine
