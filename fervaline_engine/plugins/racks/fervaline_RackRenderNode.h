/*
 * Renders a rack by pulling audio and MIDI back through its wires. Each node mixes its sources
 * into its own buffer and runs its filter on that buffer in place. prepare() must have resolved
 * the wires before renderInto() is called, and renderedThisBlock must be reset on every node
 * before each render. Pin 0 carries MIDI, and audio pins count from 1.
 */
#pragma once

// A rack's render graph and its nodes; shared by RackFilterType's sources only.

#include "fervaline_RackFilterType.h"
#include "../../playback/audionodes/fervaline_NodeRenderContext.h"

namespace fervaline_engine
{

//==============================================================================
struct RackFilterType::RenderNode
{
    // Room reserved in the MIDI arrays, so that up to 256 messages can be added before an array
    // has to allocate during rendering.
    static constexpr int initialMidiStorage = 256;

    struct InputLink
    {
        RenderNode* source;     // null: the rack's inputs
        int sourcePin, destPin;
        bool isMidi;
    };

    // Describes only wires that end at the rack's output. A wire to another node is kept as an
    // InputLink by the node that reads it.
    struct OutputLink
    {
        bool isMidi;
        int sourcePin, destPin;
    };

    // Holds references to the rack's own input buffers, so it is valid only for the duration of
    // one render.
    struct Inputs
    {
        const juce::AudioBuffer<float>& audio;
        const juce::Array<juce::MidiMessage>& midi;
        PlayHead* playHead;
        juce::Range<double> editTime;
        bool isRendering;
    };

    // Null marks the node that carries the direct wires from rack input to rack output.
    AudioFilter::Ptr filter;
    juce::AudioBuffer<float> buffer;
    juce::Array<juce::MidiMessage> midi;
    int numOutputChannels = 0, numInputChannels = 0;
    bool prepared = false, renderedThisBlock = false, feedsRackOutput = false;
    juce::Array<InputLink> inputs;
    juce::Array<OutputLink> outputs;

    ProjectItemID getID() const     { return filter != nullptr ? filter->getID() : ProjectItemID(); }

    void prepare (const juce::OwnedArray<RenderNode>& nodes, const juce::Array<RackFilterConnection*>& connections, int blockSize)
    {
        if (prepared)
            return;

        prepared = true;
        buffer.setSize (juce::jmax (2, numInputChannels, numOutputChannels), blockSize);
        buffer.clear();
        midi.clearQuick();
        midi.ensureStorageAllocated (initialMidiStorage);
        renderedThisBlock = feedsRackOutput = false;
        inputs.clearQuick();
        outputs.clearQuick();

        const auto id = getID();
        const bool passThrough = filter == nullptr;

        for (auto* c : connections)
        {
            const auto src = c->src.get(), dst = c->dst.get();

            if (dst == id && (! passThrough || src.isInvalid()))
            {
                RenderNode* source = nullptr;

                if (src.isValid())
                    for (auto* n : nodes)
                        if (n->filter != nullptr && n->getID() == src)
                            source = n;

                // A filter wired to itself gets no link for that wire.
                if (source == this)
                    continue;

                // A wire from a plug-in that has no node here carries nothing.
                if (src.isValid() && source == nullptr)
                    continue;

                inputs.add ({ source, c->srcPin.get(), passThrough ? c->srcPin.get() : c->dstPin.get(), c->srcPin.get() == 0 });
            }

            if (src == id && dst.isInvalid())
            {
                feedsRackOutput = true;
                outputs.add ({ c->dstPin.get() == 0, c->srcPin.get(), c->dstPin.get() });
            }
        }
    }

    void renderInto (juce::AudioBuffer<float>* dest, int destPin, int sourcePin,
                     juce::Array<juce::MidiMessage>* destMidi, const Inputs& in)
    {
        if (! renderedThisBlock)
        {
            // Set before the sources are pulled, so a loop of wires ends: if A reads B and B reads
            // A, B takes whatever A's buffer holds so far instead of calling back forever. It also
            // means a node feeding three others runs its filter once.
            renderedThisBlock = true;
            buffer.clear();
            midi.clearQuick();

            for (int i = inputs.size(); --i >= 0;)
            {
                auto& link = inputs.getReference (i);

                if (link.source != nullptr)
                {
                    // Both buffers are passed, and the pin decides which is used: 0 adds only
                    // MIDI, 1 or more only audio.
                    link.source->renderInto (&buffer, link.destPin, link.sourcePin, &midi, in);
                }
                else if (link.isMidi)
                {
                    midi.addArray (in.midi);
                }
                else if (link.sourcePin >= 1 && link.sourcePin - 1 < in.audio.getNumChannels()
                          && link.destPin >= 1 && link.destPin - 1 < buffer.getNumChannels())
                {
                    buffer.addFrom (link.destPin - 1, 0, in.audio, link.sourcePin - 1, 0, buffer.getNumSamples());
                }
            }

            // A filter that is disabled or not initialised is skipped, and since the buffer is
            // processed in place its mixed inputs pass on unchanged.
            if (filter != nullptr && filter->isEnabledForPlayback() && filter->getNumActiveInitialisations() > 0)
            {
                NodeRenderContext rc;
                rc.playHead = in.playHead;
                rc.streamTime = in.editTime;
                rc.destBuffer = &buffer;
                rc.bufferStartSample = 0;
                rc.bufferNumSamples = buffer.getNumSamples();
                rc.midiBuffer = &midi;
                rc.midiBufferOffset = 0.0;
                rc.continuity = NodeRenderContext::blockContinuous;
                rc.isRendering = in.isRendering;
                filter->runBlockWithAutomation (rc);
            }
        }

        // Source pin 2 to destination pin 1 adds channel 1 to channel 0. Adding lets several wires
        // meet at one pin, and pins outside either buffer carry nothing.
        if (dest != nullptr && sourcePin >= 1 && sourcePin <= buffer.getNumChannels()
             && destPin >= 1 && destPin <= dest->getNumChannels())
            dest->addFrom (destPin - 1, 0, buffer, sourcePin - 1, 0, juce::jmin (buffer.getNumSamples(), dest->getNumSamples()));

        if (destPin == 0 && destMidi != nullptr)
            destMidi->addArray (midi);
    }
};

//==============================================================================
// A whole render graph, built off the audio thread and handed to it.
struct RackFilterType::RenderGraph
{
    // Owns the nodes, which point at each other through their links, so they must live and be
    // deleted together.
    juce::OwnedArray<RenderNode> nodes;
};

} // namespace fervaline_engine
