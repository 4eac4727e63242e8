#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"
#include "support/fervaline_JackTestServer.h"
#include "../support/ExampleProject.h"

#include <fervaline_engine/project/fervaline_Project.h>

namespace
{
    /** The saved view of the Edit file: its width and whether looping is on; width -1 without a
        VIEWSTATE. */
    struct SavedView
    {
        double width = -1.0;
        bool looping = false;
        bool scriptedTrackWithReverb = false;   // a track "Scripted" holding a reverb
        juce::Time saved;
    };

    bool hasChild (const juce::XmlElement& e, const char* tag, const char* attribute, const char* value)
    {
        for (auto* child : e.getChildIterator())
            if ((child->hasTagName (tag) && child->getStringAttribute (attribute) == value) || hasChild (*child, tag, attribute, value))
                return true;

        return false;
    }

    SavedView readSavedView (const juce::File& editFile)
    {
        SavedView v;
        v.saved = editFile.getLastModificationTime();

        if (auto xml = juce::parseXML (editFile))
            if (auto* view = xml->getChildByName ("VIEWSTATE"))
            {
                // Absent, the view state reads them as 0 and 37 seconds.
                v.width = view->getDoubleAttribute ("viewright", 37.0) - view->getDoubleAttribute ("viewleft", 0.0);

                v.looping = view->getBoolAttribute ("loopPlayback");
            }

        if (auto xml = juce::parseXML (editFile))
            for (auto* track : xml->getChildWithTagNameIterator ("TRACK"))
                if (track->getStringAttribute ("name") == "Scripted")
                    v.scriptedTrackWithReverb = hasChild (*track, "FILTER", "type", "reverb");

        return v;
    }
}

