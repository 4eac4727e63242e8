#include "fervaline_AudioFileWriter.h"
#include "fervaline_AudioFileManager.h"
#include "fervaline_AudioFileUtils.h"
#include <fervaline_engine/utilities/fervaline_CrashTracer.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>

namespace fervaline_engine
{

AudioFileWriter::AudioFileWriter (const AudioFile& f, juce::AudioFormat* format, int numChannels, double sampleRate,
                                  int bitsPerSample, const juce::StringPairArray& metadata, int qualityIndex)
    : file (f)
{
    FERVALINE_CRASH_TRACER
    AudioFileManager::getInstance().releaseFile (file);

    if (file.getFile().getParentDirectory().createDirectory().failed())
    {
        logError ("Can't create folder for " + file.getFile().getFullPathName());
        return;
    }

    writer.reset (AudioFileUtils::createWriterFor (file.getFile(), format, numChannels, sampleRate,
                                                   bitsPerSample, metadata, qualityIndex));
}

AudioFileWriter::~AudioFileWriter()
{
    closeForWriting();
}

bool AudioFileWriter::appendBuffer (juce::AudioBuffer<float>& buffer, int numSamples)
{
    if (writer == nullptr)
        return false;

    numSamples = juce::jmin (buffer.getNumSamples(), numSamples);

    if (numSamples <= 0)
        return true;

    if (! writer->writeFromAudioSampleBuffer (buffer, 0, numSamples))
        return false;

    if (auto* receiver = liveReceiver.load())
        receiver->addBlock (framesAppended, buffer, 0, numSamples);

    framesAppended += numSamples;
    samplesUntilFlush -= numSamples;

    if (samplesUntilFlush < 1)
    {
        samplesUntilFlush = flushInterval;
        writer->flush();
    }

    return true;
}

void AudioFileWriter::setFramesBetweenFlushes (int numFrames) noexcept
{
    flushInterval = samplesUntilFlush = juce::jmax (1, numFrames);
}

void AudioFileWriter::setLiveReceiver (juce::AudioFormatWriter::ThreadedWriter::IncomingDataReceiver* receiver) noexcept
{
    liveReceiver = receiver;
}

bool AudioFileWriter::appendBuffer (const int** channels, int numSamples)
{
    return writer != nullptr && writer->write (channels, numSamples);
}

void AudioFileWriter::closeForWriting()
{
    if (writer == nullptr)
        return;

    writer.reset();
    AudioFileManager::getInstance().releaseFile (file);
}

} // namespace fervaline_engine
