/*
 * Runs the two detection passes as one job: renderNextBlock reads a block, either widens the
 * measured level range or calls detect, and rewinds the reader between the passes. The position,
 * follower states, differentiator and hold-off live in the job, so the second pass treats the file
 * as one continuous signal across block borders. A failed read ends the job early through
 * readFailed, which makes completeRender report failure.
 */
#include "fervaline_TransientDetectionJob.h"
#include "../../audio_files/fervaline_AudioFileManager.h"
#include "../../utilities/fervaline_CrashTracer.h"
#include "../../utilities/fervaline_ErrorLog.h"

#include <algorithm>

namespace fervaline_engine
{

TransientDetectionJob::Ptr TransientDetectionJob::getOrCreateDetectionJob (const AudioFile& f, float s)
{
    // Detection jobs write no file: they are the running jobs of the empty file.
    if (auto* manager = RenderManager::getInstance())
        for (auto& job : manager->getRenderJobsForFile (AudioFile()))
            if (auto* detection = dynamic_cast<TransientDetectionJob*> (job.get()))
                if (detection->file.getHash() == f.getHash() && detection->sensitivity == s && ! detection->shouldStop())
                    return detection;

    return new TransientDetectionJob (f, s);
}

TransientDetectionJob::TransientDetectionJob (const AudioFile& f, float s)
    : RenderManager::Job (AudioFile()), file (f), sensitivity (s)
{
    setName (TRANS ("Detecting Transients") + ": " + f.getFile().getFileName());

    auto info = file.getInfo();
    totalSamples = info.lengthInSamples;
    numChannels = info.numChannels;
    sampleRate = info.sampleRate;
    // 50 ms in frames: 2205 at 44100 Hz.
    holdOffSamples = (int) (sampleRate * 50.0 * 0.001);

    if (file.getHash() != 0 && totalSamples > 0 && sampleRate > 0.0)
        reader = AudioFileManager::getInstance().getCache().createReader (file);

    // At least one channel even when the file reports none, and at most two however many it has.
    readBuffer.setSize (juce::jlimit (1, 2, numChannels), blockSize);
    detectionBuffer.setSize (1, blockSize);
}

TransientDetectionJob::~TransientDetectionJob() = default;

//==============================================================================
bool TransientDetectionJob::setUpRender()
{
    if (reader == nullptr || totalSamples <= 0)
    {
        logError ("Cannot detect the transients of " + file.getFile().getFullPathName());
        return false;
    }

    reader->setReadPosition (0);
    return true;
}

bool TransientDetectionJob::renderNextBlock()
{
    FERVALINE_CRASH_TRACER
    auto num = (int) juce::jmin ((juce::int64) blockSize, totalSamples - position);

    // Returning true ends the run; completeRender turns readFailed into a failed job.
    if (! reader->readSamples (num, readBuffer, 0, true, readBuffer.getNumChannels() > 1, readTimeoutMs))
    {
        logError ("Cannot read " + file.getFile().getFullPathName() + " to detect its transients");
        readFailed = true;
        return true;
    }

    const auto* channel0 = readBuffer.getReadPointer (0);

    if (levelPass)
    {
        auto range = juce::FloatVectorOperations::findMinAndMax (channel0, num);
        minLevel = juce::jmin (minLevel, range.getStart());
        maxLevel = juce::jmax (maxLevel, range.getEnd());
    }
    else
    {
        detect (channel0, num, position);
    }

    position += num;
    auto done = (float) ((double) position / (double) totalSamples);
    progress = levelPass ? done * 0.5f : done;

    if (position < totalSamples)
        return false;

    if (! levelPass)
        return true;

    auto peak = juce::jmax (std::abs (minLevel), std::abs (maxLevel));
    // A peak of 0.25 gives a gain of 4. A silent file keeps 1, which avoids dividing by 0.
    gain = peak > 0.0f ? 1.0f / peak : 1.0f;
    // The reader and position must go back together, since detect derives its times from position
    // while the samples come from the reader.
    reader->setReadPosition (0);
    position = 0;
    levelPass = false;

    // A pass of exactly the whole file ends here; the next call starts the second.
    return false;
}

// Replaces each sample with the tracked level. An attack of 1 jumps to a louder sample at once,
// while the release closes 0.002 of the gap per sample: from 1.0, one silent sample gives 0.998.
void TransientDetectionJob::EnvelopeFollower::process (float* samples, int num) noexcept
{
    for (int i = 0; i < num; ++i)
    {
        auto x = samples[i];

        if (state < x)
            state += (x - state) * attack;
        else if (x < state)
            state -= (state - x) * release;

        samples[i] = state;
    }
}

// Works in place on detectionBuffer and leaves the read buffer alone. Blocks must arrive in file
// order, because the followers, differentiator and hold-off carry on from the previous call.
void TransientDetectionJob::detect (const float* channel0, int num, juce::int64 blockStart)
{
    auto* d = detectionBuffer.getWritePointer (0);
    juce::FloatVectorOperations::copy (d, channel0, num);

    if (gain != 1.0f)
        juce::FloatVectorOperations::multiply (d, gain, num);

    juce::FloatVectorOperations::abs (d, d, num);
    followers[0].process (d, num);
    followers[1].process (d, num);

    for (int i = 0; i < num; ++i)
    {
        // The level is kept before d[i] is overwritten, as the next difference needs it and not
        // the result.
        auto input = d[i];
        d[i] = input - differentiatorState;
        differentiatorState = input;
    }

    juce::FloatVectorOperations::abs (d, d, num);
    followers[2].process (d, num);

    // Recorded half a millisecond before the detector fires, never before the block's start.
    const auto lead = sampleRate * 0.0005;

    for (int i = 0; i < num; ++i)
    {
        if (holdOff > 0)
            --holdOff;

        if (d[i] > threshold)
        {
            if (holdOff == 0)
            {
                // At 44100 Hz the lead is 22.05 frames: i = 100 is recorded as frame 77 of the
                // block, i = 10 as frame 0.
                auto frame = (double) juce::jmax ((juce::int64) 0, (juce::int64) (i - lead)) + (double) blockStart;
                transients.add (sampleRate > 0.0 ? frame / sampleRate : 0.0);
            }

            // Restarted by each sample above the threshold, not just the first, so a long loud
            // stretch counts as one transient.
            holdOff = holdOffSamples;
        }
    }
}

bool TransientDetectionJob::completeRender()
{
    removeTransientsTooClose (transients);
    return ! readFailed && reader != nullptr && totalSamples > 0;
}

// Expects ascending times. With 0, 0.06 and 0.12, the walk keeps 0.12, drops 0.06 (0.06 s away)
// and keeps 0 (0.12 s away from the one kept); the next pass removes nothing and returns.
void TransientDetectionJob::removeTransientsTooClose (juce::Array<double>& times)
{
    constexpr double minimumGap = 0.1;

    for (int pass = 0; pass < 10 && times.size() > 1; ++pass)
    {
        // Walking back, each time is compared with the one kept after it.
        juce::Array<double> kept;
        kept.ensureStorageAllocated (times.size());
        kept.add (times.getLast());

        for (int i = times.size() - 1; --i >= 0;)
            if (kept.getLast() - times.getUnchecked (i) >= minimumGap)
                kept.add (times.getUnchecked (i));

        if (kept.size() == times.size())
            return;

        std::reverse (kept.begin(), kept.end());
        times.swapWith (kept);
    }
}

} // namespace fervaline_engine
