#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"
#include "../support/ExampleProject.h"
#include "fervaline_engine/plugins/vst/fervaline_TestPluginBundles.h"

#include <fervaline_engine/plugins/vst/fervaline_VSTPlugin.h>
#include <fervaline_engine/project/fervaline_Project.h>

namespace
{
    /** A project whose Edit has "Bass" holding the test gain (its side-chain bus off) and "Kick"
        beside it; the Edit's file. */
    juce::File writeSidechainProject (const juce::File& folder, const juce::PluginDescription& gain)
    {
        if (! folder.createDirectory())
            return {};

        auto editFile = folder.getChildFile ("Sidechain.fervalineedit");
        auto filter = fervaline_engine::VSTPlugin::createState (gain);
        filter.setProperty ("id", "1234/5", nullptr);
        const auto filterText = filter.toXmlString (juce::XmlElement::TextFormat().singleLine().withoutHeader());

        if (! editFile.replaceWithText ("<EDIT><TRACK name=\"Bass\" mediaId=\"1234/1\" height=\"120\">" + filterText + "</TRACK>"
                                        "<TRACK name=\"Kick\" mediaId=\"1234/2\" height=\"120\"/></EDIT>"))
            return {};

        fervaline_engine::Project::Ptr project = new fervaline_engine::Project (folder.getChildFile ("Sidechain.fervaline"));
        project->createNewProjectId();
        project->setProjectProperty ("name", "Sidechain");

        if (project->createNewItem (editFile, "edit", "Sidechain", {}, 1, false) == nullptr || ! project->save())
            return {};

        return editFile;
    }

    /** The name of the track that the saved gain on "Bass" takes its side-chain from, as an
        independent reader finds it; "none" without a source. */
    juce::String readSavedSource (const juce::File& editFile)
    {
        int exitCode = -1;
        auto out = fervaline_test::runProgram ({ "python3", "-c",
                                                 "import sys, xml.etree.ElementTree as E\n"
                                                 "r = E.parse(sys.argv[1]).getroot()\n"
                                                 "ids = {t.get('mediaId'): t.get('name') for t in r.iter('TRACK')}\n"
                                                 "bass = [t for t in r.iter('TRACK') if t.get('name') == 'Bass'][0]\n"
                                                 "f = [f for f in bass.findall('FILTER') if f.get('type') == 'vst'][0]\n"
                                                 "s = f.get('sidechainSourceID')\n"
                                                 "print(ids.get(s, 'unknown ' + s) if s else 'none')",
                                                 editFile.getFullPathName() }, exitCode);
        return exitCode == 0 ? out.trim() : "python failed: " + out;
    }
}

