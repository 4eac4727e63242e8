#include <fervaline_engine/timestretch/fervaline_TimeStretcher.h>

#include "support/fervaline_TestSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>

using fervaline_engine::TimeStretcher;

namespace
{
    /** Reads a WAV file, sends it through the adapter block by block as the proxy renderer does,
        flushes the rest and writes the whole output as a 24-bit WAV file. */
    bool stretchFile (const juce::File& source, const juce::File& dest, TimeStretcher::Mode mode,
                      float speed, float semitones, int blockSize, bool realtime)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (source.createInputStream().release(), true));

        if (reader == nullptr)
            return false;

        auto numChannels = (int) reader->numChannels;
        auto length = (int) reader->lengthInSamples;
        juce::AudioBuffer<float> in (numChannels, length);
        reader->read (&in, 0, length, 0, true, true);

        TimeStretcher ts;
        ts.initialise (blockSize, numChannels, mode, realtime, reader->sampleRate, {});

        if (! ts.isInitialised() || ! ts.setSpeedAndPitch (speed, semitones))
            return false;

        auto tailBlocks = (int) (0.5 * reader->sampleRate / blockSize);
        auto numBlocks = (int) std::ceil (length / speed / blockSize) + tailBlocks;
        juce::AudioBuffer<float> out (numChannels, numBlocks * blockSize), feed (numChannels, ts.getMaxFramesNeeded());
        juce::HeapBlock<float*> outs ((size_t) numChannels);
        int position = 0;

        for (int b = 0; b < numBlocks; ++b)
        {
            for (int c = 0; c < numChannels; ++c)
                outs[c] = out.getWritePointer (c, b * blockSize);

            if (position >= length)
            {
                ts.flush (outs);
                continue;
            }

            auto needed = ts.getFramesNeeded();
            auto real = juce::jlimit (0, length - position, needed);
            feed.clear();

            for (int c = 0; c < numChannels; ++c)
                feed.copyFrom (c, 0, in, c, position, real);

            position += real;
            ts.processData (feed.getArrayOfReadPointers(), needed, outs);
        }

        dest.deleteFile();
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (dest.createOutputStream().release(),
                                                                              reader->sampleRate, (unsigned int) numChannels, 24, {}, 0));
        return writer != nullptr && writer->writeFromAudioSampleBuffer (out, 0, out.getNumSamples());
    }

    /** A short reader of our own, apart from JUCE: the time in seconds of the first sample at or
        above a fraction of the file's peak and of the last one, and the shortest 5 ms RMS
        between them, 20 ms away from either end. */
    struct Envelope { double onset = -1, end = -1, quietestWindow = -1; };

    Envelope measureEnvelope (const juce::File& file, double fraction)
    {
        static const char* script = R"PY(
import sys, wave, struct, math
w = wave.open(sys.argv[1], 'rb')
n, ch, width, rate = w.getnframes(), w.getnchannels(), w.getsampwidth(), w.getframerate()
raw = w.readframes(n)
assert width == 3
vals = []
for i in range(0, len(raw), 3 * ch):
    b = raw[i:i+3]
    v = int.from_bytes(b, 'little', signed=True) / 8388608.0
    vals.append(v)
peak = max(abs(v) for v in vals)
limit = peak * float(sys.argv[2])
first = next(i for i, v in enumerate(vals) if abs(v) >= limit)
last = max(i for i, v in enumerate(vals) if abs(v) >= limit)
win = int(rate * 0.005)
edge = 4 * win
quiet = min(math.sqrt(sum(v * v for v in vals[s:s+win]) / win) for s in range(first + edge, last - edge, win)) if last - first > 3 * edge else -1
print(first / rate, (last + 1) / rate, quiet)
)PY";
        int exitCode = -1;
        auto text = fervaline_test::runProgram ({ "/usr/bin/python3", "-c", script, file.getFullPathName(), juce::String (fraction) }, exitCode);
        auto tokens = juce::StringArray::fromTokens (text.trim(), " \n", {});

        if (exitCode != 0 || tokens.size() < 3)
        {
            ADD_FAILURE() << "reader failed: " << text;
            return {};
        }

        return { tokens[0].getDoubleValue(), tokens[1].getDoubleValue(), tokens[2].getDoubleValue() };
    }

    /** sox's zero-crossing estimate of the frequency over the file's middle. */
    double measureFrequency (const juce::File& file, double start, double length)
    {
        int exitCode = -1;
        auto text = fervaline_test::runProgram ({ "sox", file.getFullPathName(), "-n", "trim", juce::String (start),
                                                  juce::String (length), "stat" }, exitCode);
        auto line = juce::StringArray::fromLines (text).joinIntoString (" ").fromFirstOccurrenceOf ("Rough   frequency:", false, false);
        return line.trim().upToFirstOccurrenceOf (" ", false, false).getDoubleValue();
    }

    double soxDuration (const juce::File& file)
    {
        int exitCode = -1;
        return fervaline_test::runProgram ({ "soxi", "-D", file.getFullPathName() }, exitCode).trim().getDoubleValue();
    }

    class TimeStretcherAudio  : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                        .getChildFile ("fervaline_stretch_" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
            ASSERT_TRUE (folder.createDirectory());
        }

        void TearDown() override    { folder.deleteRecursively(); }

        juce::File sox (const juce::String& name, const juce::StringArray& synthArgs)
        {
            auto f = folder.getChildFile (name);
            juce::StringArray args { "sox", "-n", "-r", "44100", "-c", "1", "-b", "16", f.getFullPathName() };
            args.addArray (synthArgs);
            int exitCode = -1;
            auto text = fervaline_test::runProgram (args, exitCode);
            EXPECT_EQ (exitCode, 0) << text;
            return f;
        }

        /** Runs the rubberband program and gives its output as 24-bit PCM for the reader. */
        juce::File cli (juce::StringArray args, const juce::File& source, const juce::String& name)
        {
            auto raw = folder.getChildFile ("raw_" + name), dest = folder.getChildFile (name);
            args.insert (0, "rubberband");
            args.insert (1, "-q");
            args.add (source.getFullPathName());
            args.add (raw.getFullPathName());
            int exitCode = -1;
            auto text = fervaline_test::runProgram (args, exitCode);
            EXPECT_EQ (exitCode, 0) << text;
            fervaline_test::runProgram ({ "sox", raw.getFullPathName(), "-b", "24", "-e", "signed-integer", "-t", "wavpcm",
                                          dest.getFullPathName() }, exitCode);
            EXPECT_EQ (exitCode, 0);
            return dest;
        }

        juce::File folder;
    };

    constexpr double blockSeconds (int block)   { return block / 44100.0; }
}

