#include "AudioFileOperationDialogue.h"
#include "../mainwindow/WindowManager.h"
#include "../propertypanels/PropertyId.h"

#include <fervaline_engine/audio_files/fervaline_AudioFile.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileFormatManager.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileUtils.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileWriter.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/project/fervaline_ProjectHost.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_CrashTracer.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

using namespace fervaline_engine;
using Operation = AudioOpSettings::Operation;

namespace
{
    ApplicationServices& services()     { return ApplicationServices::get(); }

    const char* const operationRow = "Operation type";
    const char* const methodRow = "Method";
    const char* const thresholdRow = "Threshold";
    const char* const trimStartRow = "Trim start";
    const char* const trimEndRow = "Trim end";
    const char* const sampleRateRow = "New sample rate";
    const char* const bitDepthRow = "New bit depth";
    const char* const peakRow = "Peak level";

    struct NamedOperation { const char* name; Operation operation; };

    const NamedOperation operationTable[] =
    {
        { "Trim silence", Operation::trimSilence },
        { "Normalise", Operation::normalise },
        { "Make mono", Operation::makeMono },
        { "Change sample rate", Operation::changeSampleRate },
        { "Change bit depth", Operation::changeBitDepth },
        { "Reverse", Operation::reverse },
    };

    juce::String displayText (const char* id)  { return PropertyId (id).getDisplayText(); }

    juce::String overwriteError()
    {
        return TRANS ("Couldn't overwrite this file - check that it isn't write-protected or in use by another application.");
    }

    juce::String writeError()   { return TRANS ("Can't write to destination file"); }

    /** A dB value as the number rows read it: the number, then its text in quotes. */
    juce::String numberRowText (float value)
    {
        return juce::String (value) + "\"" + juce::String (value, 1) + " dB\"";
    }

    int validWavBits (int bits)
    {
        return bits == 8 || bits == 16 || bits == 24 || bits == 32 ? bits : 24;
    }
}

//==============================================================================
struct AudioOpTask::Context
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    int numChannels = 0;
    juce::int64 length = 0;
    double sampleRate = 0.0;
    int bits = 0;
    bool isFloat = false, asIntegers = false;
    juce::StringPairArray metadata;
    juce::int64 written = 0;

    // One block of samples, seen as integers or floats.
    juce::AudioBuffer<float> floats;
    std::vector<std::vector<int>> integers;
    std::vector<int*> integerChannels;

    void allocate()
    {
        floats.setSize (numChannels, blockSize);
        integers.assign (asIntegers ? (size_t) numChannels : 0, std::vector<int> ((size_t) blockSize));
        integerChannels.clear();

        for (auto& c : integers)
            integerChannels.push_back (c.data());

        integerChannels.push_back (nullptr);
    }

    bool read (juce::int64 start, int n)
    {
        if (asIntegers)
            return reader->read (integerChannels.data(), numChannels, start, n, true);

        return reader->read (&floats, 0, n, start, true, true);
    }

    bool write (AudioFileWriter& writer, int n, int channels)
    {
        bool ok = false;

        if (asIntegers)
        {
            std::vector<const int*> pointers (integerChannels.begin(), integerChannels.begin() + channels);
            pointers.push_back (nullptr);
            ok = writer.appendBuffer (pointers.data(), n);
        }
        else
        {
            juce::AudioBuffer<float> view (floats.getArrayOfWritePointers(), channels, n);
            ok = writer.appendBuffer (view, n);
        }

        if (ok)
            written += n;

        return ok;
    }
};

//==============================================================================
AudioOpTask::AudioOpTask (const juce::File& s, const AudioOpSettings& o)
    : ThreadPoolJobWithProgress (TRANS ("Processing") + "..."), source (s), settings (o), resultFile (s)
{
}

AudioOpTask::~AudioOpTask()
{
    removeFromManager();
}

bool AudioOpTask::shouldStop (juce::int64 done, juce::int64 total, float from, float share)
{
    if (shouldExit())
        return true;

    progress = from + share * juce::jlimit (0.0f, 1.0f, total > 0 ? (float) ((double) done / (double) total) : 1.0f);
    return false;
}

