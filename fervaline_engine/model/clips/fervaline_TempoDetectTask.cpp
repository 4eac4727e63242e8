/*
 * Streams the file block by block into SoundTouch's BPMDetect on a pool thread, interleaving the
 * channels on the way and updating the progress after each block. The tempo is asked for only once
 * the read position has reached the file's end, so a cancelled run leaves the result marked as not
 * sensible.
 */
#include "fervaline_TempoDetectTask.h"
#include "../../audio_files/fervaline_AudioFileUtils.h"
#include "../../utilities/fervaline_CrashTracer.h"

#include <soundtouch/BPMDetect.h>

namespace fervaline_engine
{

TempoDetectTask::TempoDetectTask (const juce::File& f)
    : ThreadPoolJobWithProgress (TRANS ("Detecting tempo")),
      file (f)
{
}

TempoDetectTask::~TempoDetectTask()
{
    // Called here because file and progress are already destroyed when the base class's destructor
    // runs.
    removeFromManager();
}

juce::ThreadPoolJob::JobStatus TempoDetectTask::runJob()
{
    FERVALINE_CRASH_TRACER
    juce::AudioFormat* format = nullptr;
    std::unique_ptr<juce::AudioFormatReader> reader (AudioFileUtils::createReaderFor (file, format));

    // The negated comparison turns away a NaN sample rate as well as 0.
    if (reader == nullptr || reader->lengthInSamples <= 0 || reader->numChannels == 0 || ! (reader->sampleRate > 0.0))
        return jobHasFinished;

    const auto numChannels = (int) reader->numChannels;
    const auto length = reader->lengthInSamples;
    soundtouch::BPMDetect detector (numChannels, (int) reader->sampleRate);
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::HeapBlock<float> interleaved ((size_t) numChannels * blockSize);

    juce::int64 position = 0;

    while (position < length && ! shouldExit())
    {
        auto num = (int) juce::jmin ((juce::int64) blockSize, length - position);
        reader->read (&buffer, 0, num, position, true, numChannels > 1);

        for (int channel = 0; channel < numChannels; ++channel)
        {
            auto* in = buffer.getReadPointer (channel);

            // In stereo, frame 3 of channel 1 lands at index 3 * 2 + 1 = 7.
            for (int i = 0; i < num; ++i)
                interleaved[(size_t) (i * numChannels + channel)] = in[i];
        }

        detector.inputSamples (interleaved.get(), num);

        position += num;
        progress = (float) ((double) position / (double) length);
    }

    if (position >= length)
    {
        bpm = detector.getBpm();
        resultIsSensible = bpm > 0.0f;
    }

    return jobHasFinished;
}

} // namespace fervaline_engine