TEST_F (TimeStretcherAudio, HalfSpeedLastsTwiceAsLongAtTheSamePitchAndMatchesTheCommandLineProgram)
{
    auto sine = sox ("sine.wav", { "synth", "2", "sine", "1000", "vol", "0.5" });

    auto reference = folder.getChildFile ("reference.wav");
    int exitCode = -1;
    auto text = fervaline_test::runProgram ({ "rubberband", "-q", "-t", "2", sine.getFullPathName(), reference.getFullPathName() }, exitCode);
    ASSERT_EQ (exitCode, 0) << text;
    auto referenceDuration = soxDuration (reference);
    EXPECT_NEAR (referenceDuration, 4.0, 0.01);

    struct Case { TimeStretcher::Mode mode; int block; bool realtime; };
    const Case cases[] = { { TimeStretcher::elastiquePro, 1024, false }, { TimeStretcher::elastiqueEfficient, 512, true } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int) c.mode) + (c.realtime ? " realtime" : " offline"));
        auto out = folder.getChildFile ("half_speed.wav");
        ASSERT_TRUE (stretchFile (sine, out, c.mode, 0.5f, 0.0f, c.block, c.realtime));

        auto envelope = measureEnvelope (out, 0.3);
        EXPECT_NEAR (envelope.onset, 0.0, blockSeconds (c.block));
        EXPECT_NEAR (envelope.end, 4.0, blockSeconds (c.block));
        EXPECT_NEAR (envelope.end - envelope.onset, referenceDuration, blockSeconds (c.block));
        EXPECT_GT (envelope.quietestWindow, 0.2) << "a gap inside the stretched tone";
        EXPECT_NEAR (measureFrequency (out, 0.5, 3.0), 1000.0, 10.0);
    }
}

