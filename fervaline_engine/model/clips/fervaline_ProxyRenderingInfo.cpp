/*
 * Renders a clip's list of slices to a writer as one stretched audio stream, in fixed blocks of
 * blockSize frames. For each block, render() creates the stretchers whose slices begin before the
 * block ends, lets every active one render into the same cleared buffer, drops those that have
 * ended and writes the frames that still belong to the clip. The slices must be sorted by time,
 * because the scan stops at the first one that starts later. A stop request or failure returns
 * false at once, leaving what was already written to the caller.
 */
#include "fervaline_ProxyRenderingInfo.h"
#include "fervaline_StretchSegment.h"
#include "../../audio_files/fervaline_AudioFileInfo.h"
#include "../../audio_files/fervaline_AudioFileWriter.h"
#include "../../utilities/fervaline_CrashTracer.h"

#include <algorithm>
#include "../../utilities/fervaline_ErrorLog.h"

namespace fervaline_engine
{

// Two seconds at 44100 Hz are 88200 frames, or 86.13 blocks, so 87 are rendered and the last holds
// 136 frames. An empty or NaN length still gives one block.
int ProxyRenderingInfo::getNumBlocks (double sampleRate) const noexcept
{
    auto frames = clipRange.getLength() * sampleRate;
    return frames > 0.0 ? 1 + (int) std::floor (frames / blockSize) : 1;
}

bool ProxyRenderingInfo::render (const AudioFile& source, AudioFileWriter& writer,
                                 juce::ThreadPoolJob* job, std::atomic<float>& progress) const
{
    FERVALINE_CRASH_TRACER
    auto info = source.getInfo();

    // The negated comparison also turns away a NaN rate, which "<= 0" would let through to the
    // divisions below.
    if (segments.empty() || source.isNull() || ! (info.sampleRate > 0.0))
        return false;

    const auto rate = info.sampleRate;
    const auto numChannels = getNumProxyChannels (info.numChannels);

    // Blocks come in time order: each is made when the render reaches it and dropped once past
    // it, so a clip of thousands of slices holds only the few stretchers that overlap.
    std::vector<std::unique_ptr<StretchSegment>> active;
    size_t next = 0;

    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    const auto numBlocks = getNumBlocks (rate);

    // The blocks are whole, but the file ends where the clip does.
    const auto totalFrames = (juce::int64) std::llround (clipRange.getLength() * rate);
    juce::int64 written = 0;

    for (int block = 0; block < numBlocks; ++block)
    {
        if (job != nullptr && job->shouldExit())
            return false;

        buffer.clear();
        // Both times come from the block number instead of a running sum, so rounding errors do
        // not pile up over a long clip.
        auto start = block * (double) blockSize / rate;
        auto end = (block + 1) * (double) blockSize / rate;

        // "next" carries over between blocks, so each slice gets its stretcher once.
        for (; next < segments.size() && segments[next].time < end; ++next)
        {
            active.push_back (std::make_unique<StretchSegment> (source, *this, (int) next, rate, numChannels));

            if (! active.back()->isOk())
            {
                logError ("Cannot stretch " + source.getFile().getFileName()
                          + " at speed " + juce::String (segments[next].speedRatio)
                          + ", pitch " + juce::String (segments[next].pitchChange));
                return false;
            }
        }

        for (auto& segment : active)
        {
            segment->renderNextBlock (buffer, start, end);

            if (segment->hasReadFailed())
            {
                logError ("Cannot read " + source.getFile().getFullPathName());
                return false;
            }
        }

        // A slice ending exactly at this block's end goes now, since the next block starts there.
        active.erase (std::remove_if (active.begin(), active.end(),
                                      [end] (const auto& s) { return s->getEnd() <= end; }),
                      active.end());

        // For 2500 frames the blocks write 1024, 1024 and 452. When the length is an exact
        // multiple of the block, the extra last block writes nothing.
        auto num = (int) juce::jmin ((juce::int64) blockSize, totalFrames - written);

        if (num > 0)
        {
            if (! writer.appendBuffer (buffer, num))
                return false;

            written += num;
        }

        progress = (float) block / (float) numBlocks;
    }

    return true;
}

} // namespace fervaline_engine
