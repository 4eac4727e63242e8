#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace fervaline_engine
{

//==============================================================================
/**
    Decodes a whole REX loop on construction: every slice rendered at the file's own tempo into
    one buffer, with the loop's tempo, time signature and slice starts as "rex ..." metadata.

    Made by RexAudioFormat::createReaderFor; decoding takes the RexSystem's lock, reading afterwards
    touches only the reader's own buffer (any thread, one at a time, as every reader).
*/
class RexAudioFormatReader  : public juce::AudioFormatReader
{
public:
    explicit RexAudioFormatReader (juce::InputStream*);
    ~RexAudioFormatReader() override;

    /** True when every step of the decoding succeeded. */
    bool isOk() const noexcept                  { return ok; }

    /** Gives the stream back to its owner (a failed open that must not delete it). */
    void detachStream() noexcept                { input = nullptr; }

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

    /** Files larger than this are not REX loops. */
    static constexpr juce::int64 maxFileSize = 256 * 1024 * 1024;

private:
    juce::AudioBuffer<float> decoded;
    bool ok = false;

    bool decode();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RexAudioFormatReader)
};

} // namespace fervaline_engine
