#pragma once

#include "fervaline_AudioFilter.h"
#include "../utilities/fervaline_PropertyWatcher.h"

#include <atomic>
#include <memory>

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

namespace fervaline_engine
{

//==============================================================================
/**
    The low/high-pass filter (type "lowpass"): the toolkit's second-order Butterworth low-pass,
    or its high-pass when the mode is exactly "highpass", on up to two channels; the output is
    held within +-3.

    Owned by the Edit's plug-in cache. applyToBuffer runs on the audio thread and alone touches
    the filters; everything else runs on the message thread.
*/
class LowPassFilter  : public AudioFilter
{
public:
    explicit LowPassFilter (const FilterCreationInfo&);
    ~LowPassFilter() override;

    static const char* getPluginName()      { return "lowpass"; }

    //==============================================================================
    juce::String getName() const override                   { return "LPF/HPF"; }
    juce::String getPluginType() const override             { return getPluginName(); }
    juce::String getShortName (int) const override          { return "HP/LP"; }
    juce::String getDescription() override                  { return TRANS ("Low/High-Pass Filter"); }

    void restorePluginStateFromValueTree (const juce::ValueTree&) override;
    void initialiseFilter (const NodePrepareInfo&) override;
    void deinitialiseFilter() override                      {}
    void applyToBuffer (const NodeRenderContext&) override;
    int getNumOutputChannels (int numInputChannels) const override  { return juce::jmin (numInputChannels, 2); }
    bool requiresFixedBlockSize() const override            { return false; }

    //==============================================================================
    /** The frequency the coefficients are made for: the parameter's value, held below
        0.49 x the rate, where the bilinear design stays stable. */
    static float getDesignFrequency (float frequency, double sampleRate) noexcept;

    /** Whether a mode text selects the high-pass response (only the exact "highpass" does). */
    static bool isHighPass (const juce::String& modeText) noexcept     { return modeText == "highpass"; }

    juce::CachedValue<float> frequency;
    juce::CachedValue<juce::String> mode;

    AutomatableParameter::Ptr frequencyParam;

private:
    juce::IIRFilter filters[2];
    float frequencyInUse = 0.0f;
    bool lowPassInUse = true;

    // What the audio thread needs of "mode", kept in step by the watcher.
    std::atomic<bool> highPassForPlayback { false };
    std::unique_ptr<PropertyWatcher> propertyWatcher;

    void updateCoefficients();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LowPassFilter)
};

} // namespace fervaline_engine
