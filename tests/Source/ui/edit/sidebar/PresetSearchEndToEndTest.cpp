#include "support/fervaline_TestSupport.h"
#include "../../support/EndToEndRunner.h"
#include "../../support/ExampleProject.h"
#include "projects/PresetLibrary.h"

#include <fervaline_engine/project/fervaline_Project.h>

namespace
{
    /** A project whose Edit has "Bass" (a compressor and a volume plug-in) and "Keys" (a reverb). */
    juce::File writePresetProject (const juce::File& folder)
    {
        if (! folder.createDirectory())
            return {};

        auto editFile = folder.getChildFile ("Presets.fervalineedit");

        // The Search page's tag area is closed, so that its box and rows stand where the test looks.
        if (! editFile.replaceWithText ("<EDIT><VIEWSTATE searchPanelTagHeight=\"-1\"/>"
                                        "<TRACK name=\"Bass\" mediaId=\"1234/1\" height=\"120\">"
                                        "<FILTER type=\"compressor\" id=\"1234/5\"/><FILTER type=\"volume\" id=\"1234/6\" volume=\"0.5\"/></TRACK>"
                                        "<TRACK name=\"Keys\" mediaId=\"1234/2\" height=\"120\">"
                                        "<FILTER type=\"reverb\" id=\"1234/7\"/></TRACK>"
                                        "</EDIT>"))
            return {};

        fervaline_engine::Project::Ptr project = new fervaline_engine::Project (folder.getChildFile ("Presets.fervaline"));
        project->createNewProjectId();
        project->setProjectProperty ("name", "Presets");

        if (project->createNewItem (editFile, "edit", "Presets", {}, 1, false) == nullptr || ! project->save())
            return {};

        return editFile;
    }

    /** The saved plug-in types of a track, as an independent reader sees them. */
    juce::String readPluginTypes (const juce::File& editFile, const juce::String& trackName)
    {
        int exitCode = -1;
        auto out = fervaline_test::runProgram ({ "python3", "-c",
                                                 "import sys, xml.etree.ElementTree as E\n"
                                                 "r = E.parse(sys.argv[1]).getroot()\n"
                                                 "t = [t for t in r.iter('TRACK') if t.get('name') == sys.argv[2]][0]\n"
                                                 "print(','.join(f.get('type', '') for f in t.findall('FILTER')))",
                                                 editFile.getFullPathName(), trackName }, exitCode);
        return exitCode == 0 ? out.trim() : "python failed: " + out;
    }

    /** The drop highlight: the connector glows yellow. */
    bool isGlowing (const juce::String& pixel)
    {
        auto rgb = juce::StringArray::fromTokens (pixel.removeCharacters ("()"), ",", {});
        return rgb.size() == 3 && rgb[0].getIntValue() > 150 && rgb[2].getIntValue() < 110;
    }

    /** The presets in the library file as the program last wrote it. */
    juce::ValueTree readLibrary (const juce::File& appData)
    {
        juce::String error;
        auto files = appData.findChildFiles (juce::File::findFiles, true, PresetLibrary::libraryFileName);
        return files.isEmpty() ? juce::ValueTree() : PresetLibrary::readTreeFromFile (files.getFirst(), error);
    }

    juce::ValueTree presetNamed (const juce::File& appData, const juce::String& name)
    {
        return readLibrary (appData).getChildWithProperty ("name", name).createCopy();
    }

    /** A ".fvlnpreset" file as the Python codec decodes it (JSON), or the codec's complaint. */
    juce::String decodePresetFile (const juce::File& file)
    {
        int exitCode = -1;
        auto json = fervaline_test::runProgram ({ "python3", fervaline_test::getTestSourceFolder().getChildFile ("helpers/value_tree_codec.py").getFullPathName(),
                                                  "decode", file.getFullPathName() }, exitCode);
        return exitCode == 0 ? json : "codec failed: " + json;
    }
}

