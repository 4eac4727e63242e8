#pragma once

#include <fervaline_engine/playback/audionodes/fervaline_AudioNode.h>
#include <fervaline_engine/utilities/fervaline_MidiMessageBuilders.h>

namespace fervaline_test
{

//==============================================================================
/** A source whose every sample tells the stream time it was rendered for: sample i of a block
    starting at stream time t is (t x rate + i) / 4096 (exact in float), with a constant added
    when asked. One note-on per render at the block's offset when a note is given. */
class StreamTimeNode  : public fervaline_engine::AudioNode
{
public:
    StreamTimeNode (double sampleRate, int note = -1, float constant = -1.0f)
        : rate (sampleRate), midiNote (note), fixedValue (constant) {}

    void getNodeProperties (fervaline_engine::NodeProperties& p) override
    {
        p.hasAudio = true;
        p.hasMidi = p.hasMidi || midiNote >= 0;
        p.numberOfChannels = juce::jmax (p.numberOfChannels, 2);
    }

    void prepareAudioNodeToPlay (const fervaline_engine::NodePrepareInfo& info) override  { preparedBlockSize = info.blockSizeSamples; }
    bool purgeSubNodes (bool, bool) override                        { return true; }
    void releaseResources() override                                {}
    void visitNodes (Visitor& v) override                           { v.visit (this); }
    bool isReadyToRender() override                                 { return true; }
    void prepareForNextBlock (const fervaline_engine::NodeRenderContext&) override  { ++numPrepareForNextBlock; }

    /** What sample i of a block starting at stream time t holds. */
    float expectedAt (double t, int i) const
    {
        return fixedValue >= 0.0f ? fixedValue : (float) ((std::round (t * rate) + i) / 4096.0);
    }

    void renderOver (const fervaline_engine::NodeRenderContext& rc) override
    {
        renderSizes.add (rc.bufferNumSamples);
        continuities.add (rc.continuity);

        if (rc.destBuffer != nullptr)
            for (int c = 0; c < rc.destBuffer->getNumChannels(); ++c)
                for (int i = 0; i < rc.bufferNumSamples; ++i)
                    rc.destBuffer->setSample (c, rc.bufferStartSample + i, expectedAt (rc.streamTime.getStart(), i));

        if (rc.midiBuffer != nullptr)
        {
            rc.midiBuffer->clearQuick();

            if (midiNote >= 0)
                rc.midiBuffer->add (juce::MidiMessage::noteOn (1, midiNote, (juce::uint8) 100).withTimeStamp (rc.midiBufferOffset));
        }
    }

    void renderAdding (const fervaline_engine::NodeRenderContext& rc) override
    {
        renderAddingUsingRenderOver (rc);
    }

    const double rate;
    const int midiNote;
    const float fixedValue;
    int preparedBlockSize = 0, numPrepareForNextBlock = 0;
    juce::Array<int> renderSizes, continuities;
};

/** The number of all-notes-off markers in a MIDI buffer. */
inline int countMarkers (const juce::Array<juce::MidiMessage>& midi)
{
    int n = 0;

    for (auto& m : midi)
        if (fervaline_engine::isMarkerMessage (m))
            ++n;

    return n;
}

} // namespace fervaline_test
