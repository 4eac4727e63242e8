#include "support/fervaline_KillIfRunning.h"
#include "support/fervaline_TestSupport.h"
#include "support/fervaline_JackTestServer.h"
#include "../ui/support/EndToEndRunner.h"
#include "../ui/support/ExampleProject.h"

namespace
{
    /** The master volume (a fader position) a saved Edit file holds; -1 when it has none. */
    double readSavedMasterVolume (const juce::File& editFile)
    {
        if (auto xml = juce::parseXML (editFile))
            if (auto* master = xml->getChildByName ("MASTERVOLUME"))
                if (auto* filter = master->getChildByName ("FILTER"))
                    return filter->getDoubleAttribute ("volume", -1.0);

        return -1.0;
    }

    /** The user's settings with one custom surface: CC 7 on channel 1 drives the master volume. */
    juce::String customSurfaceSettings()
    {
        return "<USERSETTINGS><SETTING name=\"customMidiControllers\"><MIDICUSTOMCONTROLSURFACES>"
               "<MIDICUSTOMCONTROLSURFACE name=\"Knobs\" eatsMidi=\"0\" channels=\"8\" parameters=\"18\">"
               "<MAPPING id=\"65543\" channel=\"1\" function=\"8\" note=\"-1\"/>"
               "</MIDICUSTOMCONTROLSURFACE></MIDICUSTOMCONTROLSURFACES></SETTING></USERSETTINGS>";
    }
}

//==============================================================================
// A user's MIDI controller, saved as a custom surface on its JACK port, moves the master volume
// of the Edit the program shows; Ctrl+S saves the level, and the surface is still in the user's
// settings when the program has quit.
TEST (CustomSurfaceEndToEnd, ASavedSurfaceOnAJackPortMovesTheShownEditsMasterVolume)
{
    if (juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", {}).isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the test run's JACK server");

    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    fervaline_test::EndToEndRunner run (options);

    // The controller: CC 7 = 100 on channel 1 twice a second for as long as the run may take
    // (the program connects at start-up and follows the Edit only once its tab shows).
    juce::StringArray args { "--at" };

    for (int i = 0; i < 100; ++i)
        args.add (juce::String (1.0 + i * 0.5, 1) + ":b00764");

    fervaline_engine::JackMidiPortBackend lister ("FervalineSurfaceE2E");
    fervaline_test::JackMidiPeer peer ("knobs" + juce::String (juce::Random::getSystemRandom().nextInt (1000000)), 55.0, {}, args);
    ASSERT_TRUE (peer.started);
    ASSERT_TRUE (peer.waitUntilListed (lister));
    const auto port = peer.name + ":out";

    const auto editFile = fervaline_test::writeExampleProject (run.getAppDataFolder());
    const auto editID = fervaline_test::getExampleEditID (editFile);
    ASSERT_TRUE (editID.isNotEmpty());
    EXPECT_GT (std::abs (readSavedMasterVolume (editFile) - 100.0 / 127.0), 1.0e-3) << "the check could not fail";

    auto folder = run.getAppDataFolder();
    ASSERT_TRUE (fervaline_test::writeProgramSetting (folder, "findExamples", "1"));
    ASSERT_TRUE (fervaline_test::writeProgramSetting (folder, "windowLayout", "<WINDOWS><WINDOW bounds=\"100 100 1100 760\"><PROJECTS/>"
                                                                              "<EDIT id=\"" + editID + "\"/></WINDOW></WINDOWS>"));
    ASSERT_TRUE (fervaline_test::writeProgramSetting (folder, "midiin_" + port, "<SETTINGS enabled=\"1\"/>"));
    ASSERT_TRUE (fervaline_test::writeProgramSetting (folder, "externControlIn_Knobs", port));
    ASSERT_TRUE (folder.getChildFile ("Fervaline 4/CurrentUserSettings.fvlnsettings").replaceWithText (customSurfaceSettings()));

    ASSERT_TRUE (run.start().wasOk());
    auto id = run.waitForWindow ("Fervaline");
    juce::Rectangle<int> window;
    ASSERT_TRUE (id.isNotEmpty() && fervaline_test::pumpUntil ([&] { window = run.getWindowGeometry (id); return ! window.isEmpty(); }, 20000))
        << run.getProgramOutput();
    window = run.setWindowSize (id, 1200, 800);

    const auto emptyArea = window.getPosition() + juce::Point<int> (700, 300);
    auto key = [&] (const char* k)
    {
        return run.xdotool ({ "mousemove", juce::String (emptyArea.x), juce::String (emptyArea.y), "click", "1" })
                && run.xdotool ({ "key", k });
    };

    // F3 shows the Edit tab; the surfaces follow the Edit it shows.
    const juce::String containerBackground ("(38,44,61)");
    const auto playButton = window.getPosition() + juce::Point<int> (1101, 645);
    auto editShown = [&] { auto p = run.readPixel (playButton); return p.isNotEmpty() && p != containerBackground; };
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { key ("F3"); return fervaline_test::pumpUntil (editShown, 3000); }, 40000))
        << "F3 did not show the Edit: " << run.readLog();
    run.takeScreenshot ("custom-surface-edit");

    // Saved until the file holds the controller's level (the first saves may come before it).
    double saved = -1.0;
    auto moved = fervaline_test::pumpUntil ([&]
    {
        key ("ctrl+s");
        fervaline_test::pumpFor (500);      // fixed: the save's time on disk
        saved = readSavedMasterVolume (editFile);
        return std::abs (saved - 100.0 / 127.0) < 1.0e-3;
    }, 40000);

    EXPECT_TRUE (moved) << "saved master volume " << saved << "\n" << run.readLog();
    EXPECT_EQ (run.quit(), 0) << run.getProgramOutput();
    fervaline_test::killIfRunning (peer.process);

    // The program's own save of its settings keeps the surface, its row and its port.
    auto settings = juce::parseXML (folder.getChildFile ("Fervaline 4/CurrentUserSettings.fvlnsettings"));
    ASSERT_NE (settings, nullptr);
    EXPECT_TRUE (settings->toString().contains ("<MAPPING id=\"65543\" channel=\"1\" function=\"8\" note=\"-1\"/>"));

    auto errors = fervaline_test::getOwnErrorLines (run.readLog());
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
}
