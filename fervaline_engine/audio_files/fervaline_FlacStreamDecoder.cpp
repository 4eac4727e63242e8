/*
 * Runs libFLAC over an input stream and hands the audio to an AudioFileWriter, failing when the
 * header, the frames or the totals do not agree. The constructor sets the decoder up, readHeader
 * runs it through the metadata, and decodeInto sizes the buffers from that header and runs it to
 * the end. During those two calls libFLAC calls back into Callbacks, which leaves the format, the
 * frame count and the reason for a failure in the object's fields. decodeInto finishes the
 * decoder, so an object serves for one pass.
 */
#include "fervaline_FlacStreamDecoder.h"
#include "fervaline_AudioFileLimits.h"
#include "fervaline_AudioFileWriter.h"

#include <FLAC/stream_decoder.h>

namespace fervaline_engine
{

namespace
{
    FLAC__StreamDecoder* asDecoder (void* d) noexcept      { return static_cast<FLAC__StreamDecoder*> (d); }
}

/** libFLAC's callbacks, with the decoder as their client data. */
struct FlacStreamDecoder::Callbacks
{
    static FLAC__StreamDecoderReadStatus read (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* client)
    {
        auto& d = *static_cast<FlacStreamDecoder*> (client);
        // At most 1 MiB at a time, so that the size fits the int that the stream's read takes.
        auto numRead = d.input.read (buffer, (int) juce::jmin (*bytes, (size_t) 1 << 20));
        *bytes = (size_t) juce::jmax (0, numRead);
        // A failed read (below 0) also ends the stream; decodeInto then finds frames missing, if
        // the header states a total.
        return numRead > 0 ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
    }

    static FLAC__bool eof (const FLAC__StreamDecoder*, void* client)
    {
        return static_cast<FlacStreamDecoder*> (client)->input.isExhausted();
    }

