/*
 * Runs a clip's bound plug-in over each audio block and then applies the clip's level to what it
 * produced. Preparation sets the plug-in's rate and block size, hands it a play head owned by the
 * node and notes its channel counts, which rendering depends on. At render time a block becomes
 * one or two sections of Edit time, and each section sets the play head, fits the channels,
 * processes in place and scales the result. The plug-in belongs to the reader's player and can be
 * shared by several nodes, so its play head pointer is state that each node must install and take
 * back with care.
 */
#include "fervaline_MelodyneAudioNode.h"
#include "../../model/clips/fervaline_AudioClipBase.h"
#include "../../playback/fervaline_PlayHead.h"
#include "../../playback/audionodes/fervaline_NodeRenderContext.h"

namespace fervaline_engine
{

namespace
{
    constexpr int midiRoomBytes = 4096;
}

// The clip and the reader are held by counted references, so both outlive the node.
MelodyneAudioNode::MelodyneAudioNode (AudioClipBase& c, LiveClipLevel l, MelodyneFileReader& r)
    : clip (&c), level (l), reader (&r), fileChannels (c.getAudioFile().getNumChannels())
{
}

MelodyneAudioNode::~MelodyneAudioNode()
{
    // The plug-in can outlive this node, so it must let go of the play head before that is
    // deleted. The comparison leaves alone a play head that another node has installed since.
    if (auto* instance = getInstance())
        if (instance->getPlayHead() == playhead.get())
            instance->setPlayHead (nullptr);

    playhead.reset();
}

// Looked up afresh on each use, since any link from the player to the instance can be null.
juce::AudioPluginInstance* MelodyneAudioNode::getInstance() const
{
    if (auto* player = reader->getPlayer())
        if (auto* plugin = player->getPlugin())
            return plugin->getAudioPluginInstance();

    return nullptr;
}

void MelodyneAudioNode::getNodeProperties (NodeProperties& props)
{
    props.hasAudio = true;
    props.numberOfChannels = juce::jmax (props.numberOfChannels, fileChannels);
}

void MelodyneAudioNode::prepareAudioNodeToPlay (const NodePrepareInfo& info)
{
    midiBuffer.ensureSize (midiRoomBytes);
    auto* instance = getInstance();

    // A plug-in hosted in the other process has no instance here: the node then plays nothing.
    if (instance == nullptr)
        return;

    // A plug-in that already runs at this rate and block size is left undisturbed.
    if (instance->getSampleRate() != info.sampleRate || instance->getBlockSize() != info.blockSizeSamples)
    {
        instance->releaseResources();
        instance->setRateAndBufferSizeDetails (info.sampleRate, info.blockSizeSamples);
        instance->prepareToPlay (info.sampleRate, info.blockSizeSamples);
    }

    // The assignment below deletes the play head of an earlier preparation, so the plug-in must
    // not point to it at that moment.
    instance->setPlayHead (nullptr);
    playhead = std::make_unique<MelodynePlayhead> (clip->edit, info.playHead, info.sampleRate);
    instance->setPlayHead (playhead.get());

    if (auto* player = reader->getPlayer())
        description = player->getPlugin()->getPluginDescription();
}

bool MelodyneAudioNode::isReadyToRender()
{
    auto* player = reader->getPlayer();
    // Without a player there is nothing to wait for, so the node counts as ready and renders
    // nothing.
    return player == nullptr || ! (player->hasContentAnalyser() && player->isAnalysing());
}

//==============================================================================
void MelodyneAudioNode::renderOver (const NodeRenderContext& rc)
{
    if (rc.playHead == nullptr)
        return;

    const auto editTime = rc.getEditTime();

    if (! editTime.isSplit)
    {
        renderSection (rc, editTime.first.getStart());
        return;
    }

    // A wrap at the loop end: the part before it, then the rest from the loop start.
    const auto streamLength = rc.streamTime.getLength();
    // The split follows the share of time before the wrap: with 512 samples and a quarter of the
    // stream time before the loop end, 128 go to the first section and 384 to the second. A stream
    // of no length puts all samples in the first, and the empty second section returns at once.
    const auto firstSamples = streamLength > 0.0
                                ? juce::jmin (rc.bufferNumSamples, (int) (rc.bufferNumSamples * (editTime.first.getLength() / streamLength)))
                                : rc.bufferNumSamples;

    auto first = rc;
    first.bufferNumSamples = firstSamples;
    renderSection (first, editTime.first.getStart());

    auto second = rc;
    second.bufferStartSample = rc.bufferStartSample + firstSamples;
    second.bufferNumSamples = rc.bufferNumSamples - firstSamples;
    renderSection (second, editTime.second.getStart());
}

void MelodyneAudioNode::getChannelGains (float gain, float pan, bool muted, bool scrubbing, int numChannels,
                                         float& even, float& odd) noexcept
{
    const auto g = muted ? 0.0f : gain;

    if (numChannels < 2)
    {
        even = odd = g;
    }
    else
    {
        // With gain 0.8 and pan 0.5, even becomes 0.4 and odd 1.2; scrubbing then makes them 0.16
        // and 0.48.
        even = g - pan * g;
        odd = g + pan * g;
    }

    if (scrubbing)
    {
        even *= 0.4f;
        odd *= 0.4f;
    }
}

void MelodyneAudioNode::renderSection (const NodeRenderContext& rc, double editTime)
{
    auto* dest = rc.destBuffer;
    auto* instance = getInstance();
    const auto numSamples = rc.bufferNumSamples;
    const auto start = rc.bufferStartSample;

    if (dest == nullptr || numSamples <= 0 || instance == nullptr || playhead == nullptr)
        return;

    // Another node on the same plug-in may have installed its own play head since this one was
    // prepared.
    if (instance->getPlayHead() != playhead.get())
        instance->setPlayHead (playhead.get());

    midiBuffer.clear();

    if (rc.midiBuffer != nullptr)
    {
        const auto rate = instance->getSampleRate();

        for (const auto& m : *rc.midiBuffer)
        {
            // Seconds become samples. The upper limit is tested on the double, because converting
            // a value beyond the int range is undefined; negative times land on sample 0.
            const auto position = m.getTimeStamp() * rate;
            midiBuffer.addEvent (m, position >= 2147483647.0 ? 2147483647 : juce::jmax (0, (int) position));
        }
    }

    // Must come before processBlock, during which the plug-in asks for its position.
    playhead->setSection (editTime, rc.playHead != nullptr && rc.playHead->isPlaying());

    // The count before setNumChannels changes it: the cases below depend on what the buffer held
    // on arrival.
    const int D = juce::jmax (1, dest->getNumChannels());
    const int I = description.numInputChannels, O = description.numOutputChannels;
    const int N = I > 1 ? juce::jmax (I, O) : (O > 1 ? O : 1);

    if (D == 1 && I == 2)
    {
        if (rc.setNumChannels (N) && dest->getNumChannels() > 1)
            dest->copyFrom (1, start, *dest, 0, start, numSamples);
    }
    else if (D == 2 && I == 1)
    {
        // Both channels are mixed into the first at half level, so 0.6 and 0.2 give 0.4. This has
        // to precede setNumChannels, which may drop the second channel.
        dest->addFrom (0, start, *dest, 1, start, numSamples);
        dest->applyGain (0, start, numSamples, 0.5f);
        rc.setNumChannels (N);
    }
    else
    {
        rc.setNumChannels (N);

        // Channels added just now hold no samples of this block, so they are silenced before the
        // plug-in reads them.
        for (int c = D; c < dest->getNumChannels(); ++c)
            dest->clear (c, start, numSamples);
    }

    // The plug-in works on the destination's own memory; a buffer that only refers to it
    // allocates nothing for up to 32 channels.
    const int channels = juce::jmin (N, dest->getNumChannels());
    juce::AudioBuffer<float> section (dest->getArrayOfWritePointers(), channels, start, numSamples);
    instance->processBlock (section, midiBuffer);

    float even = 1.0f, odd = 1.0f;
    getChannelGains (level.gain != nullptr ? level.gain->load (std::memory_order_relaxed) : 1.0f,
                     level.getPan(), level.mute != nullptr && level.mute->load (std::memory_order_relaxed),
                     rc.playHead != nullptr && rc.playHead->isScrubbing(), channels, even, odd);

    // The section already begins at the start sample, so offsets here count from 0.
    for (int c = 0; c < channels; ++c)
    {
        const auto g = (c % 2) == 0 ? even : odd;

        if (g == 0.0f)
            section.clear (c, 0, numSamples);
        else if (g != 1.0f)
            section.applyGain (c, 0, numSamples, g);
    }
}

} // namespace fervaline_engine
