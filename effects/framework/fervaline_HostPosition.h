#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace fervaline
{

//==============================================================================
/**
    The host's position as the effects use it: the toolkit's position record, filled from the
    play head's getPosition(), and whether the host gave one. A host that gives no position, no
    play head, or a position without tempo or time signature leaves those fields zero here, and
    then the sanitised tempo and signature (a tempo that is not a positive number becomes 120, a
    signature numerator or denominator that is not positive becomes 4), so that synced delay
    times never divide by zero.

    Audio thread, no allocation.
*/
struct HostPosition
{
    juce::AudioPlayHead::CurrentPositionInfo info;
    bool hasPosition = false;

    /** Reads the play head (which may be null). */
    static HostPosition read (juce::AudioPlayHead*);

    /** A record of zeros with tempo 120 and 4/4: what effects prepare with. */
    static juce::AudioPlayHead::CurrentPositionInfo makeDefault();

    /** The position when there is one, else null: for the oscillators, which then keep their own
        clock. */
    const juce::AudioPlayHead::CurrentPositionInfo* get() const noexcept    { return hasPosition ? &info : nullptr; }
};

} // namespace fervaline
