/*
 * Renders audio file operations on real files and checks the outcome with sox's own tools or by
 * reading the samples back. A test makes its input with makeFile, passes it with an
 * AudioOpSettings to run, and then inspects the file on disk, the returned error text and
 * lastResult. The files live in a folder made for the one test, so leftovers can look there for
 * temporary files the task did not remove. FailingWavFormat stands in for the write format where
 * an encode has to break down midway. The last test drives the dialogue instead, with answers to
 * its question queued in advance.
 */
#include "../mainwindow/ProjectsTabTest.h"
#include "support/fervaline_UnwritableFolder.h"
#include "ui/workspace/AudioFileOperationDialogue.h"

#include <fervaline_engine/audio_files/fervaline_AudioFileFormatManager.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileUtils.h>
#include <fervaline_engine/project/fervaline_Project.h>
#include <fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h>

#include <gtest/gtest.h>

using namespace fervaline_engine;
using Operation = AudioOpSettings::Operation;

namespace
{
    /** A WAV format whose writers fail from their second block on: an encode that breaks down. */
    class FailingWavFormat  : public juce::WavAudioFormat
    {
    public:
        // Lets the real WAV format build its writer on the stream, then wraps it. If no inner
        // writer can be made the result is null, so callers see the same refusal as from the plain
        // format.
        juce::AudioFormatWriter* createWriterFor (juce::OutputStream* out, double rate, unsigned int channels, int bits,
                                                  const juce::StringPairArray& metadata, int quality) override
        {
            struct Writer  : public juce::AudioFormatWriter
            {
                // The base class gets a null stream because an AudioFormatWriter deletes its
                // stream when destroyed. The inner writer already owns the real one, and passing
                // it here as well would delete it twice.
                Writer (juce::AudioFormatWriter* w)
                    : AudioFormatWriter (nullptr, "failing", w->getSampleRate(), w->getNumChannels(), (unsigned int) w->getBitsPerSample()),
                      inner (w) {}

                // The count is tested before it is raised: the first call sees 0 and is passed on,
                // the second sees 1 and returns false without reaching the inner writer. Input
                // that fits in a single write call therefore does not fail.
                bool write (const int** samples, int n) override    { return blocks++ == 0 && inner->write (samples, n); }

                std::unique_ptr<juce::AudioFormatWriter> inner;
                int blocks = 0;
            };

            auto* inner = juce::WavAudioFormat::createWriterFor (out, rate, channels, bits, metadata, quality);
            // The wrapper takes ownership of the inner writer through its unique_ptr, so deleting
            // the wrapper also finishes the inner one and closes the stream.
            return inner != nullptr ? new Writer (inner) : nullptr;
        }
    };

    class AudioFileOperationsTest  : public fervaline_test::ProjectsTabTest
    {
    protected:
        void SetUp() override
        {
            // The base fixture comes first because the folder below is made inside its
            // appDataFolder. An unused name is picked, so files from an earlier run cannot mix
            // with this test's. If the folder cannot be created, the fatal assertion in SetUp
            // keeps the test body from running.
            ProjectsTabTest::SetUp();
            folder = appDataFolder.getChildFile ("audioops").getNonexistentChildFile ("run", {}, false);
            ASSERT_TRUE (folder.createDirectory());
        }

        void TearDown() override
        {
            // Open files are released before the deletion, since some platforms refuse to delete a
            // file that is still open. Write protection is lifted recursively for the same reason.
            // The base fixture goes last, as the folder lies within its data folder.
            AudioFileManager::getInstance().releaseAllFiles();
            folder.setReadOnly (false, true);
            folder.deleteRecursively();
            ProjectsTabTest::TearDown();
        }

