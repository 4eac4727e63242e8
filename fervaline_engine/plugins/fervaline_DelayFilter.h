#pragma once

#include "fervaline_AudioFilter.h"
#include "fervaline_DelayLine.h"
#include "../utilities/fervaline_AudioThreadValue.h"
#include "../utilities/fervaline_PropertyWatcher.h"

#include <juce_data_structures/juce_data_structures.h>
#include <memory>

namespace fervaline_engine
{

//==============================================================================
/**
    The delay (type "delay"): a feedback delay of whole milliseconds with an equal-power mix of
    the dry and the delayed signal, on up to two channels. The delay is exactly the length in
    samples; the feedback is taken from the line before the input is added, and is off at
    -30 dB and below.

    Owned by the Edit's plug-in cache. applyToBuffer and resetFilter run on the audio thread and
    alone touch the line; everything else runs on the message thread.
*/
class DelayFilter  : public AudioFilter
{
public:
    explicit DelayFilter (const FilterCreationInfo&);
    ~DelayFilter() override;

    static const char* getPluginName()      { return "delay"; }

    //==============================================================================
    juce::String getName() const override                   { return TRANS ("Delay"); }
    juce::String getPluginType() const override             { return getPluginName(); }
    juce::String getDescription() override                  { return TRANS ("Delay Plugin"); }

    void restorePluginStateFromValueTree (const juce::ValueTree&) override;
    void initialiseFilter (const NodePrepareInfo&) override;
    void deinitialiseFilter() override;
    void resetFilter() override;
    void applyToBuffer (const NodeRenderContext&) override;
    int getNumOutputChannels (int numInputChannels) const override  { return juce::jmin (numInputChannels, 2); }
    bool requiresFixedBlockSize() const override            { return false; }

    //==============================================================================
    /** The delay in samples of a length in milliseconds: at least one sample, at most the
        line's limit. */
    static int getDelaySamples (int lengthMs, double sampleRate) noexcept;

    juce::CachedValue<float> feedbackDb, mix;
    juce::CachedValue<int> lengthMs;
    AudioThreadValue<int> lengthForPlayback;

    AutomatableParameter::Ptr feedbackParam, mixParam;

private:
    DelayLine line;
    std::unique_ptr<PropertyWatcher> propertyWatcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DelayFilter)
};

} // namespace fervaline_engine