TEST_F (TimeStretcherAudio, TwelveSemitonesUpDoublesTheFrequencyAndKeepsTheLength)
{
    auto sine = sox ("sine.wav", { "synth", "2", "sine", "1000", "vol", "0.5" });
    auto out = folder.getChildFile ("octave.wav");
    ASSERT_TRUE (stretchFile (sine, out, TimeStretcher::elastiquePro, 1.0f, 12.0f, 1024, false));

    EXPECT_NEAR (measureFrequency (out, 0.3, 1.4), 2000.0, 20.0);

    // The shifted tone fades out over the library's last window; the offline program ends the
    // same way, within about a block of the real-time form used here.
    auto reference = cli ({ "--fine", "-p", "12" }, sine, "octave_reference.wav");
    auto envelope = measureEnvelope (out, 0.3);
    auto referenceEnvelope = measureEnvelope (reference, 0.3);
    EXPECT_NEAR (envelope.onset, 0.0, blockSeconds (1024));
    EXPECT_NEAR (envelope.end, referenceEnvelope.end, 0.03);
    EXPECT_NEAR (envelope.end, 2.0, 0.06);
    EXPECT_GT (envelope.quietestWindow, 0.2);
}

TEST_F (TimeStretcherAudio, StartDelayIsCompensatedSoAClickLandsOnTheTimeLine)
{
    // A 1 ms burst at 1.0 s in 3 s of silence.
    auto click = sox ("click.wav", { "synth", "0.001", "square", "1000", "vol", "0.9", "pad", "1", "2" });

    // The library places a transient on its own analysis grid: at twice the length the offline
    // program itself puts this click 5.7 ms early. So the onset must match the program's (which
    // compensates its delay internally) within 4 ms, and the time line within 5 ms (8 ms when
    // the click is stretched, where the program is off by as much itself).
    struct Case { TimeStretcher::Mode mode; float speed; int block; bool realtime; double expected; juce::StringArray cliArgs; };
    const Case cases[] = {
        { TimeStretcher::elastiquePro,        0.5f, 1024, false, 2.0, { "--fine", "-t", "2" } },
        { TimeStretcher::elastiquePro,        0.5f,  512, true,  2.0, { "--fine", "-t", "2" } },
        { TimeStretcher::elastiqueMobile,     0.5f,  512, true,  2.0, { "--fine", "--window-short", "-t", "2" } },
        { TimeStretcher::elastiqueMonophonic, 2.0f,  256, true,  0.5, { "--fine", "-t", "0.5" } },
        { TimeStretcher::elastiquePro,        1.0f,  333, true,  1.0, { "--fine", "-t", "1" } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int) c.mode) + " speed " + juce::String (c.speed) + " block " + juce::String (c.block));
        auto out = folder.getChildFile ("click_out.wav");
        ASSERT_TRUE (stretchFile (click, out, c.mode, c.speed, 0.0f, c.block, c.realtime));

        auto onset = measureEnvelope (out, 0.3).onset;
        auto referenceOnset = measureEnvelope (cli (c.cliArgs, click, "click_reference.wav"), 0.3).onset;
        EXPECT_NEAR (onset, referenceOnset, 0.004);
        EXPECT_NEAR (onset, c.expected, c.speed < 1.0f ? 0.008 : 0.005);
    }
}
