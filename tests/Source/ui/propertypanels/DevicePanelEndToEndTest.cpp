#include "support/fervaline_JackTestServer.h"
#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"
#include "../support/ExampleProject.h"

namespace
{
    /** The note numbers of the MIDI clips on the saved Edit's first track, in file order. */
    juce::Array<int> notesOnFirstTrack (const juce::File& editFile)
    {
        juce::Array<int> notes;
        auto xml = juce::parseXML (editFile);
        auto* track = xml != nullptr ? xml->getChildByName ("TRACK") : nullptr;

        if (track == nullptr)
            return notes;

        for (auto* clip : track->getChildWithTagNameIterator ("CLIP"))
            if (clip->getStringAttribute ("type") == "midi")
                if (auto* sequence = clip->getChildByName ("MIDISEQUENCE"))
                    for (auto* note : sequence->getChildWithTagNameIterator ("NOTE"))
                        notes.add (note->getIntAttribute ("p", -1));

        return notes;
    }

    const juce::String inputName = "Panel keys";
}

//==============================================================================
// The first track of the example Edit records from a virtual MIDI input, armed. A click on the
// track's input block shows the input's panel; while the transport records, a click on the
// panel's on-screen keyboard at middle C plays into the input, and the saved Edit holds a new
// MIDI clip on the track with note 60.
TEST (DevicePanelEndToEnd, MiddleCOnTheSoftKeyboardOfATracksMidiInputIsRecorded)
{
    if (juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", {}).isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the test run's JACK server");

    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    fervaline_test::EndToEndRunner run (options);

    ASSERT_TRUE (fervaline_test::writeProgramSetting (run.getAppDataFolder(), "virtualmididevices", inputName));
    ASSERT_TRUE (fervaline_test::writeProgramSetting (run.getAppDataFolder(), "virtualmidiin_" + inputName,
                                                      "<SETTINGS enabled=\"1\" channel=\"1\" recEnabled=\"1\"/>"));

    juce::File editFile;
    const auto window = fervaline_test::startOnTheExampleProject (run, editFile, [] (const juce::File& f)
    {
        auto text = f.loadFileAsString();
        return f.replaceWithText (text.replace ("</EDIT>", "<DEVICESEX><INPUTDEVICE name=\"" + inputName
                                                             + "\" targetTrack=\"1234/a\" targetIndex=\"0\" armed=\"1\"/></DEVICESEX></EDIT>"));
    });
    ASSERT_FALSE (window.isEmpty());

    const auto failure = fervaline_test::openTheExampleEdit (run, window);
    ASSERT_TRUE (failure.isEmpty()) << failure;
    run.takeScreenshot ("devicepanel-1-opened");

    auto at = [&] (juce::Point<int> p) { return window.getPosition() + p; };
    auto click = [&] (juce::Point<int> p)
    {
        auto q = at (p);
        return run.xdotool ({ "mousemove", juce::String (q.x), juce::String (q.y), "click", "1" });
    };

    ASSERT_TRUE (notesOnFirstTrack (editFile).isEmpty()) << "the control: no MIDI on the track at first";

    // The first track's row, made tall by a double click on its name, shows its input block
    // (tall, the row's first clip reaches down past y 200; the control: a low row leaves it dark).
    auto rowIsTall = [&]
    {
        auto v = juce::StringArray::fromTokens (run.readPixel (at ({ 530, 200 })).removeCharacters ("()"), ",", {});
        return v.size() == 3 && v[0].getIntValue() > v[1].getIntValue() + 60;
    };

    ASSERT_FALSE (rowIsTall());
    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        auto q = at ({ 435, 99 });
        run.xdotool ({ "mousemove", juce::String (q.x), juce::String (q.y), "click", "--repeat", "2", "1" });
        return fervaline_test::pumpUntil (rowIsTall, 8000);
    }, 30000)) << "the row did not grow";
    run.takeScreenshot ("devicepanel-2-tall-row");

    // A click on the input block selects the input: the panel shows its keyboard at the bottom
    // (its keys white: the control is the dark panel the track's rows leave there).
    const juce::Point<int> inputBlock (452, 122), middleC (602, 768), saveButton (279, 666),
                           recordButton (1160, 646), playButton (1100, 646);

    auto keysShown = [&]
    {
        auto v = juce::StringArray::fromTokens (run.readPixel (at (middleC)).removeCharacters ("()"), ",", {});
        return v.size() == 3 && v[0].getIntValue() > 200 && v[1].getIntValue() > 200 && v[2].getIntValue() > 200;
    };

    ASSERT_FALSE (keysShown());
    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        click (inputBlock);
        return fervaline_test::pumpUntil (keysShown, 8000);
    }, 30000)) << "the input's panel did not show its keyboard";
    run.takeScreenshot ("devicepanel-3-input-panel");

    // The Save button's menu, its first item.
    auto pixelsOf = [&] (juce::Rectangle<int> area) { return run.readPixels (area + window.getPosition()); };
    auto save = [&]
    {
        const auto before = editFile.getLastModificationTime();
        const auto menuArea = pixelsOf ({ 240, 300, 300, 300 });
        const bool shown = fervaline_test::pumpUntil ([&]
        {
            click (saveButton);
            return fervaline_test::pumpUntil ([&] { return pixelsOf ({ 240, 300, 300, 300 }) != menuArea; }, 5000);
        }, 20000);

        if (! shown)
            return false;

        run.xdotool ({ "key", "Down" });
        run.xdotool ({ "key", "Return" });
        return fervaline_test::pumpUntil ([&] { return editFile.getLastModificationTime() != before; }, 10000);
    };

    // Recording, middle C held down for a moment on the panel's keyboard, then stopped.
    click (recordButton);
    fervaline_test::pumpFor (1000);
    auto key = at (middleC);
    run.xdotool ({ "mousemove", juce::String (key.x), juce::String (key.y), "mousedown", "1" });
    fervaline_test::pumpFor (600);      // how long the note sounds is what is recorded
    run.xdotool ({ "mouseup", "1" });
    fervaline_test::pumpFor (1000);
    run.takeScreenshot ("devicepanel-4-recording");
    click (playButton);

    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return save() && ! notesOnFirstTrack (editFile).isEmpty(); }, 30000))
        << "no MIDI clip on the first track";
    run.takeScreenshot ("devicepanel-5-recorded");
    EXPECT_EQ (notesOnFirstTrack (editFile), juce::Array<int> ({ 60 }));

    EXPECT_EQ (run.quit(), 0) << run.getProgramOutput();
    auto errors = fervaline_test::getOwnErrorLines (run.readLog());
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
}