//==============================================================================
// The keys a user presses reach the named actions through their scripts: F3 shows the Edit
// tab, L turns looping on, cursor up zooms in, Space plays and Ctrl+S saves what they did.
TEST (MacroKeysEndToEnd, TheKeysScriptsLoopZoomPlayAndSaveTheEditOnJack)
{
    if (juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", {}).isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the test run's JACK server");

    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    fervaline_test::EndToEndRunner run (options);

    const auto editFile = fervaline_test::writeExampleProject (run.getAppDataFolder());
    ASSERT_TRUE (editFile.existsAsFile());

    const auto editID = fervaline_test::getExampleEditID (editFile);
    ASSERT_TRUE (editID.isNotEmpty());

    // The user left a window with the Projects, Settings and Edit tabs; the program starts on
    // the Projects tab.
    ASSERT_TRUE (fervaline_test::writeProgramSetting (run.getAppDataFolder(), "findExamples", "1"));
    ASSERT_TRUE (fervaline_test::writeProgramSetting (run.getAppDataFolder(), "windowLayout", "<WINDOWS><WINDOW bounds=\"100 100 1100 760\"><PROJECTS/><SETTINGS/>"
                                                                       "<EDIT id=\"" + editID + "\"/></WINDOW></WINDOWS>"));

    ASSERT_TRUE (run.start().wasOk());
    auto id = run.waitForWindow ("Fervaline");
    juce::Rectangle<int> window;
    ASSERT_TRUE (id.isNotEmpty() && fervaline_test::pumpUntil ([&] { window = run.getWindowGeometry (id); return ! window.isEmpty(); }, 20000))
        << run.getProgramOutput();
    window = run.setWindowSize (id, 1200, 800);
    ASSERT_FALSE (window.isEmpty());

    // A click on the empty media list gives the window the keyboard focus; the keys go to it.
    const auto emptyArea = window.getPosition() + juce::Point<int> (700, 300);
    auto key = [&] (const char* k)
    {
        return run.xdotool ({ "mousemove", juce::String (emptyArea.x), juce::String (emptyArea.y), "click", "1" })
                && run.xdotool ({ "key", k });
    };

    // F3 until the Edit's transport panel shows its play button (a loaded server may drop a key).
    const juce::String containerBackground ("(38,44,61)");
    const auto playButton = window.getPosition() + juce::Point<int> (1101, 645);
    auto editShown = [&] { auto p = run.readPixel (playButton); return p.isNotEmpty() && p != containerBackground; };

    // Control: the point shows the container before F3. It lies in the strip the resize opened,
    // which holds no colour of the program's until its next paint (on a busy machine, after
    // setWindowSize's hold), so the container is waited for rather than read once.
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return run.readPixel (playButton) == containerBackground; }, 10000))
        << "the Edit tab shows before F3 (the check could not fail): " << run.readPixel (playButton);
    auto shown = fervaline_test::pumpUntil ([&] { key ("F3"); return fervaline_test::pumpUntil (editShown, 3000); }, 40000);
    run.takeScreenshot ("macro-keys-1-f3");
    ASSERT_TRUE (shown) << "F3 did not show the Edit: " << run.readLog();

    // Control: a first save, before the other keys, keeps the view as it opened.
    auto savedAfter = [&] (juce::Time t, SavedView& v)
    {
        return fervaline_test::pumpUntil ([&] { v = readSavedView (editFile); return v.saved > t && v.width > 0.0; }, 10000);
    };
    SavedView before, after;
    auto start = editFile.getLastModificationTime();
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { key ("ctrl+s"); return savedAfter (start, before); }, 30000))
        << "Ctrl+S did not save: " << editFile.loadFileAsString().substring (0, 2000);
    EXPECT_FALSE (before.looping);

    ASSERT_TRUE (key ("l"));
    ASSERT_TRUE (key ("Up"));
    ASSERT_TRUE (key ("space"));
    run.takeScreenshot ("macro-keys-playing");

    // The same save key, later: looping on and a narrower view in the file.
    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        key ("ctrl+s");
        // A save within the same second as the first has the same file time: what it
        // holds tells it apart.
        return savedAfter (juce::Time(), after) && after.looping && after.width < before.width;
    }, 30000)) << "saved: looping " << (int) after.looping << ", width " << after.width << " after " << before.width;

    EXPECT_NEAR (after.width, before.width * 0.86, before.width * 0.01) << "cursor up zooms in by one step";

    ASSERT_TRUE (key ("space"));
    EXPECT_EQ (run.quit(), 0) << run.getProgramOutput();

    auto errors = fervaline_test::getOwnErrorLines (run.readLog());
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
}

