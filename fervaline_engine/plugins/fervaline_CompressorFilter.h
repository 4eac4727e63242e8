#pragma once

#include "fervaline_AudioFilter.h"
#include "../utilities/fervaline_AudioThreadValue.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>
#include <memory>

namespace fervaline_engine
{

//==============================================================================
/**
    The compressor and limiter (type "compressor"): a feed-forward gain computer on a smoothed
    peak detector, with attack and release, a threshold, a slope above it (0 limits) and make-up
    gain. The detector follows the stereo sum or, with the side-chain trigger on, a third input
    channel that the side-chain wiring fills from another track.

    Owned by the Edit's plug-in cache. applyToBuffer runs on the audio thread and alone touches
    the detector state; everything else runs on the message thread.
*/
class CompressorFilter  : public AudioFilter
{
public:
    explicit CompressorFilter (const FilterCreationInfo&);
    ~CompressorFilter() override;

    static const char* getPluginName()      { return "compressor"; }

    //==============================================================================
    juce::String getName() const override                   { return TRANS ("Compressor"); }
    juce::String getPluginType() const override             { return getPluginName(); }
    juce::String getShortName (int) const override          { return TRANS ("Comp"); }
    juce::String getDescription() override                  { return TRANS ("Compressor/Limiter Plugin"); }

    void restorePluginStateFromValueTree (const juce::ValueTree&) override;
    void initialiseFilter (const NodePrepareInfo&) override;
    void deinitialiseFilter() override                      {}
    void applyToBuffer (const NodeRenderContext&) override;
    int getNumOutputChannels (int numInputChannels) const override  { return juce::jmin (numInputChannels, 2); }
    bool requiresFixedBlockSize() const override            { return false; }
    void getChannelNames (juce::StringArray* ins, juce::StringArray* outs) const override;

    //==============================================================================
    /** A live change of the threshold (a linear amplitude, limited to 0.01 .. 1), with undo. */
    void setThreshold (float amplitude);
    AutomatableParameter* getThresholdParameter() const noexcept   { return thresholdParam.get(); }

    /** A live change of the slope above the threshold (0.05 .. 1, then the parameter's 0.95). */
    void setRatio (float slope);
    AutomatableParameter* getRatioParameter() const noexcept       { return ratioParam.get(); }

    /** The coefficient by which the smoothed level covers 99 % of a step in the time. */
    static double timeToCoefficient (double milliseconds, double sampleRate);

    juce::CachedValue<float> threshold, ratio, attackMs, releaseMs, outputDb, inputDb;
    juce::CachedValue<bool> sidechainTrigger;
    AudioThreadValue<bool> sidechainTriggerForPlayback;

    AutomatableParameter::Ptr thresholdParam, ratioParam, attackParam, releaseParam,
                              outputGainParam, inputGainParam;

protected:
    void fetchOwnBlockStateAhead() const noexcept override;

private:
    struct PropertyWatcher;

    /** What a block derives from the parameters and the rate; remade only when the parameters'
        version or the rate moved, since reading the six parameters costs a cache miss each. */
    struct Settings
    {
        double attack = 0.0, release = 0.0, threshold = 0.0, slope = 0.0;
        float makeUp = 1.0f, keyGain = 1.0f;
    };

    const Settings& getSettings();

    Settings settings;                      // audio thread
    juce::uint32 settingsVersion = 0;       // the parameters' version they were made from
    double settingsRate = 0.0;
    bool haveSettings = false;

    double smoothedLevel = 0.0;
    float envelope = 0.0f;
    std::unique_ptr<PropertyWatcher> propertyWatcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompressorFilter)
};

} // namespace fervaline_engine
