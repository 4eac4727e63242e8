#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"
#include "../support/ExampleProject.h"

namespace
{
    const juce::String projectsRow ("(38,44,61)");   // the scheme's container background

    /** Whether the Edit file says that the click track is on. */
    bool savedWithClickOn (const juce::File& editFile)
    {
        auto xml = juce::parseXML (editFile);

        if (xml == nullptr)
            return false;

        auto* click = xml->getChildByName ("CLICKTRACK");
        return click != nullptr && click->getBoolAttribute ("active");
    }
}

//==============================================================================
// The main road of the keys: an Edit opened from the command line; C turns the click on and
// ctrl + S saves it into the Edit's file; F2 shows the Settings tab; the Help menu names the keys
// of its commands.
TEST (KeysEndToEnd, CtrlSSavesTheEditAndF2ShowsTheSettingsOnJack)
{
    if (juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", {}).isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the test run's JACK server");

    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    fervaline_test::EndToEndRunner probe (options);     // only for its app-data folder
    auto editFile = fervaline_test::writeExampleProject (probe.getAppDataFolder());
    ASSERT_TRUE (editFile.existsAsFile());
    ASSERT_FALSE (savedWithClickOn (editFile));          // the control: not so before the keys

    options.appDataFolder = probe.getAppDataFolder();
    options.arguments = { editFile.getFullPathName() };
    fervaline_test::EndToEndRunner run (options);

    ASSERT_TRUE (run.start().wasOk());
    auto id = run.waitForWindow ("Fervaline");
    juce::Rectangle<int> window;
    ASSERT_TRUE (id.isNotEmpty() && fervaline_test::pumpUntil ([&] { window = run.getWindowGeometry (id); return ! window.isEmpty(); }, 20000))
        << run.getProgramOutput();

    auto at = [&] (juce::Point<int> p) { return window.getPosition() + p; };
    auto click = [&] (juce::Point<int> p)
    {
        auto q = at (p);
        return run.xdotool ({ "mousemove", juce::String (q.x), juce::String (q.y), "click", "1" });
    };

    // The Edit's tab comes up with its transport panel (bottom right) holding the play button.
    const auto playButton = juce::Point<int> (1101, 645);
    auto editShown = [&] { auto p = run.readPixel (at (playButton)); return p.isNotEmpty() && p != projectsRow; };
    ASSERT_TRUE (fervaline_test::pumpUntil (editShown, 30000)) << "the Edit did not open";
    run.takeScreenshot ("keys-1-edit");

    // The keyboard goes to the window once it is clicked (the empty end of the tab strip).
    ASSERT_TRUE (click ({ 900, 15 }));
    ASSERT_TRUE (run.xdotool ({ "key", "c" }));
    ASSERT_TRUE (run.xdotool ({ "key", "ctrl+s" }));
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return savedWithClickOn (editFile); }, 20000))
        << "ctrl + S did not save the Edit with its click on";

    // F2: the Settings tab takes the Edit's place.
    ASSERT_TRUE (run.xdotool ({ "key", "F2" }));
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return ! editShown(); }, 20000)) << "F2 did not leave the Edit tab";
    run.takeScreenshot ("keys-2-settings");

    EXPECT_EQ (run.quit(), 0) << run.getProgramOutput();

    auto errors = fervaline_test::getOwnErrorLines (run.readLog());
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
}
