#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"
#include "../support/ExampleProject.h"
#include "fervaline_engine/plugins/vst/fervaline_TestPluginBundles.h"
#include <fervaline_engine/plugins/fervaline_FilterManager.h>

//==============================================================================
// A hosted plug-in in the real program: with "FvTest Gain" in the known list, the master
// chain's menu offers it after the built-ins; chosen, its block comes into the chain selected,
// and the plug-in's editor is in a window of its own after a click on the block (the panel the
// selected block shows already asks for it).
TEST (PluginWindowEndToEnd, AKnownPluginAddedToTheMasterChainOpensItsEditorOnAClick)
{
    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    fervaline_test::EndToEndRunner run (options);

    juce::KnownPluginList known;
    known.addType (fervaline_test::TestPluginBundles::describe (fervaline_test::TestPluginBundles::gain()));
    ASSERT_EQ (known.getNumTypes(), 1);
    const auto knownText = known.createXml()->toString (juce::XmlElement::TextFormat().singleLine());

    juce::File editFile;
    const auto window = fervaline_test::startOnTheExampleProject (run, editFile, [&] (const juce::File&)
    {
        return fervaline_test::writeProgramSetting (run.getAppDataFolder(), "knownPluginList", knownText);
    });
    ASSERT_FALSE (window.isEmpty());

    const auto failure = fervaline_test::openTheExampleEdit (run, window);
    ASSERT_TRUE (failure.isEmpty()) << failure;

    auto at = [&] (juce::Point<int> p) { return window.getPosition() + p; };
    auto click = [&] (juce::Point<int> p, int clicks, int button = 1)
    {
        auto q = at (p);
        return run.xdotool ({ "mousemove", juce::String (q.x), juce::String (q.y), "click", "--repeat", juce::String (clicks), juce::String (button) });
    };

    // The master chain in the transport panel of the 1200 x 800 window.
    const juce::Point<int> masterChain (1086, 693);
    const juce::Rectangle<int> chainArea (1016, 680, 140, 30), menuArea (800, 450, 400, 250);

    auto pixelsOf = [&] (juce::Rectangle<int> area) { return run.readPixels (area + window.getPosition()); };
    auto changesAfter = [&] (juce::Rectangle<int> area, std::function<void()> action)
    {
        const auto before = pixelsOf (area);
        action();
        return fervaline_test::pumpUntil ([&] { return pixelsOf (area) != before; }, 10000);
    };

    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return changesAfter (menuArea, [&] { click (masterChain, 1, 3); }); }, 20000))
        << "the master chain's menu did not open";
    ASSERT_TRUE (changesAfter (menuArea, [&]
    {
        run.xdotool ({ "key", "Down" });
        run.xdotool ({ "key", "Return" });
    })) << "the plug-in menu did not open";
    run.takeScreenshot ("plugin-window-1-menu");

    // Control: no editor window before the block comes in.
    EXPECT_TRUE (run.waitForWindow ("FvTest Gain", 500).isEmpty());

    // The chooser's folders: the built-ins, the racks, then the known plug-ins by format; the
    // test plug-in is the VST3 folder's one entry.
    ASSERT_TRUE (changesAfter (chainArea, [&]
    {
        for (auto key : { "Down", "Down", "Down", "Right", "Down", "Return" })
            run.xdotool ({ "key", key });
    })) << "no block came into the master chain";
    run.takeScreenshot ("plugin-window-2-block");

    // The new block is selected, and the hosted plug-in's panel in the pane keeps its window
    // open (the panel's window shower); a click on the block leaves it open.
    click (masterChain, 1);
    const auto editor = run.waitForWindow ("FvTest Gain", 20000);
    ASSERT_TRUE (editor.isNotEmpty()) << "the plug-in's window did not open";
    EXPECT_GT (run.waitForWindowGeometry (editor).getWidth(), 100);
    run.takeScreenshot ("plugin-window-3-editor");

    EXPECT_EQ (run.quit(), 0);
}

