#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"
#include "support/fervaline_JackTestServer.h"
#include "../support/ExampleProject.h"

#include <fervaline_engine/project/fervaline_Project.h>

namespace
{
    /** A project whose Edit has one track with a wave clip "Tone" (0-30 s) of a sox sine; the
        Edit's file. */
    juce::File writeToneProject (const juce::File& folder)
    {
        if (! folder.createDirectory())
            return {};

        auto wave = folder.getChildFile ("tone.wav");

        if (! fervaline_test::runSox ({ "-n", "-r", "48000", "-c", "2", "-b", "16", wave.getFullPathName(),
                                        "synth", "30", "sine", "440", "gain", "-6" }))
            return {};

        fervaline_engine::Project::Ptr project = new fervaline_engine::Project (folder.getChildFile ("Tone.fervaline"));
        project->createNewProjectId();
        project->setProjectProperty ("name", "Tone");
        auto item = project->createNewItem (wave, "wave", "tone", {}, 5, false);

        if (item == nullptr)
            return {};

        auto editFile = folder.getChildFile ("Tone.fervalineedit");

        if (! editFile.replaceWithText ("<EDIT><TRACK name=\"Lead\" mediaId=\"1234/1\" height=\"60\">"
                                        "<CLIP type=\"wave\" name=\"Tone\" start=\"0\" length=\"30\" mediaId=\"1234/11\" source=\""
                                        + item->getID().toString() + "\"/></TRACK></EDIT>"))
            return {};

        if (project->createNewItem (editFile, "edit", "Tone", {}, 1, false) == nullptr || ! project->save())
            return {};

        return editFile;
    }

    /** How many pixels of a screen area are near white. */
    int countWhitePixels (const juce::StringArray& pixels)
    {
        int n = 0;

        for (auto& p : pixels)
        {
            auto rgb = juce::StringArray::fromTokens (p.removeCharacters ("()"), ",", {});

            if (rgb.size() == 3 && rgb[0].getIntValue() > 215 && rgb[1].getIntValue() > 215 && rgb[2].getIntValue() > 215)
                ++n;
        }

        return n;
    }
}

//==============================================================================
// A double-click and drag along an audio clip auditions it: its sound reaches the program's
// JACK ports (recorded by a client of the test's own) and the arrow marks the place over the
// lane; the Edit's own transport never starts.
TEST (StripPreviewEndToEnd, ADoubleClickDragOnAClipIsHeardAtTheJackPortsAndShowsTheArrow)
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
    auto folder = juce::File::createTempFile ("strippreview");
    auto editFile = writeToneProject (folder);
    ASSERT_TRUE (editFile.existsAsFile());
    options.arguments = { editFile.getFullPathName() };
    fervaline_test::EndToEndRunner run (options);

    ASSERT_TRUE (run.start().wasOk());
    auto id = run.waitForWindow ("Fervaline");
    juce::Rectangle<int> window;
    ASSERT_TRUE (id.isNotEmpty() && fervaline_test::pumpUntil ([&] { window = run.getWindowGeometry (id); return ! window.isEmpty(); }, 20000))
        << run.getProgramOutput();
    window = run.setWindowSize (id, 1200, 800);
    ASSERT_FALSE (window.isEmpty());

    auto at = [&] (juce::Point<int> p) { return window.getPosition() + p; };

    auto captureRms = [&] (const juce::String& name)
    {
        auto out = run.getAppDataFolder().getChildFile (name + ".wav");
        int exitCode = -1;
        fervaline_test::runProgram ({ "/usr/bin/python3", fervaline_test::getTestSourceFolder().getChildFile ("helpers/jack_audio_capture.py").getFullPathName(),
                                      "--name", "strip-capture", "--source", "Fervaline", "--seconds", "0.5", "--settle", "0", "--out", out.getFullPathName() },
                                    exitCode, 30000);

        if (exitCode != 0 || ! out.existsAsFile())
            return -1.0;

        auto text = fervaline_test::runProgram ({ "sox", out.getFullPathName(), "-n", "stat" }, exitCode, 20000);
        return text.fromFirstOccurrenceOf ("RMS     amplitude:", false, false).trim().getDoubleValue();
    };

    // In the 1200 x 800 window the clip runs from x 507 (0 s) at about 7.5 pixels a second; the
    // arrow's top triangle stands in the 12 pixels above the lane, right of the edit cursor.
    const juce::Point<int> clipStart (540, 125), clipEnd (720, 125);
    const juce::Rectangle<int> arrowBand (530, 84, 220, 12);

    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return run.readPixel (at (clipStart)).isNotEmpty(); }, 30000));
    fervaline_test::pumpFor (1000);
    run.takeScreenshot ("strip-preview-1-opened");

    // The controls: nothing sounds and no arrow stands there before the drag.
    auto silent = captureRms ("before");
    ASSERT_GE (silent, 0.0) << "the capture client could not record";
    EXPECT_LT (silent, 0.001);
    const auto whiteBefore = countWhitePixels (run.readPixels (arrowBand.translated (window.getX(), window.getY())));

    // Click, then press again (a double-click) and drag along the clip; release there.
    auto a = at (clipStart), b = at (clipEnd);
    ASSERT_TRUE (run.xdotool ({ "mousemove", juce::String (a.x), juce::String (a.y), "click", "1", "mousedown", "1" }));

    for (int step = 1; step <= 8; ++step)
    {
        auto x = a.x + (b.x - a.x) * step / 16;
        ASSERT_TRUE (run.xdotool ({ "mousemove", juce::String (x), juce::String (a.y) }));
        fervaline_test::pumpFor (30);
    }

    // Released, the audition plays on from there with the arrow following it.
    ASSERT_TRUE (run.xdotool ({ "mouseup", "1" }));
    auto heard = captureRms ("playing on");
    const auto whilePlaying = countWhitePixels (run.readPixels (arrowBand.translated (window.getX(), window.getY())));
    run.takeScreenshot ("strip-preview-2-playing-on");

    EXPECT_GT (heard, 0.01) << "the audition reaches the ports";
    EXPECT_GT (whilePlaying, whiteBefore + 10) << "the arrow's triangle over the lane";

    EXPECT_EQ (run.quit(), 0) << run.getProgramOutput();
    auto errors = fervaline_test::getOwnErrorLines (run.readLog());
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
    folder.deleteRecursively();
}