//==============================================================================
// A macro the user keeps in the script library runs from the script menu of the Edit tab's
// "Run Script" button: its script turns looping on and zooms in, and Ctrl+S saves both.
TEST (MacroKeysEndToEnd, AMacroOfTheScriptLibraryRunsFromTheScriptMenu)
{
    if (juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", {}).isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the test run's JACK server");

    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    fervaline_test::EndToEndRunner run (options);

    const auto editFile = fervaline_test::writeExampleProject (run.getAppDataFolder());
    const auto editID = fervaline_test::getExampleEditID (editFile);
    ASSERT_TRUE (editID.isNotEmpty());
    ASSERT_TRUE (fervaline_test::writeProgramSetting (run.getAppDataFolder(), "findExamples", "1"));
    ASSERT_TRUE (fervaline_test::writeProgramSetting (run.getAppDataFolder(), "windowLayout", "<WINDOWS><WINDOW bounds=\"100 100 1100 760\"><PROJECTS/>"
                                                                       "<EDIT id=\"" + editID + "\"/></WINDOW></WINDOWS>"));
    ASSERT_TRUE (run.getAppDataFolder().getChildFile ("Fervaline 4/ScriptLibrary.xml")
                    .replaceWithText ("<MACROS><MACRO commandID=\"16384\" name=\"Loop from the menu\""
                                      " script=\"Fervaline.toggleTransport ('loop'); Fervaline.zoom (0.2, 1.0);"
                                      " var t = Fervaline.insertTrack ('audio'); Fervaline.setName (t, 'Scripted');"
                                      " Fervaline.insertPlugin (t, 'Reverb');\"/></MACROS>"));

    ASSERT_TRUE (run.start().wasOk());
    auto id = run.waitForWindow ("Fervaline");
    juce::Rectangle<int> window;
    ASSERT_TRUE (id.isNotEmpty() && fervaline_test::pumpUntil ([&] { window = run.getWindowGeometry (id); return ! window.isEmpty(); }, 20000))
        << run.getProgramOutput();
    window = run.setWindowSize (id, 1200, 800);
    ASSERT_FALSE (window.isEmpty());

    const auto emptyArea = window.getPosition() + juce::Point<int> (700, 300);
    auto key = [&] (const char* k)
    {
        return run.xdotool ({ "mousemove", juce::String (emptyArea.x), juce::String (emptyArea.y), "click", "1" })
                && run.xdotool ({ "key", k });
    };

    const juce::String containerBackground ("(38,44,61)");
    const auto playButton = window.getPosition() + juce::Point<int> (1101, 645);
    auto editShown = [&] { auto p = run.readPixel (playButton); return p.isNotEmpty() && p != containerBackground; };

    // As above: the strip the resize opened is painted first, so that only the Edit changes it.
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return run.readPixel (playButton) == containerBackground; }, 10000))
        << "the Edit tab shows before F3: " << run.readPixel (playButton);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { key ("F3"); return fervaline_test::pumpUntil (editShown, 3000); }, 40000))
        << "F3 did not show the Edit: " << run.readLog();
    run.takeScreenshot ("script-menu-1-edit");

    auto savedAfter = [&] (juce::Time t, SavedView& v)
    {
        return fervaline_test::pumpUntil ([&] { v = readSavedView (editFile); return v.saved > t && v.width > 0.0; }, 10000);
    };

    // Control: saved before the menu, looping is off.
    SavedView before, after;
    auto start = editFile.getLastModificationTime();
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { key ("ctrl+s"); return savedAfter (start, before); }, 30000));
    EXPECT_FALSE (before.looping);
    EXPECT_FALSE (before.scriptedTrackWithReverb);

    // The menu opens over the panel beside the button: a point there changes when it shows.
    const auto runScriptButton = window.getPosition() + juce::Point<int> (365, 782);
    const auto besideButton = window.getPosition() + juce::Point<int> (450, 748);
    const auto panelColour = run.readPixel (besideButton);
    ASSERT_TRUE (panelColour.isNotEmpty());
    auto menuShown = [&] { auto p = run.readPixel (besideButton); return p.isNotEmpty() && p != panelColour; };
    ASSERT_TRUE (run.clickAt (runScriptButton));
    ASSERT_TRUE (fervaline_test::pumpUntil (menuShown, 10000)) << "Run Script showed no menu";
    run.takeScreenshot ("script-menu-2-menu");

    // "User Macros" is the fourth entry (after the three action groups and a separator); its
    // first macro is the library's.
    for (auto* k : { "Down", "Down", "Down", "Down", "Right", "Return" })
        ASSERT_TRUE (run.xdotool ({ "key", k }));

    run.takeScreenshot ("script-menu-3-after");
    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        key ("ctrl+s");
        // A save within the same second as the first has the same file time: what it
        // holds tells it apart.
        return savedAfter (juce::Time(), after) && after.looping && after.width < before.width;
    }, 30000)) << "saved: looping " << (int) after.looping << ", width " << after.width << " after " << before.width;
    EXPECT_TRUE (after.scriptedTrackWithReverb) << editFile.loadFileAsString();

    EXPECT_EQ (run.quit(), 0) << run.getProgramOutput();
    auto errors = fervaline_test::getOwnErrorLines (run.readLog());
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
}

