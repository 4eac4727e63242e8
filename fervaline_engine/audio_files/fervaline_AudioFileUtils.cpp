#include "fervaline_AudioFileUtils.h"
#include "fervaline_AudioFileFormatManager.h"
#include <fervaline_engine/utilities/fervaline_CrashTracer.h>

namespace fervaline_engine
{

juce::AudioFormatReader* AudioFileUtils::createReaderFor (const juce::File& file, juce::AudioFormat*& format)
{
    FERVALINE_CRASH_TRACER
    format = nullptr;
    auto& manager = AudioFileFormatManager::getInstance();
    auto& readFormats = manager.getReadFormats();

    if (! file.existsAsFile())
        return nullptr;

    for (int i = 0; i < readFormats.getNumKnownFormats(); ++i)
    {
        auto* f = readFormats.getKnownFormat (i);

        if (manager.isLameFormat (f) || ! f->canHandleFile (file))
            continue;

        auto in = file.createInputStream();

        if (in == nullptr)
            continue;

        if (auto* reader = f->createReaderFor (in.release(), true))
        {
            format = f;
            return reader;
        }
    }

    return nullptr;
}

juce::MemoryMappedAudioFormatReader* AudioFileUtils::createMemoryMappedReader (const juce::File& file, juce::AudioFormat*& format)
{
    FERVALINE_CRASH_TRACER
    format = nullptr;
    auto& readFormats = AudioFileFormatManager::getInstance().getReadFormats();

    if (! file.existsAsFile())
        return nullptr;

    for (int i = 0; i < readFormats.getNumKnownFormats(); ++i)
    {
        auto* f = readFormats.getKnownFormat (i);

        if (! f->canHandleFile (file))
            continue;

        if (auto* reader = f->createMemoryMappedReader (file))
        {
            format = f;
            return reader;
        }
    }

    return nullptr;
}

juce::AudioFormatWriter* AudioFileUtils::createWriterFor (const juce::File& file, juce::AudioFormat* format,
                                                          int numChannels, double sampleRate, int bitsPerSample,
                                                          const juce::StringPairArray& metadata, int qualityIndex)
{
    FERVALINE_CRASH_TRACER

    if (format == nullptr || numChannels <= 0)
        return nullptr;

    auto out = std::make_unique<juce::FileOutputStream> (file, 32768);

    if (out->failedToOpen())
        return nullptr;

    // A writer appends to what the stream holds: start from an empty file.
    if (! out->setPosition (0) || out->truncate().failed())
        return nullptr;

    if (auto* writer = format->createWriterFor (out.get(), sampleRate, (unsigned int) numChannels,
                                                bitsPerSample, metadata, qualityIndex))
    {
        out.release();
        return writer;
    }

    return nullptr;
}

bool AudioFileUtils::isWavFile (const juce::File& file)
{
    juce::WavAudioFormat wav;
    auto in = file.createInputStream();

    if (in == nullptr)
        return false;

    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (in.release(), true));
    return reader != nullptr;
}

juce::StringPairArray AudioFileUtils::createBroadcastWaveMetadata (juce::int64 timeReference)
{
    return juce::WavAudioFormat::createBWAVMetadata ({}, "fervaline", {}, juce::Time::getCurrentTime(),
                                                     timeReference, {});
}

void AudioFileUtils::setBWAVStartSamplePosition (const juce::File& file, juce::uint32 low, juce::uint32 high)
{
    FERVALINE_CRASH_TRACER

    if (! isWavFile (file))
        return;

    juce::int64 dataStart = -1;

    {
        juce::MemoryBlock head;

        if (auto in = file.createInputStream())
            in->readIntoMemoryBlock (head, 2048 + 3);

        auto* d = static_cast<const char*> (head.getData());

        for (size_t i = 0; i + 4 <= head.getSize() && i < 2048; ++i)
        {
            char tag[4];

            for (int k = 0; k < 4; ++k)
                tag[k] = (char) juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) (d[i + (size_t) k] & 0x7f));

            if (std::memcmp (tag, "bext", 4) == 0)
                dataStart = (juce::int64) i + 8;
        }
    }

    if (dataStart < 0)
        return;

    juce::FileOutputStream out (file, 16384);

    if (out.failedToOpen() || ! out.setPosition (dataStart + 338))
        return;

    out.writeInt ((int) low);
    out.writeInt ((int) high);
}

} // namespace fervaline_engine
