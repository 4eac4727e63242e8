/*
 * Checks tempo detection on click tracks of known tempo, made with SoX, and compares it with what
 * the soundstretch program reports for the same file. The tests drive each task on their own
 * thread through runToTheEnd(), then read its result. A clip's own detection is compared with the
 * task's, and inputs that can give no tempo must end as not sensible.
 */
#include "fervaline_WaveClipTestSupport.h"

#include <fervaline_engine/model/clips/fervaline_TempoDetectTask.h>

#include <iostream>

using namespace fervaline_engine;

namespace
{
    class TempoDetectTest  : public fervaline_test::WaveClipEditTest
    {
    protected:
        /** Clicks of 10 ms at the tempo, 16 s long. */
        ProjectItem::Ptr makeClickTrack (const juce::String& name, double bpm)
        {
            // Click and gap together last one beat: at 128 bpm, 0.46875 s less the 0.01 s click
            // leaves 0.45875 s.
            auto gap = 60.0 / bpm - 0.01;
            // SoX's repeat counts the extra copies, hence the -1: floor (34.13) - 1 = 33 repeats
            // make 34 beats, just under 16 s.
            auto repeats = (int) std::floor (16.0 * bpm / 60.0) - 1;
            return makeItem (name, { "synth", "0.01", "sine", "1000", "pad", "0", juce::String (gap, 6),
                                     "repeat", juce::String (repeats) }, { "-c", "1" });
        }

        /** What soundstretch, which runs the same detector, makes of the file. */
        static double soundstretchBpm (const juce::File& f)
        {
            int exitCode = -1;
            auto out = fervaline_test::runProgram ({ "soundstretch", f.getFullPathName(), "-bpm" }, exitCode);

            // The number follows the last "rate" on its line. Without such a line the result is
            // -1, which the caller's check for a positive tempo catches.
            for (auto& line : juce::StringArray::fromLines (out))
                if (line.containsIgnoreCase ("Detected BPM rate"))
                    return line.fromLastOccurrenceOf ("rate", false, true).trim().getDoubleValue();

            return -1.0;
        }

        static void runToTheEnd (TempoDetectTask& task)
        {
            // runJob() works in slices and asks to be called again until it is done, as a thread
            // pool would do.
            while (task.runJob() == juce::ThreadPoolJob::jobNeedsRunningAgain) {}
        }
    };
}

//==============================================================================
TEST_F (TempoDetectTest, ClickTrackTempoIsFoundAsSoundstretchFindsIt)
{
    auto clicks = makeClickTrack ("clicks", 128.0);
    auto expected = soundstretchBpm (clicks->getSourceFile());
    ASSERT_GT (expected, 0.0) << "soundstretch gave no tempo";

    TempoDetectTask task (clicks->getSourceFile());
    runToTheEnd (task);

    ASSERT_TRUE (task.isResultSensible());
    std::cout << "[ tempo ] detected " << task.getBpm() << " bpm, soundstretch " << expected << std::endl;
    // The looser limit is against the true tempo, as detection is an estimate; two runs of the
    // same detector should agree more closely.
    EXPECT_NEAR (task.getBpm(), 128.0, 2.0);
    EXPECT_NEAR (task.getBpm(), expected, 0.5);
    EXPECT_FLOAT_EQ (task.getProgress(), 1.0f);

    // The clip's tempo detection gives the tempo to its loop info.
    auto* clip = open ("<TRACK mediaId=\"1/1\">" + clipOf (clicks, "start=\"0\" length=\"4\"") + "</TRACK>");
    ASSERT_NE (clip, nullptr);
    ASSERT_TRUE (clip->performTempoDetect());
    auto info = clip->getAudioFile().getInfo();
    // Loop info gives beats per second, so it takes the file's rate and length, and a factor of
    // 60, to compare with bpm.
    EXPECT_NEAR (clip->getLoopInfo().getBeatsPerSecond (info.sampleRate, info.lengthInSamples) * 60.0, task.getBpm(), 0.5);
}

TEST_F (TempoDetectTest, EmptyMissingOrCancelledDetectionIsNotSensible)
{
    auto empty = project->getDirectory().getChildFile ("empty.wav");
    // Trimming to zero length leaves a valid WAV header with no samples, a different case from a
    // file that doesn't exist.
    ASSERT_TRUE (fervaline_test::runSox ({ "-n", "-r", "44100", "-c", "2", "-b", "16", empty.getFullPathName(), "trim", "0", "0" }));
    auto clicks = makeClickTrack ("clicks", 128.0);

    struct Case { const char* name; juce::File file; bool cancel; };
    const Case cases[] =
    {
        { "empty file", empty, false },
        { "missing file", project->getDirectory().getChildFile ("missing.wav"), false },
        { "cancelled", clicks->getSourceFile(), true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TempoDetectTask task (c.file);

        // The signal comes before the first runJob(), so the outcome doesn't depend on timing. The
        // file is a click track like the one detected above, so only the cancelling can make the
        // result not sensible.
        if (c.cancel)
            task.signalJobShouldExit();

        runToTheEnd (task);
        EXPECT_FALSE (task.isResultSensible());
    }
}
