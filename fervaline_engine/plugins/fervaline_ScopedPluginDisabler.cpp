/*
 * Saves the enabled flags of a track's whole chain, switches off the filters in a range, and
 * restores that range on destruction.
 */
#include "fervaline_ScopedPluginDisabler.h"
#include "fervaline_AudioFilter.h"
#include "../model/tracks/fervaline_AudioTrack.h"

namespace fervaline_engine
{

ScopedPluginDisabler::ScopedPluginDisabler (AudioTrack& t, int from, int to)
    : track (t)
{
    auto filters = track.getPluginList().getFilters();
    fromIndex = juce::jmax (0, from);
    // A range past the end shrinks to the chain: 2 to 10 in a chain of 5 becomes 2 to 5.
    toIndex = juce::jmax (fromIndex, juce::jlimit (0, juce::jmax (0, to), filters.size()));

    for (int i = 0; i < filters.size(); ++i)
        wasEnabled.setBit (i, filters.getUnchecked (i)->isEnabled());

    for (int i = fromIndex; i < toIndex; ++i)
        filters.getUnchecked (i)->setEnabled (false);
}

ScopedPluginDisabler::~ScopedPluginDisabler()
{
    auto filters = track.getPluginList().getFilters();

    for (int i = fromIndex; i < juce::jmin (toIndex, filters.size()); ++i)
        filters.getUnchecked (i)->setEnabled (wasEnabled[i]);
}

} // namespace fervaline_engine
