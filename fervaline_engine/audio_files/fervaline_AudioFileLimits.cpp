#include "fervaline_AudioFileLimits.h"
#include <fervaline_engine/utilities/fervaline_OutsideText.h>
#include <fervaline_engine/utilities/fervaline_OutsideXml.h>

#include <cmath>
#include <cstring>
#include <map>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>

namespace fervaline_engine
{

namespace
{
    void refuse (const juce::File& f, const juce::String& why)
    {
        logError (f.getFullPathName() + ": not read, " + why);
    }

    /** The toolkit's WAV and AIFF readers allocate, or walk 8 bytes a step, whatever size a chunk
        claims, even far past the end of the file (a cue chunk of 2 GB, a LIST to 4 GB, an AIFF
        INST chunk of 2.5 GB); and the WAV reader takes a later "fmt " chunk (or a short extensible
        one) over the first, which can leave it a frame size of zero for a length it already set,
        which then divides. A real file has every chunk but its sample data inside the file (only
        that may be cut short, by a crash while recording), and a WAV file exactly one format chunk
        of its full size. */
    bool hasSaneChunks (const juce::File& file, bool isAiff, juce::String& why)
    {
        juce::FileInputStream in (file);

        if (! in.openedOk() || in.getTotalLength() < 12)
            return true;   // the toolkit's reader judges such a file on its own

        char header[4];
        in.read (header, 4);
        in.skipNextBytes (8);
        const bool rf64 = ! isAiff && std::memcmp (header, "RF64", 4) == 0;

        if (std::memcmp (header, isAiff ? "FORM" : "RIFF", 4) != 0 && ! rf64)
            return true;

        const auto* dataChunk = isAiff ? "SSND" : "data";
        const auto total = in.getTotalLength();
        int numFormatChunks = 0;

        for (int i = 0; i < 100000 && total - in.getPosition() >= 8; ++i)
        {
            char type[4];
            in.read (type, 4);
            const auto length = (juce::int64) (juce::uint32) (isAiff ? in.readIntBigEndian() : in.readInt());
            const auto start = in.getPosition();

            // RF64 gives the data chunk's size in its ds64 chunk; what follows it is not read.
            if (rf64 && length == 0xffffffff)
                break;

            if (std::memcmp (type, dataChunk, 4) != 0 && start + length > total)
            {
                why = "a \"" + OutsideText::fromBytes (type, 4) + "\" chunk claims " + juce::String (length)
                        + " bytes beyond the end of the file";
                return false;
            }

            if (! isAiff && std::memcmp (type, "fmt ", 4) == 0)
            {
                ++numFormatChunks;
                const auto formatTag = (juce::uint16) in.readShort();

                if (length < 16 || (formatTag == 0xfffe && length < 40))
                {
                    why = "its format chunk is cut short";
                    return false;
                }
            }

            // The toolkit's AIFF reader reads as many markers or comments as the count says, past
            // the chunk and the file's end, a read call for each field: a few bytes claiming 65535
            // of them, thousands of times over, keep it busy for minutes. Each takes 8 bytes at least.
            if (isAiff && (std::memcmp (type, "MARK", 4) == 0 || std::memcmp (type, "COMT", 4) == 0))
            {
                const auto count = (juce::int64) (juce::uint16) in.readShortBigEndian();

                if (2 + count * 8 > length)
                {
                    why = "a \"" + OutsideText::fromBytes (type, 4) + "\" chunk of " + juce::String (length)
                            + " bytes claims " + juce::String (count) + " entries";
                    return false;
                }
            }

            // The toolkit's WAV reader parses these itself, recursively.
            if (! isAiff && (std::memcmp (type, "iXML", 4) == 0 || std::memcmp (type, "axml", 4) == 0))
            {
                juce::MemoryBlock text;
                juce::String xmlProblem;

                if (in.readIntoMemoryBlock (text, (ssize_t) length) == (size_t) length
                     && ! OutsideXml::isSafeForToolkitParser (text.getData(), text.getSize(), xmlProblem))
                {
                    why = "its \"" + OutsideText::fromBytes (type, 4) + "\" chunk cannot be read safely: " + xmlProblem;
                    return false;
                }
            }

            if (! in.setPosition (start + length + (length & 1)))
                break;
        }

        if (numFormatChunks > 1)
        {
            why = "it holds " + juce::String (numFormatChunks) + " format chunks";
            return false;
        }

        return true;
    }

