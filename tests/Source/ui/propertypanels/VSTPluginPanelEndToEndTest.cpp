#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"
#include "../support/ExampleProject.h"
#include "fervaline_engine/plugins/vst/fervaline_TestPluginBundles.h"

namespace
{
    /** The programNum of every hosted plug-in of a saved Edit, as an independent reader sees
        them ("-" for none stored). */
    juce::String readPrograms (const juce::File& editFile)
    {
        int exitCode = -1;
        auto out = fervaline_test::runProgram ({ "/usr/bin/python3", "-c",
                                                 "import sys, xml.etree.ElementTree as E\n"
                                                 "r = E.parse(sys.argv[1]).getroot()\n"
                                                 "print(','.join(f.get('programNum', '-') for f in r.iter('FILTER') if f.get('type') == 'vst'))",
                                                 editFile.getFullPathName() }, exitCode);
        return exitCode == 0 ? out.trim() : "python failed: " + out;
    }
}

//==============================================================================
// The hosted plug-in's panel in the real program: "FvTest Gain" (four programs) on the example
// Edit's first track; a click on its block shows its panel in the Edit tab's pane, the program
// row takes End (the last program, "4 - Plus 6"), and Ctrl+S saves it as programNum 3.
TEST (VSTPluginPanelEndToEnd, AHostedBlocksPanelChangesItsProgramFromTheKeyboard)
{
    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    fervaline_test::EndToEndRunner run (options);

    const auto gain = fervaline_test::TestPluginBundles::describe (fervaline_test::TestPluginBundles::gain());
    ASSERT_EQ (gain.name, "FvTest Gain");
    juce::KnownPluginList known;
    known.addType (gain);
    const auto knownText = known.createXml()->toString (juce::XmlElement::TextFormat().singleLine());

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
    ASSERT_EQ (readPrograms (editFile), "-") << "control: no program stored at first";

    const auto failure = fervaline_test::openTheExampleEdit (run, window);
    ASSERT_TRUE (failure.isEmpty()) << failure;

    auto at = [&] (juce::Point<int> p) { return window.getPosition() + p; };
    auto click = [&] (juce::Point<int> p)
    {
        auto q = at (p);
        return run.xdotool ({ "mousemove", juce::String (q.x), juce::String (q.y), "click", "1" });
    };

    // Tall (a double click on its name), the first row shows its plug-in area at its right end.
    auto rowIsTall = [&]
    {
        auto v = juce::StringArray::fromTokens (run.readPixel (at ({ 530, 200 })).removeCharacters ("()"), ",", {});
        return v.size() == 3 && v[0].getIntValue() > v[1].getIntValue() + 60;
    };

    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        const auto name = at ({ 435, 99 });
        run.xdotool ({ "mousemove", juce::String (name.x), juce::String (name.y), "click", "--repeat", "2", "1" });
        return fervaline_test::pumpUntil (rowIsTall, 8000);
    }, 30000)) << "the row did not grow";

    // The pane's program row, which only this panel has (its text, "1 - Unity" at first), and
    // the places above and below it where the row's menu may open.
    const juce::Rectangle<int> programRow (540, 640, 100, 12), aboveRow (600, 560, 150, 40), belowRow (600, 662, 150, 40);
    const juce::Point<int> block (1086, 230);
    auto rowPixels = [&] { return run.readPixels (programRow + window.getPosition()); };
    const auto before = rowPixels();

    const auto shown = fervaline_test::pumpUntil ([&]
    {
        click (block);
        return fervaline_test::pumpUntil ([&] { return rowPixels() != before && fervaline_test::hasBrightPixel (rowPixels()); }, 3000);
    }, 30000);
    run.takeScreenshot ("vst-panel-1-selected");
    ASSERT_TRUE (shown) << "the pane does not show the hosted plug-in's panel";

    // A click on the row opens its menu; Escape closes it and leaves the row with the keys.
    const auto shownFirst = rowPixels();
    auto belowPixels = [&]
    {
        auto pixels = run.readPixels (aboveRow + window.getPosition());
        pixels.addArray (run.readPixels (belowRow + window.getPosition()));
        return pixels;
    };
    const auto withoutMenu = belowPixels();
    EXPECT_TRUE (run.clickUntilMenuOpens ([&] { click (programRow.getCentre()); })) << "no menu opened";
    run.takeScreenshot ("vst-panel-2-menu");
    run.xdotool ({ "key", "Escape" });
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return belowPixels() == withoutMenu; }, 10000)) << "the menu stayed";
    run.xdotool ({ "key", "End" });
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return rowPixels() != shownFirst; }, 10000)) << "the row did not change";
    run.takeScreenshot ("vst-panel-3-end");

    run.xdotool ({ "key", "ctrl+s" });
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return readPrograms (editFile) == "3"; }, 10000)) << readPrograms (editFile);

    EXPECT_EQ (run.quit(), 0);
}
