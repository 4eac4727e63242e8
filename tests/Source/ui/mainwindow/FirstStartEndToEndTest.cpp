#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"
#include "../support/ExampleProject.h"
#include "../support/ToolkitJackClients.h"
#include "support/fervaline_JackTestServer.h"

namespace fervaline_test
{

//==============================================================================
// A new user's first minutes, on a 1600 x 1000 screen with a window manager and a JACK server
// of the test's own: the window fits the screen, the program is the JACK client "Fervaline",
// and Home with nothing selected brings the cursor to the Edit's start, so that space plays
// the first clip (which starts there).
TEST (FirstStartEndToEnd, HomeThenSpacePlaysTheFirstClipInAWindowThatFitsTheScreen)
{
    if (juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", {}).isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the test run's JACK server");

    // Found by the program and the capture client through JACK_DEFAULT_SERVER.
    OwnJackServer ownServer ({}, false);
    ASSERT_TRUE (ownServer.started) << "no JACK server of the test's own";

    EndToEndRunner::Options options;
    options.withWindowManager = true;
    options.ownDisplaySize = "1600x1000";
    EndToEndRunner run (options);

    juce::File editFile;
    juce::Rectangle<int> firstPlace;
    const auto window = startOnTheExampleProject (run, editFile, addToneToExampleProject, &firstPlace);
    ASSERT_FALSE (window.isEmpty());

    // The window manager's title bar goes above the window: room for it, and the bottom row on
    // the screen.
    EXPECT_FALSE (firstPlace.isEmpty());
    EXPECT_GE (firstPlace.getY(), 15) << firstPlace.toString();
    EXPECT_LE (firstPlace.getBottom(), 1000) << firstPlace.toString();
    EXPECT_LE (firstPlace.getRight(), 1600) << firstPlace.toString();

    // The patchbay's name for the program.
    const auto client = waitForToolkitJackClient();
    EXPECT_EQ (client, "Fervaline");

    const auto failure = openTheExampleEdit (run, window);
    ASSERT_TRUE (failure.isEmpty()) << failure;

    auto captureRms = [&] (const juce::String& name)
    {
        auto out = run.getAppDataFolder().getChildFile (name + ".wav");
        int exitCode = -1;
        runProgram ({ "/usr/bin/python3", getTestSourceFolder().getChildFile ("helpers/jack_audio_capture.py").getFullPathName(),
                      "--name", "home-capture", "--source", "Fervaline", "--seconds", "1", "--out", out.getFullPathName() },
                    exitCode, 30000);

        if (exitCode != 0 || ! out.existsAsFile())
            return -1.0;

        auto text = runProgram ({ "sox", out.getFullPathName(), "-n", "stat" }, exitCode, 20000);
        return text.fromFirstOccurrenceOf ("RMS     amplitude:", false, false).trim().getDoubleValue();
    };

    // Control: stopped, the ports are silent.
    auto silent = captureRms ("stopped");
    ASSERT_GE (silent, 0.0) << "the capture client could not record";
    EXPECT_LT (silent, 0.001);

    // A click in the track area's empty part gives the Edit the keys and selects nothing.
    const auto emptyArea = window.getPosition() + juce::Point<int> (700, 300);
    ASSERT_TRUE (run.xdotool ({ "mousemove", juce::String (emptyArea.x), juce::String (emptyArea.y), "click", "1" }));
    run.takeScreenshot ("first-start-1-edit");
    ASSERT_TRUE (run.xdotool ({ "key", "Home" }));
    ASSERT_TRUE (run.xdotool ({ "key", "space" }));

    double playing = 0.0;
    EXPECT_TRUE (pumpUntil ([&] { playing = captureRms ("playing"); return playing > 0.01; }, 30000))
        << "RMS " << playing << " after Home and space";
    run.takeScreenshot ("first-start-2-playing");

    ASSERT_TRUE (run.xdotool ({ "key", "space" }));
    EXPECT_EQ (run.quit(), 0) << run.getProgramOutput();
}

} // namespace fervaline_test
