#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace fervaline_engine
{

//==============================================================================
/**
    Reads REX2 loops (".rx2", ".rex", ".rcy") through the REX library (RexSystem), decoding every
    slice into one buffer so that the rest of the engine sees an ordinary audio file. Read-only.
    Without the library every REX file is unreadable: createReaderFor gives null.

    Owned by the AudioFileFormatManager's lists; any thread.
*/
class RexAudioFormat  : public juce::AudioFormat
{
public:
    RexAudioFormat();
    ~RexAudioFormat() override;

    juce::Array<int> getPossibleSampleRates() override     { return {}; }
    juce::Array<int> getPossibleBitDepths() override       { return {}; }
    bool canDoStereo() override                             { return true; }
    bool canDoMono() override                               { return true; }
    bool isCompressed() override                            { return true; }

    juce::AudioFormatReader* createReaderFor (juce::InputStream*, bool deleteStreamIfOpeningFails) override;

    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                              const juce::StringPairArray&, int) override  { return nullptr; }
    using juce::AudioFormat::createWriterFor;

    static constexpr const char* formatName = "REX2 file";

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RexAudioFormat)
};

} // namespace fervaline_engine
