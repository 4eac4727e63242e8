/*
 * Turns a clip into a list of blocks in time order, each playing a run of source samples at one
 * place in time with its own speed and pitch. An auto-tempo clip is cut into beat slices placed
 * through the Edit's tempo; other clips become one block or a row of loop repetitions, split at
 * key changes when auto-pitch is on. Warped clips take a separate route, with a block for each
 * warp region that has a length. Crossfades come last on each route, because the steps before them
 * rely on blocks that meet without overlapping. Input with nothing to play, such as a file without
 * a sample rate, leaves the list empty.
 */
#include "fervaline_LoopData.h"
#include "fervaline_AudioClipBase.h"
#include "../loops/fervaline_LoopInfo.h"
#include "fervaline_WarpTimeManager.h"
#include "../edit/fervaline_Edit.h"
#include "../tempo/fervaline_PitchSequence.h"
#include "../tempo/fervaline_TempoSequence.h"
#include "../../audio_files/fervaline_AudioFile.h"
#include "../../audio_files/fervaline_AudioFileInfo.h"
#include "../../utilities/fervaline_CrashTracer.h"
#include "../../utilities/fervaline_GlobalFunctions.h"
#include "../../utilities/fervaline_SamplePosition.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace fervaline_engine
{

namespace
{
    // Times become samples by the one rule the nodes and the renderer use: the nearest sample.
    juce::int64 roundToSamples (double samples) noexcept
    {
        return SamplePosition::nearest (samples);
    }

    /** The same for a count or a position that cannot lie before the file's start. */
    juce::int64 toSampleCount (double samples) noexcept
    {
        return juce::jmax ((juce::int64) 0, SamplePosition::nearest (samples));
    }

    /** Scales a block's sample count with its new length, rounded to the nearest sample. */
    juce::int64 scaleSamples (juce::int64 samples, double newLength, double oldLength) noexcept
    {
        // Length and samples shrink or grow together, which keeps the block's speed: 44100 samples
        // cut from 2 s to 0.5 s become 11025. A block of no length has no ratio to scale by and
        // keeps its count.
        return oldLength > 0.0 ? roundToSamples ((double) samples * newLength / oldLength) : samples;
    }

    /** The loop range of the file: in .. out, out being the file's end when unset or past it. */
    juce::Range<juce::int64> getLoopInfoRange (const LoopInfo& loopInfo, juce::int64 fileLength, bool& valid)
    {
        auto in = loopInfo.getInMarker();
        auto out = loopInfo.getOutMarker();

        // The end is limited before the validity test, so an in marker past the file's end makes
        // the range invalid.
        if (out == -1 || out > fileLength)
            out = fileLength;

        // The test uses the markers as stored, before negatives are raised to 0. An empty range
        // (in equal to out) counts as valid, so callers must cope with a range of no samples.
        valid = out >= in;
        return { juce::jmax ((juce::int64) 0, in), juce::jmax ((juce::int64) 0, out) };
    }
}

//==============================================================================
double LoopData::Block::getSpeedRatio (double sampleRate) const noexcept
{
    // Source samples used per output sample: 88200 source samples over 1 s at 44100 Hz give 2.0,
    // double speed. With no output to divide by, the ratio is a neutral 1.
    auto outputSamples = length * sampleRate;
    return outputSamples > 0.0 ? (double) numSourceSamples / outputSamples : 1.0;
}

//==============================================================================
LoopData::LoopData (AudioClipBase& c) : clip (c) {}

LoopData::LoopData (AudioClipBase& c, bool shouldNormaliseStart, bool useCrossfades)
    : clip (c), normaliseStart (shouldNormaliseStart)
{
    if (useCrossfades)
    {
        auto setting = static_cast<double> (GlobalFunctions::getUserSetting (SettingKeys::crossfadeBlock, defaultCrossfadeLength));
        // The finite test must come first, because a NaN would pass through jlimit unchanged and
        // then spread into every extended block length.
        crossfadeLength = std::isfinite (setting) ? juce::jlimit (0.0, 1.0, setting) : defaultCrossfadeLength;
    }

    if (sourceExists())
        build (useCrossfades);
}

LoopData::~LoopData() = default;

bool LoopData::sourceExists() const
{
    // One existing file is enough, be it the clip's own source or one of its takes.
    auto exists = [this] (ProjectItemID id) { return clip.edit.findSourceFileForItem (id).existsAsFile(); };

    if (exists (clip.getSourceID()))
        return true;

    for (auto take : clip.getTakes())
        if (exists (take))
            return true;

    return false;
}

double LoopData::getStart() const noexcept
{
    return blocks.empty() ? 0.0 : blocks.front().time;
}

double LoopData::getEnd() const noexcept
{
    // The last block's end is the end of the whole list: blocks are in time order, and
    // addCrossfades does not lengthen the last one.
    return blocks.empty() ? 0.0 : blocks.back().getEnd();
}

// Folds a key distance by octaves into -6..6, so that the clip follows a key by the shorter way. 7
// becomes 7 - 12 = -5, and 19 becomes 19 - 12 * (1 + 12 / 12) = -5; the integer division counts
// the extra octaves. Both 6 and -6 stay as they are.
int LoopData::foldSemitones (int d) noexcept
{
    if (d > 6)
        return d - 12 * (1 + (d - 7) / 12);

    if (d < -6)
        return d + 12 * (1 + (-7 - d) / 12);

    return d;
}

float LoopData::getPitchChangeAt (double t) const
{
    // With auto-pitch off, the time does not matter and the clip's own pitch change applies
    // throughout.
    if (! clip.getAutoPitch())
        return clip.getPitchChange();

    auto transpose = clip.getTransposeSemitones (false);
    auto root = clip.getLoopInfo().getRootNote();

    // Without a root note there is no key to follow (as for the clip's transpose).
    if (root < 0)
        return (float) transpose;

    auto* pitch = clip.edit.getPitchSequence().getPitchAt (t);
    auto key = pitch != nullptr ? pitch->getPitch() : 60;
    // Only the distance between key and root is folded; the transpose is added afterwards and may
    // take the result outside -6..6. Key 67 over root 60 with a transpose of 2 gives -5 + 2 = -3.
    return (float) (foldSemitones (key - root) + transpose);
}

//==============================================================================
void LoopData::build (bool useCrossfades)
{
    FERVALINE_CRASH_TRACER

    if (clip.getAutoTempo())
        buildAutoTempo (useCrossfades);
    else
        buildNormal (useCrossfades);

    // This shift has to follow the building, since tempo, key changes and clip edges are all
    // looked up in Edit time. Afterwards the first block starts at 0 and the gaps between blocks
    // are unchanged.
    if (normaliseStart && ! blocks.empty())
    {
        auto start = blocks.front().time;

        for (auto& b : blocks)
            b.time -= start;
    }
}

// Lengthens each block that meets its successor so that it plays on under the successor's start;
// the successor does not move. Run it once per build: after that the extended ends lie past the
// next starts, and a second pass would no longer see the blocks as meeting.
void LoopData::addCrossfades()
{
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        auto& b = blocks[i];

        if (i + 1 == blocks.size())
        {
            b.fadeOutAtEnd = true;
        }
        else if (std::abs (blocks[i + 1].time - b.getEnd()) < 0.0001)
        {
            // The samples are scaled with the length, so the speed stays the same: 1 s of 44100
            // samples with a crossfade of 0.01 s becomes 1.01 s of 44541 samples.
            auto newLength = b.length + crossfadeLength;
            b.numSourceSamples = scaleSamples (b.numSourceSamples, newLength, b.length);
            b.length = newLength;
            b.crossfadeOut = true;
            b.fadeOutAtEnd = false;
        }
        else
        {
            b.fadeOutAtEnd = true;
        }

        // The walk goes forwards, so the previous block's flag is already settled here.
        if (i > 0 && blocks[i - 1].crossfadeOut)
            b.crossfadeIn = true;
    }
}