        /** 1 s of silence, 2 s of a tone at half scale, 1 s of silence (or as the arguments say). */
        juce::File makeFile (const juce::String& name, juce::StringArray format = { "-r", "44100", "-c", "2", "-b", "24" },
                             juce::StringArray effects = { "synth", "2", "sine", "440", "vol", "0.5", "pad", "1", "1" })
        {
            // Builds the sox call as null input, output format, output path, effects. The order
            // matters: sox applies format options to the file name that follows them, and takes
            // what comes after the output as effects. With the defaults the file has 1 + 2 + 1 = 4
            // s, which is 176400 samples per channel at 44.1 kHz.
            auto f = folder.getChildFile (name);
            juce::StringArray args { "-n" };
            args.addArray (format);
            args.add (f.getFullPathName());
            args.addArray (effects);
            EXPECT_TRUE (fervaline_test::runSox (args)) << name;
            return f;
        }

        // Asks soxi for one header field as text: -s for the samples per channel, -r for the rate,
        // -b for the bits, -c for the channels. The exit code is not looked at, so a failed call
        // shows up as a mismatch in the caller's comparison.
        static juce::String soxi (const juce::String& option, const juce::File& f)
        {
            int exitCode = -1;
            return fervaline_test::runProgram ({ "soxi", option, f.getFullPathName() }, exitCode).trim();
        }

        // Cuts sox's report at the label and lets getDoubleValue read the number that follows,
        // ignoring the later lines. Without the label the result is 0. The figure is the highest
        // positive sample, which suits the symmetrical tones used here.
        static double peakOf (const juce::File& f)
        {
            int exitCode = -1;
            auto text = fervaline_test::runProgram ({ "sox", f.getFullPathName(), "-n", "stat" }, exitCode);
            return text.fromFirstOccurrenceOf ("Maximum amplitude:", false, false).trim().getDoubleValue();
        }

        // Decodes the whole file into floats. If no reader can be made, the buffer comes back with
        // no channels and no samples; two such buffers compare as equal in sameSamples, so a
        // caller should check the length first.
        static juce::AudioBuffer<float> samplesOf (const juce::File& f)
        {
            juce::AudioFormat* format = nullptr;
            std::unique_ptr<juce::AudioFormatReader> reader (AudioFileUtils::createReaderFor (f, format));
            juce::AudioBuffer<float> b;

            if (reader != nullptr)
            {
                b.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
                reader->read (&b, 0, b.getNumSamples(), 0, true, true);
            }

            return b;
        }

        // Opens a new reader on every call, so the values come from the file as it is now, not
        // from before an operation.
        static juce::StringPairArray metadataOf (const juce::File& f)
        {
            juce::AudioFormat* format = nullptr;
            std::unique_ptr<juce::AudioFormatReader> reader (AudioFileUtils::createReaderFor (f, format));
            return reader != nullptr ? reader->metadataValues : juce::StringPairArray();
        }

        static juce::MemoryBlock bytesOf (const juce::File& f)
        {
            juce::MemoryBlock m;
            f.loadFileAsData (m);
            return m;
        }

        // Compares bit patterns, not values with a tolerance, so even 0.0 and -0.0 count as
        // different. The shapes are compared first because memcmp would otherwise read past the
        // shorter buffer.
        static bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
        {
            if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
                return false;

            for (int c = 0; c < a.getNumChannels(); ++c)
                if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
                    return false;

            return true;
        }

        // Takes one operation through the task and returns its error text. The result file is kept
        // in lastResult before the task goes out of scope. The manager's files are released at the
        // end so that the tests can read, replace or delete them afterwards.
        juce::String run (const juce::File& f, AudioOpSettings s, juce::AudioFormat* writeFormat = nullptr)
        {
            AudioOpTask task (f, s);
            task.setWriteFormatForTests (writeFormat);
            services.runTaskWithProgressBar (task);
            lastResult = task.getResultFile();
            AudioFileManager::getInstance().releaseAllFiles();
            return task.getError();
        }

        static AudioOpSettings op (Operation o)
        {
            AudioOpSettings s;
            s.operation = o;
            return s;
        }