juce::ThreadPoolJob::JobStatus AudioOpTask::runJob()
{
    FERVALINE_CRASH_TRACER
    auto& formats = AudioFileFormatManager::getInstance();
    auto* sourceFormat = AudioFile (source).getFormat();

    // The source's own format when something here writes it; Ogg Vorbis goes through a WAV
    // intermediate so that it is encoded once, not twice.
    writeFormat = formats.getWavFormat();

    if (sourceFormat != nullptr && ! source.hasFileExtension ("ogg"))
        for (auto* f : formats.getWriteFormats())
            if (f->getFormatName() == sourceFormat->getFormatName() && ! formats.isLameFormat (f))
                writeFormat = f;

    if (writeFormatOverride != nullptr)
        writeFormat = writeFormatOverride;

    const auto extension = writeFormat->getFileExtensions()[0];
    temporary = source.getParentDirectory().getNonexistentChildFile ("temp", extension, false);

    try
    {
        error = performOp();
    }
    catch (...)
    {
        logError ("Exception in audio file op: " + juce::String ((int) settings.operation));
        error = TRANS ("Internal error");
    }

    ProjectHost::get().releaseFile (source);
    ProjectHost::get().releaseFile (temporary);

    if (error.isEmpty())
        error = putResultInPlace();

    temporary.deleteFile();
    return jobHasFinished;
}

juce::String AudioOpTask::putResultInPlace()
{
    auto& formats = AudioFileFormatManager::getInstance();
    auto* sourceFormat = AudioFile (source).getFormat();
    const bool writable = sourceFormat != nullptr && sourceFormat->getFormatName() == writeFormat->getFormatName()
                            && ! source.hasFileExtension ("ogg");

    if (source.hasFileExtension ("ogg"))
    {
        auto* ogg = dynamic_cast<juce::OggVorbisAudioFormat*> (formats.getOggFormat());
        const auto quality = ogg != nullptr ? ogg->estimateOggFileQuality (source) : 0;
        auto encoded = source.getParentDirectory().getNonexistentChildFile ("temp", ".ogg", false);
        bool ok = false;

        {
            juce::FileOutputStream out (encoded, 0x4000);
            ok = out.openedOk() && AudioFileUtils::overwriteWithOggVorbis (temporary, out, quality, {});
            out.flush();
            ok = ok && out.getStatus().wasOk();
        }

        if (ok && encoded.replaceFileIn (source))
            return {};

        encoded.deleteFile();
        return overwriteError();
    }

    if (source.hasFileExtension ("flac") || ! writable)
    {
        // The source stays: the item is pointed at a new file beside it.
        const auto extension = writeFormat->getFileExtensions()[0];
        auto target = source.withFileExtension (extension);

        for (int n = 2; target.exists(); ++n)
            target = source.getSiblingFile (source.getFileNameWithoutExtension() + " (" + juce::String (n) + ")" + extension);

        if (! temporary.moveFileTo (target))
            return overwriteError();

        resultFile = target;
        sourceKept = true;
        return {};
    }

    // One rename(2): the toolkit's moveFileTo deletes the target before moving.
    return temporary.replaceFileIn (source) ? juce::String() : overwriteError();
}

void AudioOpTask::finishOnMessageThread (ProjectItem* item)
{
    if (error.isNotEmpty())
    {
        if (! error.equalsIgnoreCase ("cancelled"))
            services().showWarningMessage (TRANS ("Error"), error);
    }
    else if (sourceKept && item != nullptr)
    {
        item->setSourceFile (resultFile);
    }

    ProjectHost::get().fileChanged (source);
    ProjectHost::get().sourceFilesChanged();

    juce::MessageManager::callAsync ([]
    {
        if (auto* files = AudioFileManager::getInstanceWithoutCreating())
            files->flushPendingFileChanges();
    });
}

