#include "support/fervaline_TestSupport.h"
#include "../../support/EndToEndRunner.h"
#include "../../support/ExampleProject.h"

namespace
{
    juce::StringArray masterPluginsOf (const juce::File& editFile)
    {
        juce::StringArray types;

        if (auto xml = juce::parseXML (editFile))
            if (auto* master = xml->getChildByName ("MASTERFILTERS"))
                for (auto* filter : master->getChildWithTagNameIterator ("FILTER"))
                    types.add (filter->getStringAttribute ("type"));

        return types;
    }

    /** The user's settings file with the chooser set to its tree pop-up. */
    bool writeTreeChooserSetting (const juce::File& appDataRoot)
    {
        return appDataRoot.getChildFile ("Fervaline 4").getChildFile ("CurrentUserSettings.fvlnsettings")
                   .replaceWithText (R"(<?xml version="1.0" encoding="UTF-8"?>)" "\n"
                                     R"(<USERSETTINGS><SETTING name="filterSelection"><STRING value="1"/></SETTING></USERSETTINGS>)");
    }
}

//==============================================================================
// The chooser's tree pop-up in the real program: the master chain's "Add new plugin" opens the
// "Plugins" window with the built-ins open; a click on "Reverb" puts a reverb on the master
// chain; opened again, a click outside it closes it and adds nothing.
TEST (PluginChooserEndToEnd, TheTreePopupAddsTheClickedTypeAndAClickOutsideAddsNothing)
{
    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    fervaline_test::EndToEndRunner run (options);

    juce::File editFile;
    const auto window = fervaline_test::startOnTheExampleProject (run, editFile, [&] (const juce::File&)
    {
        return writeTreeChooserSetting (run.getAppDataFolder());
    });
    ASSERT_FALSE (window.isEmpty());

    const auto failure = fervaline_test::openTheExampleEdit (run, window);
    ASSERT_TRUE (failure.isEmpty()) << failure;

    auto at = [&] (juce::Point<int> p) { return window.getPosition() + p; };
    auto clickAt = [&] (juce::Point<int> q, int button = 1)
    {
        return run.xdotool ({ "mousemove", juce::String (q.x), juce::String (q.y), "click", juce::String (button) });
    };

    // The master chain in the transport panel, and the menu grid's Save button (1200 x 800).
    // Once the chain holds a block in its middle, its empty part is right of it.
    const juce::Point<int> masterChain (1086, 693), besideTheBlock (1140, 693), saveButton (279, 666);
    const juce::Rectangle<int> chainArea (1016, 680, 140, 30), menuArea (800, 450, 400, 250);
    auto pixelsOf = [&] (juce::Rectangle<int> area) { return run.readPixels (area + window.getPosition()); };

    auto save = [&]
    {
        const auto before = editFile.getLastModificationTime();
        const auto shown = pixelsOf ({ 240, 300, 300, 300 });
        clickAt (at (saveButton));
        fervaline_test::pumpUntil ([&] { return pixelsOf ({ 240, 300, 300, 300 }) != shown; }, 20000);
        run.xdotool ({ "key", "Down" });
        run.xdotool ({ "key", "Return" });
        return fervaline_test::pumpUntil ([&] { return editFile.getLastModificationTime() != before; }, 10000);
    };

    // Right-click, "Add new plugin": the tree pop-up, given the focus as a window manager would.
    auto openPopup = [&] (juce::Point<int> chainPoint)
    {
        juce::String popup;
        fervaline_test::pumpUntil ([&]
        {
            const auto menuBefore = pixelsOf (menuArea);
            clickAt (at (chainPoint), 3);

            if (! fervaline_test::pumpUntil ([&] { return pixelsOf (menuArea) != menuBefore; }, 8000))
                return false;

            run.xdotool ({ "key", "Down" });
            run.xdotool ({ "key", "Return" });
            popup = run.waitForWindow ("Plugins", 5000);
            return popup.isNotEmpty();
        }, 30000);

        if (popup.isNotEmpty())
            run.xdotool ({ "windowfocus", popup });

        return popup;
    };

    ASSERT_TRUE (masterPluginsOf (editFile).isEmpty()) << "the control: no master plug-in at first";

    auto popup = openPopup (masterChain);
    ASSERT_TRUE (popup.isNotEmpty()) << "the tree pop-up did not open";
    const auto bounds = run.waitForWindowGeometry (popup);
    ASSERT_FALSE (bounds.isEmpty());
    run.takeScreenshot ("chooser-1-tree");

    // Rows of 18 pixels from 3 down: the built-ins' folder, then Volume, Level, Equaliser, Reverb.
    const auto chainBefore = pixelsOf (chainArea);
    clickAt (bounds.getPosition() + juce::Point<int> (90, 3 + 4 * 18 + 9));
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return pixelsOf (chainArea) != chainBefore; }, 10000))
        << "no block came into the master chain";
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return run.getWindowGeometry (popup).isEmpty(); }, 10000));
    ASSERT_TRUE (save());
    EXPECT_EQ (masterPluginsOf (editFile), juce::StringArray ({ "reverb" }));

    popup = openPopup (besideTheBlock);
    ASSERT_TRUE (popup.isNotEmpty()) << "the tree pop-up did not open a second time";
    const auto second = run.waitForWindowGeometry (popup);
    ASSERT_FALSE (second.isEmpty());
    // Outside: the empty lanes below the tracks when the pop-up stands to their right (the strip
    // left of them holds the first-run panel, whose rows a click would run).
    clickAt ({ second.getX() > window.getX() + 600 ? window.getX() + 500 : second.getRight() + 100, window.getY() + 300 });
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return run.getWindowGeometry (popup).isEmpty(); }, 10000))
        << "a click outside left the pop-up open";
    run.takeScreenshot ("chooser-2-closed");
    ASSERT_TRUE (save());
    EXPECT_EQ (masterPluginsOf (editFile), juce::StringArray ({ "reverb" }));

    EXPECT_EQ (run.quit(), 0);
}
