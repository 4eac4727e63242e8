#pragma once

#include "fervaline_AudioFilter.h"
#include "../playback/audionodes/fervaline_AudioNode.h"
#include "../utilities/fervaline_ChannelRoom.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <memory>

namespace fervaline_engine
{

//==============================================================================
/**
    Runs one plug-in over its input, a whole block at a time: prepares the plug-in (counted),
    renders the input ahead by the plug-in's latency so the output lines up with a dry path,
    bypasses the plug-in while it is disabled or frozen (unless rendering), resets it when the
    play head jumps and clamps its output for plug-ins known to blow up.

    The block reaching a chain gets room for the chain's widest channel count (allocated at
    prepare), so plug-ins change channel counts through NodeRenderContext::setNumChannels
    without allocating.

    Owns its input; holds a counted reference to the plug-in. Made and prepared where the graph
    is built; renders on the audio thread (or a mixer or render thread).
*/
class FilterAudioNode  : public AudioNode
{
public:
    FilterAudioNode (AudioNode* inputToOwn, AudioFilter::Ptr, bool addAntiDenormalNoise);
    ~FilterAudioNode() override;

    AudioNode* getInput() const noexcept            { return input.get(); }
    double getInputDelaySeconds() const noexcept    { return inputDelaySeconds; }

    //==============================================================================
    void getNodeProperties (NodeProperties&) override;
    void prepareAudioNodeToPlay (const NodePrepareInfo&) override;
    bool purgeSubNodes (bool keepAudio, bool keepMidi) override;
    void releaseResources() override;
    void visitNodes (Visitor&) override;
    AudioFilter* getFilter() override               { return filter.get(); }
    void prepareForNextBlock (const NodeRenderContext&) override;
    bool preparesSharedState() override;
    bool isReadyToRender() override;
    void renderOver (const NodeRenderContext&) override;
    void renderAdding (const NodeRenderContext&) override;

    /** Runs the plug-in over a block its input has rendered. */
    virtual void renderFilter (const NodeRenderContext&);

protected:
    AudioFilter::Ptr filter;
    std::unique_ptr<AudioNode> input;
    bool hasAudio = false, hasMidi = false;
    const bool addAntiDenormalNoise;
    bool initialised = false;
    double inputDelaySeconds = 0.0;

    /** Whether the plug-in runs in this block (not bypassed). */
    bool shouldRun (const NodeRenderContext&) const noexcept;

    /** The edit time of the block's start. */
    static double getEditStartTime (const NodeRenderContext&) noexcept;

    void clampIfNeeded (const NodeRenderContext&) const noexcept;

private:
    ChannelRoom room;
    int roomChannels = 2;

    void renderInputOver (const NodeRenderContext&);
    void renderWithRoom (const NodeRenderContext&);
    void renderInputAndFilter (const NodeRenderContext&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterAudioNode)
};

//==============================================================================
/**
    A FilterAudioNode that runs its plug-in in slices of 128 samples at 44.1 or 48 kHz (256 at
    88.2 or 96, 512 at 176.4 or 192), so the plug-in's automation moves inside a block. MIDI is
    handed to each slice with times from the slice start and collected back at block times.

    Threads as FilterAudioNode; the MIDI arrays keep their storage between blocks.
*/
class FineGrainFilterAudioNode  : public FilterAudioNode
{
public:
    FineGrainFilterAudioNode (AudioNode* inputToOwn, AudioFilter::Ptr, bool addAntiDenormalNoise);

    void prepareAudioNodeToPlay (const NodePrepareInfo&) override;
    void renderFilter (const NodeRenderContext&) override;

    int getSliceSize() const noexcept               { return sliceSize; }

    /** 128 × (rate / 44100, rounded to the nearest, ties to even); 128 for rates below 22050,
        zero or not a number. */
    static int getSliceSizeFor (double sampleRate) noexcept;

private:
    juce::Array<juce::MidiMessage> sliceMidi, outputMidi;
    int sliceSize = 128;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FineGrainFilterAudioNode)
};

} // namespace fervaline_engine