//==============================================================================
void LoopData::buildNormal (bool useCrossfades)
{
    blocks.clear();
    auto info = clip.getWaveInfo();
    auto sampleRate = info.sampleRate;

    // Written as a negated comparison so that a NaN rate is turned away as well as zero and
    // negative ones.
    if (! (sampleRate > 0.0))
        return;

    auto speed = clip.getSpeedRatio();
    // Source samples used per second of clip time. At speed 2 and 44100 Hz it is 88200, so an
    // offset of 0.5 s skips 44100 source samples.
    auto r = speed * sampleRate;
    auto clipStart = clip.getStart();
    auto clipEnd = clip.getEnd();

    if (clip.isLooping())
    {
        auto loopLength = clip.getLoopLength();

        if (! (loopLength > 0.0))
            return;

        auto loopStartSample = toSampleCount (clip.getLoopStart() * r);
        auto loopLengthSamples = toSampleCount (loopLength * r);

        // A loop shorter than a sample leaves every repetition empty.
        if (loopLengthSamples == 0)
            return;

        // Whole loops of offset only move the repetitions by whole loops.
        auto offset = clip.getOffset();

        // Without this, a long offset would spend the limited number of repetitions below on loops
        // that end before the clip starts. An offset of 5 s in a loop of 2 s becomes 1 s.
        if (offset >= loopLength)
            offset = std::fmod (offset, loopLength);

        for (int n = 0; n < maximumNumBlocks; ++n)
        {
            // Each start is computed from n instead of being summed up, so rounding errors do not
            // build up. A clip from 10 to 20 with a loop of 4 and an offset of 1 gets starts at 9,
            // 13 and 17, and its blocks are 10..13, 13..17 and 17..20.
            auto start = clipStart + n * loopLength - offset;

            if (! (start < clipEnd))
                break;

            auto end = start + loopLength;

            if (end < clipStart)
                continue;

            Block b;
            b.sourceStart = loopStartSample;
            b.numSourceSamples = loopLengthSamples;
            b.speedRatio = (float) speed;
            b.crossfadeIn = b.crossfadeOut = b.fadeOutAtEnd = true;

            if (start < clipStart)
            {
                // Cutting the front moves the source start forward by what was dropped, so the
                // audio that remains stays at its place in time. Cutting the end, below, only
                // lowers the count.
                auto dropped = toSampleCount ((clipStart - start) * r);
                b.sourceStart += dropped;
                b.numSourceSamples -= dropped;
                start = clipStart;
            }

            if (end > clipEnd)
            {
                b.numSourceSamples -= toSampleCount ((end - clipEnd) * r);
                end = clipEnd;
            }

            // Rounding or a cut at the very edge can leave a repetition without samples; it gets
            // no block.
            if (b.numSourceSamples <= 0)
                continue;

            b.time = start;
            b.length = end - start;
            // The key is asked for slightly after the start, so that rounding cannot put the
            // lookup just before a key change at that same time.
            b.pitchChange = getPitchChangeAt (b.time + 0.0001);

            if (! blocks.empty() && std::abs (blocks.back().getEnd() - b.time) < 0.01)
                blocks.back().fadeOutAtEnd = false;

            blocks.push_back (b);
        }

        if (! blocks.empty())
        {
            // The outer edges have no neighbour to crossfade with.
            blocks.front().crossfadeIn = false;
            blocks.back().crossfadeOut = false;
        }
    }
    else
    {
        auto fileLength = juce::jmax ((juce::int64) 0, info.lengthInSamples);

        Block b;
        b.time = clipStart;
        b.length = clip.getLength();
        b.sourceStart = juce::jlimit ((juce::int64) 0, fileLength, toSampleCount (clip.getOffset() * r));
        // The count is limited to the file's length while the block keeps the clip's full length.
        // The speed is therefore taken from the clip: dividing samples by length would give too
        // low a value for a clip longer than its file.
        b.numSourceSamples = juce::jlimit ((juce::int64) 0, fileLength, toSampleCount (b.length * r));
        b.speedRatio = (float) speed;
        b.pitchChange = getPitchChangeAt (clipStart + 0.0001);
        b.fadeOutAtEnd = true;

        if (b.length > 0.0)
            blocks.push_back (b);
    }

    // Splitting goes before the crossfades, as its single walk needs blocks that do not overlap.
    if (clip.getAutoPitch())
        splitAtKeyChanges();

    if (useCrossfades)
        addCrossfades();
}