        // Looks only at the top level of the folder and only for names that start with "temp", so
        // a test must not give its own files such a name.
        juce::StringArray leftovers() const
        {
            juce::StringArray names;

            for (auto& f : folder.findChildFiles (juce::File::findFiles, false, "temp*"))
                names.add (f.getFileName());

            return names;
        }

        // lastResult is overwritten by every run. It equals the source when the file was replaced
        // in place, and names another file when the source was kept.
        juce::File folder, lastResult;
    };
}

//==============================================================================
TEST_F (AudioFileOperationsTest, EachOperationGivesWhatSoxMeasures)
{
    // Trim: both silent seconds go (2 s of tone at 44.1 kHz, within the fade of the threshold).
    auto trimmed = makeFile ("trim.wav");
    EXPECT_EQ (run (trimmed, op (Operation::trimSilence)), "");
    // 2 s x 44100 = 88200. The tolerance is needed because a sine starts and ends near zero, so a
    // few samples at either edge lie below the threshold and are cut too.
    EXPECT_NEAR (soxi ("-s", trimmed).getDoubleValue(), 88200.0, 40.0);
    EXPECT_EQ (soxi ("-b", trimmed), "24");

    // Only the start trimmed: the end's silent second stays.
    auto startOnly = makeFile ("start.wav");
    auto s = op (Operation::trimSilence);
    s.trimEnd = false;
    EXPECT_EQ (run (startOnly, s), "");
    // 176400 samples less the first silent second of 44100 leave 132300. Only one edge is cut
    // here, hence half the tolerance.
    EXPECT_NEAR (soxi ("-s", startOnly).getDoubleValue(), 132300.0, 20.0);

    // Normalise to 0 dB, and to -6 dB; a "Peak level" above 0 dB counts as 0 dB.
    for (auto [db, expected] : { std::pair { 0.0f, 0.9999 }, { -6.0f, 0.5012 }, { 3.0f, 0.9999 } })
    {
        SCOPED_TRACE (db);
        // The file is made afresh for each level; otherwise the second pass would start from the
        // first one's result instead of the 0.5 peak. The expected value is 10^(dB / 20): -6 dB
        // gives 0.5012.
        auto f = makeFile ("norm.wav");
        auto n = op (Operation::normalise);
        n.peakLevelDb = db;
        EXPECT_EQ (run (f, n), "");
        EXPECT_NEAR (peakOf (f), expected, 0.001);
    }

    // A rate change: the length and the samples close to sox's own resampling.
    auto resampled = makeFile ("rate.wav");
    auto bySox = folder.getChildFile ("rate-sox.wav");
    // sox's version has to be made before the run, because the run replaces the source with the 48
    // kHz result and nothing would be left to resample.
    ASSERT_TRUE (fervaline_test::runSox ({ resampled.getFullPathName(), bySox.getFullPathName(), "rate", "-q", "48000" }));
    auto r = op (Operation::changeSampleRate);
    r.newSampleRate = 48000;
    EXPECT_EQ (run (resampled, r), "");
    EXPECT_EQ (soxi ("-r", resampled), "48000");
    // Both should be near 4 s x 48000 = 192000 samples. A few samples of difference are allowed
    // because two resamplers may round the end differently.
    EXPECT_NEAR (soxi ("-s", resampled).getDoubleValue(), soxi ("-s", bySox).getDoubleValue(), 8.0);

    {
        auto ours = samplesOf (resampled), theirs = samplesOf (bySox);
        double worst = 0.0;

        // Samples 48000 to 143999 are seconds 1 to 3 at the new rate, where the tone is. The
        // silent seconds would agree whatever the resampler did.
        for (int i = 48000; i < 48000 * 3; ++i)
            worst = std::max (worst, (double) std::abs (ours.getSample (0, i) - theirs.getSample (0, i)));

        EXPECT_LT (worst, 0.01);
    }

    // 24 to 16 bits.
    auto depth = makeFile ("bits.wav");
    auto b = op (Operation::changeBitDepth);
    b.newBitDepth = 16;
    EXPECT_EQ (run (depth, b), "");
    EXPECT_EQ (soxi ("-b", depth), "16");
    // A change of bit depth must not alter the length: 4 s x 44100 = 176400.
    EXPECT_EQ (soxi ("-s", depth), "176400");

    // Mono: the mean of the two channels (left tone, right silence gives half the tone).
    auto stereo = makeFile ("mono.wav", { "-r", "44100", "-c", "2", "-b", "16" },
                            { "synth", "1", "sine", "440", "vol", "0.5", "remix", "1", "0" });
    // Read before the run, which replaces the file; the two original channels are needed below to
    // work out the mean.
    auto before = samplesOf (stereo);
    EXPECT_EQ (run (stereo, op (Operation::makeMono)), "");
    EXPECT_EQ (soxi ("-c", stereo), "1");
    auto after = samplesOf (stereo);
    ASSERT_EQ (after.getNumSamples(), before.getNumSamples());

    // Every 97th sample gives 455 checks over the 44100 samples. The tolerance is one step of a
    // 16-bit file, 1 / 32768, since the mean of two samples can fall between two steps.
    for (int i = 0; i < after.getNumSamples(); i += 97)
        EXPECT_NEAR (after.getSample (0, i), 0.5f * (before.getSample (0, i) + before.getSample (1, i)), 1.0f / 32768.0f);

    // Reverse (more than one block) twice gives every sample back; once, the mirror image.
    auto reversed = makeFile ("rev.wav", { "-r", "44100", "-c", "2", "-b", "24" }, { "synth", "3", "sine", "100-900" });
    const auto original = bytesOf (reversed);
    auto forwards = samplesOf (reversed);
    EXPECT_EQ (run (reversed, op (Operation::reverse)), "");
    auto backwards = samplesOf (reversed);
    ASSERT_EQ (backwards.getNumSamples(), forwards.getNumSamples());
    // The mirror of index i is length - 1 - i. With 3 s = 132300 samples, index 0 pairs with
    // 132299 and index 70000 with 62299. One check per channel also shows that both are reversed.
    EXPECT_EQ (backwards.getSample (1, 0), forwards.getSample (1, forwards.getNumSamples() - 1));
    EXPECT_EQ (backwards.getSample (0, 70000), forwards.getSample (0, forwards.getNumSamples() - 70001));
    EXPECT_EQ (run (reversed, op (Operation::reverse)), "");
    EXPECT_TRUE (sameSamples (samplesOf (reversed), forwards));

    // All operations above worked in the same folder, so this one check covers every run of the
    // test.
    EXPECT_TRUE (leftovers().isEmpty()) << leftovers().joinIntoString (", ");
}

