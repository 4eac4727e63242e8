#pragma once

#include "fervaline_AudioFilter.h"

#include <juce_data_structures/juce_data_structures.h>
#include <memory>

namespace fervaline_engine
{

//==============================================================================
/**
    An aux return (type "auxreturn"): mixes onto its own input what every send of its bus gave
    in the previous block.

    The sends add into writeBuffer while a block renders; prepareForNextBlock, which the graph
    calls before any node of the next block renders, swaps it with readBuffer, which
    applyToBuffer then plays without the lock.

    Owned by the Edit's plug-in cache. The sends may run on several mixer threads at once:
    bufferLock serialises their additions, the swap and the buffers' end. Nothing allocates on
    the audio thread unless a block is longer than twice the prepared block size.
*/
class AuxReturnFilter  : public AudioFilter
{
public:
    explicit AuxReturnFilter (const FilterCreationInfo&);
    ~AuxReturnFilter() override;

    static const char* getPluginName()      { return "auxreturn"; }

    //==============================================================================
    /** "R:" and the bus's Edit name, else "Aux Return #" and the bus counted from 1. */
    juce::String getName() const override;
    juce::String getShortName (int maxLength) const override;
    juce::String getPluginType() const override                     { return getPluginName(); }
    juce::String getDescription() override                          { return TRANS ("Aux Return Plugin"); }

    void restorePluginStateFromValueTree (const juce::ValueTree&) override;
    void initialiseFilter (const NodePrepareInfo&) override;
    void deinitialiseFilter() override;
    void applyToBuffer (const NodeRenderContext&) override;
    void prepareForNextBlock (const NodeRenderContext&) override;

    int getNumOutputChannels (int numInputChannels) const override  { return juce::jmin (numInputChannels, 2); }
    bool canProduceOutputWithoutInput() const override              { return true; }
    bool takesAudioInput() const override                           { return true; }
    bool takesMidiInput() const override                            { return true; }
    bool allowedOnClips() const override                            { return false; }
    bool allowedInRacks() const override                            { return false; }
    bool requiresFixedBlockSize() const override                    { return true; }
    bool preventsTrackBuffering() const override                    { return true; }

    //==============================================================================
    /** The bus this return plays, held to 0..15. */
    int getBusNumber() const;

    /** Called by the sends of the bus: the first send of a block copies, later ones add (as
        many samples as the first wrote). A mono source feeds both bus channels. Ignored while
        the return is not initialised. Audio or mixer thread. */
    void addToReturnBuffer (const juce::AudioBuffer<float>& source, int startSample, int numSamples, float gain);

    /** The same with the gain moving linearly from startGain to endGain across the samples. */
    void addToReturnBufferWithRamp (const juce::AudioBuffer<float>& source, int startSample, int numSamples,
                                    float startGain, float endGain);

    juce::CachedValue<int> busNumber;

private:
    //==============================================================================
    std::unique_ptr<juce::AudioBuffer<float>> readBuffer, writeBuffer;
    int numReadSamples = 0, numWrittenSamples = 0;
    bool initialised = false;
    juce::CriticalSection bufferLock;

    void addToWriteBuffer (const juce::AudioBuffer<float>& source, int startSample, int numSamples,
                           float startGain, float endGain);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AuxReturnFilter)
};

} // namespace fervaline_engine
