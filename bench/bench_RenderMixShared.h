#pragma once

// What the render benches share: the gain and pan of each input, so that the engine render,
// the plain loop and the peers (scripts/bench-render) mix the same way.

#include <juce_core/juce_core.h>

namespace render_bench
{
    /** Gain in dB of input i: 0 to -6 dB in 1 dB steps. */
    inline float gainDb (int i)         { return -(float) (i % 7); }

    /** Pan of input i, -0.5 ... 0.5. */
    inline float pan (int i)            { return ((float) (i % 9) - 4.0f) / 8.0f; }

    /** The clips' pan rule: left g (1 - p), right g (1 + p). */
    inline float leftGain (int i)       { return juce::Decibels::decibelsToGain (gainDb (i)) * (1.0f - pan (i)); }
    inline float rightGain (int i)      { return juce::Decibels::decibelsToGain (gainDb (i)) * (1.0f + pan (i)); }

    /** The sorted WAV files of the folder named by the first argument. */
    inline juce::Array<juce::File> getInputs (const juce::File& folder)
    {
        auto files = folder.findChildFiles (juce::File::findFiles, false, "*.wav");
        files.sort();
        return files;
    }
}
