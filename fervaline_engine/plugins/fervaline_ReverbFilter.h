#pragma once

#include "fervaline_AudioFilter.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

namespace fervaline_engine
{

//==============================================================================
/**
    The reverb (type "reverb"): the toolkit's comb-and-all-pass reverberator driven by six
    parameters. Once input and output are both silent it stops processing until sound comes
    back, so that a reverb on a quiet track costs nothing when its tail has died away.

    Owned by the Edit's plug-in cache. applyToBuffer and resetFilter run on the audio thread and
    alone touch the reverberator and the silent flag; everything else runs on the message thread.
*/
class ReverbFilter  : public AudioFilter
{
public:
    explicit ReverbFilter (const FilterCreationInfo&);
    ~ReverbFilter() override;

    static const char* getPluginName()      { return "reverb"; }

    //==============================================================================
    juce::String getName() const override                   { return TRANS ("Reverb"); }
    juce::String getPluginType() const override             { return getPluginName(); }
    juce::String getDescription() override                  { return TRANS ("Reverb Plugin"); }

    void restorePluginStateFromValueTree (const juce::ValueTree&) override;
    void initialiseFilter (const NodePrepareInfo&) override;
    void deinitialiseFilter() override                      {}
    void resetFilter() override;
    void applyToBuffer (const NodeRenderContext&) override;
    int getNumOutputChannels (int numInputChannels) const override  { return juce::jmin (numInputChannels, 2); }
    bool requiresFixedBlockSize() const override            { return false; }

    //==============================================================================
    /** Live changes (with undo), each limited to 0 .. 1. */
    void setRoomSize (float);
    void setDamp (float);
    void setWet (float);
    void setDry (float);
    void setWidth (float);
    void setMode (float);

    /** Whether the range counts as silence: its first, middle, lowest and highest samples all
        lie within +-0.000125. */
    static bool isSilent (const float* samples, int numSamples) noexcept;

    /** Set while the reverb skips silent blocks (audio thread; for tests). */
    bool isSkippingSilence() const noexcept                 { return silent; }

    juce::CachedValue<float> roomSize, damp, wet, dry, width, mode;
    AutomatableParameter::Ptr roomSizeParam, dampParam, wetParam, dryParam, widthParam, modeParam;

private:
    void followOutput (bool blockIsSilent, int numSamples) noexcept;

    bool silent = true;
    int silentSamples = 0;      // how long the output has been silent
    int longestPath = 0;        // samples from the input to the reverberator's output, at most
    juce::Reverb reverb;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReverbFilter)
};

} // namespace fervaline_engine
