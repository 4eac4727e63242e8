#include "fervaline_WaveAudioNode.h"
#include "fervaline_EditWindowDriver.h"
#include <fervaline_engine/utilities/fervaline_AudioScratchBuffer.h>
#include <fervaline_engine/utilities/fervaline_CrashTracer.h>
#include <fervaline_engine/utilities/fervaline_SamplePosition.h>

#include <cmath>
#include <limits>

namespace fervaline_engine
{

namespace
{
    double sanitiseSpeed (double speed) noexcept
    {
        return std::isfinite (speed) && speed > 0.0 ? speed : 0.0;
    }
}

WaveAudioNode::WaveAudioNode (const AudioFile& f, LiveClipLevel l, bool useLeft, bool useRight,
                              double editStart, double editEnd, double offsetSeconds,
                              double loopStart, double loopEnd, double speed)
    : editRange (editStart, juce::jmax (editStart, editEnd)),
      offset (offsetSeconds), speedRatio (sanitiseSpeed (speed)),
      file (f), level (l),
      fileNumChannels (f.isNull() ? 0 : f.getNumChannels()),
      useLeftChannel (useLeft), useRightChannel (useRight)
{
    if (loopEnd > loopStart)
        loopRange = { loopStart * speedRatio, loopEnd * speedRatio };
}

WaveAudioNode::~WaveAudioNode() = default;

double WaveAudioNode::getSourceSample (double editTime) const noexcept
{
    return (editTime - (editRange.getStart() - offset)) * speedRatio * fileSampleRate.load (std::memory_order_relaxed);
}

//==============================================================================
void WaveAudioNode::getNodeProperties (NodeProperties& p)
{
    auto n = fileNumChannels;

    if (n <= 0)
        n = 1;
    else if (useLeftChannel == useRightChannel)
        n = juce::jmin (n, 2);
    else
        n = 1;

    p.hasAudio = true;
    p.numberOfChannels = juce::jmax (p.numberOfChannels, n);
}

void WaveAudioNode::prepareAudioNodeToPlay (const NodePrepareInfo& info)
{
    FERVALINE_CRASH_TRACER
    reader = file.isNull() ? nullptr : AudioFileManager::getInstance().getCache().createReader (file);
    outputSampleRate = info.sampleRate;
    fileSampleRate = 0.0;
    updateFileSampleRate();

    if (reader != nullptr)
        fileNumChannels = reader->getNumChannels();

    // Where the first block reads, so that the cache maps that place before the graph plays.
    if (reader != nullptr && fileSampleRate.load() > 0.0)
        reader->setReadPosition (SamplePosition::nearest (getSourceSample (info.startTime)) + getReadAheadOffset());

    resetInterpolators();

    // A block reads (speed x file rate / device rate) frames per output frame, plus the lead-in and
    // the interpolators' look-ahead; with this node's output beside it. Sized now, not on the
    // audio thread.
    auto framesPerOutput = info.sampleRate > 0.0 ? speedRatio * fileSampleRate.load() / info.sampleRate : 1.0;
    auto sourceFrames = (int) std::ceil (info.blockSizeSamples * juce::jmin (framesPerOutput, 64.0)) + 16 + copyLeadInFrames;
    AudioScratchBuffer::reserve (AudioScratchBuffer::numBuffersForRendering, 2 + maxChannels,
                                 juce::jmax (info.blockSizeSamples, sourceFrames));
}

bool WaveAudioNode::purgeSubNodes (bool keepAudio, bool)
{
    return keepAudio;
}

void WaveAudioNode::releaseResources()
{
    reader = nullptr;
}

void WaveAudioNode::visitNodes (Visitor& v)
{
    v.visit (this);
}

bool WaveAudioNode::isReadyToRender()
{
    if (file.isNull())
        return true;

    if (! AudioFileManager::getInstance().getCache().ensureReader (reader, file))
        return false;

    return fileSampleRate.load() != 0.0 || updateFileSampleRate();
}

bool WaveAudioNode::updateFileSampleRate()
{
    if (reader == nullptr)
        return false;

    auto rate = reader->getSampleRate();

    if (! (rate > 0.0))
        return false;

    fileSampleRate = rate;

    if (! loopRange.isEmpty())
        reader->setLoopRange (SamplePosition::ofTime (loopRange.getStart(), rate),
                              SamplePosition::ofTime (juce::jmax (loopRange.getEnd(), loopRange.getStart()), rate));

    return true;
}

void WaveAudioNode::resetInterpolators() noexcept
{
    for (auto& i : interpolators)
        i.reset();

    std::fill (std::begin (lastSample), std::end (lastSample), 0.0f);
    lastSectionEnd = std::numeric_limits<double>::lowest();
}

void WaveAudioNode::prepareForNextBlock (const NodeRenderContext& rc)
{
    if (reader == nullptr || rc.playHead == nullptr)
        return;

    auto w = rc.getEditTime();
    reader->setReadPosition (SamplePosition::nearest (getSourceSample (w.first.getStart())) + getReadAheadOffset());

    // A transport loop's wrap is known ahead: the cache maps where it lands while there is time
    // (the first wrap especially, which goes where this reader has never been).
    if (rc.playHead->isLooping() && ! w.isSplit)
    {
        auto loop = rc.playHead->getLoopTimes();
        auto toLoopEnd = loop.getEnd() - w.first.getEnd();

        if (toLoopEnd >= 0.0 && toLoopEnd < loopWrapLeadSeconds)
            reader->keepReadyForJumpTo (SamplePosition::nearest (getSourceSample (loop.getStart())) + getReadAheadOffset());
    }
}

void WaveAudioNode::renderOver (const NodeRenderContext& rc)
{
    renderOverUsingRenderAdding (rc);
}

void WaveAudioNode::renderAdding (const NodeRenderContext& rc)
{
    EditWindowDriver::render (rc, [this] (const NodeRenderContext& c, double a, double b) { renderSection (c, a, b); });
}

//==============================================================================
bool WaveAudioNode::canRenderSection (const NodeRenderContext& rc, double a)
{
    if (rc.destBuffer == nullptr || rc.bufferNumSamples <= 0 || reader == nullptr || a >= editRange.getEnd())
        return false;

    return fileSampleRate.load (std::memory_order_relaxed) != 0.0 || updateFileSampleRate();
}

bool WaveAudioNode::readSource (const NodeRenderContext& rc, AudioFileCache::Reader& r, juce::int64 start,
                                juce::AudioBuffer<float>& source, int numFrames)
{
    r.setReadPosition (start);
    auto ok = r.readSamples (numFrames, source, 0, useLeftChannel, useRightChannel,
                             rc.isRendering ? renderReadTimeoutMs : liveReadTimeoutMs);

    if (! ok)
        source.clear();

    return ok;
}

bool WaveAudioNode::playsFramesAsTheyAre (const NodeRenderContext& rc, double a, double b) const noexcept
{
    const auto rate = outputSampleRate;
    const auto framesPerSample = rate > 0.0 ? speedRatio * fileSampleRate.load (std::memory_order_relaxed) / rate : 0.0;

    // The section must also run at the device's rate: one that does not (a device following a
    // timecode a little fast or slow) is resampled to stay in step with the timeline.
    return std::abs (framesPerSample - 1.0) <= unitSpeedTolerance
            && std::abs ((b - a) * rate - rc.bufferNumSamples) < 1.0;
}

juce::int64 WaveAudioNode::getFrameAtSectionStart (double a) const noexcept
{
    // The clip's first sample plays the frame nearest its offset, every later sample the next
    // frame: both ends rounded alone, so that the first frame is not moved by where the clip's
    // start falls between two samples.
    auto offsetFrame = SamplePosition::ofTime (offset, fileSampleRate.load (std::memory_order_relaxed));
    return offsetFrame - SamplePosition::inBlock (editRange.getStart(), a, outputSampleRate);
}

int WaveAudioNode::getBlendLength (const NodeRenderContext& rc, double a, bool readSucceeded) noexcept
{
    // What this node played last was silence unless its previous section ended where this one
    // begins: a blend from an older sample would bring back sound that was never there.
    const auto secondsPerSample = SamplePosition::secondsPerSample (rc.streamTime.getLength(), rc.bufferNumSamples,
                                                                    outputSampleRate);

    if (std::abs (rc.streamTime.getStart() - lastSectionEnd) > 0.5 * secondsPerSample)
        std::fill (std::begin (lastSample), std::end (lastSample), 0.0f);

    lastSectionEnd = rc.streamTime.getEnd();

    if (! readSucceeded)
        return scrubOrMissFadeSamples;

    // A section that starts the clip has no jump of its own to smooth, whatever brought the play
    // head there: the clip begins with its first sample, as it does while playing straight on.
    if (outputSampleRate > 0.0 && SamplePosition::inBlock (editRange.getStart(), a, outputSampleRate) == 0)
        return 0;

    const bool discontinuous = (rc.continuity & NodeRenderContext::startsAtLoopStart) != 0
                                || (rc.continuity & NodeRenderContext::blockContinuous) == 0;

    if (! discontinuous)
        return 0;

    const bool scrubbing = rc.playHead != nullptr && rc.playHead->isScrubbing();
    return scrubbing ? scrubOrMissFadeSamples : discontinuityFadeSamples;
}

void WaveAudioNode::addInterpolated (const NodeRenderContext& rc, const juce::AudioBuffer<float>& source,
                                     int firstInput, double ratio, int blendLength,
                                     juce::AudioBuffer<float>& output, bool copy)
{
    float gains[2];

    if (rc.destBuffer->getNumChannels() < 2)
        gains[0] = gains[1] = level.getGain();
    else
        level.getLeftAndRightGains (gains[0], gains[1]);

    if (rc.playHead != nullptr && rc.playHead->isScrubbing())
    {
        gains[0] *= scrubGain;
        gains[1] *= scrubGain;
    }

    if (! (ratio > 0.0))
        return;

    const int numSamples = rc.bufferNumSamples;
    const int m = juce::jmin (numSamples, blendLength);

    for (int i = output.getNumChannels(); --i >= 0;)
    {
        auto* out = output.getWritePointer (i);
        auto* in = source.getReadPointer (juce::jmin (i, source.getNumChannels() - 1), firstInput);

        if (copy)
        {
            // The frames the interpolator would have been fed end two after the block's last.
            float unused[interpolatorMemory];
            interpolators[i].process (1.0, in + numSamples + interpolatorDelayFrames - interpolatorMemory,
                                      unused, interpolatorMemory);

            // Nothing to blend: the frames go into the destination with their gain in one pass,
            // the same products and sums as copying, scaling and adding them one after another.
            if (m == 0 && gains[i & 1] != 0.0f)
            {
                lastSample[i] = in[numSamples - 1] * gains[i & 1];
                rc.destBuffer->addFrom (i, rc.bufferStartSample, in, numSamples, gains[i & 1]);
                continue;
            }

            juce::FloatVectorOperations::copy (out, in, numSamples);
        }
        else
        {
            interpolators[i].process (ratio, in, out, numSamples);
        }

        juce::FloatVectorOperations::multiply (out, gains[i & 1], numSamples);

        // The blend fades this node's own output only: other clips on the channel keep theirs.
        for (int j = 0; j < m; ++j)
        {
            auto alpha = (float) j / (float) m;
            out[j] = (1.0f - alpha) * lastSample[i] + out[j] * alpha;
        }

        lastSample[i] = out[numSamples - 1];
        rc.destBuffer->addFrom (i, rc.bufferStartSample, out, numSamples);
    }
}

void WaveAudioNode::copySection (const NodeRenderContext& rc, double a, AudioFileCache::Reader& r, juce::int64 firstFrame)
{
    // The read starts early enough for the interpolators' five frames of history, even in a
    // section of one sample.
    const auto numFrames = copyLeadInFrames + rc.bufferNumSamples + interpolatorDelayFrames;

    withScratch (rc, numFrames, [&] (juce::AudioBuffer<float>& source, juce::AudioBuffer<float>& output)
    {
        auto ok = readSource (rc, r, firstFrame - copyLeadInFrames, source, numFrames);
        addInterpolated (rc, source, copyLeadInFrames, 1.0, getBlendLength (rc, a, ok), output, true);
    });
}

void WaveAudioNode::renderSection (const NodeRenderContext& rc, double a, double b)
{
    if (! canRenderSection (rc, a))
        return;

    AudioFileCache::Reader::Ptr r (reader);   // held while it reads

    // At the file's own speed the section is its frames as they are: no interpolation to pay
    // for, and nothing resampled at the clip's ends.
    if (playsFramesAsTheyAre (rc, a, b))
    {
        copySection (rc, a, *r, getFrameAtSectionStart (a));
        return;
    }

    auto start = SamplePosition::nearest (getSourceSample (a));
    auto end = SamplePosition::nearest (getSourceSample (b));
    auto n = (int) juce::jmax ((juce::int64) 0, end - start);

    withScratch (rc, n + 2, [&] (juce::AudioBuffer<float>& source, juce::AudioBuffer<float>& output)
    {
        auto ok = readSource (rc, *r, start + getReadAheadOffset(), source, n + 2);
        addInterpolated (rc, source, 0, n / (double) rc.bufferNumSamples, getBlendLength (rc, a, ok), output);
    });
}

} // namespace fervaline_engine