//==============================================================================
// Space is the start/stop command's key: its script starts the transport, and what the Edit's
// tone plays reaches the server's ports (recorded by a JACK client of the test's own).
TEST (MacroKeysEndToEnd, TheStartStopCommandsKeyPlaysTheEditOnJack)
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
    fervaline_test::EndToEndRunner run (options);

    juce::File editFile;
    const auto window = fervaline_test::startOnTheExampleProject (run, editFile, fervaline_test::addToneToExampleProject);
    ASSERT_FALSE (window.isEmpty());
    const auto failure = fervaline_test::openTheExampleEdit (run, window);
    ASSERT_TRUE (failure.isEmpty()) << failure;

    auto captureRms = [&] (const juce::String& name)
    {
        auto out = run.getAppDataFolder().getChildFile (name + ".wav");
        int exitCode = -1;
        fervaline_test::runProgram ({ "/usr/bin/python3", fervaline_test::getTestSourceFolder().getChildFile ("helpers/jack_audio_capture.py").getFullPathName(),
                                      "--name", "macro-capture", "--source", "Fervaline", "--seconds", "1", "--out", out.getFullPathName() },
                                    exitCode, 30000);

        if (exitCode != 0 || ! out.existsAsFile())
            return -1.0;

        auto text = fervaline_test::runProgram ({ "sox", out.getFullPathName(), "-n", "stat" }, exitCode, 20000);
        return text.fromFirstOccurrenceOf ("RMS     amplitude:", false, false).trim().getDoubleValue();
    };

    // Control: stopped, the ports are silent.
    auto silent = captureRms ("stopped");
    ASSERT_GE (silent, 0.0) << "the capture client could not record";
    EXPECT_LT (silent, 0.001);

    const auto emptyArea = window.getPosition() + juce::Point<int> (700, 300);
    ASSERT_TRUE (run.xdotool ({ "mousemove", juce::String (emptyArea.x), juce::String (emptyArea.y), "click", "1" }));
    ASSERT_TRUE (run.xdotool ({ "key", "space" }));

    double playing = 0.0;
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { playing = captureRms ("playing"); return playing > 0.01; }, 30000))
        << "RMS " << playing << " after Space";

    ASSERT_TRUE (run.xdotool ({ "key", "space" }));
    EXPECT_EQ (run.quit(), 0) << run.getProgramOutput();
}

