/*
 * Pulls source frames from the cache reader, stretches them block by block into a FIFO and adds
 * them from there to the destination, so that the host's block size need not match the
 * stretcher's. The constructor settles the musical ratio and pitch, prepareAudioNodeToPlay
 * combines them with the sample rates and sizes the buffers, and renderAdding then drains the FIFO
 * and calls fillNextBlock whenever it is empty. Reader position, stretcher state and FIFO contents
 * belong together, so a jump goes through reposition, which renews all three.
 */
#include "fervaline_TimestretchingPreviewAudioNode.h"
#include <fervaline_engine/audio_files/fervaline_AudioFileInfo.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>
#include <fervaline_engine/model/clips/fervaline_AudioClipBase.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tempo/fervaline_TempoSequence.h>
#include <fervaline_engine/utilities/fervaline_CrashTracer.h>

namespace fervaline_engine
{

namespace
{
    // Only the first tempo counts; an Edit without one is taken as 120 bpm.
    double getFirstTempoBpm (Edit& edit)
    {
        auto& tempos = edit.getTempoSequence();

        if (tempos.getNumTempos() > 0)
            if (auto* tempo = tempos.getTempo (0))
                return tempo->getBpm();

        return 120.0;
    }
}

TimestretchingPreviewAudioNode::TimestretchingPreviewAudioNode (AudioClipBase& clip)
    : file (clip.getAudioFile()),
      sourceRate (file.getSampleRate()),
      numChannels (juce::jlimit (1, 2, file.getNumChannels())),
      mode (clip.getTimeStretchMode()),
      options (clip.getElastiqueProOptions()),
      outputRate (sourceRate)
{
    FERVALINE_CRASH_TRACER
    reader = file.isNull() ? nullptr : AudioFileManager::getInstance().getCache().createReader (file);

    auto info = clip.getWaveInfo();
    const auto& loop = clip.getLoopInfo();

    // Without a beat count the file keeps its own speed, ratio 1. With auto tempo, a 100 bpm loop
    // in a 120 bpm Edit gets 100 / 120 = 0.83, so 12 s of source last 10 s.
    if (loop.getNumBeats() > 0.0)
    {
        auto bpm = getFirstTempoBpm (clip.edit);

        // The ratio is output time per source time: a loop slower than the Edit plays shorter.
        // The clip's speed ratio is a playback speed, hence its inverse.
        if (clip.getAutoTempo() && info.lengthInSamples > 0 && bpm > 0.0)
            speedRatio = (float) (loop.getBeatsPerSecond (info.sampleRate, info.lengthInSamples) * 60.0 / bpm);
        else if (clip.getSpeedRatio() > 0.0)
            speedRatio = (float) (1.0 / clip.getSpeedRatio());
    }

    // A root note of -1 means the key is unknown, and the pitch then stays as recorded.
    if (loop.getRootNote() != -1)
        semitones = clip.getAutoPitch() ? (float) clip.getTransposeSemitones (true) : clip.getPitchChange();

    // The lower limit also keeps the division by speedRatio in reposition away from zero.
    speedRatio = juce::jmax (0.1f, speedRatio);
}

TimestretchingPreviewAudioNode::~TimestretchingPreviewAudioNode() = default;

//==============================================================================
void TimestretchingPreviewAudioNode::getNodeProperties (NodeProperties& props)
{
    props.hasAudio = true;
    props.numberOfChannels = juce::jmax (props.numberOfChannels, numChannels);
}

void TimestretchingPreviewAudioNode::prepareAudioNodeToPlay (const NodePrepareInfo& info)
{
    FERVALINE_CRASH_TRACER
    blockSize = juce::jlimit (1, maxBlockSize, info.blockSizeSamples);
    outputRate = info.sampleRate;

    // The constructor may have got no reader, so it is asked for again here.
    if (reader == nullptr && ! file.isNull())
        reader = AudioFileManager::getInstance().getCache().createReader (file);

    // Stays false unless the stretcher accepts everything below; fillNextBlock then refuses to
    // work and the node is silent.
    stretcherIsOk = false;

    if (mode != TimeStretcher::disabled && outputRate > 0.0)
    {
        // The stretcher runs at the output rate, so source frames at another rate would change
        // length and pitch. For 44100 Hz played at 48000 Hz, rateRatio is 0.919: the stretch is
        // raised by 1 / 0.919 = 1.088 and the pitch lowered by about 1.47 semitones, which cancels
        // the difference.
        rateRatio = (float) (sourceRate / outputRate);
        auto octaves = rateRatio > 0.0 ? std::log2 (rateRatio) : 1.0;
        stretcher.initialise (blockSize, numChannels, mode, false, outputRate, options);
        stretchSpeed = (float) juce::jmax (0.1, speedRatio / rateRatio);
        stretchPitch = (float) (octaves * 12.0 + semitones);
        stretcherIsOk = stretcher.isInitialised() && applySpeedAndPitch();
    }

    // Room for at least two blocks whatever the stretcher asks for, so a fill always fits.
    auto maxFramesNeeded = stretcher.isInitialised() ? stretcher.getMaxFramesNeeded() : 0;
    fifoCapacity = juce::jmax (2 * blockSize, maxFramesNeeded);
    // An AbstractFifo holds one item fewer than its total size, hence the extra frame here and in
    // the buffer.
    fifo.setTotalSize (fifoCapacity + 1);
    fifo.reset();
    fifoBuffer.setSize (numChannels, fifoCapacity + 1);
    inputScratch.setSize (numChannels, juce::jmax (1, maxFramesNeeded));
    outputScratch.setSize (numChannels, blockSize);
    // No edit time from zero upwards matches this, so the first block rendered goes through
    // reposition.
    lastEditTime = -1.0;
}

bool TimestretchingPreviewAudioNode::purgeSubNodes (bool keepAudio, bool)
{
    return keepAudio;
}

void TimestretchingPreviewAudioNode::releaseResources()
{
}

void TimestretchingPreviewAudioNode::visitNodes (Visitor& v)
{
    v.visit (this);
}

bool TimestretchingPreviewAudioNode::isReadyToRender()
{
    // A null file will never have a reader, so waiting for one would hold up rendering for good.
    if (file.isNull())
        return true;

    if (! AudioFileManager::getInstance().getCache().ensureReader (reader, file))
        return false;

    // A reader that reports no sample rate is not usable yet.
    return reader->getSampleRate() > 0.0;
}

void TimestretchingPreviewAudioNode::renderOver (const NodeRenderContext& rc)
{
    renderOverUsingRenderAdding (rc);
}

void TimestretchingPreviewAudioNode::renderAdding (const NodeRenderContext& rc)
{
    if (rc.destBuffer == nullptr || rc.bufferNumSamples <= 0 || rc.playHead == nullptr)
        return;

    auto window = rc.getEditTime();
    auto start = window.first.getStart();
    auto end = window.isSplit ? window.second.getEnd() : window.first.getEnd();

    // A block that starts where the last one ended goes on with the stretcher's running state. The
    // tolerance absorbs rounding in the times, which would otherwise cause a needless restart.
    if ((rc.continuity & NodeRenderContext::blockContinuous) == 0 || std::abs (start - lastEditTime) > 1.0e-9)
        reposition (start);

    auto remaining = rc.bufferNumSamples;
    auto destStart = rc.bufferStartSample;
    const auto numDestChannels = rc.destBuffer->getNumChannels();

    // Each fill adds a block, so this many always covers the request; a fill that brings
    // nothing ends the block in silence rather than spinning on the audio thread.
    auto fillsLeft = remaining / blockSize + 2;

    // Starting from an empty FIFO with blocks of 512, a request for 1200 samples may use 1200 /
    // 512 + 2 = 4 fills; three are enough, and the 336 frames left over serve the next call.
    while (remaining > 0)
    {
        auto num = juce::jmin (fifo.getNumReady(), remaining);

        if (num > 0)
        {
            int start1, size1, start2, size2;
            fifo.prepareToRead (num, start1, size1, start2, size2);

            for (int channel = 0; channel < numDestChannels; ++channel)
            {
                // Destination channels beyond the file's own repeat its last one, so a mono file
                // is heard on both sides.
                auto source = juce::jmin (channel, numChannels - 1);

                // The frames may wrap round the end of the FIFO and then come as two spans, the
                // second following the first in the destination.
                if (size1 > 0)  rc.destBuffer->addFrom (channel, destStart, fifoBuffer, source, start1, size1);
                if (size2 > 0)  rc.destBuffer->addFrom (channel, destStart + size1, fifoBuffer, source, start2, size2);
            }

            // The space is released only after copying, since it may be overwritten from then on.
            fifo.finishedRead (size1 + size2);
            destStart += num;
            remaining -= num;
        }
        else if (--fillsLeft < 0 || ! fillNextBlock())
        {
            break;
        }
    }

    lastEditTime = end;
}

//==============================================================================
void TimestretchingPreviewAudioNode::reposition (double editTime)
{
    if (reader != nullptr)
    {
        // Edit time is output time, so dividing by the ratio gives source time: at ratio 0.8, 4 s
        // in the Edit is 5 s in the source, or frame 220500 at 44100 Hz.
        auto position = (juce::int64) std::llround (editTime / speedRatio * sourceRate);

        // The reader already stands there, so the FIFO and stretcher keep what they hold.
        if (reader->getReadPosition() == position)
            return;

        reader->setReadPosition (position);
        ++numRepositions;
    }

    // Frames stretched from the old position must not be heard after the jump.
    fifo.reset();

    if (stretcherIsOk)
    {
        // Speed and pitch are given again after the reset. If they are refused, the node stays
        // silent until it is prepared again.
        stretcher.reset();
        stretcherIsOk = applySpeedAndPitch();
    }
}

bool TimestretchingPreviewAudioNode::applySpeedAndPitch()
{
    // The stretcher takes a playback speed: source time per output time.
    return stretcher.setSpeedAndPitch (1.0f / stretchSpeed, stretchPitch);
}

// Adds one stretched block to the FIFO. False means that no reader or working stretcher is there
// and the caller should give up; a late read or a dropped block still returns true.
bool TimestretchingPreviewAudioNode::fillNextBlock()
{
    if (reader == nullptr || ! stretcherIsOk)
        return false;

    auto needed = stretcher.getFramesNeeded();
    outputScratch.clear();

    // A negative count means the stretcher wants no more input, so its remaining output is flushed
    // instead.
    if (needed < 0)
    {
        stretcher.flush (outputScratch.getArrayOfWritePointers());
    }
    else
    {
        // The scratch buffer was sized from the stretcher's stated maximum; the limit keeps a
        // larger request inside it.
        needed = juce::jmin (needed, inputScratch.getNumSamples());
        auto startTicks = juce::Time::getHighResolutionTicks();

        // A read that fails or times out is only counted: the stretcher is still run, so the
        // output keeps its block rhythm.
        if (needed > 0 && ! reader->readSamples (needed, inputScratch, 0, true, true, readTimeoutMs))
            ++numMissedReads;

        auto waitedMs = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - startTicks) * 1000.0;

        // Only the render thread writes this maximum, so a plain load and store suffice without an
        // exchange loop.
        if (waitedMs > longestReadWaitMs.load (std::memory_order_relaxed))
            longestReadWaitMs.store (waitedMs, std::memory_order_relaxed);

        stretcher.processData (inputScratch.getArrayOfReadPointers(), needed, outputScratch.getArrayOfWritePointers());
    }

    int start1, size1, start2, size2;
    fifo.prepareToWrite (blockSize, start1, size1, start2, size2);

    if (size1 + size2 < blockSize)
        return true;    // no room: the block is dropped

    for (int channel = 0; channel < numChannels; ++channel)
    {
        if (size1 > 0)  fifoBuffer.copyFrom (channel, start1, outputScratch, channel, 0, size1);
        if (size2 > 0)  fifoBuffer.copyFrom (channel, start2, outputScratch, channel, size1, size2);
    }

    // Marks the frames as readable, which must wait until both spans are copied.
    fifo.finishedWrite (size1 + size2);
    return true;
}

} // namespace fervaline_engine