// Cuts blocks where the key changes, so that each part can have its own pitch change. A block of 4
// s with 176400 samples from sample 0 and a key change after 1 s becomes 1 s of 44100 samples and
// 3 s of 132300 samples starting at sample 44100.
void LoopData::splitAtKeyChanges()
{
    if (blocks.empty())
        return;

    auto& pitches = clip.edit.getPitchSequence();
    auto start = getStart(), end = getEnd();
    auto speed = (float) clip.getSpeedRatio();

    juce::Array<double> keyTimes;

    for (int i = 0; i < pitches.getNumPitches(); ++i)
    {
        auto t = pitches.getPitch (i)->getStart();

        // Changes within 10 ms of either edge are ignored, which avoids slivers too short to
        // crossfade well.
        if (t > start + 0.01 && t < end - 0.01)
            keyTimes.add (t);
    }

    // The keys are in time order and the blocks meet without overlapping, so one walk finds,
    // for each key change, the one block it falls inside (the later half of a split included).
    std::vector<Block> result;
    result.reserve (blocks.size() + (size_t) keyTimes.size());
    int nextKey = 0;

    for (auto current : blocks)
    {
        // A key too near this block's end is not used up; it waits for the next block, where the
        // test against the start drops it if it is too close there as well.
        while (nextKey < keyTimes.size() && keyTimes[nextKey] < current.getEnd() - 0.01)
        {
            auto t = keyTimes[nextKey++];

            if (! (t > current.time + 0.01))
                continue;

            // Different keys can ask for the same pitch change: over root 60, keys 62 and 74 both
            // fold to 2. No cut is made then.
            if (std::abs (getPitchChangeAt (t) - getPitchChangeAt (current.time)) <= 0.0001f)
                continue;

            auto oldEnd = current.getEnd();
            auto oldSourceEnd = current.getSourceEnd();

            Block second;
            second.time = t;
            second.length = oldEnd - t;
            second.numSourceSamples = scaleSamples (current.numSourceSamples, second.length, current.length);
            // The second part is anchored to the old source end and the first takes what is left,
            // so rounding neither loses nor repeats a sample at the cut. These values must be read
            // before current is shortened below.
            second.sourceStart = oldSourceEnd - second.numSourceSamples;
            second.pitchChange = getPitchChangeAt (t + 0.0001);
            second.speedRatio = speed;
            second.crossfadeIn = true;
            second.crossfadeOut = current.crossfadeOut;
            second.fadeOutAtEnd = current.fadeOutAtEnd;

            current.length = t - current.time;
            current.numSourceSamples = second.sourceStart - current.sourceStart;
            current.crossfadeOut = true;
            current.fadeOutAtEnd = false;

            result.push_back (current);
            current = second;
        }

        result.push_back (current);
    }

    blocks = std::move (result);
}

