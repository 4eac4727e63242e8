#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"
#include "../support/ExampleProject.h"

namespace
{
    /** Whether a pixel text "(r,g,b)" is one of the glowing buttons or rows (the scheme's cyan). */
    bool isGlow (const juce::String& pixel)
    {
        auto parts = juce::StringArray::fromTokens (pixel.removeCharacters ("()"), ",", {});
        const int r = parts[0].getIntValue(), g = parts[1].getIntValue(), b = parts[2].getIntValue();
        return g - r > 40 && b - r > 40;
    }

    /** The user settings document the program wrote into its app-data folder. */
    std::unique_ptr<juce::XmlElement> readUserSettings (const juce::File& appData)
    {
        for (auto& f : appData.findChildFiles (juce::File::findFiles, true, "CurrentUserSettings.fvlnsettings"))
            if (auto xml = juce::parseXML (f))
                return xml;

        return {};
    }
}

//==============================================================================
// On the keys page the user gives "Save the current edit" a second key (shift + F7, pressed into
// the key entry window) and drags the command into the custom script menu tree; in the Edit tab
// that key then saves the Edit, which it did not do before. The key and the tree are in the
// user settings the program leaves.
TEST (KeysPageEndToEnd, AKeyAddedOnTheKeysPageRunsItsCommandInTheEditTab)
{
    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    fervaline_test::EndToEndRunner run (options);

    const auto editFile = fervaline_test::writeExampleProject (run.getAppDataFolder());
    const auto editID = fervaline_test::getExampleEditID (editFile);
    ASSERT_TRUE (editID.isNotEmpty());
    ASSERT_TRUE (fervaline_test::writeProgramSetting (run.getAppDataFolder(), "findExamples", "1"));
    ASSERT_TRUE (fervaline_test::writeProgramSetting (run.getAppDataFolder(), "windowLayout", "<WINDOWS><WINDOW bounds=\"100 100 1100 760\"><PROJECTS/><SETTINGS/>"
                                                                       "<EDIT id=\"" + editID + "\"/></WINDOW></WINDOWS>"));
    ASSERT_TRUE (run.start().wasOk());

    // Places measured in a window of 1200 x 800.
    const auto window = run.waitForSizedMainWindow (1200, 800);
    ASSERT_FALSE (window.isEmpty()) << "no window of 1200 x 800: " << run.getProgramOutput();
    auto at = [&] (juce::Point<int> p) { return window.getPosition() + p; };
    auto click = [&] (juce::Point<int> p) { return run.clickAt (at (p)); };

    const juce::Point<int> emptyArea (700, 300), settingsTab (147, 16), keysRow (300, 175), resetButton (500, 775),
                           addKeyToSave (1158, 152), saveRow (540, 152), showTreeButton (1125, 775), treeRoot (1002, 84),
                           keyEntryOK (132, 113);

    auto key = [&] (const char* k)
    {
        return click (emptyArea) && run.xdotool ({ "key", k });
    };

    auto savedSince = [&] (juce::Time t, int timeoutMs)
    {
        return fervaline_test::pumpUntil ([&] { return editFile.getLastModificationTime() > t; }, timeoutMs);
    };

    // F3 shows the Edit (again until it shows: a loaded server may drop a key).
    const juce::String containerBackground ("(38,44,61)");
    const auto playButton = at ({ 1101, 645 });
    auto editShown = [&] { auto p = run.readPixel (playButton); return p.isNotEmpty() && p != containerBackground; };
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { key ("F3"); return fervaline_test::pumpUntil (editShown, 3000); }, 40000))
        << "F3 did not show the Edit: " << run.readLog();

    // Control: shift + F7 does nothing yet.
    auto before = juce::Time::getCurrentTime() - juce::RelativeTime::seconds (1);
    ASSERT_TRUE (key ("shift+F7"));
    EXPECT_FALSE (savedSince (before, 3000)) << "shift + F7 saved before it was given to the command";

    // Settings, "Keyboard Shortcuts".
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { click (settingsTab); click (keysRow); return isGlow (run.readPixel (at (resetButton))); }, 30000))
        << "the keys page did not show";
    run.takeScreenshot ("keys-page-1-shown");

    // The add button of "Save the current edit", then the key and OK in the entry window.
    juce::String entryWindow;
    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        click (addKeyToSave);
        entryWindow = run.waitForWindow ("New key-mapping", 3000);
        return entryWindow.isNotEmpty();
    }, 30000)) << "no key entry window";

    const auto entry = run.waitForWindowGeometry (entryWindow);
    ASSERT_FALSE (entry.isEmpty());
    ASSERT_TRUE (run.xdotool ({ "key", "shift+F7" }));
    run.takeScreenshot ("keys-page-2-key-entry");
    ASSERT_TRUE (run.clickAt (entry.getPosition() + keyEntryOK));

    // The custom script menu tree (its toggle lit instead of glowing), and the command dragged
    // onto its root.
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return run.waitForWindow ("New key-mapping", 100).isEmpty(); }, 10000));
    ASSERT_TRUE (isGlow (run.readPixel (at (showTreeButton))));
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { click (showTreeButton); return fervaline_test::pumpUntil ([&] { return ! isGlow (run.readPixel (at (showTreeButton))); }, 2000); }, 20000))
        << "the tree editor did not show";
    run.takeScreenshot ("keys-page-3-tree-shown");
    auto p0 = at (saveRow), p1 = at (treeRoot);
    ASSERT_TRUE (run.xdotool ({ "mousemove", juce::String (p0.x), juce::String (p0.y), "mousedown", "1" }));

    for (int step = 1; step <= 8; ++step)
    {
        auto p = p0 + (p1 - p0) * step / 8;
        run.xdotool ({ "mousemove", juce::String (p.x), juce::String (p.y) });
        fervaline_test::pumpFor (100);
    }

    ASSERT_TRUE (run.xdotool ({ "mouseup", "1" }));
    fervaline_test::pumpFor (500);
    run.takeScreenshot ("keys-page-4-dropped");

    // Back in the Edit, the new key saves it.
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { key ("F3"); return fervaline_test::pumpUntil (editShown, 3000); }, 40000));
    before = juce::Time::getCurrentTime() - juce::RelativeTime::seconds (1);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { key ("shift+F7"); return savedSince (before, 3000); }, 30000))
        << "shift + F7 did not save the Edit";

    EXPECT_EQ (run.quit(), 0) << run.getProgramOutput();

    auto settings = readUserSettings (run.getAppDataFolder());
    ASSERT_NE (settings, nullptr);
    auto text = settings->toString();
    EXPECT_TRUE (text.contains ("key=\"shift + F7\"")) << "the key change was not stored";
    EXPECT_TRUE (text.contains ("<MACRO commandID=\"" + juce::String ((int) 0xd487bbe3) + "\"")) << "the tree entry was not stored";

    // Without the test run's JACK server the program has no sound device, and says so.
    juce::StringArray errors;

    for (auto& line : fervaline_test::getOwnErrorLines (run.readLog()))
        if (! line.contains ("no audio device"))
            errors.add (line);

    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
}
