#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"
#include "../support/ExampleProject.h"
#include "fervaline_engine/plugins/vst/fervaline_TestPluginBundles.h"
#include <fervaline_engine/plugins/fervaline_FilterManager.h>

//==============================================================================
// A hosted plug-in in the real program: with "FvTest Gain" in the known list, the master
// chain's menu offers it after the built-ins; chosen, its block comes into the chain, and a
// click on the block opens the plug-in's editor in a window of its own.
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

    // The built-ins, then (past the separator) the known plug-in.
    fervaline_engine::FilterManager::getInstance()->initialise();
    const auto numBuiltIns = fervaline_engine::FilterManager::getInstance()->getRegisteredBuiltInTypes().size();
    ASSERT_GT (numBuiltIns, 0);

    ASSERT_TRUE (changesAfter (chainArea, [&]
    {
        for (int i = 0; i < numBuiltIns + 1; ++i)
            run.xdotool ({ "key", "Down" });

        run.xdotool ({ "key", "Return" });
    })) << "no block came into the master chain";

    // Control: no editor window before the click.
    EXPECT_TRUE (run.waitForWindow ("FvTest Gain", 500).isEmpty());

    click (masterChain, 1);
    const auto editor = run.waitForWindow ("FvTest Gain", 20000);
    ASSERT_TRUE (editor.isNotEmpty()) << "the plug-in's window did not open";
    EXPECT_GT (run.waitForWindowGeometry (editor).getWidth(), 100);
    run.takeScreenshot ("plugin-window-2-editor");

    EXPECT_EQ (run.quit(), 0);
}