//==============================================================================
namespace
{
    /** Places beat slices of the file on the Edit's beats for buildAutoTempo. */
    struct SlicePlacer
    {
        const TempoSequence& tempo;
        std::function<float (double)> pitchChangeAt;
        std::vector<LoopData::Block>& blocks;
        juce::int64 in, out;
        double sampleRate, bps, startBeat;

        juce::int64 getPositionForBeats (double beats) const noexcept
        {
            // Beats count from the in marker at the loop's own tempo: 3 beats at 2 beats per
            // second and 44100 Hz lie 66150 samples after it.
            return in + roundToSamples (beats / bps * sampleRate);
        }

        /** The points at or after the position, with the position itself in front. */
        static std::vector<juce::int64> pointsFrom (const std::vector<juce::int64>& points, juce::int64 position)
        {
            std::vector<juce::int64> result { position };
            // The binary search needs sorted points. For points 0, 100 and 200, position 150 gives
            // 150, 200, so playing starts inside a slice; position 100 gives 100, 200, without a
            // doubled point that would make an empty slice.
            auto first = std::lower_bound (points.begin(), points.end(), position);

            if (first != points.end() && *first == position)
                ++first;

            result.insert (result.end(), first, points.end());
            return result;
        }

        bool isFull() const noexcept    { return (int) blocks.size() >= LoopData::maximumNumBlocks; }