TEST_F (AudioFileOperationsTest, FlacOggAndRawFloatSourcesKeepOrReplaceAsTheirFormatAllows)
{
    // FLAC: the source stays; the result is a numbered FLAC beside it that flac itself tests whole.
    auto flac = makeFile ("take.flac", { "-r", "44100", "-c", "2", "-b", "16" });
    // The bytes are kept so that the source can be shown to be untouched, which a comparison of
    // decoded samples would not prove for the header.
    const auto flacBytes = bytesOf (flac);
    auto r = op (Operation::changeSampleRate);
    r.newSampleRate = 48000;
    EXPECT_EQ (run (flac, r), "");
    EXPECT_EQ (lastResult.getFileName(), "take (2).flac");
    EXPECT_TRUE (bytesOf (flac) == flacBytes);
    int exitCode = -1;
    fervaline_test::runProgram ({ "flac", "-t", "-s", lastResult.getFullPathName() }, exitCode);
    EXPECT_EQ (exitCode, 0);
    EXPECT_EQ (soxi ("-r", lastResult), "48000");

    // Ogg Vorbis: replaced in place, still a valid Ogg file, normalised.
    auto ogg = makeFile ("take.ogg", { "-r", "44100", "-c", "2" });
    EXPECT_EQ (run (ogg, op (Operation::normalise)), "");
    EXPECT_EQ (lastResult, ogg);
    fervaline_test::runProgram ({ "ogginfo", ogg.getFullPathName() }, exitCode);
    EXPECT_EQ (exitCode, 0);
    // The source peaks at about 0.5, so passing 0.9 shows the gain was applied. The limit is loose
    // because Vorbis is lossy and the decoded peak does not match the encoded one exactly.
    EXPECT_GT (peakOf (ogg), 0.9);

    // The program's raw float format: reversed twice, every float back.
    auto wav = makeFile ("float-source.wav", { "-r", "44100", "-c", "1", "-b", "32", "-e", "floating-point" },
                         { "synth", "2", "sine", "300" });
    auto raw = folder.getChildFile ("take.fvlnaudio");
    {
        // The writer lives in this inner scope so that it is destroyed, and the file completed and
        // closed, before samplesOf opens it below.
        auto source = samplesOf (wav);
        auto* format = AudioFileFormatManager::getInstance().getFloatFormat();
        std::unique_ptr<juce::AudioFormatWriter> writer (AudioFileUtils::createWriterFor (raw, format, 1, 44100.0, 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (source, 0, source.getNumSamples()));
    }
    auto first = samplesOf (raw);
    // Guards the comparison at the end: two unreadable files would give two empty buffers, and
    // those count as the same.
    ASSERT_GT (first.getNumSamples(), 0);
    EXPECT_EQ (run (raw, op (Operation::reverse)), "");
    EXPECT_EQ (lastResult, raw);
    // The check between the two runs matters, because a reverse that did nothing would also give
    // every float back after the second one.
    EXPECT_EQ (samplesOf (raw).getSample (0, 0), first.getSample (0, first.getNumSamples() - 1));
    EXPECT_EQ (run (raw, op (Operation::reverse)), "");
    EXPECT_TRUE (sameSamples (samplesOf (raw), first));
}

TEST_F (AudioFileOperationsTest, FailuresLeaveTheSourceByteForByte)
{
    // One row describes the input for makeFile, the settings, which obstacle to put in the way of
    // the write, and the exact error text expected.
    struct Case { const char* name; juce::StringArray format, effects; AudioOpSettings settings; bool failingWriter, readOnlyFolder; const char* error; };

    auto quietNormalise = op (Operation::normalise);
    auto silentTrim = op (Operation::trimSilence);
    // -20 dB is an amplitude of 0.1. The tone for this case peaks at 0.01, which is -40 dB, so the
    // whole file counts as silence.
    silentTrim.trimThresholdDb = -20.0f;

    // The quiet tones differ by sample type: 0.004 is about -48 dB for the float file, 0.00008
    // about -82 dB for the integer one. The failing encode gets 3 s of audio because its writer
    // lets the first block through and must be called again to fail.
    const Case cases[] =
    {
        { "too quiet (float)", { "-r", "44100", "-c", "2", "-b", "32", "-e", "floating-point" }, { "synth", "1", "sine", "440", "vol", "0.004" }, quietNormalise, false, false,
          "Levels in this file are too low to normalise" },
        { "too quiet (integer)", { "-r", "44100", "-c", "2", "-b", "24" }, { "synth", "1", "sine", "440", "vol", "0.00008" },
          quietNormalise, false, false, "Levels in this file are too low to normalise" },
        { "silent at the threshold", { "-r", "44100", "-c", "2", "-b", "16" }, { "synth", "1", "sine", "440", "vol", "0.01" }, silentTrim, false, false,
          "Trimming at this threshold would produce an empty file" },
        { "encode fails", { "-r", "44100", "-c", "2", "-b", "16" }, { "synth", "3", "sine", "440" }, op (Operation::reverse), true, false, "Can't write to destination file" },
        { "write-protected folder", { "-r", "44100", "-c", "2", "-b", "16" }, { "synth", "1", "sine", "440" }, op (Operation::reverse), false, true, "Can't write to destination file" },
    };

    FailingWavFormat failing;

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Keeps just the lower-case letters of the case name, so that each case has its own plain
        // file name: "too quiet (float)" becomes "tooquietfloat.wav".
        auto f = makeFile (juce::String (c.name).retainCharacters ("abcdefghijklmnopqrstuvwxyz") + ".wav", c.format, c.effects);
        const auto bytes = bytesOf (f);

        {
            // The inner scope ends the folder's protection as soon as the run is over, so that
            // later files can be written there again.
            std::unique_ptr<fervaline_test::ScopedUnwritableFolder> unwritable;

            if (c.readOnlyFolder)
            {
                unwritable = std::make_unique<fervaline_test::ScopedUnwritableFolder> (folder);

                // If the protection has no effect, the reverse would simply succeed and the error
                // check would point at the wrong cause. The failure is recorded under its real
                // reason and the loop moves on.
                if (! unwritable->isUnwritable())
                {
                    ADD_FAILURE() << "the folder could not be made unwritable here";
                    continue;
                }
            }

            EXPECT_EQ (run (f, c.settings, c.failingWriter ? &failing : nullptr), c.error);
        }

        // Compared as bytes, so that a rewritten header or a partly written file is noticed even
        // where the samples would still decode the same.
        EXPECT_TRUE (bytesOf (f) == bytes);
        EXPECT_TRUE (leftovers().isEmpty()) << leftovers().joinIntoString (", ");
    }

    // A stop before the first block: "cancelled" (never shown), the file as it was.
    {
        auto f = makeFile ("stopped.wav", { "-r", "44100", "-c", "2", "-b", "16" }, { "synth", "1", "sine", "440" });
        const auto bytes = bytesOf (f);
        // This task is driven by hand because run offers no moment between creating the task and
        // starting it. The stop is signalled before runJob, so the job finds it already set.
        AudioOpTask task (f, op (Operation::reverse));
        task.signalJobShouldExit();
        task.runJob();
        EXPECT_EQ (task.getError(), "cancelled");
        // Cleared just before the finishing step, so that anything found afterwards was shown by
        // that step and not by an earlier run.
        services.clearShownItems();
        task.finishOnMessageThread (nullptr);
        EXPECT_TRUE (services.getShownItems().empty());
        EXPECT_TRUE (bytesOf (f) == bytes);
        EXPECT_TRUE (leftovers().isEmpty()) << leftovers().joinIntoString (", ");
    }

    // The control: the same reverse through the plain format changes the file.
    auto f = makeFile ("control.wav", { "-r", "44100", "-c", "2", "-b", "16" }, { "synth", "3", "sine", "440-880" });
    const auto bytes = bytesOf (f);
    EXPECT_EQ (run (f, op (Operation::reverse)), "");
    // Shows that the comparison of bytes can tell a changed file from an unchanged one. Without
    // it, a reverse that wrote nothing at all would pass the checks above.
    EXPECT_FALSE (bytesOf (f) == bytes);

    // A file nothing reads.
    auto empty = folder.getChildFile ("empty.wav");
    // The file exists but has no bytes and so no header, which makes opening it fail before
    // writing is even tried.
    ASSERT_TRUE (empty.create());
    EXPECT_EQ (run (empty, op (Operation::reverse)), "Can't open the source file");
}

