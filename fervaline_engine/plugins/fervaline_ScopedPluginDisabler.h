#pragma once

#include <juce_core/juce_core.h>

namespace fervaline_engine
{

class AudioTrack;

//==============================================================================
/**
    Switches off the plug-ins at positions [from, to) of an audio track's chain for its
    lifetime, and gives each its own enabled flag back afterwards. A track freeze holds one over
    the freeze point and everything after it while it renders.

    Positions are read from the chain as it is at each step. Message thread.
*/
class ScopedPluginDisabler
{
public:
    ScopedPluginDisabler (AudioTrack&, int from, int to);
    ~ScopedPluginDisabler();

    int getFromIndex() const noexcept       { return fromIndex; }
    int getToIndex() const noexcept         { return toIndex; }

private:
    AudioTrack& track;
    int fromIndex = 0, toIndex = 0;
    juce::BigInteger wasEnabled;

    JUCE_DECLARE_NON_COPYABLE (ScopedPluginDisabler)
};

} // namespace fervaline_engine