        /** Places the slices from beat b on, against the limit when there is one. */
        void place (const std::vector<juce::int64>& points, double b, double limit, bool hasLimit)
        {
            for (size_t i = 0; i < points.size() && ! isFull(); ++i)
            {
                auto p = points[i];
                // A slice runs up to the next point, and the last one up to the end of the loop
                // range.
                auto samples = (i + 1 < points.size() ? points[i + 1] : out) - p;

                // A point at or past the end of the loop has no slice.
                if (samples <= 0)
                    continue;

                if (hasLimit && b >= limit)
                    return;

                // The slice's length in beats at the source's tempo: 22050 samples at 44100 Hz and
                // 2 beats per second are 1 beat.
                auto sliceBeats = bps * (double) samples / sampleRate;

                LoopData::Block block;
                block.sourceStart = p;
                block.numSourceSamples = samples;
                block.time = tempo.beatsToTime (startBeat + b);
                // Both ends are converted from beats, so the Edit's tempo sets the length and each
                // slice ends where the next begins. The speed ratio below needs the length and the
                // sample count to be set first.
                block.length = tempo.beatsToTime (startBeat + b + sliceBeats) - block.time;
                block.speedRatio = (float) block.getSpeedRatio (sampleRate);
                block.pitchChange = pitchChangeAt (block.time + 0.0001);

                if (hasLimit && b + sliceBeats > limit)
                {
                    // The last slice is cut at the limit but keeps the speed and pitch worked out
                    // for the whole slice. One beat of 22050 samples placed at beat 3.5 with a
                    // limit of 4 keeps half, 11025 samples.
                    block.length = tempo.beatsToTime (startBeat + limit) - block.time;
                    block.numSourceSamples = roundToSamples ((double) samples * (limit - b) / sliceBeats);
                    blocks.push_back (block);
                    return;
                }

                blocks.push_back (block);
                b += sliceBeats;
            }
        }
    };
}

