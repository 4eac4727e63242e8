/*
 * Turns a REX file into one mixed float buffer at construction and serves later reads from it by
 * plain copying. decode() reads the stream, takes the RexSystem lock, checks the library's
 * description of the loop, then renders the slices one by one and adds each at its start. Any
 * failure leaves ok false, and the reader must then be discarded, as its fields and buffer may be
 * half filled.
 */
#include "fervaline_RexAudioFormatReader.h"
#include "fervaline_RexAudioFormat.h"
#include "fervaline_RexHandleWrapper.h"
#include "fervaline_RexSystem.h"
#include "../fervaline_AudioFileLimits.h"
#include "../../utilities/fervaline_CrashTracer.h"
#include "../../utilities/fervaline_ErrorLog.h"

namespace fervaline_engine
{

namespace
{
    // A loop longer than an hour, or a slice longer than the loop plus a minute, is a lie.
    constexpr double maxLoopSeconds = 3600.0;
    constexpr int maxSlices = 1 << 16;

    // Always answers false, so that decode() can log and leave in one statement.
    bool refuse (const juce::String& why)
    {
        logError ("REX file refused: " + why);
        return false;
    }
}

RexAudioFormatReader::RexAudioFormatReader (juce::InputStream* in)
    : juce::AudioFormatReader (in, RexAudioFormat::formatName)
{
    ok = decode();
}

RexAudioFormatReader::~RexAudioFormatReader() = default;

bool RexAudioFormatReader::decode()
{
    FERVALINE_CRASH_TRACER

    if (input == nullptr)
        return false;

    juce::MemoryBlock data;

    // Catches streams that know their length; the same limit on the read below bounds one that
    // reports an unknown length (-1).
    if (input->getTotalLength() > maxFileSize)
        return refuse ("larger than " + juce::String (maxFileSize / (1024 * 1024)) + " MB");

    input->readIntoMemoryBlock (data, maxFileSize);

    auto& system = RexSystem::getInstance();
    // Declared before the wrapper, so the handle is destroyed while the lock is still held.
    const juce::ScopedLock sl (system.getLock());

    if (! system.isLoaded())
        return false;

    auto* library = system.getLibrary();
    RexHandleWrapper wrapper (library, data);

    if (! wrapper.isOk())
        return false;

    auto handle = wrapper.getHandle();
    RexLibrary::Info info;

    // Slices are rendered at the file's own rate, so the rendered frames and the positions
    // computed below share one time scale.
    if (! RexSystem::checkError (library->getInfo (handle, (int) sizeof (info), info))
         || ! RexSystem::checkError (library->setOutputSampleRate (handle, info.sampleRate)))
        return false;

    // The library's answers are outside data too: no division by zero, no absurd buffers.
    if (info.channels < 1 || info.channels > 2)
        return refuse ("channel count " + juce::String (info.channels));

    if (info.sampleRate < AudioFileLimits::minSampleRate || info.sampleRate > AudioFileLimits::maxSampleRate)
        return refuse ("sample rate " + juce::String (info.sampleRate));

    // A loop with no slices is accepted and decodes to silence of its full length.
    if (info.tempo <= 0 || info.ppqLength <= 0 || info.sliceCount < 0 || info.sliceCount > maxSlices)
        return refuse ("tempo " + juce::String (info.tempo) + ", length " + juce::String (info.ppqLength)
                         + ", slices " + juce::String (info.sliceCount));

    // Tempo / 60000 is quarter notes per second. A tempo of 120000 at 44100 Hz gives 2, so 44100 /
    // 30720, about 1.4355 frames per PPQ unit. A length of 61440 units is then 4 quarter notes, 2
    // seconds or 88200 frames.
    const auto framesPerPpq = (double) info.sampleRate / (RexLibrary::ppqPerQuarterNote * (info.tempo / 60000.0));
    const auto length = (double) info.sampleRate * (info.ppqLength / (double) RexLibrary::ppqPerQuarterNote)
                          / (info.tempo / 60000.0);

    if (length > maxLoopSeconds * info.sampleRate)
        return refuse ("a loop of " + juce::String (length / info.sampleRate) + " s");

    sampleRate = info.sampleRate;
    numChannels = (unsigned int) info.channels;
    // The reported depth is held between 8 and 32; the decoded samples are floats regardless.
    bitsPerSample = (unsigned int) juce::jlimit (8, 32, (int) info.bitDepth);
    usesFloatingPointData = true;
    lengthInSamples = (juce::int64) length;
    decoded.setSize ((int) numChannels, (int) lengthInSamples);
    // setSize leaves the contents undefined and slices are added, not copied, so the buffer has to
    // start silent.
    decoded.clear();

    juce::StringArray beatPoints;
    juce::AudioBuffer<float> slice;
    const auto maxSliceLength = lengthInSamples + (juce::int64) info.sampleRate * 60;

    for (int i = 0; i < info.sliceCount; ++i)
    {
        RexLibrary::SliceInfo sliceInfo;

        if (! RexSystem::checkError (library->getSliceInfo (handle, i, (int) sizeof (sliceInfo), sliceInfo)))
            return false;

        if (sliceInfo.sampleLength < 0 || sliceInfo.sampleLength > maxSliceLength)
            return refuse ("slice " + juce::String (i) + " of " + juce::String (sliceInfo.sampleLength) + " frames");

        // The last flag avoids reallocating when a shorter slice follows; at least one frame is
        // kept so that the buffer is not empty for an empty slice.
        slice.setSize ((int) numChannels, juce::jmax (1, (int) sliceInfo.sampleLength), false, false, true);
        slice.clear();

        if (! RexSystem::checkError (library->renderSlice (handle, i, sliceInfo.sampleLength, slice.getArrayOfWritePointers())))
            return false;

        auto start = (juce::int64) (sliceInfo.ppqPosition * framesPerPpq);
        // In an 88200-frame loop, a 10000-frame slice starting at 80000 adds only 8200 frames; one
        // starting at or past the end gives n <= 0 and adds nothing.
        auto n = juce::jmin ((juce::int64) sliceInfo.sampleLength, lengthInSamples - start);

        // Slices that reach past the loop's end are cut there.
        if (start >= 0 && n > 0)
            for (int ch = 0; ch < (int) numChannels; ++ch)
                decoded.addFrom (ch, (int) start, slice, ch, 0, (int) n);

        beatPoints.add (juce::String (start));
    }

    metadataValues.set ("rex denominator", juce::String (info.timeSignatureDenominator));
    metadataValues.set ("rex numerator", juce::String (info.timeSignatureNumerator));
    // Back to beats per minute: 120500 is stored as 120.5.
    metadataValues.set ("rex tempo", juce::String (info.tempo / 1000.0));

    if (! beatPoints.isEmpty())
        metadataValues.set ("rex beat points", beatPoints.joinIntoString (";"));

    return true;
}

bool RexAudioFormatReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                        juce::int64 startSampleInFile, int numSamples)
{
    // Zeroes the destination when the request runs past the end and reduces numSamples, passed by
    // reference, to what remains, which may be zero or negative.
    clearSamplesBeyondAvailableLength (destChannels, numDestChannels, startOffsetInDestBuffer,
                                       startSampleInFile, numSamples, lengthInSamples);

    if (numSamples <= 0 || startSampleInFile < 0)
        return true;

    // Null destinations are channels the caller does not want. The int pointers carry floats
    // because usesFloatingPointData is set; destinations beyond the decoded channels are left
    // untouched.
    for (int ch = 0; ch < numDestChannels; ++ch)
        if (auto* dest = reinterpret_cast<float*> (destChannels[ch]))
            if (ch < decoded.getNumChannels())
                juce::FloatVectorOperations::copy (dest + startOffsetInDestBuffer,
                                                   decoded.getReadPointer (ch, (int) startSampleInFile), numSamples);

    return true;
}

} // namespace fervaline_engine