//==============================================================================
juce::String AudioOpTask::performOp()
{
    Context c;
    juce::AudioFormat* format = nullptr;
    c.reader.reset (AudioFileUtils::createReaderFor (source, format));

    if (c.reader == nullptr)
        return TRANS ("Can't open the source file");

    c.numChannels = (int) c.reader->numChannels;
    c.length = c.reader->lengthInSamples;
    c.sampleRate = c.reader->sampleRate;
    c.bits = (int) c.reader->bitsPerSample;
    c.isFloat = c.reader->usesFloatingPointData;
    c.asIntegers = ! c.isFloat && c.bits <= 24;
    c.metadata = c.reader->metadataValues;

    if (c.metadata.getValue ("MetaDataSource", "None") == "AIFF" && ! writeFormat->getFormatName().containsIgnoreCase ("AIFF"))
        c.metadata.clear();

    if (c.numChannels < 1)
        return TRANS ("Not a valid audio file!");

    c.allocate();
    juce::String result;

    switch (settings.operation)
    {
        case Operation::makeMono:           result = monoise (c); break;
        case Operation::trimSilence:        result = trim (c); break;
        case Operation::changeSampleRate:   result = changeRate (c); break;
        case Operation::changeBitDepth:     result = changeBits (c); break;
        case Operation::normalise:          result = normalise (c); break;
        case Operation::reverse:            result = reverse (c); break;
        case Operation::none:
        default:                            return TRANS ("Internal error");
    }

    c.reader.reset();

    if (result.isNotEmpty())
        return result;

    // The writer cannot say whether finishing the file worked: the result must read back whole.
    juce::AudioFormat* writtenFormat = nullptr;
    std::unique_ptr<juce::AudioFormatReader> check (AudioFileUtils::createReaderFor (temporary, writtenFormat));

    if (check == nullptr || check->lengthInSamples != c.written)
        return writeError();

    return {};
}

namespace
{
    AudioFileWriter::Ptr openWriter (const juce::File& file, juce::AudioFormat* format, int channels, double rate,
                                     int bits, const juce::StringPairArray& metadata)
    {
        if (AudioFileFormatManager::isWavFormat (format))
            bits = validWavBits (bits);

        AudioFileWriter::Ptr writer (new AudioFileWriter (AudioFile (file), format, channels, rate, bits, metadata, 0));
        return writer->isOpen() ? writer : nullptr;
    }
}

juce::String AudioOpTask::monoise (Context& c)
{
    auto writer = openWriter (temporary, writeFormat, 1, c.sampleRate, c.bits, c.metadata);

    if (writer == nullptr)
        return writeError();

    for (juce::int64 pos = 0; pos < c.length; pos += blockSize)
    {
        if (shouldStop (pos, c.length))
            return "cancelled";

        const auto n = (int) juce::jmin ((juce::int64) blockSize, c.length - pos);

        if (! c.read (pos, n))
            return writeError();

        const int from = settings.channelChoice == 2 ? juce::jmin (1, c.numChannels - 1) : 0;

        if (settings.channelChoice == 0 && c.numChannels > 1)
        {
            if (c.asIntegers)
            {
                auto* out = c.integerChannels[0];

                for (int i = 0; i < n; ++i)
                {
                    juce::int64 sum = 0;

                    for (int ch = 0; ch < c.numChannels; ++ch)
                        sum += c.integerChannels[(size_t) ch][i];

                    out[i] = (int) (sum / c.numChannels);
                }
            }
            else
            {
                const auto scale = 1.0f / (float) c.numChannels;
                auto* out = c.floats.getWritePointer (0);

                for (int i = 0; i < n; ++i)
                {
                    float sum = 0.0f;

                    for (int ch = 0; ch < c.numChannels; ++ch)
                        sum += c.floats.getReadPointer (ch)[i] * scale;

                    out[i] = sum;
                }
            }
        }
        else if (from != 0)
        {
            if (c.asIntegers)
                std::copy (c.integerChannels[(size_t) from], c.integerChannels[(size_t) from] + n, c.integerChannels[0]);
            else
                c.floats.copyFrom (0, 0, c.floats, from, 0, n);
        }

        if (! c.write (*writer, n, 1))
            return writeError();
    }

    writer->closeForWriting();
    return {};
}

juce::String AudioOpTask::trim (Context& c)
{
    const auto loud = AudioFileUtils::findNonSilentRange (source, settings.trimThresholdDb);

    if (loud.isEmpty())
        return TRANS ("Trimming at this threshold would produce an empty file");

    // Each switch trims its own end; the range's end is the last loud sample itself.
    const auto start = settings.trimStart ? loud.getStart() : (juce::int64) 0;
    const auto end = settings.trimEnd ? juce::jmin (c.length, loud.getEnd() + 1) : c.length;

    auto metadata = mapMetadata (c.metadata, Operation::trimSilence, start, end - start, c.length, 1.0);
    auto writer = openWriter (temporary, writeFormat, c.numChannels, c.sampleRate, c.bits, metadata);

    if (writer == nullptr)
        return writeError();

    for (auto pos = start; pos < end; pos += blockSize)
    {
        if (shouldStop (pos - start, end - start))
            return "cancelled";

        const auto n = (int) juce::jmin ((juce::int64) blockSize, end - pos);

        if (! c.read (pos, n) || ! c.write (*writer, n, c.numChannels))
            return writeError();
    }

    writer->closeForWriting();
    return {};
}