void LoopData::buildAutoTempo (bool useCrossfades)
{
    blocks.clear();
    auto info = clip.getWaveInfo();
    auto& loopInfo = clip.getLoopInfo();
    auto sampleRate = info.sampleRate;

    // No rate, no samples to slice (and the beats of a slice would divide by it).
    if (! (sampleRate > 0.0))
        return;

    bool validRange = false;
    auto range = getLoopInfoRange (loopInfo, info.lengthInSamples, validRange);

    if (! validRange)
        return;

    auto in = range.getStart(), out = range.getEnd();
    auto bps = loopInfo.getBeatsPerSecond (sampleRate, info.lengthInSamples);

    // A loop of no beats plays at 120 bpm, as a loop of no length does.
    if (! (bps > 0.0 && std::isfinite (bps)))
        bps = 2.0;

    // 1. The slice points, sorted; points on one sample make one slice.
    std::vector<juce::int64> points;
    auto numLoopPoints = juce::jmin (loopInfo.getNumLoopPoints(), maximumNumBlocks);

    for (int i = 0; i < numLoopPoints; ++i)
    {
        auto p = loopInfo.getLoopPoint (i).position;

        // A point on the out marker is left out too, as no samples follow it within the range.
        if (p >= in && p < out)
            points.push_back (p);
    }

    // Only a loop without any points gets this even beat grid; one whose points all lie outside
    // the range plays as a single slice. With 3.5 beats over 154350 samples a beat is 44100
    // samples, and the 4th slice, from 132300, is half a beat long.
    if (numLoopPoints == 0)
    {
        auto numBeats = loopInfo.getNumBeats();
        auto numSlices = numBeats > 0.0 ? juce::jmin (std::ceil (numBeats), (double) maximumNumBlocks) : 0.0;
        auto samplesPerBeat = numBeats > 0.0 ? (double) (out - in) / numBeats : 0.0;

        for (int i = 0; i < (int) numSlices; ++i)
            points.push_back (in + roundToSamples (samplesPerBeat * i));
    }

    // The start of the range is added so that audio before the first point is played as well.
    // Sorting must precede unique, which removes only neighbouring duplicates, and pointsFrom
    // relies on the order too.
    points.push_back (in);
    std::sort (points.begin(), points.end());
    points.erase (std::unique (points.begin(), points.end()), points.end());

    auto& tempo = clip.edit.getTempoSequence();
    SlicePlacer placer { tempo, [this] (double t) { return getPitchChangeAt (t); }, blocks,
                         in, out, sampleRate, bps, clip.getStartBeat() };

    // 2-4. The slices of each pass.
    if (clip.isLooping())
    {
        auto loopLength = clip.getLoopLengthBeats();

        if (! (loopLength > 0.0))
            return;

        auto offset = clip.getOffsetInBeats();

        // An offset of exactly one loop needs no folding: the first limit is then 0, the partial
        // pass places nothing, and full passes start at beat 0.
        if (offset > loopLength)
            offset = std::fmod (offset, loopLength);

        if (std::abs (offset) < 0.00001)
            offset = 0.0;

        auto loopStart = clip.getLoopStartBeats();
        // The first pass plays what the offset leaves of the loop. With a loop of 4 beats and an
        // offset of 1 it fills beats 0 to 3, and full passes follow at 3, 7 and 11.
        auto firstLimit = loopLength - offset;
        placer.place (SlicePlacer::pointsFrom (points, placer.getPositionForBeats (loopStart + offset)),
                      0.0, firstLimit, true);

        auto passPoints = SlicePlacer::pointsFrom (points, placer.getPositionForBeats (loopStart));
        auto clipBeats = clip.getEndBeat() - clip.getStartBeat();

        for (int pass = 0; pass < maximumNumBlocks && ! placer.isFull(); ++pass)
        {
            auto passStart = firstLimit + pass * loopLength;

            // The last pass may run beyond the clip; step 5 cuts it.
            if (! (clipBeats > passStart))
                break;

            placer.place (passPoints, passStart, passStart + loopLength, true);
        }
    }
    else
    {
        placer.place (SlicePlacer::pointsFrom (points, placer.getPositionForBeats (clip.getOffsetInBeats())),
                      0.0, 0.0, false);
    }

    // 5. Fitted to the clip.
    auto clipStart = clip.getStart(), clipEnd = clip.getEnd();
    std::vector<Block> fitted;
    fitted.reserve (blocks.size());

    for (auto b : blocks)
    {
        // A block ending on the clip start would keep nothing of itself.
        if (b.time >= clipEnd || b.getEnd() <= clipStart)
            continue;

        // The end is cut before the start, so the start cut below works on the length that is
        // left.
        if (b.getEnd() > clipEnd)
        {
            auto newLength = clipEnd - b.time;
            b.numSourceSamples = scaleSamples (b.numSourceSamples, newLength, b.length);
            b.length = newLength;
        }

        if (b.time < clipStart)
        {
            auto newLength = b.length - (clipStart - b.time);
            auto newSamples = scaleSamples (b.numSourceSamples, newLength, b.length);
            // Here the source end stays fixed and the start moves up to it. A block from 9 to 11
            // with 88200 samples, in a clip starting at 10, keeps its last 44100.
            b.sourceStart += b.numSourceSamples - newSamples;
            b.numSourceSamples = newSamples;
            b.time = clipStart;
            b.length = newLength;
        }

        fitted.push_back (b);
    }

    // 6. Joined, from the last pair to the first: each block takes in the (already joined)
    // next one when they play on at the same speed and pitch from where it ends.
    std::vector<Block> joined;
    joined.reserve (fitted.size());

    for (auto i = fitted.size(); i-- > 0;)
    {
        auto& b = fitted[i];

        if (! joined.empty())
        {
            auto& next = joined.back();

            if (std::abs (b.speedRatio - next.speedRatio) < 0.0001f
                 && std::abs (b.pitchChange - next.pitchChange) < 0.0001f
                 && std::abs (b.getEnd() - next.time) < 0.0001
                 && b.getSourceEnd() == next.sourceStart)
            {
                b.length += next.length;
                b.numSourceSamples += next.numSourceSamples;
                // The two ratios may differ by a little under the tolerance, so the ratio is taken
                // again from the summed samples and length.
                b.speedRatio = (float) b.getSpeedRatio (sampleRate);
                joined.back() = b;
                continue;
            }
        }

        joined.push_back (b);
    }

    // Joining went from back to front; getStart, getEnd and addCrossfades need time order again.
    std::reverse (joined.begin(), joined.end());
    blocks = std::move (joined);

    // Crossfades wait until after joining, because the longer ends would no longer match the next
    // block's time and source start.
    if (useCrossfades)
        addCrossfades();
}

