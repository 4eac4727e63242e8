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
    The chorus (type "chorus"): a short delay swept by a sine between 20 ms and 20 ms + the
    depth, mixed with the dry signal at equal power; the second channel's sweep runs ahead of
    the first by the width (a fraction of half a turn). It has no automatable parameters.

    Owned by the Edit's plug-in cache. applyToBuffer runs on the audio thread and alone touches
    the line and the phase; everything else runs on the message thread.
*/
class ChorusFilter  : public AudioFilter
{
public:
    explicit ChorusFilter (const FilterCreationInfo&);
    ~ChorusFilter() override;

    static const char* getPluginName()      { return "chorus"; }

    //==============================================================================
    juce::String getName() const override                   { return TRANS ("Chorus"); }
    juce::String getPluginType() const override             { return getPluginName(); }
    juce::String getDescription() override                  { return TRANS ("Chorus Plugin"); }

    void restorePluginStateFromValueTree (const juce::ValueTree&) override;
    void initialiseFilter (const NodePrepareInfo&) override;
    void deinitialiseFilter() override;
    void applyToBuffer (const NodeRenderContext&) override;
    int getNumOutputChannels (int numInputChannels) const override  { return juce::jmin (numInputChannels, 2); }
    bool requiresFixedBlockSize() const override            { return false; }

    //==============================================================================
    /** The line a depth needs: the longest sweep plus a millisecond, in samples. */
    static int getLineSamples (float depthMs, double sampleRate) noexcept;

    /** The depth used for a stored one: NaN gives the default, and 0 .. 100 ms. */
    static float limitDepth (float depthMs) noexcept;

    juce::CachedValue<float> depthMs, width, mixProportion, speedHz;
    AudioThreadValue<float> depthForPlayback, widthForPlayback, mixForPlayback, speedForPlayback;

private:
    DelayLine line;
    float phase = 0.0f;
    std::unique_ptr<PropertyWatcher> propertyWatcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChorusFilter)
};

} // namespace fervaline_engine