    static FLAC__StreamDecoderWriteStatus write (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                 const FLAC__int32* const buffer[], void* client)
    {
        auto& d = *static_cast<FlacStreamDecoder*> (client);
        auto n = (int) frame->header.blocksize;

        // The buffers hold maxBlockSize samples per channel, so a longer frame would run into the
        // next channel's part. A shorter one is normal at the end of a stream.
        if (d.writer == nullptr || (int) frame->header.channels != d.numChannels || n > d.maxBlockSize
             || (int) frame->header.bits_per_sample != d.bitsPerSample)
        {
            d.error = "a frame that does not match the stream's header";
            return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        }

        d.framesDecoded += n;

        // A total of 0 means that the length is unknown, so it sets no limit.
        if (d.framesDecoded > d.totalFrames && d.totalFrames > 0)
        {
            d.error = "more audio than the stream's header states";
            return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        }

        // Bytes per sample are rounded up: 20 bits give (20 + 7) / 8 = 3, so 1000 stereo frames
        // count as 6000. Tested before the block is written, so that the output stays within the
        // limit.
        if (d.framesDecoded * d.numChannels * ((d.bitsPerSample + 7) / 8) > d.maxOutput)
        {
            d.error = "audio far larger than its archive";
            return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        }

        // The toolkit's writers take integer samples aligned to the top bit.
        auto shift = 32 - d.bitsPerSample;

        // With 16 bits the shift is 16: 1 becomes 65536 and -1 becomes -65536. The unsigned cast
        // keeps the shift of a negative sample well defined.
        for (int c = 0; c < d.numChannels; ++c)
        {
            auto* dest = d.samples.get() + (size_t) c * (size_t) d.maxBlockSize;

            for (int i = 0; i < n; ++i)
                dest[i] = (int) ((juce::uint32) buffer[c][i] << shift);
        }

        if (! d.writer->appendBuffer (d.channelPointers.get(), n))
        {
            d.error = "the unpacked file could not be written";
            return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        }

        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    static void metadata (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* m, void* client)
    {
        auto& d = *static_cast<FlacStreamDecoder*> (client);

        // Just the first STREAMINFO counts, because the buffers and the checks in write go by its
        // values.
        if (m->type != FLAC__METADATA_TYPE_STREAMINFO || d.headerSeen)
            return;

        auto& info = m->data.stream_info;
        d.headerSeen = true;
        d.numChannels = (int) info.channels;
        d.bitsPerSample = (int) info.bits_per_sample;
        d.sampleRate = (double) info.sample_rate;
        d.maxBlockSize = (int) info.max_blocksize;
        d.totalFrames = (juce::int64) info.total_samples;
    }

    static void error (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus status, void* client)
    {
        auto& d = *static_cast<FlacStreamDecoder*> (client);

        // libFLAC can carry on after this callback and report more errors; the first one is kept.
        if (d.error.isEmpty())
            d.error = juce::String ("damaged data (") + FLAC__StreamDecoderErrorStatusString[status] + ")";
    }
};

//==============================================================================
FlacStreamDecoder::FlacStreamDecoder (juce::InputStream& in)
    : input (in), decoder (FLAC__stream_decoder_new())
{
    if (decoder != nullptr)
    {
        // Has to come before the init call; the comparison itself is made by finish, in
        // decodeInto.
        FLAC__stream_decoder_set_md5_checking (asDecoder (decoder), true);

        if (FLAC__stream_decoder_init_stream (asDecoder (decoder), Callbacks::read, nullptr, nullptr, nullptr, Callbacks::eof,
                                              Callbacks::write, Callbacks::metadata, Callbacks::error, this)
              != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        {
            FLAC__stream_decoder_delete (asDecoder (decoder));
            decoder = nullptr;
        }
    }
}

FlacStreamDecoder::~FlacStreamDecoder()
{
    if (decoder != nullptr)
    {
        FLAC__stream_decoder_finish (asDecoder (decoder));
        FLAC__stream_decoder_delete (asDecoder (decoder));
    }
}

juce::Result FlacStreamDecoder::readHeader()
{
    if (decoder == nullptr)
        return juce::Result::fail ("no FLAC decoder");

    if (! FLAC__stream_decoder_process_until_end_of_metadata (asDecoder (decoder)) || ! headerSeen)
        return juce::Result::fail ("not a FLAC stream" + (error.isNotEmpty() ? " (" + error + ")" : juce::String()));

    // The limits of 4 and 32 bits keep the shift in write between 28 and 0.
    if (numChannels < 1 || numChannels > AudioFileLimits::maxChannels
         || sampleRate < AudioFileLimits::minSampleRate || sampleRate > AudioFileLimits::maxSampleRate
         || bitsPerSample < 4 || bitsPerSample > 32 || maxBlockSize < 1)
        return juce::Result::fail ("a FLAC header that no audio file can have");

    return juce::Result::ok();
}

juce::Result FlacStreamDecoder::decodeInto (AudioFileWriter& destination, juce::int64 maxOutputBytes)
{
    // Tells that a header was seen, not that its values were accepted: the caller goes on only
    // after an ok from readHeader.
    if (! headerSeen)
        return juce::Result::fail ("no FLAC header");

    writer = &destination;
    maxOutput = maxOutputBytes;
    samples.calloc ((size_t) numChannels * (size_t) maxBlockSize);
    // One entry more than there are channels, so that the zeroed list ends with a null pointer.
    channelPointers.calloc ((size_t) numChannels + 1);

    for (int c = 0; c < numChannels; ++c)
        channelPointers[c] = samples.get() + (size_t) c * (size_t) maxBlockSize;

    auto* d = asDecoder (decoder);
    auto processed = FLAC__stream_decoder_process_until_end_of_stream (d);
    auto state = FLAC__stream_decoder_get_state (d);
    writer = nullptr;

    // Comes first because decoding can reach the end of the stream in spite of damage on the way.
    if (error.isNotEmpty())
        return juce::Result::fail (error);

    if (! processed || state != FLAC__STREAM_DECODER_END_OF_STREAM)
        return juce::Result::fail (juce::String ("the stream could not be decoded (") + FLAC__StreamDecoderStateString[state] + ")");

    if (totalFrames > 0 && framesDecoded != totalFrames)
        return juce::Result::fail ("the stream is cut short: " + juce::String (framesDecoded) + " of "
                                     + juce::String (totalFrames) + " frames");

    // The checksum over all the audio, when the stream has one.
    if (! FLAC__stream_decoder_finish (d))
        return juce::Result::fail ("the audio does not match its checksum");

    return juce::Result::ok();
}

} // namespace fervaline_engine
