#include "support/fervaline_JackTestServer.h"
#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"
#include "../support/ToolkitJackClients.h"

#include <fervaline_engine/project/fervaline_Project.h>

namespace
{
    /** A project "Samples" with a sox-made sine "sine.wav" in its folder, whose one Edit has the
        track "Keys" with an empty sampler; the Edit's file. */
    juce::File writeSamplerProject (const juce::File& folder)
    {
        if (! folder.createDirectory())
            return {};

        auto wav = folder.getChildFile ("sine.wav");

        if (! fervaline_test::runSox ({ "-n", "-r", "48000", "-c", "1", "-b", "16", wav.getFullPathName(),
                                        "synth", "2", "sine", "440" }))
            return {};

        fervaline_engine::Project::Ptr project = new fervaline_engine::Project (folder.getChildFile ("Samples.fervaline"));
        project->createNewProjectId();
        project->setProjectProperty ("name", "Samples");
        auto editFile = folder.getChildFile ("Samples.fervalineedit");

        if (! editFile.replaceWithText ("<EDIT><TRACK name=\"Keys\" mediaId=\"1234/1\" height=\"60\">"
                                        "<FILTER type=\"sampler\"/></TRACK></EDIT>"))
            return {};

        if (project->createNewItem (editFile, "edit", "Samples", {}, 1, false) == nullptr || ! project->save())
            return {};

        return editFile;
    }

    /** The peak of a second of the program's JACK output ports (through sox), or -1. */
    double capturePeak (fervaline_test::EndToEndRunner& run, const juce::String& client, const juce::String& name)
    {
        auto out = run.getAppDataFolder().getChildFile (name + ".wav");
        int exitCode = -1;
        fervaline_test::runProgram ({ "/usr/bin/python3", fervaline_test::getTestSourceFolder().getChildFile ("helpers/jack_audio_capture.py").getFullPathName(),
                                      "--name", "sampler-capture", "--source", client, "--seconds", "1", "--out", out.getFullPathName() },
                                    exitCode, 30000);

        if (exitCode != 0 || ! out.existsAsFile())
            return -1.0;

        auto text = fervaline_test::runProgram ({ "sox", out.getFullPathName(), "-n", "stat" }, exitCode, 20000);
        return exitCode == 0 ? text.fromFirstOccurrenceOf ("Maximum amplitude:", false, false).trim().getDoubleValue() : -1.0;
    }
}

//==============================================================================
// The sampler's block selected in its track shows the sampler editor in the Edit tab's pane;
// "Add..." takes a sox WAV whose path is typed in the file dialog, and a key held down on the
// keyboard plays it at the program's JACK ports. Control: the ports are silent before the press.
TEST (SamplerEditorEndToEnd, ASamplerBlockSelectedInATrackShowsItsEditorWhoseKeysPlay)
{
    if (juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", {}).isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the test run's JACK server");

    fervaline_test::OwnJackServer ownServer ({}, false);
    ASSERT_TRUE (ownServer.started) << "no JACK server of the test's own";

    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    auto folder = juce::File::createTempFile ("samples");
    auto editFile = writeSamplerProject (folder);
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
    // Places in the 1200 x 800 window: the sampler's block in the track's plug-in area, and in
    // the pane (empty until something is selected) a white key of the editor's keyboard (E4,
    // inside a new sound's range), the "Add..." button and the list's first row.
    const juce::Point<int> samplerBlock (1090, 122), whiteKey (800, 725), addButton (453, 777), firstRow (510, 645);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return run.readPixel (at (whiteKey)).isNotEmpty(); }, 30000));
    run.takeScreenshot ("sampler-1-opened");

    // A loaded server may drop a click: it is given again until the pane shows the editor.
    const auto empty = run.readPixel (at (whiteKey));
    const auto selected = fervaline_test::pumpUntil ([&]
    {
        run.clickAt (at (samplerBlock));
        return fervaline_test::pumpUntil ([&] { return run.readPixel (at (whiteKey)) != empty; }, 3000);
    }, 30000);
    run.takeScreenshot ("sampler-2-selected");
    ASSERT_TRUE (selected) << "the pane does not show the sampler editor";

    const auto noRow = run.readPixel (at (firstRow));
    const juce::String dialogTitle ("Load audio files into the sampler");
    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        run.clickAt (at (addButton));
        return fervaline_test::pumpUntil ([&] { return run.findWindowTitled (dialogTitle).isNotEmpty(); }, 3000);
    }, 30000)) << "no file dialog\n" << run.describeProgramWindows();

    const auto dialog = run.waitForWindowGeometry (run.findWindowTitled (dialogTitle));
    ASSERT_FALSE (dialog.isEmpty());
    run.clickAt (dialog.getPosition() + juce::Point<int> (300, 19));
    fervaline_test::pumpFor (300);
    run.xdotool ({ "type", "--delay", "20", editFile.getSiblingFile ("sine.wav").getFullPathName() });
    run.xdotool ({ "key", "Return" });
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return run.readPixel (at (firstRow)) != noRow; }, 20000))
        << "the list shows no sound\n" << run.readLog();
    run.takeScreenshot ("sampler-3-added");

    const auto client = fervaline_test::waitForToolkitJackClient();
    ASSERT_TRUE (client.isNotEmpty()) << "the program has no JACK client";
    EXPECT_LT (capturePeak (run, client, "before"), 0.01) << "silence before the key is pressed";

    const auto key = at (whiteKey);
    ASSERT_TRUE (run.xdotool ({ "mousemove", juce::String (key.x), juce::String (key.y), "mousedown", "1" }));
    fervaline_test::pumpFor (200);
    const auto held = capturePeak (run, client, "held");
    run.takeScreenshot ("sampler-4-key-held");
    ASSERT_TRUE (run.xdotool ({ "mouseup", "1" }));
    EXPECT_GT (held, 0.05) << "the held key is not heard\n" << run.readLog();

    EXPECT_EQ (run.quit(), 0);
    folder.deleteRecursively();
}
