#pragma once

#include "fervaline_MelodyneFileReader.h"
#include "../vst/fervaline_VSTPlayHead.h"
#include "../../playback/audionodes/fervaline_AudioNode.h"

namespace fervaline_engine
{

//==============================================================================
/**
    Plays a mode-5 clip by running its player's bound plug-in over each block: the plug-in renders
    the clip's playback region at the block's Edit time (a block that wraps at the loop end is
    two sections), then the clip's gain, pan and mute are applied. Not ready while the plug-in
    analyses the source.

    Made by the clip's MelodyneFileReader when the graph is built. Rendering on the audio thread:
    the MIDI room is taken at preparation, nothing is allocated per block.
*/
class MelodyneAudioNode  : public AudioNode
{
public:
    MelodyneAudioNode (AudioClipBase&, LiveClipLevel, MelodyneFileReader&);
    ~MelodyneAudioNode() override;

    /** What the plug-in is told of the position: the section's time and the Edit's tempo. */
    class MelodynePlayhead  : public VSTPlayHead
    {
    public:
        using VSTPlayHead::VSTPlayHead;
    };

    void getNodeProperties (NodeProperties&) override;
    void prepareAudioNodeToPlay (const NodePrepareInfo&) override;
    bool purgeSubNodes (bool keepAudio, bool keepMidi) override     { return keepAudio; }
    void releaseResources() override                                {}
    void visitNodes (Visitor& v) override                           { v.visit (this); }
    bool isReadyToRender() override;
    void renderOver (const NodeRenderContext&) override;
    void renderAdding (const NodeRenderContext& rc) override        { renderAddingUsingRenderOver (rc); }

    /** Renders the context's range as one contiguous section of Edit time from editTime. */
    void renderSection (const NodeRenderContext&, double editTime);

    /** The gain of each channel after processing: left = g - p·g on even channels, right = g + p·g
        on odd ones (g alone below two channels, 0 when muted), times 0.4 while scrubbing. */
    static void getChannelGains (float gain, float pan, bool muted, bool scrubbing, int numChannels,
                                 float& even, float& odd) noexcept;

private:
    juce::ReferenceCountedObjectPtr<AudioClipBase> clip;
    LiveClipLevel level;
    MelodyneFileReader::Ptr reader;
    int fileChannels = 0;
    juce::MidiBuffer midiBuffer;
    juce::PluginDescription description;
    std::unique_ptr<MelodynePlayhead> playhead;

    juce::AudioPluginInstance* getInstance() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MelodyneAudioNode)
};

} // namespace fervaline_engine
