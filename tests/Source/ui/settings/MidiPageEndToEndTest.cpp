#include "support/fervaline_JackTestServer.h"
#include "support/fervaline_KillIfRunning.h"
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
                        notes.addIfNotAlreadyThere (note->getIntAttribute ("p", -1));

        return notes;
    }

    /** The "(r,g,b)" texts of EndToEndRunner's pixels as colours. */
    juce::Array<juce::Colour> toColours (const juce::StringArray& pixels)
    {
        juce::Array<juce::Colour> colours;

        for (auto& p : pixels)
        {
            auto v = juce::StringArray::fromTokens (p.removeCharacters ("()"), ",", {});

            if (v.size() == 3)
                colours.add (juce::Colour ((juce::uint8) v[0].getIntValue(), (juce::uint8) v[1].getIntValue(), (juce::uint8) v[2].getIntValue()));
        }

        return colours;
    }

    /** Some pixel is clearly of that hue: the enabled tick green, the disabled cross red. */
    bool hasPixelOfHue (const juce::StringArray& pixels, bool green)
    {
        for (auto c : toColours (pixels))
        {
            const int r = c.getRed(), g = c.getGreen();

            if (green ? (g > r + 60) : (r > g + 60))
                return true;
        }

        return false;
    }
}

//==============================================================================
// A JACK MIDI port that comes with another program is listed on the "MIDI Devices" page,
// switched off. A click on its enable area switches it on; a note played into it while the
// Edit records lands on the track its input is armed on, and the saved Edit holds it.
TEST (MidiPageEndToEnd, AJackMidiPortIsListedEnabledThereAndItsNoteRecordedOnTheArmedTrack)
{
    if (juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", {}).isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the test run's JACK server");

    // A server of the test's own: on the shared one other tests' programs bring MIDI ports of
    // their own, which would come and go in the list.
    fervaline_test::OwnJackServer ownServer ({}, false);
    ASSERT_TRUE (ownServer.started) << "no JACK server of the test's own";

    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    fervaline_test::EndToEndRunner run (options);

    // The peer plays middle C (on and off) every tenth of a second once the program listens.
    const auto stopFile = run.getAppDataFolder().getSiblingFile ("peer-stop-" + juce::String (juce::Random::getSystemRandom().nextInt (1000000)));
    fervaline_engine::JackMidiPortBackend lister ("FervalineMidiPageE2E");
    fervaline_test::JackMidiPeer peer ("keys" + juce::String (juce::Random::getSystemRandom().nextInt (1000000)), 120.0,
                                       { "903c64", "803c00" }, { "--resend-until", stopFile.getFullPathName() });
    ASSERT_TRUE (peer.started);
    ASSERT_TRUE (peer.waitUntilListed (lister));
    const auto port = peer.name + ":out";

    // The input is armed on the first track, and no first-run default switches any port on.
    const auto folder = run.getAppDataFolder();
    ASSERT_TRUE (fervaline_test::writeProgramSetting (folder, "hasEnabledMidiDefaultDevs", "1"));

    juce::File editFile;
    const auto window = fervaline_test::startOnTheExampleProject (run, editFile, [&] (const juce::File& f)
    {
        auto text = f.loadFileAsString();
        return f.replaceWithText (text.replace ("</EDIT>", "<DEVICESEX><INPUTDEVICE name=\"" + port
                                                             + "\" targetTrack=\"1234/a\" targetIndex=\"0\" armed=\"1\"/></DEVICESEX></EDIT>"));
    });
    ASSERT_FALSE (window.isEmpty());

    const auto failure = fervaline_test::openTheExampleEdit (run, window);
    ASSERT_TRUE (failure.isEmpty()) << failure;
    run.takeScreenshot ("midipage-0-edit");
    EXPECT_FALSE (run.readLog().contains ("opening MIDI in device: " + port)) << "the control: the port starts switched off";

    auto at = [&] (juce::Point<int> p) { return window.getPosition() + p; };
    auto click = [&] (juce::Point<int> p)
    {
        auto q = at (p);
        return run.xdotool ({ "mousemove", juce::String (q.x), juce::String (q.y), "click", "1" });
    };
    auto pixelsOf = [&] (juce::Rectangle<int> area) { return run.readPixels (area + window.getPosition()); };

    // The Settings tab (beside the set-up guide's column), then its "MIDI Devices" page (the
    // list's second row).
    const juce::Point<int> settingsButton (150, 15), midiPageRow (285, 86);
    const auto pageListArea = juce::Rectangle<int> (440, 40, 200, 40);
    const auto listBefore = pixelsOf (pageListArea);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        click (settingsButton);
        return fervaline_test::pumpUntil ([&] { return pixelsOf (pageListArea) != listBefore; }, 3000);
    }, 30000)) << "the Settings tab did not come forward";
    run.takeScreenshot ("midipage-0-settings");

    // The page starts at x 433, y 34; its device list's rows at x 445, y 70, 20 high: outputs
    // first (the peer's "in"), then the inputs: the peer's "out" is the second.
    const int firstRowY = 70, rowHeight = 20, peerRow = 1;
    const auto enableArea = juce::Rectangle<int> (445 + 4, firstRowY + peerRow * rowHeight + 3, 24, 14);
    const auto nameArea = juce::Rectangle<int> (445 + 87, firstRowY + peerRow * rowHeight + 3, 200, 14);

    const bool listed = fervaline_test::pumpUntil ([&]
    {
        click (midiPageRow);
        return fervaline_test::pumpUntil ([&] { return fervaline_test::hasBrightPixel (pixelsOf (nameArea)); }, 3000);
    }, 30000);
    run.takeScreenshot ("midipage-1-listed");
    ASSERT_TRUE (listed) << "the MIDI page shows no row for the peer's port";

    EXPECT_TRUE (hasPixelOfHue (pixelsOf (enableArea), false)) << "listed switched off (a red cross)";
    EXPECT_FALSE (hasPixelOfHue (pixelsOf (enableArea), true));

    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        click (enableArea.getCentre());
        return fervaline_test::pumpUntil ([&] { return hasPixelOfHue (pixelsOf (enableArea), true); }, 3000);
    }, 30000)) << "the click did not switch the port on";
    run.takeScreenshot ("midipage-2-enabled");
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return run.readLog().contains ("opening MIDI in device: " + port); }, 10000));

    // Back to the Edit (F3), recording for a while, stopped, saved with Ctrl+S.
    const auto emptyArea = juce::Point<int> (700, 300);
    auto key = [&] (const char* k) { return click (emptyArea) && run.xdotool ({ "key", k }); };
    const juce::Point<int> recordButton (1160, 646), playButton (1100, 646);
    const juce::String containerBackground ("(38,44,61)");
    auto editShown = [&] { auto p = run.readPixel (at (playButton)); return p.isNotEmpty() && p != containerBackground; };
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { key ("F3"); return fervaline_test::pumpUntil (editShown, 3000); }, 40000))
        << "F3 did not show the Edit";

    // The transport's time display moves while it records and stands still once it stopped.
    ASSERT_TRUE (notesOnFirstTrack (editFile).isEmpty()) << "the control: no MIDI on the track at first";
    const auto timeDisplay = juce::Rectangle<int> (1120, 620, 70, 14);
    const auto stoppedTime = pixelsOf (timeDisplay);
    click (recordButton);
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return pixelsOf (timeDisplay) != stoppedTime; }, 20000)) << "the recording did not start";
    fervaline_test::pumpFor (2000);         // how long the peer plays into the recording
    run.takeScreenshot ("midipage-3-recording");
    click (playButton);
    EXPECT_TRUE (fervaline_test::pumpUntil ([&]
    {
        const auto shown = pixelsOf (timeDisplay);
        fervaline_test::pumpFor (1000);     // a running display moves its ticks in far less
        return pixelsOf (timeDisplay) == shown;
    }, 20000)) << "the recording did not stop";
    stopFile.create();

    // Each Ctrl+S waits for its save to reach the disk: one given meanwhile finds the save's
    // script still running.
    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        const auto before = editFile.getLastModificationTime();
        key ("ctrl+s");
        fervaline_test::pumpUntil ([&] { return editFile.getLastModificationTime() != before; }, 10000);
        return ! notesOnFirstTrack (editFile).isEmpty();
    }, 40000)) << "no MIDI clip on the first track\n" << editFile.loadFileAsString().fromFirstOccurrenceOf ("<DEVICESEX", true, false)
                << "\n" << run.readLog();
    run.takeScreenshot ("midipage-4-recorded");
    EXPECT_EQ (notesOnFirstTrack (editFile), juce::Array<int> ({ 60 }));

    EXPECT_EQ (run.quit(), 0) << run.getProgramOutput();
    fervaline_test::killIfRunning (peer.process);
    stopFile.deleteFile();

    auto errors = fervaline_test::getOwnErrorLines (run.readLog());
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
}
