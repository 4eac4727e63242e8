#include "support/fervaline_TestSupport.h"
#include "../../support/EndToEndRunner.h"
#include "../../support/ExampleProject.h"

namespace
{
    juce::StringArray selectorMasterPluginsOf (const juce::File& editFile)
    {
        juce::StringArray types;

        if (auto xml = juce::parseXML (editFile))
            if (auto* master = xml->getChildByName ("MASTERFILTERS"))
                for (auto* filter : master->getChildWithTagNameIterator ("FILTER"))
                    types.add (filter->getStringAttribute ("type"));

        return types;
    }
}

//==============================================================================
// The selector in the real program: a script of the user's library shows it from the Run Script
// menu, over the tracks; Escape closes it; shown again, typing "rev" over it leaves the Reverb
// tile, and dragging that onto the master chain hides the selector and puts a reverb on the
// master chain, which the saved Edit holds.
TEST (PluginSelectorEndToEnd, DraggingATileOntoTheMasterChainAddsThatPlugin)
{
    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    fervaline_test::EndToEndRunner run (options);

    juce::File editFile;
    const auto window = fervaline_test::startOnTheExampleProject (run, editFile, [&] (const juce::File&)
    {
        return run.getAppDataFolder().getChildFile ("Fervaline 4/ScriptLibrary.xml")
                  .replaceWithText ("<MACROS><MACRO commandID=\"16384\" name=\"Selector\""
                                    " script=\"Fervaline.showPluginSelector (true);\"/></MACROS>");
    });
    ASSERT_FALSE (window.isEmpty());

    const auto failure = fervaline_test::openTheExampleEdit (run, window);
    ASSERT_TRUE (failure.isEmpty()) << failure;

    auto at = [&] (juce::Point<int> p) { return window.getPosition() + p; };
    auto pixelsOf = [&] (juce::Rectangle<int> area) { return run.readPixels (area + window.getPosition()); };

    const juce::Point<int> masterChain (1086, 693), saveButton (279, 666), runScriptButton (365, 782);
    const juce::Rectangle<int> chainArea (1016, 680, 140, 30), trackArea (600, 250, 60, 60);

    auto save = [&]
    {
        const auto before = editFile.getLastModificationTime();
        const auto shown = pixelsOf ({ 240, 300, 300, 300 });
        run.clickAt (at (saveButton));
        fervaline_test::pumpUntil ([&] { return pixelsOf ({ 240, 300, 300, 300 }) != shown; }, 20000);
        run.xdotool ({ "key", "Down" });
        run.xdotool ({ "key", "Return" });
        return fervaline_test::pumpUntil ([&] { return editFile.getLastModificationTime() != before; }, 10000);
    };

    ASSERT_TRUE (selectorMasterPluginsOf (editFile).isEmpty()) << "the control: no master plug-in at first";

    // Run Script: the fourth entry, "User Macros", holds the library's script.
    const auto tracksBefore = pixelsOf (trackArea);
    auto showSelector = [&]
    {
        return fervaline_test::pumpUntil ([&]
        {
            const auto beside = run.readPixel (at ({ 450, 748 }));
            run.clickAt (at (runScriptButton));

            if (! fervaline_test::pumpUntil ([&] { return run.readPixel (at ({ 450, 748 })) != beside; }, 8000))
                return false;

            for (auto* k : { "Down", "Down", "Down", "Down", "Right", "Return" })
                run.xdotool ({ "key", k });

            return fervaline_test::pumpUntil ([&] { return pixelsOf (trackArea) != tracksBefore; }, 8000);
        }, 40000);
    };

    // The selector covers the track area from x 421 down from y 28; its list of 775 pixels holds
    // three tiles of 255 (the default size 200) per row of 200 under the 40-pixel top strip.
    const auto firstTile = at ({ 421 + 255 / 2, 28 + 40 + 100 });
    const auto secondTile = firstTile + juce::Point<int> (255, 0);

    // Escape in its search box closes it.
    ASSERT_TRUE (showSelector()) << "the selector did not show";
    run.takeScreenshot ("selector-1-shown");
    const auto shown = pixelsOf (trackArea);   // a hover may change the tracks: hidden is "not this"
    run.clickAt (firstTile);
    run.xdotool ({ "type", "x" });
    run.xdotool ({ "key", "Escape" });
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return pixelsOf (trackArea) != shown; }, 10000))
        << "Escape left the selector open";

    // A letter typed over the list starts a search, the box takes the rest: "rev" leaves Reverb
    // alone in the first place (the built-ins, first otherwise, put Level Meter second).
    ASSERT_TRUE (showSelector()) << "the selector did not show again";
    const auto secondBefore = pixelsOf ({ secondTile.x - window.getX() - 60, secondTile.y - window.getY() - 60, 120, 120 });
    run.clickAt (firstTile);
    run.xdotool ({ "type", "rev" });
    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        return pixelsOf ({ secondTile.x - window.getX() - 60, secondTile.y - window.getY() - 60, 120, 120 }) != secondBefore;
    }, 10000)) << "the search changed nothing";
    run.takeScreenshot ("selector-2-searched");
    const auto shownAgain = pixelsOf (trackArea);
    const auto reverbTile = firstTile;

    const auto chainBefore = pixelsOf (chainArea);
    run.xdotool ({ "mousemove", juce::String (reverbTile.x), juce::String (reverbTile.y) });
    run.xdotool ({ "mousedown", "1" });

    for (int step = 1; step <= 10; ++step)
    {
        const auto p = reverbTile + (at (masterChain) - reverbTile) * step / 10;
        run.xdotool ({ "mousemove", juce::String (p.x), juce::String (p.y) });
    }

    run.takeScreenshot ("selector-3-dragging");
    run.xdotool ({ "mouseup", "1" });

    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return pixelsOf (chainArea) != chainBefore; }, 10000))
        << "no block came into the master chain";
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return pixelsOf (trackArea) != shownAgain; }, 10000))
        << "the selector stayed over the tracks";
    run.takeScreenshot ("selector-4-dropped");

    ASSERT_TRUE (save());
    EXPECT_EQ (selectorMasterPluginsOf (editFile), juce::StringArray ({ "reverb" }));
    EXPECT_EQ (run.quit(), 0);
}