//==============================================================================
std::unique_ptr<LoopData> LoopData::createWarpTimeLoopData (AudioClipBase& clip, const WarpTimeManager& manager,
                                                            const AudioFileInfo& info, const LoopInfo& loopInfo)
{
    FERVALINE_CRASH_TRACER
    auto result = std::make_unique<LoopData> (clip);
    auto sampleRate = info.sampleRate;

    bool validRange = false;
    auto in = getLoopInfoRange (loopInfo, info.lengthInSamples, validRange).getStart();

    // The caller gets an object without blocks here, not a null pointer.
    if (! validRange || ! (sampleRate > 0.0))
        return result;

    auto markers = manager.getMarkers();
    auto rangeStart = markers.isEmpty() ? 0.0 : juce::jmax (0.0, markers.getFirst().warpTime);
    auto rangeEnd = juce::jmax (rangeStart, manager.getWarpEndMarkerTime());
    auto regions = manager.getWarpTimeRegions ({ rangeStart, rangeEnd });
    auto time = regions.isEmpty() ? 0.0 : regions.getFirst().getStart();

    for (int i = 0; i < juce::jmin (regions.size(), maximumNumBlocks); ++i)
    {
        auto region = regions.getReference (i);

        // An empty range (a source of no length) plays nothing.
        if (! (region.getLength() > 0.0))
            continue;

        // Rounding both ends, and not the length, lets regions that meet in the source share the
        // same sample at their border.
        auto s0 = roundToSamples (sampleRate * manager.warpTimeToSourceTime (region.getStart()));
        auto s1 = roundToSamples (sampleRate * manager.warpTimeToSourceTime (region.getEnd()));

        Block b;
        b.sourceStart = in + s0;
        b.numSourceSamples = s1 - s0;
        b.time = time;
        b.length = region.getLength();
        // A region of 2 s that covers 44100 source samples at 44100 Hz plays at ratio 0.5, half
        // speed.
        b.speedRatio = (float) b.getSpeedRatio (sampleRate);
        result->blocks.push_back (b);

        // Blocks are laid end to end by adding up lengths, which is what lets addCrossfades find
        // them meeting.
        time += region.getLength();
    }

    // Warped audio uses a fixed 10 ms crossfade in place of the user setting, and it must be set
    // before addCrossfades reads it.
    result->crossfadeLength = 0.01;
    result->addCrossfades();
    return result;
}

std::unique_ptr<LoopData> LoopData::createWarpTimeLoopData (AudioClipBase& clip, const WarpTimeManager& manager,
                                                            const AudioFile& file)
{
    auto info = file.getInfo();
    // Works on a deep copy, so the tree held by the file's info is not shared; without valid loop
    // data the loop info is built on an empty tree.
    LoopInfo loopInfo (info.loopInfo.isValid() ? info.loopInfo.createCopy() : juce::ValueTree(), nullptr, false);
    return createWarpTimeLoopData (clip, manager, info, loopInfo);
}

} // namespace fervaline_engine