//==============================================================================
// The side-chain in the real program: the gain on "Bass" (its side-chain bus off as the module
// comes) opens in its window with the side-chain buttons; "Kick" chosen from the source menu
// shows in the caption, the editor button opens the routing call-out, Ctrl+S saves the source
// and Ctrl+Z takes it back.
TEST (SidechainEndToEnd, AGainsWindowTakesAnotherTrackAsItsSidechainAndUndoTakesItBack)
{
    const auto gain = fervaline_test::TestPluginBundles::describe (fervaline_test::TestPluginBundles::gain());
    auto folder = juce::File::createTempFile ("sidechain");
    auto editFile = writeSidechainProject (folder, gain);
    ASSERT_TRUE (editFile.existsAsFile());
    ASSERT_EQ (readSavedSource (editFile), "none") << "control: no source at first";

    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    options.arguments = { editFile.getFullPathName() };
    fervaline_test::EndToEndRunner run (options);

    juce::KnownPluginList known;
    known.addType (gain);
    ASSERT_TRUE (fervaline_test::writeProgramSetting (run.getAppDataFolder(), "knownPluginList",
                                                      known.createXml()->toString (juce::XmlElement::TextFormat().singleLine())));

    ASSERT_TRUE (run.start().wasOk());
    const auto id = run.waitForWindow ("Fervaline");
    juce::Rectangle<int> window;
    ASSERT_TRUE (id.isNotEmpty() && fervaline_test::pumpUntil ([&] { window = run.getWindowGeometry (id); return ! window.isEmpty(); }, 20000))
        << run.getProgramOutput();
    window = run.setWindowSize (id, 1200, 800);
    ASSERT_FALSE (window.isEmpty()) << "the window did not take the size";

    auto at = [&] (juce::Point<int> p) { return window.getPosition() + p; };

    // A loaded machine can take seconds over each step: a click is repeated only after a long
    // wait, as a second one on a menu's button or a block closes what the first opened.
    auto shot = [&] (const juce::String& name) { return " (screenshot " + run.takeScreenshot ("sidechain-" + name).getFullPathName() + ")"; };
    auto doubleClick = [&] (juce::Point<int> q)
    {
        run.xdotool ({ "mousemove", juce::String (q.x), juce::String (q.y), "click", "--repeat", "2", "1" });
    };
    auto click = [&] (juce::Point<int> q)
    {
        run.xdotool ({ "mousemove", juce::String (q.x), juce::String (q.y), "click", "1" });
    };

    // The LFO button's light body shows once the Edit is on screen.
    const juce::Point<int> lfoButtonBody (1092, 42), block (1086, 150);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        auto rgb = juce::StringArray::fromTokens (run.readPixel (at (lfoButtonBody)).removeCharacters ("()"), ",", {});
        return rgb.size() == 3 && rgb[0].getIntValue() > 60;
    }, 30000)) << run.readPixel (at (lfoButtonBody));
    run.takeScreenshot ("sidechain-1-edit");

    const auto title = "Bass: FvTest Gain";
    EXPECT_TRUE (run.waitForWindow (title, 500).isEmpty()) << "control: no window before the double click";

    juce::String editor;
    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        doubleClick (at (block));
        editor = run.waitForWindow (title, 15000);
        return editor.isNotEmpty();
    }, 45000)) << "the block's double click opened no window" << shot ("no-window");

    const auto area = run.waitForWindowGeometry (editor);
    ASSERT_FALSE (area.isEmpty());
    run.takeScreenshot ("sidechain-2-window");

    // The title bar: close button, then the source button (150 wide) and the editor button.
    const auto captionArea = juce::Rectangle<int> (area.getX() + 34, area.getY() + 6, 140, 14);
    const auto sourceButton = area.getPosition() + juce::Point<int> (30 + 75, 13);
    const auto editorButton = area.getPosition() + juce::Point<int> (30 + 150 + 11, 13);
    const auto captionBefore = run.readPixels (captionArea);
    ASSERT_TRUE (fervaline_test::hasBrightPixel (captionBefore)) << "no side-chain caption in the title bar";

    auto findMenus = [&]
    {
        juce::String out;
        run.xdotool ({ "search", "--onlyvisible", "--name", "^menu$" }, &out);
        auto ids = juce::StringArray::fromLines (out);
        ids.removeEmptyStrings();
        return ids;
    };

    ASSERT_TRUE (findMenus().isEmpty());
    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        click (sourceButton);
        return fervaline_test::pumpUntil ([&] { return findMenus().size() == 1; }, 15000);
    }, 45000)) << "the source button opened no menu" << shot ("no-menu");
    run.takeScreenshot ("sidechain-3-menu");

    // "<none>", then "2. Kick": the window hands the keys to its open menu.
    run.xdotool ({ "windowfocus", "--sync", editor });
    run.xdotool ({ "key", "--window", editor, "Down", "Down", "Return" });
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return findMenus().isEmpty(); }, 10000)) << "the menu stayed open";
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return run.readPixels (captionArea) != captionBefore; }, 10000))
        << "the caption did not change";
    const auto captionWithKick = run.readPixels (captionArea);
    run.takeScreenshot ("sidechain-4-kick");

    // The routing editor opens in a call-out of its own window: 450 x 130 inside its frame.
    auto findCallOut = [&]
    {
        juce::String out;
        run.xdotool ({ "search", "--onlyvisible", "--pid", juce::String (run.getProcessId()), "--name", "" }, &out);

        for (auto& w : juce::StringArray::fromLines (out))
        {
            if (w.trim().isEmpty() || w.trim() == id || w.trim() == editor)
                continue;

            const auto g = run.getWindowGeometry (w.trim());

            if (g.getWidth() >= 450 && g.getHeight() >= 130 && g.getWidth() < 560 && g.getHeight() < 240)
                return g;
        }

        return juce::Rectangle<int>();
    };

    ASSERT_TRUE (findCallOut().isEmpty()) << "control: no call-out before the button";
    juce::Rectangle<int> callOut;
    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        click (editorButton);
        return fervaline_test::pumpUntil ([&] { callOut = findCallOut(); return ! callOut.isEmpty(); }, 15000);
    }, 45000)) << "the editor button opened no call-out" << shot ("no-call-out");
    run.takeScreenshot ("sidechain-5-routing");
    run.xdotool ({ "key", "Escape" });
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return findCallOut().isEmpty(); }, 10000)) << "Escape left the call-out open";

    // Ctrl+S in the main window saves the chosen source.
    auto saveUntil = [&] (const juce::String& expected)
    {
        juce::String saved;
        const auto done = fervaline_test::pumpUntil ([&]
        {
            run.xdotool ({ "windowfocus", "--sync", id });
            run.xdotool ({ "key", "--window", id, "ctrl+s" });
            return fervaline_test::pumpUntil ([&] { saved = readSavedSource (editFile); return saved == expected; }, 3000);
        }, 15000);
        return done ? juce::String() : saved;
    };

    auto failure = saveUntil ("Kick");
    EXPECT_TRUE (failure.isEmpty()) << "saved: " << failure;

    // Ctrl+Z takes the choice back: the caption reads "<none>" again and so does the file.
    run.xdotool ({ "windowfocus", "--sync", id });
    run.xdotool ({ "key", "--window", id, "ctrl+z" });
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return run.readPixels (captionArea) == captionBefore; }, 10000))
        << "undo left the caption as it was: " << (run.readPixels (captionArea) == captionWithKick ? "Kick" : "other");
    run.takeScreenshot ("sidechain-6-undone");

    failure = saveUntil ("none");
    EXPECT_TRUE (failure.isEmpty()) << "saved after undo: " << failure;

    EXPECT_FALSE (run.readLog().contains ("side-chain input")) << "the module took its side-chain bus: " << run.readLog();
    EXPECT_EQ (run.quit(), 0);
    folder.deleteRecursively();
}
