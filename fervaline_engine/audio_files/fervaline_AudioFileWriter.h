#pragma once

#include "fervaline_AudioFile.h"

#include <atomic>

namespace fervaline_engine
{

//==============================================================================
/**
    The one way the engine writes an audio file (recordings, renders, freezes, file utilities):
    wraps a format writer, creates the target folder, has the AudioFileManager let go of the file
    before and after writing, and flushes to disk every 288000 frames (or as often as set).

    Reference-counted, so that recording keeps it alive while its thread still appends. One thread
    writes at a time; construction and closing take the manager's lock.
*/
class AudioFileWriter  : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<AudioFileWriter>;

    AudioFileWriter (const AudioFile&, juce::AudioFormat*, int numChannels, double sampleRate,
                     int bitsPerSample, const juce::StringPairArray& metadata, int qualityIndex);
    ~AudioFileWriter() override;

    const AudioFile& getFile() const noexcept   { return file; }

    /** False when the folder, the file or the format refused. */
    bool isOpen() const noexcept                { return writer != nullptr; }

    /** The open file's rate and channels; 0 once closed or when opening failed. */
    double getSampleRate() const noexcept       { return writer != nullptr ? writer->getSampleRate() : 0.0; }
    int getNumChannels() const noexcept         { return writer != nullptr ? (int) writer->getNumChannels() : 0; }

    /** Writes the first min (buffer size, numSamples) frames; false without a writer or when the
        write fails. */
    bool appendBuffer (juce::AudioBuffer<float>&, int numSamples);

    /** Writes integer channel data (no flush counting). */
    bool appendBuffer (const int** channels, int numSamples);

    /** Finishes the file (formats write their final header here) and releases it again, so that the
        next reader sees the finished file. */
    void closeForWriting();

    /** From now on every buffer appended is also handed to the receiver (a live waveform) at
        its frame position, on the writing thread. The caller keeps it alive until the writer
        is closed; null stops it. */
    void setLiveReceiver (juce::AudioFormatWriter::ThreadedWriter::IncomingDataReceiver*) noexcept;

    /** Frames still to be written before the next flush. */
    int getSamplesUntilFlush() const noexcept   { return samplesUntilFlush; }

    /** How many frames go between two flushes (288000 unless set). A flush brings the file's
        header up to date, so that a process killed while writing leaves a file that reads to
        its last flush: recordings flush far more often. Before the first append. */
    void setFramesBetweenFlushes (int numFrames) noexcept;

    static constexpr int framesBetweenFlushes = 288000;

private:
    AudioFile file;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    int flushInterval = framesBetweenFlushes;
    int samplesUntilFlush = framesBetweenFlushes;
    // Set by the message thread (a recording's thumbnail), read by the writing thread.
    std::atomic<juce::AudioFormatWriter::ThreadedWriter::IncomingDataReceiver*> liveReceiver { nullptr };
    juce::int64 framesAppended = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioFileWriter)
};

} // namespace fervaline_engine
