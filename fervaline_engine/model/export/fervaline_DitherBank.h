#pragma once

#include <fervaline_engine/utilities/fervaline_Dither.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace fervaline_engine
{

//==============================================================================
/**
    The dither of one rendered file: one noise-shaped DitherState per channel, scaled to the
    file's bit depth (half an LSB of offset, one LSB of noise).

    Owned by the render that writes the file; used on its job's thread. Samples within
    +-0.000001 of 0 stay as they are, so digital silence stays silent.
*/
class DitherBank
{
public:
    DitherBank (int numChannels, int bitDepth);

    /** Dithers the first numSamples samples of each of the bank's channels that the buffer has. */
    void apply (juce::AudioBuffer<float>&, int numSamples) noexcept;

    int getNumChannels() const noexcept     { return (int) states.size(); }
    const DitherState& getState (int channel) const     { return states[(size_t) channel]; }

private:
    std::vector<DitherState> states;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DitherBank)
};

} // namespace fervaline_engine
