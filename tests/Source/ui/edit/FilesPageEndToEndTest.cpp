#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"
#include "support/fervaline_JackTestServer.h"
#include "../support/ExampleProject.h"

namespace
{
    /** The RMS of one second that a JACK client of the test's own records from the program's
        ports; -1 when it could not record. */
    double captureRms (fervaline_test::EndToEndRunner& run, const juce::String& name)
    {
        auto out = run.getAppDataFolder().getChildFile (name + ".wav");
        int exitCode = -1;
        fervaline_test::runProgram ({ "/usr/bin/python3", fervaline_test::getTestSourceFolder().getChildFile ("helpers/jack_audio_capture.py").getFullPathName(),
                                      "--name", "files-capture", "--source", "Fervaline", "--seconds", "1", "--out", out.getFullPathName() },
                                    exitCode, 30000);

        if (exitCode != 0 || ! out.existsAsFile())
            return -1.0;

        auto text = fervaline_test::runProgram ({ "sox", out.getFullPathName(), "-n", "stat" }, exitCode, 20000);
        return text.fromFirstOccurrenceOf ("RMS     amplitude:", false, false).trim().getDoubleValue();
    }

    /** Whether the pixel reads as a clip: the example's clips are warm blocks on dark cool lanes,
        and a clip just dropped is selected, a light block. */
    bool isClipPixel (const juce::String& p)
    {
        auto v = juce::StringArray::fromTokens (p.removeCharacters ("()"), ",", {});

        if (v.size() != 3)
            return false;

        const auto r = v[0].getIntValue(), g = v[1].getIntValue(), b = v[2].getIntValue();
        return r > b + 40 || r + g + b > 450;
    }

    int countClipPixels (const juce::StringArray& pixels)
    {
        int n = 0;

        for (auto& p : pixels)
            n += isClipPixel (p) ? 1 : 0;

        return n;
    }

    // Places in the 1200 x 800 window, side panels on the left: the Files page's header with
    // its browse button, its rows (18 pixels from the top of the list), and the first track's
    // lane past the example's clips.
    const juce::Point<int> browseButton { 401, 85 };
    const juce::Point<int> firstRow { 240, 109 };
    const juce::Rectangle<int> emptyLaneArea { 800, 98, 150, 4 };
    // The three-second WAV spans some 45 pixels from where it is let go (the area's centre);
    // this stretch lies inside it wherever the snap puts its start.
    const juce::Rectangle<int> droppedClipArea { 885, 98, 20, 4 };
    const juce::Point<int> copyQuestionSign { 436, 329 }, dontCopyButton { 612, 472 };
}

