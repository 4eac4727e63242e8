#pragma once

#include "fervaline_LoopData.h"
#include "../../audio_files/fervaline_AudioFile.h"
#include "../../timestretch/fervaline_TimeStretcher.h"

#include <atomic>
#include <vector>

namespace fervaline_engine
{

class AudioFileWriter;

//==============================================================================
/**
    What a time-stretched proxy render needs of its clip, copied when the job is made: the clip's
    blocks as they play from its start (crossfades included), its Edit range, speed, stretch mode
    and options. render() then writes the clip's whole audio, stretched, pitched and looped, into
    a writer through one StretchSegment per block.

    The blocks are copied out of the clip's LoopData (which refers to the clip), so the render
    never touches the clip, which may be gone by then. Made on the message thread, rendered on
    a pool thread.
*/
class ProxyRenderingInfo
{
public:
    /** No blocks, an empty range, speed 1, mode 6 and default options. */
    ProxyRenderingInfo() = default;

    /** Writes the clip's audio, block by block of blockSize frames, into the writer (whose
        channel count the render uses); false when there is nothing to render, the source is not
        audio, a block cannot be read or stretched, the write fails or the job is asked to stop.
        Pool thread. */
    bool render (const AudioFile& source, AudioFileWriter&, juce::ThreadPoolJob* job, std::atomic<float>& progress) const;

    /** How many blocks a render of the clip writes at the rate: 1 + floor (length x rate / block). */
    int getNumBlocks (double sampleRate) const noexcept;

    /** The channels a stretched proxy has: the audio-file cache reads (and playback plays) at
        most two channels of a file. */
    static int getNumProxyChannels (int sourceChannels) noexcept     { return juce::jlimit (1, 2, sourceChannels); }

    //==============================================================================
    std::vector<LoopData::Block> segments;          // times from the clip's start
    double crossfadeLength = 0.0;                   // seconds
    juce::Range<double> clipRange;                  // Edit time
    double speedRatio = 1.0;
    TimeStretcher::Mode mode = TimeStretcher::elastiquePro;     // never 0 or 5
    TimeStretcher::ElastiqueProOptions options;

    static constexpr int blockSize = 1024;
    static constexpr int readTimeoutMs = 5000;

private:
    JUCE_LEAK_DETECTOR (ProxyRenderingInfo)
};

} // namespace fervaline_engine