TEST_F (AudioFileOperationsTest, LoopAndCuePointsFollowTheAudio)
{
    // 3 s at 1000 Hz: a loop over 1.2 to 1.5 s, a cue at 1.1 s and one at 0.2 s (in the trimmed silence).
    auto f = folder.getChildFile ("loop.wav");
    {
        // At 1000 Hz one sample is one millisecond, so 1200 stands for 1.2 s. The time reference
        // is also a count of samples, here 5000.
        juce::StringPairArray metadata;
        metadata.set ("NumSampleLoops", "1");
        metadata.set ("Loop0Start", "1200");
        metadata.set ("Loop0End", "1500");
        metadata.set ("Loop0Identifier", "0");
        metadata.set ("Loop0Type", "0");
        metadata.set ("NumCuePoints", "2");
        metadata.set ("Cue0Identifier", "1");
        metadata.set ("Cue0Offset", "1100");
        metadata.set ("Cue1Identifier", "2");
        metadata.set ("Cue1Offset", "200");
        metadata.set (juce::WavAudioFormat::bwavTimeReference, "5000");

        juce::AudioBuffer<float> audio (1, 3000);
        audio.clear();

        // A constant 0.5 in samples 1000 to 1999, not a sine, gives edges that cross the threshold
        // at an exact sample. The trim can then be checked with whole numbers and no tolerance.
        for (int i = 1000; i < 2000; ++i)
            audio.setSample (0, i, 0.5f);

        std::unique_ptr<juce::AudioFormatWriter> writer (AudioFileUtils::createWriterFor (f, AudioFileFormatManager::getInstance().getWavFormat(),
                                                                                          1, 1000.0, 16, metadata, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (audio, 0, 3000);
    }

    // Makes sure the loop really reached the file; otherwise the checks below would blame the
    // operations for metadata that was not written.
    ASSERT_EQ (metadataOf (f)["Loop0Start"], "1200");
    auto t = op (Operation::trimSilence);
    t.trimThresholdDb = -40.0f;
    EXPECT_EQ (run (f, t), "");
    auto metadata = metadataOf (f);
    // The trim removes the first 1000 samples, so positions move back by 1000: the loop 1200 to
    // 1500 becomes 200 to 500, and the cue 1100 becomes 100. The cue at 200 lay in the removed
    // part and is dropped. The time reference moves the other way, 5000 + 1000 = 6000, because the
    // audio now starts later.
    EXPECT_EQ (metadata["Loop0Start"], "200");
    EXPECT_EQ (metadata["Loop0End"], "500");
    EXPECT_EQ (metadata["NumCuePoints"], "1");
    EXPECT_EQ (metadata["Cue0Offset"], "100");
    EXPECT_EQ (metadata[juce::WavAudioFormat::bwavTimeReference], "6000");

    // Reversed: the loop mirrored within the 1000 samples left.
    EXPECT_EQ (run (f, op (Operation::reverse)), "");
    metadata = metadataOf (f);
    // A position p becomes 1000 - p, and the loop's ends change places: the old end 500 gives the
    // start 500, the old start 200 gives the end 800. The cue goes from 100 to 900.
    EXPECT_EQ (metadata["Loop0Start"], "500");
    EXPECT_EQ (metadata["Loop0End"], "800");
    EXPECT_EQ (metadata["Cue0Offset"], "900");

    // At twice the rate every position doubles.
    auto r = op (Operation::changeSampleRate);
    r.newSampleRate = 2000;
    EXPECT_EQ (run (f, r), "");
    metadata = metadataOf (f);
    // 500 and 800 become 1000 and 1600. The time reference 6000 becomes 12000, which also shows
    // that the reverse before it left that value alone.
    EXPECT_EQ (metadata["Loop0Start"], "1000");
    EXPECT_EQ (metadata["Loop0End"], "1600");
    EXPECT_EQ (metadata[juce::WavAudioFormat::bwavTimeReference], "12000");
}

TEST_F (AudioFileOperationsTest, TheDialogueOffersWhatTheFileAllowsAndRendersAfterTheQuestion)
{
    auto project = fervaline_test::addListedDemoProject (appDataFolder);
    ASSERT_NE (project, nullptr);

    auto stereo = makeFile ("dialog.wav", { "-r", "44100", "-c", "2", "-b", "16" });
    auto mono = makeFile ("dialog-mono.flac", { "-r", "48000", "-c", "1", "-b", "24" });
    auto stereoItem = project->createNewItem (stereo, "wave", "dialog", {}, 5, false);
    auto monoItem = project->createNewItem (mono, "wave", "dialog-mono", {}, 5, false);
    ASSERT_NE (stereoItem, nullptr);
    ASSERT_NE (monoItem, nullptr);

    {
        // This dialogue is only queried, so it can live on the stack. The mono FLAC is offered
        // neither "Make mono" nor "Change bit depth", and its own rate, 48000, is absent from the
        // choices.
        AudioFileOperationDialogue d (monoItem);
        EXPECT_EQ (d.getOperationNames().joinIntoString ("|"), "Trim silence|Normalise|Change sample rate|Reverse");
        EXPECT_EQ (d.getSampleRateChoices().joinIntoString ("|"), "22050|44100|88200|96000|176400|192000");
    }

    // Allocated with new because a completed render deletes the dialogue. For this 16-bit stereo
    // WAV the only other depth offered is 24.
    auto* d = new AudioFileOperationDialogue (stereoItem);
    EXPECT_EQ (d->getOperationNames().joinIntoString ("|"), "Trim silence|Normalise|Make mono|Change sample rate|Change bit depth|Reverse");
    EXPECT_EQ (d->getBitDepthChoices().joinIntoString ("|"), "24");
    EXPECT_EQ (d->getSampleRateChoices()[0], "22050");

    // The threshold typed survives a trip to another operation and back.
    d->setProperty ("Threshold", "-42.5");
    d->setProperty ("Operation type", "Normalise");
    // The set of properties follows the operation: 2 components for "Normalise", 4 for "Trim
    // silence". The counts show that the rows really changed in between.
    EXPECT_EQ (d->getPropertySet().getNumComponents(), 2);
    d->setProperty ("Operation type", "Trim silence");
    // The property reads back as the raw value followed by its display text in quotes.
    EXPECT_EQ (d->getProperty ("Threshold").toString(), "-42.5\"-42.5 dB\"");
    EXPECT_EQ (d->getPropertySet().getNumComponents(), 4);

    // Render: Cancel at the question changes nothing and keeps the dialogue; OK makes it mono.
    juce::Component::SafePointer<AudioFileOperationDialogue> safe (d);
    d->setProperty ("Operation type", "Make mono");
    // The answer is queued before the button is pressed, since okButtonPressed asks its question
    // and acts on the reply within the call. 0 is Cancel, 1 is OK.
    services.addAnswer (0);
    d->okButtonPressed();
    ASSERT_NE (safe.getComponent(), nullptr);
    EXPECT_EQ (soxi ("-c", stereo), "2");

    services.addAnswer (1);
    d->okButtonPressed();
    // The SafePointer turns null when the dialogue is deleted. From here on d points to a deleted
    // object and must not be used.
    EXPECT_EQ (safe.getComponent(), nullptr);
    EXPECT_EQ (soxi ("-c", stereo), "1");
    EXPECT_EQ (stereoItem->getSourceFile(), stereo);

    // A FLAC's result is a new file: the item follows it.
    auto* flacDialogue = new AudioFileOperationDialogue (monoItem);
    flacDialogue->setProperty ("Operation type", "Reverse");
    services.addAnswer (1);
    flacDialogue->okButtonPressed();
    // The source FLAC is kept and the result gets a numbered name, so the project item has to be
    // pointed at the new file.
    EXPECT_EQ (monoItem->getSourceFile().getFileName(), "dialog-mono (2).flac");
    EXPECT_TRUE (mono.existsAsFile());

    // A file that cannot be read never gets a dialogue.
    auto broken = folder.getChildFile ("broken.wav");
    ASSERT_TRUE (broken.replaceWithText ("not audio"));
    auto brokenItem = project->createNewItem (broken, "wave", "broken", {}, 5, false);
    ASSERT_NE (brokenItem, nullptr);
    // Emptied first so that back() below is the message from this call. The assertion before it
    // matters too, as back() on an empty list is undefined.
    services.clearShownItems();
    showAudioFileOperationDialogue (*brokenItem);
    ASSERT_FALSE (services.getShownItems().empty());
    EXPECT_EQ (services.getShownItems().back().title, "Error");
    EXPECT_EQ (services.getShownItems().back().text, "Couldn't parse this file correctly");
}
