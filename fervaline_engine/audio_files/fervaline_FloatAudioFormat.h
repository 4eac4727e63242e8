#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace fervaline_engine
{

//==============================================================================
/**
    The engine's own uncompressed format: interleaved 32-bit float frames behind a 512-byte header
    (magic "FVLF", data offset, rate, frames, channels, byte order; little-endian). Freeze files and
    render caches use it, because it keeps the mixer's float output as it is and can be mapped.

    Owned by the AudioFileFormatManager; its readers and writers are used on any one thread at a time.
*/
class FloatAudioFormat  : public juce::AudioFormat
{
public:
    FloatAudioFormat();
    ~FloatAudioFormat() override;

    static constexpr int headerSize = 512;
    static constexpr juce::uint32 magic = 0x464c5646;  // "FVLF" read as a little-endian integer

    /** Rates a reader accepts. Lower than the format's first offered rate, so that every rate it
        offers can be read back. */
    static constexpr double minReadableRate = 8000.0, maxReadableRate = 192000.0;
    static constexpr int maxChannels = 16;

    //==============================================================================
    juce::Array<int> getPossibleSampleRates() override;
    juce::Array<int> getPossibleBitDepths() override;
    bool canDoStereo() override         { return true; }
    bool canDoMono() override           { return true; }
    bool isCompressed() override        { return false; }
    juce::StringArray getQualityOptions() override  { return {}; }

    /** ".fvlnaudio", ".freeze" and files without an extension (the reader then checks the magic). */
    bool canHandleFile (const juce::File&) override;

    juce::AudioFormatReader* createReaderFor (juce::InputStream*, bool deleteStreamIfOpeningFails) override;
    juce::MemoryMappedAudioFormatReader* createMemoryMappedReader (const juce::File&) override;
    juce::MemoryMappedAudioFormatReader* createMemoryMappedReader (juce::FileInputStream*) override;

    /** Bits per sample, metadata and quality are ignored: the data is always 32-bit float. */
    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double sampleRate, unsigned int numChannels,
                                              int bitsPerSample, const juce::StringPairArray& metadata,
                                              int qualityIndex) override;
    using juce::AudioFormat::createWriterFor;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FloatAudioFormat)
};

} // namespace fervaline_engine
