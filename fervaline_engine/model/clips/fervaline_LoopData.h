#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace fervaline_engine
{

class AudioClipBase;
class AudioFile;
class LoopInfo;
class WarpTimeManager;
struct AudioFileInfo;

//==============================================================================
/**
    The blocks in which an audio clip plays its source: pieces of the file, each placed at a time
    with its own speed and pitch change, and flags saying how neighbours crossfade. Built from
    the clip's settings, its loop info and the Edit's tempo and key maps: at the clip's fixed
    speed with loop repetitions and key-change splits (buildNormal), stretched slice by slice
    onto the Edit's beats (buildAutoTempo), or one block per warp region
    (createWarpTimeLoopData).

    Every build is bounded whatever the clip and its file hold: at most maximumNumBlocks
    blocks (and as many loop passes), offsets reduced by the loop length, no division by a zero
    length, rate or beats per second.

    A value object owned by whoever built it: the clip keeps one for display and length, proxy
    and warp renders build their own. Built on the message thread (it reads the clip, its tree
    and the Edit's key map); once built it is plain data that a job thread may read.
*/
class LoopData
{
public:
    /** No blocks, no crossfades, normalised start. */
    explicit LoopData (AudioClipBase&);

    /** Built at once (when the clip's source or one of its takes exists as a file); with
        useCrossfades the overlap is the user setting "crossfadeBlock" (0.012 s). */
    LoopData (AudioClipBase&, bool normaliseStart, bool useCrossfades);

    ~LoopData();

    //==============================================================================
    struct Block
    {
        double time = 0.0;                  // seconds: Edit time, or from the first block once normalised
        double length = 0.0;                // seconds
        juce::int64 sourceStart = 0;        // first sample of the source used
        juce::int64 numSourceSamples = 0;
        float speedRatio = 1.0f;            // source samples per output sample
        float pitchChange = 0.0f;           // semitones
        bool crossfadeIn = false;           // fades in over the previous block's tail
        bool crossfadeOut = false;          // runs on into the next block and fades out over it
        bool fadeOutAtEnd = false;          // nothing joins the end: a short fade-out

        double getEnd() const noexcept                  { return time + length; }
        juce::int64 getSourceEnd() const noexcept       { return sourceStart + numSourceSamples; }

        /** Source samples per output sample at the rate; 1 for a block without length. */
        double getSpeedRatio (double sampleRate) const noexcept;
    };

    //==============================================================================
    /** Builds the blocks again: following the tempo or not, then normalised. */
    void build (bool useCrossfades);

    /** Each drops the blocks first and builds them from the clip, in Edit time. */
    void buildNormal (bool useCrossfades);
    void buildAutoTempo (bool useCrossfades);

    /** Lengthens every block that meets the next by the crossfade and sets the three flags. */
    void addCrossfades();

    /** The pitch change of a block playing at the time: the clip's own, or while following the
        key the Edit key's distance from the root note, folded into -6..6, plus the transpose. */
    float getPitchChangeAt (double time) const;

    /** The first block's time and the last block's end; 0 without blocks. */
    double getStart() const noexcept;
    double getEnd() const noexcept;

    int getNumBlocks() const noexcept                   { return (int) blocks.size(); }
    const Block& getBlock (int index) const             { return blocks[(size_t) index]; }
    const std::vector<Block>& getBlocks() const noexcept { return blocks; }
    double getCrossfadeLength() const noexcept          { return crossfadeLength; }
    bool isNormalisingStart() const noexcept            { return normaliseStart; }

    //==============================================================================
    /** One block per warp region of the manager, cut from the file's loop in..out and joined
        by 0.01 s crossfades. A manager without markers gives one region from 0 to its end time. */
    static std::unique_ptr<LoopData> createWarpTimeLoopData (AudioClipBase&, const WarpTimeManager&,
                                                             const AudioFileInfo&, const LoopInfo&);

    /** The same for another file (the warp-time effect's input): its own info and loop info. */
    static std::unique_ptr<LoopData> createWarpTimeLoopData (AudioClipBase&, const WarpTimeManager&,
                                                             const AudioFile&);

    /** A key distance folded into -6..6: 7 gives -5, 18 gives 6, -7 gives 5. */
    static int foldSemitones (int semitones) noexcept;

    /** Builds stop here, so that no clip or file makes one take unbounded time or memory. */
    static constexpr int maximumNumBlocks = 200000;

    /** The default of the user setting "crossfadeBlock", in seconds. */
    static constexpr double defaultCrossfadeLength = 0.012;

private:
    //==============================================================================
    AudioClipBase& clip;
    std::vector<Block> blocks;
    double crossfadeLength = 0.0;
    bool normaliseStart = true;

    bool sourceExists() const;
    void splitAtKeyChanges();

    JUCE_LEAK_DETECTOR (LoopData)
};

} // namespace fervaline_engine
