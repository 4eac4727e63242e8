#pragma once

#include "fervaline_AudioFilter.h"
#include "../utilities/fervaline_AudioThreadValue.h"

#include <juce_data_structures/juce_data_structures.h>

namespace fervaline_engine
{

//==============================================================================
/**
    The phaser (type "phaser"): four first-order all-pass stages in series with feedback from the
    last into the first, mixed 1:1 with the dry signal, their corner swept exponentially up and
    down between 100 pi / rate and 2^depth times that (one octave in 1 / (2 rate) seconds). It
    has no automatable parameters.

    Owned by the Edit's plug-in cache. applyToBuffer runs on the audio thread and alone touches
    the stages and the sweep; everything else runs on the message thread.
*/
class PhaserFilter  : public AudioFilter
{
public:
    explicit PhaserFilter (const FilterCreationInfo&);
    ~PhaserFilter() override;

    static const char* getPluginName()      { return "phaser"; }

    //==============================================================================
    juce::String getName() const override                   { return TRANS ("Phaser"); }
    juce::String getPluginType() const override             { return getPluginName(); }
    juce::String getDescription() override                  { return TRANS ("Phaser Plugin"); }

    void restorePluginStateFromValueTree (const juce::ValueTree&) override;
    void initialiseFilter (const NodePrepareInfo&) override;
    void deinitialiseFilter() override                      {}
    void applyToBuffer (const NodeRenderContext&) override;
    int getNumOutputChannels (int numInputChannels) const override  { return juce::jmin (numInputChannels, 2); }
    bool requiresFixedBlockSize() const override            { return false; }

    //==============================================================================
    /** The sweep factor a phaser starts with (upwards). */
    static constexpr double initialSweepFactor = 1.0010000467300415;

    juce::CachedValue<float> depth, rate, feedback;
    AudioThreadValue<float> depthForPlayback, rateForPlayback, feedbackForPlayback;

private:
    struct Stage
    {
        double previousInput = 0.0, previousOutput = 0.0;
    };

    Stage stages[2][4];
    double sweep = 0.0, sweepFactor = initialSweepFactor, lowestSweep = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PhaserFilter)
};

} // namespace fervaline_engine