juce::String AudioOpTask::changeRate (Context& c)
{
    const auto newRate = settings.newSampleRate;

    if (newRate <= 0)
        return TRANS ("Internal error");

    const auto ratio = c.sampleRate / (double) newRate;
    const auto newLength = (juce::int64) std::llround ((double) c.length / ratio);
    auto metadata = mapMetadata (c.metadata, Operation::changeSampleRate, 0, newLength, c.length, ratio);

    // Floats through the interpolators, whatever the source holds.
    c.asIntegers = false;
    auto writer = openWriter (temporary, writeFormat, c.numChannels, (double) newRate, c.bits, metadata);

    if (writer == nullptr)
        return writeError();

    juce::AudioBuffer<float> output (c.numChannels, (int) std::lround (blockSize / ratio) + 8);
    std::vector<juce::LagrangeInterpolator> interpolators ((size_t) c.numChannels);

    for (juce::int64 pos = 0; pos < c.length;)
    {
        if (shouldStop (pos, c.length))
            return "cancelled";

        const auto n = (int) juce::jmin ((juce::int64) blockSize, c.length - pos);

        if (n <= 0)
            break;

        if (! c.read (pos, n))
            return writeError();

        // Keep a few samples back in all but the last block: the interpolator looks ahead.
        auto numOut = (int) std::lround (n / ratio);

        if (pos + n < c.length)
            numOut = juce::jmax (0, numOut - 2);

        numOut = juce::jmin (numOut, output.getNumSamples());
        int step = 0;

        for (int ch = 0; ch < c.numChannels; ++ch)
            step = interpolators[(size_t) ch].process (ratio, c.floats.getReadPointer (ch), output.getWritePointer (ch), numOut, n, 0);

        // The interpolator lags by its latency: its first outputs come before the file starts.
        const auto skip = pos == 0 ? juce::jmin (numOut, (int) std::lround (juce::LagrangeInterpolator::getBaseLatency() / ratio)) : 0;

        if (numOut > skip)
        {
            juce::AudioBuffer<float> view (output.getArrayOfWritePointers(), c.numChannels, skip, numOut - skip);

            if (! writer->appendBuffer (view, numOut - skip))
                return writeError();

            c.written += numOut - skip;
        }

        if (step <= 0)
            break;

        pos += step;
    }

    writer->closeForWriting();
    return {};
}

juce::String AudioOpTask::changeBits (Context& c)
{
    auto writer = openWriter (temporary, writeFormat, c.numChannels, c.sampleRate, settings.newBitDepth, c.metadata);

    if (writer == nullptr || settings.newBitDepth <= 0)
        return writeError();

    for (juce::int64 pos = 0; pos < c.length; pos += blockSize)
    {
        if (shouldStop (pos, c.length))
            return "cancelled";

        const auto n = (int) juce::jmin ((juce::int64) blockSize, c.length - pos);

        if (! c.read (pos, n) || ! c.write (*writer, n, c.numChannels))
            return writeError();
    }

    writer->closeForWriting();
    return {};
}

juce::String AudioOpTask::normalise (Context& c)
{
    const auto tooLow = TRANS ("Levels in this file are too low to normalise");

    if (c.length <= 0)
        return tooLow;

    float floatPeak = 0.0f;
    juce::int64 intPeak = 0;

    for (juce::int64 pos = 0; pos < c.length; pos += blockSize)
    {
        if (shouldStop (pos, c.length, 0.0f, 0.5f))
            return "cancelled";

        const auto n = (int) juce::jmin ((juce::int64) blockSize, c.length - pos);

        if (! c.read (pos, n))
            return TRANS ("Can't open the source file");

        for (int ch = 0; ch < c.numChannels; ++ch)
        {
            if (c.asIntegers)
                for (int i = 0; i < n; ++i)
                    intPeak = std::max (intPeak, std::abs ((juce::int64) c.integerChannels[(size_t) ch][i]));
            else
                floatPeak = std::max (floatPeak, c.floats.getMagnitude (ch, 0, n));
        }
    }

    if (floatPeak < 0.005f && intPeak < 0x30000)
        return tooLow;

    const auto target = std::min (std::pow (10.0, settings.peakLevelDb * 0.05), 1.0);
    const auto gain = (floatPeak > 0.0f ? 0.9999 / floatPeak : 2147483646.0 / (double) intPeak) * target;

    auto writer = openWriter (temporary, writeFormat, c.numChannels, c.sampleRate, c.bits, c.metadata);

    if (writer == nullptr)
        return writeError();

    for (juce::int64 pos = 0; pos < c.length; pos += blockSize)
    {
        if (shouldStop (pos, c.length, 0.5f, 0.5f))
            return "cancelled";

        const auto n = (int) juce::jmin ((juce::int64) blockSize, c.length - pos);

        if (! c.read (pos, n))
            return TRANS ("Can't open the source file");

        if (c.asIntegers)
        {
            for (int ch = 0; ch < c.numChannels; ++ch)
                for (auto* s = c.integerChannels[(size_t) ch], *e = s + n; s != e; ++s)
                    *s = (int) juce::jlimit (-2147483648.0, 2147483647.0, std::round (gain * (double) *s));
        }
        else
        {
            c.floats.applyGain (0, n, (float) gain);
        }

        if (! c.write (*writer, n, c.numChannels))
            return writeError();
    }

    writer->closeForWriting();
    return {};
}