    using MetadataMap = std::map<juce::String, juce::String>;

    MetadataMap toCheckedMap (const juce::StringPairArray& metadata)
    {
        MetadataMap values;
        const auto& keys = metadata.getAllKeys();
        const auto& texts = metadata.getAllValues();
        const auto n = juce::jmin (keys.size(), texts.size(), AudioFileLimits::maxMetadataValues);

        for (int i = 0; i < n; ++i)
            values[OutsideText::sanitise (keys[i])] = OutsideText::sanitise (texts[i]);

        return values;
    }

    juce::StringPairArray toArray (const MetadataMap& values, bool ignoreCase)
    {
        juce::StringPairArray result (ignoreCase);
        result.addMap (values);
        return result;
    }
}

bool AudioFileLimits::checkBeforeReading (juce::AudioFormat& format, const juce::File& file)
{
    const bool isWav = dynamic_cast<juce::WavAudioFormat*> (&format) != nullptr;
    const bool isAiff = dynamic_cast<juce::AiffAudioFormat*> (&format) != nullptr;

    if (isWav || isAiff)
    {
        juce::String why;

        if (! hasSaneChunks (file, isAiff, why))
        {
            refuse (file, why);
            return false;
        }
    }

    return true;
}

bool AudioFileLimits::checkReader (juce::AudioFormatReader& reader, juce::AudioFormat& format,
                                   juce::int64 fileSize, const juce::File& fileForLog)
{
    if (reader.numChannels < 1 || reader.numChannels > (unsigned int) maxChannels)
    {
        refuse (fileForLog, "it claims " + juce::String (reader.numChannels) + " channels");
        return false;
    }

    if (! std::isfinite (reader.sampleRate) || reader.sampleRate < minSampleRate || reader.sampleRate > maxSampleRate)
    {
        refuse (fileForLog, "it claims a rate of " + juce::String (reader.sampleRate) + " Hz");
        return false;
    }

    if (reader.lengthInSamples < 0)
    {
        refuse (fileForLog, "it claims a length of " + juce::String (reader.lengthInSamples) + " frames");
        return false;
    }

    juce::int64 maxFrames;

    if (format.isCompressed())
    {
        maxFrames = juce::jmax ((juce::int64) 0, fileSize) * maxFramesPerCompressedByte;
    }
    else
    {
        // Whole bytes per sample: other widths leave the toolkit's readers a frame size of zero.
        if (reader.bitsPerSample < 8 || reader.bitsPerSample > 64 || reader.bitsPerSample % 8 != 0)
        {
            refuse (fileForLog, "it claims " + juce::String (reader.bitsPerSample) + " bits per sample");
            return false;
        }

        const auto bytesPerFrame = (juce::int64) reader.numChannels * (reader.bitsPerSample / 8);
        maxFrames = juce::jmax ((juce::int64) 0, fileSize) / bytesPerFrame;
    }

    reader.lengthInSamples = juce::jmin (reader.lengthInSamples, maxFrames);
    return true;
}

juce::StringPairArray AudioFileLimits::readMetadata (const juce::StringPairArray& metadata)
{
    return toArray (toCheckedMap (metadata), metadata.getIgnoresCase());
}

juce::StringPairArray AudioFileLimits::metadataForWriting (const juce::StringPairArray& metadata)
{
    auto values = toCheckedMap (metadata);

    // The entries of a list are "<prefix><index>Identifier", counted from 0 without a gap.
    static const std::pair<const char*, const char*> counts[] = {
        { "NumCuePoints",   "Cue" },
        { "NumCueLabels",   "CueLabel" },
        { "NumCueNotes",    "CueNote" },
        { "NumCueRegions",  "CueRegion" },
        { "NumSampleLoops", "Loop" },
    };

    for (auto& [countKey, prefix] : counts)
    {
        auto it = values.find (countKey);

        if (it == values.end())
            continue;

        const auto claimed = juce::jlimit ((juce::int64) 0, (juce::int64) maxMetadataValues, it->second.getLargeIntValue());
        juce::int64 present = 0;

        while (present < claimed && values.count (prefix + juce::String (present) + "Identifier") != 0)
            ++present;

        it->second = juce::String (present);
    }

    return toArray (values, metadata.getIgnoresCase());
}

} // namespace fervaline_engine