//==============================================================================
// Presets through the Search page of the running program: Bass's plug-ins saved from its header
// menu show as a row of the page's preset section; the row's menu exports it to a file (the
// codec reads it) and imports another file (its preset joins the library). The row dragged onto
// Keys' first connector puts Bass's plug-ins in front of Keys' reverb, as Ctrl+S saves it.
TEST (PresetSearchEndToEnd, ASavedPresetIsFoundExportedImportedAndDraggedOntoATrack)
{
    auto folder = juce::File::createTempFile ("presetsearch");
    auto editFile = writePresetProject (folder);
    ASSERT_TRUE (editFile.existsAsFile());
    ASSERT_EQ (readPluginTypes (editFile, "Keys"), "reverb") << "control: only the reverb at first";

    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    options.arguments = { editFile.getFullPathName() };
    fervaline_test::EndToEndRunner run (options);

    ASSERT_TRUE (run.start().wasOk());
    auto id = run.waitForWindow ("Fervaline");
    juce::Rectangle<int> window;
    ASSERT_TRUE (id.isNotEmpty() && fervaline_test::pumpUntil ([&] { window = run.getWindowGeometry (id); return ! window.isEmpty(); }, 20000))
        << run.getProgramOutput();
    window = run.setWindowSize (id, 1200, 800);
    ASSERT_FALSE (window.isEmpty()) << "the window did not take the size";

    auto at = [&] (juce::Point<int> p) { return window.getPosition() + p; };
    auto move = [&] (juce::Point<int> p)
    {
        auto q = at (p);
        return run.xdotool ({ "mousemove", juce::String (q.x), juce::String (q.y) });
    };

    // Places in the 1200 x 800 window: the LFO button's body (light once the Edit shows), Bass's
    // name in its header, the side panel's "Search" page button, the page's search box and its
    // first result row, and Keys' connector before its reverb.
    const juce::Point<int> lfoButtonBody (1092, 42), bassName (435, 105), searchPageButton (371, 43),
                           searchBox (325, 90), firstResult (300, 152), keysConnector (1038, 270);

    auto redAt = [&] (juce::Point<int> p)
    {
        auto rgb = juce::StringArray::fromTokens (run.readPixel (at (p)).removeCharacters ("()"), ",", {});
        return rgb.size() == 3 ? rgb[0].getIntValue() : -1;
    };
    auto click = [&] (juce::Point<int> p, const char* button = "1")
    {
        auto q = at (p);
        return run.xdotool ({ "mousemove", "--sync", juce::String (q.x), juce::String (q.y), "click", button });
    };
    auto findMenus = [&]
    {
        juce::String out;
        run.xdotool ({ "search", "--onlyvisible", "--name", "^menu$" }, &out);
        auto ids = juce::StringArray::fromLines (out);
        ids.removeEmptyStrings();
        return ids;
    };
    auto keysToMenu = [&] (juce::StringArray keys)
    {
        run.xdotool ({ "windowfocus", "--sync", id });
        keys.insert (0, "--window");
        keys.insert (1, id);
        keys.insert (0, "key");
        run.xdotool (keys);
    };

    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return redAt (lfoButtonBody) > 60; }, 30000))
        << run.readPixel (at (lfoButtonBody));
    run.takeScreenshot ("presetsearch-1-opened");

    const juce::String savedName ("Plugins: Bass");
    ASSERT_FALSE (presetNamed (run.getAppDataFolder(), savedName).isValid()) << "control: no such preset yet";

    // 1. Bass's header menu: "Save preset" (third from the end) and "Track plugins", then OK in
    // the details box.
    // Menus are waited for long: a second right-click while one comes lands on it (it opens at
    // the pointer) and can pick the entry there.
    ASSERT_TRUE (run.clickUntilMenuOpens ([&] { click (bassName, "3"); })) << "the track menu did not open";
    keysToMenu ({ "Up", "Up", "Up", "Right" });
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return findMenus().size() == 2; }, 10000)) << "no preset sub-menu";
    run.takeScreenshot ("presetsearch-2-save-menu");
    keysToMenu ({ "Down", "Down", "Return" });

    const auto details = run.waitForWindow ("Preset Details", 20000);
    ASSERT_FALSE (details.isEmpty()) << "no details box";
    const auto box = run.waitForWindowGeometry (details);
    ASSERT_FALSE (box.isEmpty());
    const auto ok = box.getRelativePoint (0.373f, 0.913f);
    run.xdotool ({ "mousemove", juce::String (ok.x), juce::String (ok.y), "click", "1" });
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return presetNamed (run.getAppDataFolder(), savedName).isValid(); }, 20000))
        << "the preset was not saved";

    // 2. The Search page finds it by name.
    const auto rowArea = juce::Rectangle<int> (250, 144, 150, 16);
    const auto emptyRow = run.readPixels (rowArea + window.getPosition());
    click (searchPageButton);
    click (searchBox);
    run.xdotool ({ "type", "--delay", "30", savedName });
    // Until the search is made the page lists every preset: a row with none below it is the one found.
    const auto rowsBelow = juce::Rectangle<int> (250, 163, 150, 30);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return fervaline_test::hasBrightPixel (run.readPixels (rowArea + window.getPosition()))
                                                        && ! fervaline_test::hasBrightPixel (run.readPixels (rowsBelow + window.getPosition())); }, 20000))
        << "no single result row";
    run.takeScreenshot ("presetsearch-3-found");

    // 3. Its row's menu (the pointer may light its first entry, so it is walked from the end):
    // "Export Preset" (second from the end) into the program's save dialog, the
    // file's path typed into its box and confirmed.
    auto rowMenu = [&] (int ups)
    {
        if (! run.clickUntilMenuOpens ([&] { click (firstResult, "3"); }))
            return false;

        juce::StringArray keys;

        for (int i = 0; i < ups; ++i)
            keys.add ("Up");

        keys.add ("Return");
        keysToMenu (keys);
        return true;
    };
    auto chooseFile = [&] (const juce::String& title, const juce::File& file)
    {
        const auto dialog = run.waitForWindow (title, 20000);

        if (dialog.isEmpty())
            return false;

        const auto area = run.waitForWindowGeometry (dialog);
        const auto pathBox = area.getPosition() + juce::Point<int> (300, 19);
        run.takeScreenshot ("presetsearch-dialog-" + title.replaceCharacter (' ', '-'));
        run.xdotool ({ "mousemove", "--sync", juce::String (pathBox.x), juce::String (pathBox.y), "click", "1" });
        run.xdotool ({ "key", "ctrl+a" });
        // The whole path into the dialog's path box, then Return, which takes the file. The box
        // takes the Return through a posted message: no key or click may follow it, or a
        // program that a loaded machine held back could take them first.
        run.xdotool ({ "type", "--delay", "20", file.getFullPathName() });
        run.xdotool ({ "key", "Return" });
        return true;
    };

    const auto exported = folder.getChildFile ("exports").getChildFile ("Bass chain.fvlnpreset");
    ASSERT_TRUE (exported.getParentDirectory().createDirectory());
    ASSERT_TRUE (rowMenu (2)) << "no row menu";
    ASSERT_TRUE (chooseFile ("Export Preset", exported)) << "no export dialog";
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return exported.existsAsFile(); }, 20000)) << "nothing exported";
    const auto json = decodePresetFile (exported);
    EXPECT_TRUE (json.contains ("\"PRESET\"") && json.contains ("\"Plugins: Bass\"") && json.contains ("\"compressor\"")) << json;

    // 4. "Import Preset" (the last entry) brings in a preset file made elsewhere.
    const auto brought = folder.getChildFile ("Brought.fvlnpreset");
    ASSERT_TRUE (PresetLibrary::writeTreeToFile (brought, juce::ValueTree::fromXml ("<PRESET name=\"Brought chain\" tags=\"Plugin\">"
                                                                                     "<FILTER type=\"delay\" id=\"0/3\"/></PRESET>")));
    ASSERT_FALSE (presetNamed (run.getAppDataFolder(), "Brought chain").isValid()) << "control";
    ASSERT_TRUE (rowMenu (1)) << "no row menu";
    ASSERT_TRUE (chooseFile ("Import Preset", brought)) << "no import dialog";
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return presetNamed (run.getAppDataFolder(), "Brought chain").isValid(); }, 20000))
        << "the file's preset is not in the library";
    run.takeScreenshot ("presetsearch-4-imported");

    // 5. The row dragged in steps (the toolkit's drag follows the pointer's moves) onto Keys'
    // first connector, until it glows.
    auto dragRowTo = [&] (juce::Point<int> target, std::function<bool()> isOver)
    {
        move (firstResult);
        run.xdotool ({ "mousedown", "1" });

        for (int step = 1; step <= 10; ++step)
        {
            const auto p = at (firstResult + (target - firstResult) * step / 10);
            run.xdotool ({ "mousemove", "--sync", juce::String (p.x), juce::String (p.y) });
        }

        int wiggle = 0;
        const bool over = fervaline_test::pumpUntil ([&]
        {
            move (target + juce::Point<int> (0, (wiggle++ % 3) - 1));
            return fervaline_test::pumpUntil (isOver, 1000);
        }, 20000);
        run.takeScreenshot ("presetsearch-5-over");
        run.xdotool ({ "mouseup", "1" });
        return over;
    };

    ASSERT_FALSE (isGlowing (run.readPixel (at (keysConnector)))) << "control: no glow before the drag";
    ASSERT_TRUE (dragRowTo (keysConnector, [&] { return isGlowing (run.readPixel (at (keysConnector))); }))
        << "the connector never glowed under the drag: " << run.readPixel (at (keysConnector));
    juce::String saved;
    const auto applied = fervaline_test::pumpUntil ([&]
    {
        run.xdotool ({ "key", "ctrl+s" });
        return fervaline_test::pumpUntil ([&] { saved = readPluginTypes (editFile, "Keys"); return saved != "reverb"; }, 3000);
    }, 15000);
    run.takeScreenshot ("presetsearch-6-dropped");
    EXPECT_TRUE (applied) << saved;
    EXPECT_EQ (saved, "compressor,volume,reverb") << "Bass's plug-ins (its volume too) in front of the reverb";
    EXPECT_EQ (readPluginTypes (editFile, "Bass"), "compressor,volume");

    EXPECT_EQ (run.quit(), 0);
    folder.deleteRecursively();
}