juce::String AudioOpTask::reverse (Context& c)
{
    auto metadata = mapMetadata (c.metadata, Operation::reverse, 0, c.length, c.length, 1.0);
    auto writer = openWriter (temporary, writeFormat, c.numChannels, c.sampleRate, c.bits, metadata);

    if (writer == nullptr)
        return writeError();

    for (auto remaining = c.length; remaining > 0;)
    {
        if (shouldStop (c.length - remaining, c.length))
            return "cancelled";

        const auto n = (int) juce::jmin ((juce::int64) blockSize, remaining);
        remaining -= n;

        if (! c.read (remaining, n))
            return writeError();

        for (int ch = 0; ch < c.numChannels; ++ch)
        {
            if (c.asIntegers)
                std::reverse (c.integerChannels[(size_t) ch], c.integerChannels[(size_t) ch] + n);
            else
                std::reverse (c.floats.getWritePointer (ch), c.floats.getWritePointer (ch) + n);
        }

        if (! c.write (*writer, n, c.numChannels))
            return writeError();
    }

    writer->closeForWriting();
    return {};
}

//==============================================================================
juce::StringPairArray AudioOpTask::mapMetadata (const juce::StringPairArray& metadata, Operation operation,
                                                juce::int64 trimStart, juce::int64 newLength, juce::int64 oldLength,
                                                double rateRatio)
{
    const auto map = [&] (juce::int64 position) -> juce::int64
    {
        switch (operation)
        {
            case Operation::trimSilence:        return position - trimStart;
            case Operation::reverse:            return oldLength - position;
            case Operation::changeSampleRate:   return (juce::int64) std::llround ((double) position / rateRatio);
            default:                            return position;
        }
    };

    const auto inside = [&] (juce::int64 p) { return p >= 0 && p <= newLength; };

    // Everything but the numbered loops and cues goes over as it is.
    juce::StringPairArray result;
    std::map<int, std::map<juce::String, juce::String>> loops, cues;

    for (int i = 0; i < metadata.size(); ++i)
    {
        const auto key = metadata.getAllKeys()[i];
        const auto value = metadata.getAllValues()[i];

        const auto numbered = [&] (const char* prefix, std::map<int, std::map<juce::String, juce::String>>& into)
        {
            if (! key.startsWith (prefix) || ! juce::CharacterFunctions::isDigit (key[(int) strlen (prefix)]))
                return false;

            auto rest = key.substring ((int) strlen (prefix));
            const auto digits = rest.initialSectionContainingOnly ("0123456789");
            into[digits.getIntValue()][rest.substring (digits.length())] = value;
            return true;
        };

        if (key == "NumSampleLoops" || key == "NumCuePoints")
            continue;

        if (numbered ("Loop", loops) || numbered ("Cue", cues))
            continue;

        result.set (key, value);
    }

    int kept = 0;

    for (auto& [index, fields] : loops)
    {
        auto start = map (fields["Start"].getLargeIntValue()), end = map (fields["End"].getLargeIntValue());

        if (operation == Operation::reverse)
            std::swap (start, end);

        if (! inside (start) || ! inside (end) || end < start)
            continue;

        fields["Start"] = juce::String (start);
        fields["End"] = juce::String (end);

        for (auto& [name, value] : fields)
            result.set ("Loop" + juce::String (kept) + name, value);

        ++kept;
    }

    if (! loops.empty() || metadata.containsKey ("NumSampleLoops"))
        result.set ("NumSampleLoops", juce::String (kept));

    kept = 0;

    for (auto& [index, fields] : cues)
    {
        const auto offset = map (fields["Offset"].getLargeIntValue());

        if (! inside (offset))
            continue;

        fields["Offset"] = juce::String (offset);

        // A cue in the data chunk carries its position twice.
        if (fields.count ("SampleOffset") != 0)
            fields["SampleOffset"] = juce::String (offset);

        for (auto& [name, value] : fields)
            result.set ("Cue" + juce::String (kept) + name, value);

        ++kept;
    }

    if (! cues.empty() || metadata.containsKey ("NumCuePoints"))
        result.set ("NumCuePoints", juce::String (kept));

    // The start on a timeline moves with a trimmed start and counts samples at the new rate.
    const juce::String timeReference (juce::WavAudioFormat::bwavTimeReference);

    if (result.containsKey (timeReference))
    {
        const auto time = result[timeReference].getLargeIntValue();

        if (operation == Operation::trimSilence)
            result.set (timeReference, juce::String (time + trimStart));
        else if (operation == Operation::changeSampleRate)
            result.set (timeReference, juce::String ((juce::int64) std::llround ((double) time / rateRatio)));
    }

    return result;
}

