/*
 * Turns an audio file into a record of its properties, and such a record into display text.
 * Reading copies the header values from a format reader, caps the length of uncompressed files,
 * then lets LoopInfo parse the reader's metadata into the state tree that the record carries. The
 * same LoopInfo parsing can also run on bare metadata, through a reader that has no stream. The
 * description is built from the record alone and opens no file.
 */
#include "fervaline_AudioFileInfo.h"
#include "fervaline_AudioFileFormatManager.h"
#include "fervaline_AudioFileLimits.h"
#include "fervaline_AudioFileUtils.h"
#include "fervaline_FloatAudioFormat.h"
#include <fervaline_engine/model/loops/fervaline_LoopInfo.h>
#include <fervaline_engine/model/loops/fervaline_LoopInfoWavChunk.h>
#include <fervaline_engine/utilities/fervaline_CrashTracer.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

namespace fervaline_engine
{

// Even an empty record carries the state of a default LoopInfo, not an invalid ValueTree.
AudioFileInfo::AudioFileInfo()
    : loopInfo (LoopInfo().getStateCopy())
{
}

AudioFileInfo AudioFileInfo::readFrom (const AudioFile& file)
{
    FERVALINE_CRASH_TRACER
    AudioFileInfo info;
    // Hash and modification time are set before the early returns, so a record of an unreadable
    // file still tells which file state it belongs to.
    info.hashCode = file.getHash();
    info.fileModificationTime = file.getFile().getLastModificationTime();

    if (file.getHash() == 0)
        return info;

    juce::AudioFormat* format = nullptr;
    std::unique_ptr<juce::AudioFormatReader> reader (AudioFileUtils::createReaderFor (file.getFile(), format));

    if (reader == nullptr)
        return info;

    info.format = format;
    info.sampleRate = reader->sampleRate;
    info.lengthInSamples = reader->lengthInSamples;
    info.numChannels = (int) reader->numChannels;
    info.bitsPerSample = (int) reader->bitsPerSample;
    info.isFloatingPoint = reader->usesFloatingPointData;
    info.needsCachedProxy = ! (dynamic_cast<juce::WavAudioFormat*> (format) != nullptr
                                || dynamic_cast<juce::AiffAudioFormat*> (format) != nullptr
                                || dynamic_cast<FloatAudioFormat*> (format) != nullptr);

    // Uncompressed headers state their data size, and a truncated or lying header would promise
    // frames the file does not hold: the length is what the file can hold at most.
    if (! info.needsCachedProxy && info.numChannels > 0 && info.bitsPerSample >= 8)
    {
        // The test for 8 bits or more keeps this divisor above zero. For 16 bit stereo it is 2 * 2
        // = 4, so a file of 4000 bytes is capped at 1000 frames, whatever its header claims.
        auto bytesPerFrame = (juce::int64) info.numChannels * (info.bitsPerSample / 8);
        info.lengthInSamples = juce::jlimit ((juce::int64) 0, file.getFile().getSize() / bytesPerFrame, info.lengthInSamples);
    }

    // This has to come before the metadata copy and the LoopInfo parsing below, since both read
    // reader->metadataValues.
    if (AudioFileFormatManager::isWavFormat (format))
        LoopInfoWavChunk::addToMetadata (file.getFile(), reader->metadataValues);

    // One pass over the keys, each text checked: outside metadata can be huge or not UTF-8.
    info.metadata = AudioFileLimits::readMetadata (reader->metadataValues);

    LoopInfo loopInfo;
    loopInfo.readMetadata (reader.get(), format);
    info.loopInfo = loopInfo.getStateCopy();
    return info;
}

//==============================================================================
juce::ValueTree createLoopInfoState (const juce::StringPairArray& metadata, double lengthInSeconds)
{
    /** Metadata as a reader of the file would hand it over, with no audio behind it. */
    struct MetadataOnlyReader  : public juce::AudioFormatReader
    {
        MetadataOnlyReader (const juce::String& formatName) : juce::AudioFormatReader (nullptr, formatName) {}

        // The base class declares this pure virtual, so it needs a body; false reports that no
        // samples were read.
        bool readSamples (int* const*, int, int, juce::int64, int) override    { return false; }
    };

    // The AIFF keys are read by the AIFF branch, everything else as from a WAV file.
    auto& formats = AudioFileFormatManager::getInstance();
    auto* format = metadata.containsKey ("apple beats") || metadata.containsKey ("apple root set")
                     ? formats.getAiffFormat() : formats.getWavFormat();

    MetadataOnlyReader reader (format->getFormatName());
    reader.metadataValues = metadata;
    // At 1000 Hz one frame is one millisecond: 2.5 seconds become 2500 frames. A negative length
    // becomes 0.
    reader.sampleRate = 1000.0;
    reader.lengthInSamples = (juce::int64) juce::jmax (0.0, lengthInSeconds * 1000.0);

    LoopInfo loopInfo;
    loopInfo.readMetadata (&reader, format);
    return loopInfo.getStateCopy();
}

//==============================================================================
juce::String getAudioFileDescription (const AudioFileInfo& info, int middleCOctave)
{
    // Written as a negated comparison so that a NaN rate is turned away along with zero and
    // negative ones.
    if (! (info.sampleRate > 0.0))
        return {};

    juce::String s;
    // The small offset tips a rate on the rounding edge upwards: 22050 Hz becomes 22.0501 and
    // prints as 22.1.
    s << juce::String (info.sampleRate / 1000.0 + 0.0001, 1) << " kHz, ";

    if (info.bitsPerSample >= 1)
        s << info.bitsPerSample << " bit ";

    s << (info.numChannels == 1 ? "mono" : "stereo") << ", ";

    auto seconds = info.getLengthInSeconds();
    s << (seconds > 0.0 ? juce::RelativeTime (seconds).getDescription() : juce::String ("0"));

    const auto& loop = info.loopInfo;
    // The defaults stand for "not known": a property missing from the tree fails the tests below
    // and its part is left out of the text.
    const double numBeats = loop.getProperty (IDs::numBeats, 0.0);
    const int numerator = loop.getProperty (IDs::numerator, 0);
    const int denominator = loop.getProperty (IDs::denominator, 0);
    const int rootNote = loop.getProperty (IDs::rootNote, -1);
    const bool oneShot = loop.getProperty (IDs::oneShot, false);

    juce::StringArray extras;
    auto roundedBeats = (int) std::nearbyint (numBeats);   // halves to even

    if (roundedBeats == 1)
        extras.add ("1 beat");
    else if (roundedBeats >= 2)
        extras.add (juce::String ("123 beats").replace ("123", juce::String (roundedBeats)));

    // Only the tempo depends on this; beats, time signature and root note are listed for one-shots
    // too.
    const bool loopable = ! oneShot && numBeats > 0.0 && numerator > 0 && denominator > 0;

    // Beats divided by minutes: 8 beats in 4 seconds give 8 / (4 / 60) = 120.0 bpm. The length
    // test prevents a division by zero.
    if (loopable && seconds > 0.0)
        extras.add (juce::String (numBeats / (seconds / 60.0), 1) + " bpm");

    if (numerator != 0 && denominator != 0)
        extras.add (juce::String (numerator) + "/" + juce::String (denominator));

    // Note 60 is named C4 when middleCOctave is 4, and C3 when it is 3.
    if (rootNote != -1)
        extras.add (juce::MidiMessage::getMidiNoteName (rootNote, true, true, middleCOctave));

    if (! extras.isEmpty())
        s << "\n" << extras.joinIntoString (", ");

    return s;
}

} // namespace fervaline_engine
