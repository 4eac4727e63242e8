#include "fervaline_AudioFileWriter.h"
#include "fervaline_AudioFileManager.h"
#include "fervaline_AudioFileUtils.h"
#include <fervaline_engine/utilities/fervaline_CrashTracer.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>

#include <cmath>
#include <vector>

namespace fervaline_engine
{

namespace
{
    // The toolkit's writers scale floats by 0x7fffffff and then drop the low bits, which took a
    // step off every positive sample above half scale at 16 and 24 bits: a file read and written
    // again (each step of a clip's effect chain) drifted down a step each time. Rounding at the
    // file's own depth keeps such a copy exact and rounds processed samples to the nearest step.
    bool writeRoundedToDepth (juce::AudioFormatWriter& writer, const juce::AudioBuffer<float>& buffer, int numSamples)
    {
        const int bits = writer.getBitsPerSample();
        const int numChannels = (int) writer.getNumChannels();
        thread_local std::vector<int> samples;
        thread_local std::vector<const int*> channels;
        samples.resize ((size_t) numChannels * (size_t) numSamples);
        channels.assign ((size_t) numChannels + 1, nullptr);

        const double steps = (double) (1 << (bits - 1));
        const int shift = 1 << (32 - bits);

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto* dest = samples.data() + (size_t) ch * (size_t) numSamples;
            auto* src = buffer.getReadPointer (ch);

            // Half a step away from zero, then cut towards zero: std::round's result, since a
            // float times a power of two plus one half is exact in a double; a call to round()
            // for every sample was a tenth of the writing.
            for (int i = 0; i < numSamples; ++i)
            {
                const auto x = (double) src[i] * steps;
                auto v = x + std::copysign (0.5, x);
                v = v == v ? juce::jlimit (-steps, steps - 1.0, v) : 0.0;
                dest[i] = (int) v * shift;
            }

            channels[(size_t) ch] = dest;
        }

        return writer.write (channels.data(), numSamples);
    }
}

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

    const bool rounded = ! writer->isFloatingPoint() && writer->getBitsPerSample() > 0 && writer->getBitsPerSample() < 32
                          && buffer.getNumChannels() >= (int) writer->getNumChannels();

    if (! (rounded ? writeRoundedToDepth (*writer, buffer, numSamples)
                   : writer->writeFromAudioSampleBuffer (buffer, 0, numSamples)))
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
