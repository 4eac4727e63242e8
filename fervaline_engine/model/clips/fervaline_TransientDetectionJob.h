#pragma once

#include "../export/fervaline_RenderManager.h"
#include "../../audio_files/fervaline_AudioFileCache.h"

#include <cmath>

namespace fervaline_engine
{

//==============================================================================
/**
    Finds the transients (note onsets) of an audio file on the render pool, for the warp editor
    to offer as marker positions. Two passes over channel 0, in blocks: the first measures the
    peak so that the second sees the file normalised; the second runs the level through two
    envelope followers, a differentiator and a third follower, and records a transient where
    that rises above -25 dB after at least 50 ms below it. Of two transients closer than 0.1 s
    the later one stays.

    Made on the message thread with an empty destination (it writes no file); the render manager
    runs and deletes it. The result is read once the job has finished.
*/
class TransientDetectionJob  : public RenderManager::Job
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<TransientDetectionJob>;

    /** The running detection of the same file (by hash) at the same sensitivity, else a new one.
        Message thread. */
    static Ptr getOrCreateDetectionJob (const AudioFile&, float sensitivity);

    TransientDetectionJob (const AudioFile&, float sensitivity);
    ~TransientDetectionJob() override;

    const AudioFile& getFile() const noexcept       { return file; }
    float getSensitivity() const noexcept           { return sensitivity; }

    /** The times found, in seconds, ascending. Read after the job has finished. */
    juce::Array<double> getTransientTimes() const   { return transients; }

    //==============================================================================
    /** False (a failed completion) without a reader or without samples. */
    bool setUpRender() override;

    /** One block of 32768 frames of the current pass; true once the second pass is through. */
    bool renderNextBlock() override;

    /** Removes the earlier of any two transients closer than 0.1 s; fails after a failed read. */
    bool completeRender() override;

    /** The clean-up on its own: up to 10 passes, each walking back from the second-last time. */
    static void removeTransientsTooClose (juce::Array<double>& times);

    static constexpr int blockSize = 32768;
    static constexpr int readTimeoutMs = 5000;

    /** The detector output above which a transient starts: -25 dB. */
    static inline const float threshold = std::pow (10.0f, -1.25f);

private:
    //==============================================================================
    struct EnvelopeFollower
    {
        void process (float* samples, int num) noexcept;

        float state = 0.0f;
        static constexpr float attack = 1.0f, release = 0.002f;
    };

    const AudioFile file;
    const float sensitivity;

    juce::int64 position = 0, totalSamples = 0;
    int numChannels = 0;
    double sampleRate = 0.0;
    AudioFileCache::Reader::Ptr reader;
    juce::AudioBuffer<float> readBuffer, detectionBuffer;

    bool levelPass = true, readFailed = false;
    float minLevel = 0.0f, maxLevel = 0.0f, gain = -1.0f;
    EnvelopeFollower followers[3];
    float differentiatorState = 0.0f;
    int holdOffSamples = 0, holdOff = 0;
    juce::Array<double> transients;

    void detect (const float* channel0, int num, juce::int64 blockStart);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransientDetectionJob)
};

} // namespace fervaline_engine