//==============================================================================
// A JACK MIDI port of another program is a MIDI output here; its panel on the "MIDI Devices"
// page edits its program names ("Custom", the set a fresh profile starts with) in the "MIDI
// program names" dialog. A name given to program 1 of bank 1 is in the settings file on disk
// while the dialog is still open.
TEST (DevicePanelEndToEnd, AProgramNamedInTheProgramNameDialogIsOnDiskBeforeItCloses)
{
    if (juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", {}).isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the test run's JACK server");

    // A server of the test's own: other tests' MIDI ports would come and go in the list.
    fervaline_test::OwnJackServer ownServer ({}, false);
    ASSERT_TRUE (ownServer.started) << "no JACK server of the test's own";

    // With a window manager: one that met the dialog as an empty window kept it at 128 x 128.
    fervaline_test::EndToEndRunner::Options options;
    options.withWindowManager = true;
    fervaline_test::EndToEndRunner run (options);

    const auto stopFile = run.getAppDataFolder().getSiblingFile ("peer-stop-" + juce::String (juce::Random::getSystemRandom().nextInt (1000000)));
    fervaline_engine::JackMidiPortBackend lister ("FervalineProgramNamesE2E");
    fervaline_test::JackMidiPeer peer ("synth" + juce::String (juce::Random::getSystemRandom().nextInt (1000000)), 120.0, {},
                                       { "--until", stopFile.getFullPathName() });
    ASSERT_TRUE (peer.started);
    ASSERT_TRUE (peer.waitUntilListed (lister));
    ASSERT_TRUE (fervaline_test::writeProgramSetting (run.getAppDataFolder(), "hasEnabledMidiDefaultDevs", "1"));

    juce::File editFile;
    const auto window = fervaline_test::startOnTheExampleProject (run, editFile);
    ASSERT_FALSE (window.isEmpty());

    const auto settingsFile = run.getAppDataFolder().getChildFile ("Fervaline 4/CurrentUserSettings.fvlnsettings");
    auto savedName = [&]
    {
        if (! settingsFile.existsAsFile())
            return juce::String ("(no settings file)");

        int exitCode = -1;
        auto out = fervaline_test::runProgram ({ "xmllint", "--xpath",
                                                 "string(//SETTING[@name='MidiProgramManager']//ProgramSet[@name='Custom']"
                                                 "/bank[1]/program[@number='0']/@name)",
                                                 settingsFile.getFullPathName() }, exitCode);
        return exitCode == 0 ? out.trim() : "xmllint failed: " + out;
    };

    auto at = [&] (juce::Point<int> p) { return window.getPosition() + p; };
    auto click = [&] (juce::Point<int> p)
    {
        auto q = at (p);
        return run.xdotool ({ "mousemove", juce::String (q.x), juce::String (q.y), "click", "1" });
    };
    auto pixelsOf = [&] (juce::Rectangle<int> area) { return run.readPixels (area + window.getPosition()); };
    auto shot = [&] (const juce::String& name) { return " (screenshot " + run.takeScreenshot ("programnames-" + name).getFullPathName() + ")"; };

    // The Settings tab, its "MIDI Devices" page (the list's second row); the device list's first
    // row is the peer's "in", our output.
    const juce::Point<int> settingsButton (150, 15), midiPageRow (285, 86);
    const auto pageListArea = juce::Rectangle<int> (440, 40, 200, 40);
    const auto listBefore = pixelsOf (pageListArea);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        click (settingsButton);
        return fervaline_test::pumpUntil ([&] { return pixelsOf (pageListArea) != listBefore; }, 3000);
    }, 30000)) << "the Settings tab did not come forward" << shot ("no-settings");

    const auto outputName = juce::Rectangle<int> (445 + 87, 70 + 3, 200, 14);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        click (midiPageRow);
        return fervaline_test::pumpUntil ([&] { return fervaline_test::hasBrightPixel (pixelsOf (outputName)); }, 3000);
    }, 30000)) << "the MIDI page lists no output" << shot ("not-listed");

    // A click on the output's name shows its panel, whose "Edit" button opens the dialog.
    const auto editButton = juce::Point<int> (1051, 660);
    const auto buttonArea = juce::Rectangle<int> (20, 10).withCentre (editButton);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        click (outputName.getCentre());
        return fervaline_test::pumpUntil ([&] { return fervaline_test::hasBrightPixel (pixelsOf (buttonArea)); }, 3000);
    }, 30000)) << "the output's panel did not show" << shot ("no-panel");
    run.takeScreenshot ("programnames-1-panel");

    juce::String dialog;
    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        click (editButton);
        dialog = run.waitForWindow ("MIDI program names", 5000);
        return dialog.isNotEmpty();
    }, 30000)) << "no program-name dialog" << shot ("no-dialog") << run.describeProgramWindows();
    const auto box = run.waitForWindowGeometry (dialog);
    ASSERT_FALSE (box.isEmpty());
    run.takeScreenshot ("programnames-2-dialog");
    EXPECT_GE (box.getWidth(), 8 * 50) << "the dialog has the size of its grid: " << box.toString();
    EXPECT_GE (box.getHeight(), 15 * 24) << box.toString();

    EXPECT_NE (savedName(), "Warm Pad") << "the control: not named yet";

    // Program 1's name (the list's first row) edits on one click; Return stores it.
    const auto firstProgram = box.getPosition() + juce::Point<int> (200, 61);
    run.xdotool ({ "mousemove", juce::String (firstProgram.x), juce::String (firstProgram.y), "click", "1" });
    fervaline_test::pumpFor (500);
    run.xdotool ({ "key", "--delay", "100", "ctrl+a" });
    run.xdotool ({ "type", "--delay", "80", "Warm Pad" });
    run.xdotool ({ "key", "Return" });

    juce::String saved;
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { saved = savedName(); return saved == "Warm Pad"; }, 15000))
        << saved << shot ("not-saved");
    run.takeScreenshot ("programnames-3-named");
    EXPECT_TRUE (run.waitForWindow ("MIDI program names", 200).isNotEmpty()) << "written while the dialog is open";

    // Escape closes it as "Done" does.
    run.xdotool ({ "key", "--window", dialog, "Escape" });
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return run.waitForWindow ("MIDI program names", 200).isEmpty(); }, 10000));
    stopFile.create();
    EXPECT_EQ (run.quit(), 0) << run.getProgramOutput();
    stopFile.deleteFile();

    auto errors = fervaline_test::getOwnErrorLines (run.readLog());
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
}