//==============================================================================
// A hosted plug-in on a track: a double click on its block opens "<track>: <plug-in>", two
// seconds later the window has stored a picture of itself, the snapshot button stores one
// again, and Escape closes the window.
TEST (PluginWindowEndToEnd, ATracksPluginOpensInAWindowNamedForTheTrackTakesItsPictureAndClosesOnEscape)
{
    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    fervaline_test::EndToEndRunner run (options);

    const auto gain = fervaline_test::TestPluginBundles::describe (fervaline_test::TestPluginBundles::gain());
    juce::KnownPluginList known;
    known.addType (gain);
    const auto knownText = known.createXml()->toString (juce::XmlElement::TextFormat().singleLine());

    // The plug-in on the first track ("Drums 1") of the example Edit.
    auto addPluginToFirstTrack = [&] (const juce::File& editFile)
    {
        auto xml = juce::parseXML (editFile);
        auto* track = xml != nullptr ? xml->getChildByName ("TRACK") : nullptr;

        if (track == nullptr)
            return false;

        auto* filter = track->createNewChildElement ("FILTER");
        filter->setAttribute ("type", "vst");
        filter->setAttribute ("uid", juce::String::toHexString (gain.uniqueId != 0 ? gain.uniqueId : gain.deprecatedUid));
        filter->setAttribute ("filename", gain.fileOrIdentifier);
        filter->setAttribute ("name", gain.name);
        filter->setAttribute ("manufacturer", gain.manufacturerName);
        return xml->writeTo (editFile);
    };

    juce::File editFile;
    const auto window = fervaline_test::startOnTheExampleProject (run, editFile, [&] (const juce::File& f)
    {
        return addPluginToFirstTrack (f)
            && fervaline_test::writeProgramSetting (run.getAppDataFolder(), "knownPluginList", knownText);
    });
    ASSERT_FALSE (window.isEmpty());

    const auto failure = fervaline_test::openTheExampleEdit (run, window);
    ASSERT_TRUE (failure.isEmpty()) << failure;

    // Tall (a double click on its name), the row shows its plug-in area at its right end; its
    // first clip then reaches down past y 200 (the control: a low row leaves it dark).
    auto at = [&] (juce::Point<int> p) { return window.getPosition() + p; };
    auto rowIsTall = [&]
    {
        auto v = juce::StringArray::fromTokens (run.readPixel (at ({ 530, 200 })).removeCharacters ("()"), ",", {});
        return v.size() == 3 && v[0].getIntValue() > v[1].getIntValue() + 60;
    };

    ASSERT_FALSE (rowIsTall());
    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        const auto name = at ({ 435, 99 });
        run.xdotool ({ "mousemove", juce::String (name.x), juce::String (name.y), "click", "--repeat", "2", "1" });
        return fervaline_test::pumpUntil (rowIsTall, 8000);
    }, 30000)) << "the row did not grow";
    run.takeScreenshot ("track-plugin-1-edit");

    const auto title = "Drums 1: FvTest Gain";
    EXPECT_TRUE (run.waitForWindow (title, 500).isEmpty()) << "the control: no window before the click";

    const auto block = at ({ 1086, 230 });
    run.xdotool ({ "mousemove", juce::String (block.x), juce::String (block.y), "click", "--repeat", "2", "1" });
    const auto editor = run.waitForWindow (title, 20000);
    ASSERT_TRUE (editor.isNotEmpty()) << "no window named for the track opened";
    const auto area = run.waitForWindowGeometry (editor);
    run.takeScreenshot ("track-plugin-2-window");

    // The picture comes by itself about two seconds after opening; the button makes it again.
    const auto picture = run.getAppDataFolder().getChildFile ("Fervaline 4").getChildFile ("Plugin Images")
                            .getChildFile (juce::File::createLegalFileName (gain.createIdentifierString()) + ".png");
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return picture.existsAsFile(); }, 15000))
        << "no picture was stored; the program's log:\n" << run.readLog().getLastCharacters (4000);

    auto identify = [&]
    {
        juce::ChildProcess p;
        return p.start (juce::StringArray { "identify", "-format", "%m %w %h", picture.getFullPathName() })
                   ? p.readAllProcessOutput().trim() : juce::String();
    };

    const auto described = juce::StringArray::fromTokens (identify(), " ", {});
    ASSERT_EQ (described.size(), 3) << identify();
    EXPECT_EQ (described[0], "PNG");
    EXPECT_TRUE (described[1] == "512" || described[2] == "512") << "fitted into 512 x 512: " << identify();

    ASSERT_TRUE (picture.deleteFile());
    const auto snapshotButton = area.getTopRight() + juce::Point<int> (-36 - 20, 13);
    run.xdotool ({ "mousemove", juce::String (snapshotButton.x), juce::String (snapshotButton.y), "click", "1" });
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return picture.existsAsFile(); }, 10000)) << "the snapshot button stored nothing";
    EXPECT_TRUE (identify().startsWith ("PNG"));

    // Escape in the window closes it.
    const auto titleBar = area.getPosition() + juce::Point<int> (area.getWidth() / 2, 13);
    run.xdotool ({ "mousemove", juce::String (titleBar.x), juce::String (titleBar.y), "click", "1" });
    run.xdotool ({ "key", "Escape" });
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return run.waitForWindow (title, 200).isEmpty(); }, 10000))
        << "Escape left the window open";
    run.takeScreenshot ("track-plugin-3-closed");

    EXPECT_EQ (run.quit(), 0);
}