// The first road of the Files page: the browse menu opens the home folder, a double click walks
// into a folder, a click on a WAV plays it at the JACK ports after the auto-play wait, and the
// WAV dragged onto a track becomes a clip there.
TEST (FilesPageEndToEnd, BrowseAuditionAndDragAFileOntoATrackOnJack)
{
    if (juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", {}).isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the test run's JACK server");

    // A server of the test's own, which the program and the capture client find by
    // JACK_DEFAULT_SERVER: on the shared one another test's program is a "Fervaline" client too,
    // and the capture took its ports (heard its sound, or its silence).
    fervaline_test::OwnJackServer ownServer ({}, false);
    ASSERT_TRUE (ownServer.started) << "no JACK server of the test's own";

    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;

    // A home of the test's own, whose "tones" folder holds the WAV.
    auto home = juce::File::createTempFile ("files-home");
    ASSERT_TRUE (home.createDirectory());
    auto tones = home.getChildFile ("tones");
    ASSERT_TRUE (tones.createDirectory());
    int exitCode = -1;
    fervaline_test::runProgram ({ "sox", "-n", "-r", "44100", "-c", "2", "-b", "16", tones.getChildFile ("tone.wav").getFullPathName(),
                                  "synth", "3", "sine", "440", "vol", "0.3" }, exitCode, 20000);
    ASSERT_EQ (exitCode, 0);
    options.environment.set ("HOME", home.getFullPathName());
    // Caches and configuration go elsewhere, so that the home lists "tones" alone.
    options.environment.set ("XDG_CACHE_HOME", home.getSiblingFile (home.getFileName() + "-cache").getFullPathName());
    options.environment.set ("XDG_CONFIG_HOME", home.getSiblingFile (home.getFileName() + "-config").getFullPathName());

    fervaline_test::EndToEndRunner run (options);
    juce::File editFile;
    const auto window = fervaline_test::startOnTheExampleProject (run, editFile);
    ASSERT_FALSE (window.isEmpty());
    const auto failure = fervaline_test::openTheExampleEdit (run, window);
    ASSERT_TRUE (failure.isEmpty()) << failure;
    run.takeScreenshot ("files-opened");

    const auto at = [&] (juce::Point<int> p) { return window.getPosition() + p; };
    const auto xdo = [&] (juce::StringArray args) { return run.xdotool (args); };
    const auto moveTo = [&] (juce::Point<int> p) { auto s = at (p); return xdo ({ "mousemove", "--sync", juce::String (s.x), juce::String (s.y) }); };

    auto silent = captureRms (run, "before");
    ASSERT_GE (silent, 0.0) << "the capture client could not record";
    EXPECT_LT (silent, 0.001) << "control: nothing plays before a file is chosen";

    // Browse menu: project files, project folder, "/", then the home folder.
    ASSERT_TRUE (moveTo (browseButton) && xdo ({ "click", "1" }));
    run.takeScreenshot ("files-menu");
    ASSERT_TRUE (xdo ({ "key", "Down", "Down", "Down", "Down", "Return" }));

    // The home folder lists "tones" alone; a double click walks into it.
    ASSERT_TRUE (moveTo (firstRow) && xdo ({ "click", "--repeat", "2", "1" }));
    run.takeScreenshot ("files-tones");

    // A click on the WAV: it plays 100 ms later.
    ASSERT_TRUE (moveTo (firstRow) && xdo ({ "click", "1" }));
    double playing = 0.0;
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { playing = captureRms (run, "playing"); return playing > 0.01; }, 30000))
        << "RMS " << playing << " after the click";
    run.takeScreenshot ("files-playing");

    // Dragged onto the first track past its clips, the WAV becomes a clip there.
    const auto laneBefore = run.readPixels (emptyLaneArea.translated (window.getX(), window.getY()));
    ASSERT_FALSE (laneBefore.isEmpty());
    EXPECT_LT (countClipPixels (laneBefore), laneBefore.size() / 10) << "control: the lane is empty there";

    ASSERT_TRUE (moveTo (firstRow) && xdo ({ "mousedown", "1" }));

    for (int step = 1; step <= 10; ++step)
    {
        const auto target = emptyLaneArea.getCentre();
        const auto p = firstRow + (target - firstRow) * step / 10;
        ASSERT_TRUE (moveTo (p));   // in steps: the toolkit's drag follows the pointer's moves
    }

    ASSERT_TRUE (xdo ({ "mouseup", "1" }));

    // The import asks whether to copy the file into the project (its question sign is a half-
    // transparent amber, (146, 119, 68) over the dialog): "Don't Copy".
    const auto laneHasClip = [&]
    {
        const auto lane = run.readPixels (droppedClipArea.translated (window.getX(), window.getY()));
        return countClipPixels (lane) > lane.size() / 2;
    };

    const auto askedToCopy = [&]
    {
        auto v = juce::StringArray::fromTokens (run.readPixel (at (copyQuestionSign)).removeCharacters ("()"), ",", {});
        return v.size() == 3 && v[0].getIntValue() > v[2].getIntValue() + 50 && v[1].getIntValue() > v[2].getIntValue() + 30;
    };

    fervaline_test::pumpUntil ([&] { return askedToCopy() || laneHasClip(); }, 20000);
    run.takeScreenshot ("files-import-question");

    if (askedToCopy())
        ASSERT_TRUE (moveTo (dontCopyButton) && xdo ({ "click", "1" }));

    EXPECT_TRUE (fervaline_test::pumpUntil (laneHasClip, 20000)) << "no clip where the file was let go";
    run.takeScreenshot ("files-dropped");

    EXPECT_EQ (run.quit(), 0) << run.getProgramOutput();
    auto errors = fervaline_test::getOwnErrorLines (run.readLog());
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
    home.deleteRecursively();
    home.getSiblingFile (home.getFileName() + "-cache").deleteRecursively();
    home.getSiblingFile (home.getFileName() + "-config").deleteRecursively();
}
