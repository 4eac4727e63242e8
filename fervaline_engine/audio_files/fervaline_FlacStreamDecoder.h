#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace fervaline_engine
{

class AudioFileWriter;

//==============================================================================
/**
    Decodes a FLAC stream and says whether it was whole. The toolkit's FLAC reader passes over
    damaged frames and fills what it could not decode with silence, so a broken or cut-off
    stream reads as a good one; this decoder (libFLAC, as the toolkit's) fails instead: on any
    decoding error, on fewer or more frames than the stream's header states, and on audio that
    does not match the header's checksum.

    One stream per object; any thread, one at a time.
*/
class FlacStreamDecoder
{
public:
    /** The stream stays the caller's. */
    explicit FlacStreamDecoder (juce::InputStream&);
    ~FlacStreamDecoder();

    /** The stream's header; fails when it has none or states what no file can hold. */
    juce::Result readHeader();

    int getNumChannels() const noexcept         { return numChannels; }
    double getSampleRate() const noexcept       { return sampleRate; }
    int getBitsPerSample() const noexcept       { return bitsPerSample; }
    juce::int64 getLengthInFrames() const noexcept  { return totalFrames; }

    /** After readHeader: decodes every frame into the writer (integer samples, as the toolkit's
        readers give them); fails at the first damage, or when the audio would take more than
        maxOutputBytes (frames x channels x bytes per sample). */
    juce::Result decodeInto (AudioFileWriter&, juce::int64 maxOutputBytes);

private:
    struct Callbacks;

    juce::InputStream& input;
    void* decoder = nullptr;
    AudioFileWriter* writer = nullptr;
    juce::HeapBlock<int> samples;
    juce::HeapBlock<const int*> channelPointers;
    int numChannels = 0, bitsPerSample = 0, maxBlockSize = 0;
    double sampleRate = 0;
    juce::int64 totalFrames = 0, framesDecoded = 0, maxOutput = 0;
    bool headerSeen = false;
    juce::String error;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FlacStreamDecoder)
};

} // namespace fervaline_engine
