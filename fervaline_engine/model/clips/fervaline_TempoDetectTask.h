#pragma once

#include "../../utilities/fervaline_ThreadPoolJobWithProgress.h"

#include <atomic>

namespace fervaline_engine
{

//==============================================================================
/**
    Estimates the tempo of an audio file with SoundTouch's beat detector, reading the whole file
    in blocks of 65536 frames. The result counts only when the file was read to its end and the
    detector found a tempo above 0.

    Made and read by its caller (the clip's tempo detection, which shows it with a progress
    window); runJob runs on one worker thread and the result is read after it has finished.
*/
class TempoDetectTask  : public ThreadPoolJobWithProgress
{
public:
    explicit TempoDetectTask (const juce::File&);
    ~TempoDetectTask() override;

    JobStatus runJob() override;
    float getProgress() override                    { return progress.load(); }
    bool canCancel() override                       { return true; }

    bool isResultSensible() const noexcept          { return resultIsSensible; }

    /** Beats per minute; meaningful only when the result is sensible. */
    float getBpm() const noexcept                   { return bpm; }

    static constexpr int blockSize = 65536;

private:
    //==============================================================================
    const juce::File file;
    std::atomic<float> progress { 0.0f };       // written by the pool thread
    bool resultIsSensible = false;
    float bpm = 12.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TempoDetectTask)
};

} // namespace fervaline_engine
