/*
 * Runs one plug-in on top of whatever its input node produces, block by block. Preparation starts
 * the plug-in, reads its latency and reserves channel room; each block then renders the input into
 * the destination and lets the plug-in process it in place. Both are asked for a time ahead of the
 * block by the latency, so the delayed result lines up. A plug-in that shouldn't run is stepped
 * over and the input renders directly. The fine-grained kind changes the plug-in step, cutting the
 * block into short slices with automation and MIDI handled for each.
 */
#include "fervaline_FilterAudioNode.h"
#include "fervaline_AudioFilterList.h"
#include "../utilities/fervaline_LevelHelpers.h"

#include <cmath>

namespace fervaline_engine
{

namespace
{
    // Plug-ins known to blow up are held to this.
    constexpr float clampLimit = 3.0f;

    // MIDI messages a block is expected to carry; more grow the arrays once.
    constexpr int midiMessagesReserved = 256;
}

FilterAudioNode::FilterAudioNode (AudioNode* inputToOwn, AudioFilter::Ptr f, bool addNoise)
    : filter (std::move (f)), input (inputToOwn), addAntiDenormalNoise (addNoise)
{
    jassert (filter != nullptr);
}

// The input goes first, while the plug-in is still initialised. releaseResources clears the flag,
// so the plug-in is not closed a second time here.
FilterAudioNode::~FilterAudioNode()
{
    input.reset();

    if (initialised)
        filter->baseClassDeinitialise();
}

//==============================================================================
void FilterAudioNode::getNodeProperties (NodeProperties& props)
{
    if (input != nullptr)
        input->getNodeProperties (props);
    else
        props = {};

    // The filter maps the input's count to its own: behind a six-channel input, an equaliser
    // limited to two reports 2. The audio and MIDI flags can only be added to, not taken away.
    props.numberOfChannels = filter->getNumOutputChannels (props.numberOfChannels);
    props.hasAudio = props.hasAudio || filter->canProduceOutputWithoutInput();
    props.hasMidi = props.hasMidi || filter->takesMidiInput();

    hasAudio = props.hasAudio;
    hasMidi = props.hasMidi;
}

void FilterAudioNode::prepareAudioNodeToPlay (const NodePrepareInfo& info)
{
    if (initialised)
        return;

    initialised = true;
    filter->baseClassInitialise (info);

    // Asked after the plug-in was initialised and kept until the next preparation. A negative,
    // infinite or NaN latency counts as none.
    inputDelaySeconds = filter->getLatencySeconds();

    if (! (std::isfinite (inputDelaySeconds) && inputDelaySeconds > 0.0))
        inputDelaySeconds = 0.0;

    // Room for the widest block of the chain, so no plug-in's channel change allocates later.
    roomChannels = juce::jmax (2, filter->getInputChannelNames().size(), filter->getNumOutputChannels (2));

    if (auto* list = filter->getContainingList(); list != nullptr && list->contains (filter.get()))
        roomChannels = juce::jmax (roomChannels, list->getWidestChannelCount());

    room.prepare (roomChannels, info.blockSizeSamples);

    if (input != nullptr)
    {
        // With a latency of 0.01 s, an input due to start at 5.0 is prepared for 5.01, the same
        // shift renderInputAndFilter gives each block.
        auto delayed = info;
        delayed.startTime += inputDelaySeconds;
        input->prepareAudioNodeToPlay (delayed);
    }
}

// Returns true when the input does, when the plug-in uses MIDI or when it has a tail that sounds
// on after its input. An input feeding a MIDI plug-in is told to keep its MIDI.
bool FilterAudioNode::purgeSubNodes (bool keepAudio, bool keepMidi)
{
    const bool usesMidi = filter->takesMidiInput() || filter->isSynth();

    if (input != nullptr && input->purgeSubNodes (keepAudio, keepMidi || usesMidi))
        return true;

    if (usesMidi)
        return true;

    return ! filter->noTail();
}

void FilterAudioNode::releaseResources()
{
    if (! initialised)
        return;

    initialised = false;

    if (input != nullptr)
        input->releaseResources();

    filter->baseClassDeinitialise();
    room.release();
}

void FilterAudioNode::visitNodes (Visitor& v)
{
    v.visit (this);

    if (input != nullptr)
        input->visitNodes (v);
}

void FilterAudioNode::prepareForNextBlock (const NodeRenderContext& rc)
{
    filter->fetchBlockStateAhead();
    filter->prepareForNextBlock (rc);

    if (input != nullptr)
        input->prepareForNextBlock (rc);
}

bool FilterAudioNode::preparesSharedState()
{
    return filter->preparesSharedState();
}

bool FilterAudioNode::isReadyToRender()
{
    return input == nullptr || input->isReadyToRender();
}

//==============================================================================
bool FilterAudioNode::shouldRun (const NodeRenderContext& rc) const noexcept
{
    // A frozen plug-in is passed over in live playback but still runs in a render.
    return filter->isEnabledForPlayback() && (rc.isRendering || ! filter->isFrozenForPlayback());
}

double FilterAudioNode::getEditStartTime (const NodeRenderContext& rc) noexcept
{
    return rc.playHead != nullptr ? rc.getEditTime().first.getStart() : rc.streamTime.getStart();
}

void FilterAudioNode::renderInputOver (const NodeRenderContext& rc)
{
    if (input != nullptr)
        input->renderOver (rc);
    else
        rc.clear();   // rendering needs an input: without one the block is silent
}

void FilterAudioNode::renderOver (const NodeRenderContext& rc)
{
    // Done for a bypassed plug-in too, so state from before the jump isn't left for when it is
    // switched on again.
    if ((rc.continuity & NodeRenderContext::positionJumped) != 0)
        filter->resetFilter();

    if (! shouldRun (rc))
    {
        filter->averageProcessMs = 0.0;
        renderInputOver (rc);
        return;
    }

    renderWithRoom (rc);
}

void FilterAudioNode::renderAdding (const NodeRenderContext& rc)
{
    if (shouldRun (rc))
    {
        renderAddingUsingRenderOver (rc);
        return;
    }

    // Only the bypassed path resets here; renderOver does it for itself.
    if ((rc.continuity & NodeRenderContext::positionJumped) != 0)
        filter->resetFilter();

    filter->averageProcessMs = 0.0;

    if (input != nullptr)
        input->renderAdding (rc);
}

void FilterAudioNode::renderWithRoom (const NodeRenderContext& rc)
{
    // Inside a chain that already made room enough, the block is used as it comes.
    if (rc.destBuffer == nullptr
         || (rc.channelRoom != nullptr && &rc.channelRoom->getBuffer() == rc.destBuffer
              && rc.channelRoom->getAvailableChannels() >= roomChannels))
    {
        // A block without an audio buffer comes this way as well, so the plug-in still runs for
        // it.
        renderInputAndFilter (rc);
        return;
    }

    auto& outside = *rc.destBuffer;
    auto& view = room.referTo (outside, rc.bufferStartSample, rc.bufferNumSamples);

    if (&view != &room.getBuffer())
    {
        renderInputAndFilter (rc);
        return;
    }

    auto inRoom = rc;
    inRoom.destBuffer = &view;
    // The view begins at the block's first sample, hence 0. Handing on the room lets filter nodes
    // further down take the short way at the top if it is wide enough for them.
    inRoom.bufferStartSample = 0;
    inRoom.channelRoom = &room;
    renderInputAndFilter (inRoom);

    // The view shares the outside channels' memory: only channels the chain dropped need clearing.
    for (int c = view.getNumChannels(); c < room.getNumOutsideChannels(); ++c)
        outside.clear (c, rc.bufferStartSample, rc.bufferNumSamples);
}

void FilterAudioNode::renderInputAndFilter (const NodeRenderContext& rc)
{
    if (inputDelaySeconds > 0.0)
    {
        // For 0.01 s of latency, the block from 2.00 to 2.01 renders 2.01 to 2.02, and the
        // plug-in's delay brings that back into place. Input and plug-in need the same shift, or
        // automation would run out of step with the audio.
        auto ahead = rc;
        ahead.streamTime += inputDelaySeconds;
        renderInputOver (ahead);
        renderFilter (ahead);
        return;
    }

    renderInputOver (rc);
    renderFilter (rc);
}

void FilterAudioNode::renderFilter (const NodeRenderContext& rc)
{
    if (addAntiDenormalNoise)
        rc.addAntiDenormalisationNoise();

    if ((rc.continuity & NodeRenderContext::blockContinuous) == 0)
    {
        // The scope lasts to the closing brace and so covers this one update.
        const AutomatableEditElement::OfflineBlockScope offline (rc.isRendering);
        filter->updateAutomatableParamPosition (getEditStartTime (rc));
    }

    filter->runBlockWithAutomation (rc);
    clampIfNeeded (rc);
}

void FilterAudioNode::clampIfNeeded (const NodeRenderContext& rc) const noexcept
{
    // The limit of 3 is about 9.5 dB above full scale, so ordinary peaks pass unchanged.
    if (filter->clampOutput && rc.destBuffer != nullptr)
        clampBufferSamples (*rc.destBuffer, 0, clampLimit, rc.destBuffer->getNumSamples(), 0.0f);
}

//==============================================================================
FineGrainFilterAudioNode::FineGrainFilterAudioNode (AudioNode* inputToOwn, AudioFilter::Ptr f, bool addNoise)
    : FilterAudioNode (inputToOwn, std::move (f), addNoise)
{
    sliceMidi.ensureStorageAllocated (midiMessagesReserved);
    outputMidi.ensureStorageAllocated (midiMessagesReserved);
}

// Gives 128 samples for each whole multiple of 44100: 48000 is 1.09 times that and gives 128,
// 96000 is 2.18 times and gives 256. Low rates that round to 0 fall back to 128. The limit of 64
// keeps the cast in range and a slice at 8192 samples at most.
int FineGrainFilterAudioNode::getSliceSizeFor (double sampleRate) noexcept
{
    auto ratio = sampleRate / 44100.0;

    if (! std::isfinite (ratio))
        return 128;

    // nearbyint rounds ties to even in the default rounding mode.
    auto multiple = std::nearbyint (juce::jlimit (0.0, 64.0, ratio));
    return multiple < 1.0 ? 128 : 128 * (int) multiple;
}

void FineGrainFilterAudioNode::prepareAudioNodeToPlay (const NodePrepareInfo& info)
{
    // The base has the same test, but without this one a repeated call could still change
    // sliceSize under a plug-in already prepared.
    if (initialised)
        return;

    FilterAudioNode::prepareAudioNodeToPlay (info);
    sliceSize = getSliceSizeFor (info.sampleRate);
}

void FineGrainFilterAudioNode::renderFilter (const NodeRenderContext& rc)
{
    const int numSamples = rc.bufferNumSamples;

    // An empty block has no samples to divide its length by, so it goes through in one piece.
    if (numSamples <= 0)
    {
        FilterAudioNode::renderFilter (rc);
        return;
    }

    if (addAntiDenormalNoise)
        rc.addAntiDenormalisationNoise();

    const double secondsPerSample = rc.streamTime.getLength() / numSamples;

    if ((rc.continuity & NodeRenderContext::blockContinuous) == 0)
    {
        const AutomatableEditElement::OfflineBlockScope offline (rc.isRendering);
        filter->updateAutomatableParamPosition (getEditStartTime (rc));
    }

    sliceMidi.clearQuick();
    outputMidi.clearQuick();

    auto slice = rc;
    slice.midiBuffer = rc.midiBuffer != nullptr ? &sliceMidi : nullptr;
    // Messages are stamped relative to their slice below, so no offset is left to apply.
    slice.midiBufferOffset = 0.0;

    // The block's MIDI is stamped from the start of the whole block: this part begins at the
    // offset, and what lies before it belongs to an earlier part and passes untouched.
    const double offset = rc.midiBufferOffset;
    int done = 0, nextMessage = 0;
    double elapsed = 0.0;

    if (rc.midiBuffer != nullptr)
    {
        auto& in = *rc.midiBuffer;

        // Relies on the messages being in time order, as does the loop below: both stop at the
        // first one that lies too late.
        while (nextMessage < in.size() && in.getReference (nextMessage).getTimeStamp() < offset)
            outputMidi.add (in.getReference (nextMessage++));
    }

    while (done < numSamples)
    {
        // With slices of 128, a block of 500 samples is run as 128, 128, 128 and 116.
        const int n = juce::jmin (sliceSize, numSamples - done);
        const double length = n * secondsPerSample;
        const bool isLast = done + n >= numSamples;

        if (rc.midiBuffer != nullptr)
        {
            sliceMidi.clearQuick();
            auto& in = *rc.midiBuffer;

            // The last slice takes whatever is left, so no message at the block end is lost.
            // Compared in samples: a message on a slice's start stays there whatever the rounding.
            while (nextMessage < in.size()
                    && (isLast || juce::roundToInt ((in.getReference (nextMessage).getTimeStamp() - offset) / secondsPerSample) < done + n))
            {
                sliceMidi.add (in.getReference (nextMessage++));
                auto& m = sliceMidi.getReference (sliceMidi.size() - 1);
                // With no offset, a message at sample 130 goes to the second slice with a stamp
                // worth 2 samples. One at 127.7 rounds to 128 and goes there too; its stamp would
                // be -0.3 samples, hence the lower limit of 0.
                m.setTimeStamp (juce::jmax (0.0, m.getTimeStamp() - offset - elapsed));
            }
        }

        slice.bufferStartSample = rc.bufferStartSample + done;
        slice.bufferNumSamples = n;
        slice.streamTime = { rc.streamTime.getStart() + elapsed, rc.streamTime.getStart() + elapsed + length };

        filter->runBlockWithAutomation (slice);

        if (rc.midiBuffer != nullptr)
        {
            // Read back after the run, so what the plug-in did to the messages is carried over.
            // Adding offset and elapsed undoes the restamping: 2 samples in the second slice
            // become 130 again.
            for (auto& m : sliceMidi)
            {
                outputMidi.add (m);
                auto& added = outputMidi.getReference (outputMidi.size() - 1);
                added.setTimeStamp (added.getTimeStamp() + offset + elapsed);
            }
        }

        done += n;
        elapsed += length;
    }

    // Swapping hands over the finished list without copying it; the old messages stay in
    // outputMidi until the next block clears it.
    if (rc.midiBuffer != nullptr)
        rc.midiBuffer->swapWith (outputMidi);

    clampIfNeeded (rc);
}

} // namespace fervaline_engine
