/*
 * Opens a REX file by letting the reader decode everything in its constructor, and hands the
 * reader over only if that succeeded.
 */
#include "fervaline_RexAudioFormat.h"
#include "fervaline_RexAudioFormatReader.h"

namespace fervaline_engine
{

RexAudioFormat::RexAudioFormat()
    : juce::AudioFormat (formatName, ".rx2 .rex .rcy")
{
}

RexAudioFormat::~RexAudioFormat() = default;

juce::AudioFormatReader* RexAudioFormat::createReaderFor (juce::InputStream* in, bool deleteStreamIfOpeningFails)
{
    auto reader = std::make_unique<RexAudioFormatReader> (in);

    if (reader->isOk())
        return reader.release();

    // The base reader's destructor deletes its input, so a stream the caller keeps is taken out
    // first.
    if (! deleteStreamIfOpeningFails)
        reader->detachStream();

    return nullptr;
}

} // namespace fervaline_engine