//==============================================================================
AudioFileOperationDialogue::AudioFileOperationDialogue (ProjectItem::Ptr i)
    : OkCancelDialogBox (TRANS ("Basic Audio File Operations"), TRANS ("Cancel"), TRANS ("Render"), 8, 8, 50),
      item (std::move (i)), sourceFile (item != nullptr ? item->getSourceFile() : juce::File())
{
    const AudioFile file (sourceFile);
    const auto info = file.getInfo();

    for (auto& entry : operationTable)
    {
        if (entry.operation == Operation::makeMono && info.numChannels <= 1)
            continue;

        if (entry.operation == Operation::changeBitDepth && ! sourceFile.hasFileExtension ("wav;bwav;bwf;aiff;aif"))
            continue;

        operationNames.add (displayText (entry.name));
    }

    channelChoices.add (TRANS ("Use average of all channels"));
    channelChoices.add (TRANS ("Use left channel only"));
    channelChoices.add (TRANS ("Use right channel only"));

    for (auto bits : { 16, 24 })
        if (bits != info.bitsPerSample)
            bitDepthChoices.add (juce::String (bits));

    for (auto rate : { 22050, 44100, 48000, 88200, 96000, 176400, 192000 })
        if ((double) rate != info.sampleRate)
            sampleRateChoices.add (juce::String (rate));

    createProperties();
}

AudioFileOperationDialogue::~AudioFileOperationDialogue() = default;

AudioOpSettings AudioFileOperationDialogue::getSettings() const
{
    AudioOpSettings s;
    const auto name = operationNames[operationType];

    for (auto& entry : operationTable)
        if (name == displayText (entry.name))
            s.operation = entry.operation;

    s.channelChoice = channelChoice;
    s.trimThresholdDb = trimThresholdDb;
    s.trimStart = trimStart;
    s.trimEnd = trimEnd;
    s.newSampleRate = sampleRateChoices[newSampleRateIndex].getIntValue();
    s.newBitDepth = bitDepthChoices[newBitDepthIndex].getIntValue();
    s.peakLevelDb = peakLevelDb;
    return s;
}

void AudioFileOperationDialogue::createProperties()
{
    auto& set = getPropertySet();
    set.clear();
    set.addChoiceProperty (operationRow, operationNames, TRANS ("The type of operation to perform"), 0, 0, 8, 1, nullptr);

    switch (getSettings().operation)
    {
        case Operation::makeMono:
            set.addChoiceProperty (methodRow, channelChoices, {}, 0, 2, 8, 1, nullptr);
            break;

        case Operation::trimSilence:
            set.addNumberProperty (thresholdRow, {}, 0, 2, 8, 1, true, false, 2.0f, false, nullptr, true, nullptr, 0, nullptr,
                                   -100.0, -5.0, 0.1, 1.0);
            set.addButtonProperty (trimStartRow, {}, 0, 3, 4, 1, nullptr, 0.0f);
            set.addButtonProperty (trimEndRow, {}, 4, 3, 4, 1, nullptr, 0.0f);
            break;

        case Operation::changeSampleRate:
            set.addChoiceProperty (sampleRateRow, sampleRateChoices, {}, 0, 2, 8, 1, nullptr);
            break;

        case Operation::changeBitDepth:
            set.addChoiceProperty (bitDepthRow, bitDepthChoices, {}, 0, 2, 8, 1, nullptr);
            break;

        case Operation::normalise:
            set.addNumberProperty (peakRow, TRANS ("The maximum level for the new file"), 0, 2, 8, 1, true, false, 2.0f, false,
                                   nullptr, true, nullptr, 0, nullptr, -60.0, 0.0, 0.1, 1.0);
            break;

        case Operation::reverse:
        case Operation::none:
        default:
            break;
    }

    createContent();
}