//==============================================================================
// A macro of the script library builds a track with a clip and the built-in compressor and
// saves; the program started again opens the Edit with them, and a second macro finds the
// track there, renames it and saves what it loaded.
TEST (MacroKeysEndToEnd, AMacroBuildsATrackWithAClipAndACompressorThatASecondStartKeeps)
{
    if (juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", {}).isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the test run's JACK server");

    auto built = [] (const juce::File& editFile, const char* trackName)
    {
        if (auto xml = juce::parseXML (editFile))
            for (auto* track : xml->getChildWithTagNameIterator ("TRACK"))
                if (track->getStringAttribute ("name") == trackName)
                    return hasChild (*track, "CLIP", "name", "Built clip") && hasChild (*track, "FILTER", "type", "compressor");

        return false;
    };

    const juce::String library ("<MACROS>"
                                "<MACRO commandID=\"16384\" name=\"A build\" script=\"Fervaline.deselectAll ();"
                                " var t = Fervaline.insertTrack ('audio'); Fervaline.setName (t, 'Built');"
                                " Fervaline.deselectAll (); Fervaline.addObjectsToSelection (t);"
                                " Fervaline.setName (Fervaline.insertClip ('midi'), 'Built clip');"
                                " Fervaline.insertPlugin (t, 'Compressor/Limiter'); Fervaline.saveEdit ();\"/>"
                                "<MACRO commandID=\"16385\" name=\"B check\" script=\"var all = Fervaline.getEditElements ('track');"
                                " for (var i = 0; i < all.length; ++i) if (Fervaline.getName (all[i]) == 'Built') Fervaline.setName (all[i], 'Built again');"
                                " Fervaline.saveEdit ();\"/>"
                                "</MACROS>");

    // The profile outlives the first program's runner, which deletes a folder of its own.
    const auto scratch = juce::File::createTempFile ("macrobuild");
    const auto appData = scratch.getChildFile ("appdata");
    const auto editFile = fervaline_test::writeExampleProject (appData);
    const auto editID = fervaline_test::getExampleEditID (editFile);
    ASSERT_TRUE (editID.isNotEmpty());
    ASSERT_TRUE (fervaline_test::writeProgramSetting (appData, "findExamples", "1"));
    ASSERT_TRUE (appData.getChildFile ("Fervaline 4/ScriptLibrary.xml").replaceWithText (library));
    struct Remover { juce::File f; ~Remover() { f.deleteRecursively(); } } remover { scratch };

    // Runs the program on the Edit and chooses the n-th user macro from the Run Script menu;
    // true once the Edit file holds what the macro saved.
    auto runMacro = [&] (int index, const char* shotName, const std::function<bool()>& saved)
    {
        fervaline_test::EndToEndRunner::Options options;
        options.ownDisplay = true;
        options.appDataFolder = appData;
        fervaline_test::EndToEndRunner run (options);

        // Each start opens the window on the Edit, as the layout names it.
        EXPECT_TRUE (fervaline_test::writeProgramSetting (appData, "windowLayout", "<WINDOWS><WINDOW bounds=\"100 100 1100 760\"><PROJECTS/>"
                                                          "<EDIT id=\"" + editID + "\"/></WINDOW></WINDOWS>"));

        if (! run.start().wasOk())
            return false;

        auto id = run.waitForWindow ("Fervaline");
        juce::Rectangle<int> window;

        if (id.isEmpty() || ! fervaline_test::pumpUntil ([&] { window = run.getWindowGeometry (id); return ! window.isEmpty(); }, 20000))
            return false;

        window = run.setWindowSize (id, 1200, 800);
        const auto emptyArea = window.getPosition() + juce::Point<int> (700, 300);
        const juce::String containerBackground ("(38,44,61)");
        const auto playButton = window.getPosition() + juce::Point<int> (1101, 645);
        auto editShown = [&] { auto p = run.readPixel (playButton); return p.isNotEmpty() && p != containerBackground; };
        auto key = [&] (const char* k)
        {
            return run.xdotool ({ "mousemove", juce::String (emptyArea.x), juce::String (emptyArea.y), "click", "1" })
                    && run.xdotool ({ "key", k });
        };

        EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return run.readPixel (playButton) == containerBackground; }, 10000));
        EXPECT_TRUE (fervaline_test::pumpUntil ([&] { key ("F3"); return fervaline_test::pumpUntil (editShown, 3000); }, 40000))
            << "F3 did not show the Edit: " << run.readLog();

        const auto runScriptButton = window.getPosition() + juce::Point<int> (365, 782);
        const auto besideButton = window.getPosition() + juce::Point<int> (450, 748);
        const auto panelColour = run.readPixel (besideButton);
        auto menuShown = [&] { auto p = run.readPixel (besideButton); return p.isNotEmpty() && p != panelColour; };
        EXPECT_TRUE (run.clickAt (runScriptButton));
        EXPECT_TRUE (fervaline_test::pumpUntil (menuShown, 10000)) << "Run Script showed no menu";

        // "User Macros" is the fourth entry; its macros follow in the library's order.
        juce::StringArray keys { "Down", "Down", "Down", "Down", "Right" };

        for (int i = 0; i < index; ++i)
            keys.add ("Down");

        keys.add ("Return");

        for (auto& k : keys)
            EXPECT_TRUE (run.xdotool ({ "key", k }));

        const bool ok = fervaline_test::pumpUntil (saved, 30000);
        run.takeScreenshot (shotName);
        EXPECT_EQ (run.quit(), 0) << run.getProgramOutput();
        auto errors = fervaline_test::getOwnErrorLines (run.readLog());
        EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
        return ok;
    };

    ASSERT_TRUE (runMacro (0, "macro-build-1", [&] { return built (editFile, "Built"); }))
        << editFile.loadFileAsString();
    ASSERT_FALSE (built (editFile, "Built again"));     // control: the second macro's work
    EXPECT_TRUE (runMacro (1, "macro-build-2-reopened", [&] { return built (editFile, "Built again"); }))
        << editFile.loadFileAsString();
}