juce::var AudioFileOperationDialogue::getProperty (const juce::String& name)
{
    if (isRow (name, operationRow))     return operationNames[operationType];
    if (isRow (name, methodRow))        return channelChoices[channelChoice];
    if (isRow (name, trimStartRow))     return trimStart;
    if (isRow (name, trimEndRow))       return trimEnd;
    if (isRow (name, bitDepthRow))      return bitDepthChoices[newBitDepthIndex];
    if (isRow (name, sampleRateRow))    return sampleRateChoices[newSampleRateIndex];
    if (isRow (name, thresholdRow))     return numberRowText (trimThresholdDb);
    if (isRow (name, peakRow))          return numberRowText (peakLevelDb);
    return {};
}

void AudioFileOperationDialogue::setProperty (const juce::String& name, const juce::var& value)
{
    const auto text = value.toString();

    if (isRow (name, operationRow))
    {
        const auto index = operationNames.indexOf (text);

        if (index >= 0 && index != operationType)
        {
            operationType = index;
            refreshContent();
            createProperties();
        }

        return;
    }

    if (isRow (name, methodRow))            channelChoice = juce::jmax (0, channelChoices.indexOf (text));
    else if (isRow (name, bitDepthRow))     newBitDepthIndex = juce::jmax (0, bitDepthChoices.indexOf (text));
    else if (isRow (name, sampleRateRow))   newSampleRateIndex = juce::jmax (0, sampleRateChoices.indexOf (text));
    else if (isRow (name, trimStartRow))    trimStart = (bool) value;
    else if (isRow (name, trimEndRow))      trimEnd = (bool) value;
    else if (isRow (name, thresholdRow))    trimThresholdDb = juce::jlimit (-100.0f, -5.0f, (float) text.getDoubleValue());
    else if (isRow (name, peakRow))         peakLevelDb = juce::jmin (0.0f, (float) text.getDoubleValue());

    if (! isRow (name, peakRow))
        refreshContent();
}

void AudioFileOperationDialogue::okButtonPressed()
{
    const auto title = operationNames[operationType];

    if (! services().showOkCancelBox (title, TRANS ("Any edits using the file will be affected - are you sure you want to go ahead?")
                                                 + "\n\n" + TRANS ("This will permanently change the source file and can't be undone."),
                                      TRANS ("OK"), TRANS ("Cancel")))
        return;

    exitModalState (1);
    setVisible (false);
    TransportControl::stopAllTransports (true);
    ProjectHost::get().releaseFile (sourceFile);

    AudioOpTask task (sourceFile, getSettings());
    services().runTaskWithProgressBar (task);
    task.finishOnMessageThread (item.get());

    delete this;
}

void AudioFileOperationDialogue::closeButtonPressed()
{
    delete this;
}

//==============================================================================
void showAudioFileOperationDialogue (ProjectItem& item)
{
    const auto file = item.getSourceFile();
    const AudioFile audioFile (file);

    if (file == juce::File() || ! file.existsAsFile() || audioFile.getSampleRate() <= 0.0)
    {
        services().showWarningMessage (TRANS ("Error"), TRANS ("Couldn't parse this file correctly"));
        return;
    }

    auto* manager = WindowManager::getInstance() != nullptr ? WindowManager::getInstance()->getActiveSelectionManager() : nullptr;

    if (manager == nullptr)
        return;

    ProjectHost::get().releaseFile (file);

    // The dialog's rows would show in the panels of whatever is selected: the selection waits.
    const SelectableList selected (manager->getSelectedObjects());
    manager->deselectAll();

    auto* dialogue = new AudioFileOperationDialogue (&item);
    dialogue->launch();
    manager->selectItems (selected);
}
