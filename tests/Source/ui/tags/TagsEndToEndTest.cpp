#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"
#include "../support/ExampleProject.h"

#include <fervaline_engine/project/fervaline_Project.h>

namespace
{
    using fervaline_test::EndToEndRunner;

    /** A project whose one Edit has a track with a wave clip (0-4 s) of a 4 s stereo sine; the
        Edit's file. */
    juce::File writeWaveClipProject (const juce::File& folder)
    {
        if (! folder.createDirectory())
            return {};

        auto wave = folder.getChildFile ("sine.wav");

        if (! fervaline_test::runSox ({ "-n", "-r", "48000", "-c", "2", "-b", "16", wave.getFullPathName(),
                                        "synth", "4", "sine", "100" }))
            return {};

        fervaline_engine::Project::Ptr project = new fervaline_engine::Project (folder.getChildFile ("Audio.fervaline"));
        project->createNewProjectId();
        project->setProjectProperty ("name", "Audio");
        auto item = project->createNewItem (wave, "wave", "sine", {}, 5, false);

        if (item == nullptr)
            return {};

        auto editFile = folder.getChildFile ("Audio.fervalineedit");

        if (! editFile.replaceWithText ("<EDIT><TRACK name=\"Bass\" mediaId=\"1234/1\" height=\"60\">"
                                        "<CLIP type=\"wave\" name=\"Loop\" start=\"0\" length=\"4\" mediaId=\"1234/11\" source=\""
                                        + item->getID().toString() + "\"/></TRACK></EDIT>"))
            return {};

        if (project->createNewItem (editFile, "edit", "Audio", {}, 1, false) == nullptr || ! project->save())
            return {};

        return editFile;
    }

    juce::String runTool (const juce::StringArray& command)
    {
        int exitCode = -1;
        auto out = fervaline_test::runProgram (command, exitCode);
        return exitCode == 0 ? out.trim() : "failed: " + out;
    }

    /** The "tags" of the LOOP item of a file in the saved loop library, read by python. */
    juce::String readLoopTags (const juce::File& libraryFile, const juce::File& loop)
    {
        return runTool ({ "python3", "-c",
                          "import sys, xml.etree.ElementTree as E\n"
                          "for l in E.parse(sys.argv[1]).getroot().iter('LOOP'):\n"
                          "    if l.get('path') == sys.argv[2]: print(l.get('tags', '-'))\n",
                          libraryFile.getFullPathName(), loop.getFullPathName() });
    }

    /** The "source" of the saved Edit's clip. */
    juce::String readClipSource (const juce::File& editFile)
    {
        return runTool ({ "python3", "-c",
                          "import sys, xml.etree.ElementTree as E\n"
                          "print(next(E.parse(sys.argv[1]).getroot().iter('CLIP')).get('source'))",
                          editFile.getFullPathName() });
    }

    /** Clicks a place of a window, given in the window's own pixels. */
    bool clickIn (EndToEndRunner& run, juce::Rectangle<int> window, juce::Point<int> p, int button = 1)
    {
        const auto q = window.getPosition() + p;
        return run.xdotool ({ "mousemove", "--sync", juce::String (q.x), juce::String (q.y), "click", juce::String (button) });
    }

    /** The place of a dialog that opened, waiting for it. */
    juce::Rectangle<int> waitForDialog (EndToEndRunner& run, const juce::String& title)
    {
        auto id = run.waitForWindow (title, 20000);
        return id.isEmpty() ? juce::Rectangle<int>() : run.waitForWindowGeometry (id);
    }

    /** Types a text into a dialog's row and presses Return. */
    bool typeIntoRow (EndToEndRunner& run, juce::Rectangle<int> dialog, juce::Point<int> row, const juce::String& text)
    {
        if (! clickIn (run, dialog, row))
            return false;

        fervaline_test::pumpFor (300);
        return run.xdotool ({ "key", "ctrl+a" }) && run.xdotool ({ "type", "--delay", "50", text })
                && run.xdotool ({ "key", "Return" });
    }

    // A dialog's rows are 24 pixels from 4 down, their text boxes right of a quarter-wide label;
    // OK is the right half of the button row, the bottom 30 pixels.
    juce::Point<int> rowOf (juce::Rectangle<int> dialog, int row)     { return { dialog.getWidth() / 2, 4 + row * 24 + 12 }; }
    juce::Point<int> okOf (juce::Rectangle<int> dialog)               { return { dialog.getWidth() * 3 / 4, dialog.getHeight() - 15 }; }
}

//==============================================================================
// A wave clip's "Add to Library": a name typed, a tag typed, OK. The loop is a WAV in the user
// loop folder with the clip's channels and rate, its tag in the loop info, and the clip plays it.
TEST (AddToLibraryEndToEnd, AWaveClipBecomesANamedTaggedLoop)
{
    EndToEndRunner::Options options;
    options.ownDisplay = true;
    auto folder = juce::File::createTempFile ("addtolibrary");
    auto editFile = writeWaveClipProject (folder);
    ASSERT_TRUE (editFile.existsAsFile());
    auto userLoops = folder.getChildFile ("user loops");
    const auto sourceBefore = readClipSource (editFile);
    ASSERT_TRUE (sourceBefore.isNotEmpty() && ! sourceBefore.startsWith ("failed"));
    options.arguments = { editFile.getFullPathName() };
    options.appDataFolder = folder.getChildFile ("appdata");
    ASSERT_TRUE (fervaline_test::writeProgramSetting (options.appDataFolder, "userLoopPaths", userLoops.getFullPathName()));
    ASSERT_TRUE (fervaline_test::writeProgramSetting (options.appDataFolder, "loopPaths", folder.getChildFile ("loops").getFullPathName()));
    EndToEndRunner run (options);

    ASSERT_TRUE (run.start().wasOk());
    auto id = run.waitForWindow ("Fervaline");
    juce::Rectangle<int> window;
    ASSERT_TRUE (id.isNotEmpty() && fervaline_test::pumpUntil ([&] { window = run.getWindowGeometry (id); return ! window.isEmpty(); }, 20000))
        << run.getProgramOutput();
    window = run.setWindowSize (id, 1200, 800);
    ASSERT_FALSE (window.isEmpty());

    // The clip in the track's lane, the red "Delete" button of the clip rows (they show once the
    // clip is selected), the pane's "Loop Properties" tab and its "Add to Library" button.
    const juce::Point<int> clip (535, 125), deleteButton (928, 779), loopTab (775, 623), addToLibrary (925, 779);
    auto isRed = [] (const juce::String& pixel)
    {
        auto rgb = juce::StringArray::fromTokens (pixel.removeCharacters ("()"), ",", {});
        return rgb.size() == 3 && rgb[0].getIntValue() > rgb[1].getIntValue() + 60;
    };

    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return run.readPixel (window.getPosition() + deleteButton).isNotEmpty(); }, 30000));
    const auto selected = fervaline_test::pumpUntil ([&]
    {
        clickIn (run, window, clip);
        return fervaline_test::pumpUntil ([&] { return isRed (run.readPixel (window.getPosition() + deleteButton)); }, 3000);
    }, 30000);
    run.takeScreenshot ("add-1-selected");
    ASSERT_TRUE (selected) << "the pane does not show the clip's rows";

    ASSERT_TRUE (clickIn (run, window, loopTab));
    fervaline_test::pumpFor (500);
    run.takeScreenshot ("add-1-loop-tab");
    ASSERT_TRUE (clickIn (run, window, addToLibrary));
    const auto dialog = waitForDialog (run, "Add to Library");
    ASSERT_FALSE (dialog.isEmpty()) << "no Add to Library dialog";
    run.takeScreenshot ("add-2-dialog");

    ASSERT_TRUE (typeIntoRow (run, dialog, rowOf (dialog, 0), "Bass Line"));
    ASSERT_TRUE (typeIntoRow (run, dialog, rowOf (dialog, 15), "Deep"));
    fervaline_test::pumpFor (400);
    run.takeScreenshot ("add-3-filled");
    ASSERT_TRUE (clickIn (run, dialog, okOf (dialog)));

    const auto loop = userLoops.getChildFile ("Bass Line.wav");
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return loop.existsAsFile() && runTool ({ "soxi", "-s", loop.getFullPathName() }) == "192000"; }, 20000))
        << runTool ({ "soxi", loop.getFullPathName() });
    EXPECT_EQ (runTool ({ "soxi", "-c", loop.getFullPathName() }), "2");
    EXPECT_EQ (runTool ({ "soxi", "-r", loop.getFullPathName() }), "48000");
    run.takeScreenshot ("add-4-done");

    // The clip now plays the loop: saved, the Edit's clip refers to another project item.
    ASSERT_TRUE (run.xdotool ({ "key", "ctrl+s" }));
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return readClipSource (editFile) != sourceBefore; }, 10000)) << sourceBefore;

    EXPECT_EQ (run.quit(), 0);
    EXPECT_EQ (readLoopTags (options.appDataFolder.getChildFile ("Fervaline 4/LoopLibrary.xml"), loop), "Deep");

    if (! ::testing::Test::HasFailure())
        folder.deleteRecursively();
}

// The Files page's "Set tags...": two loops in the loop folder get tags through the tag dialogue,
// the second also the first one's tag, clicked in the cloud; the loop library keeps them.
TEST (TagDialogueEndToEnd, TwoLoopsAreTaggedFromTheFilesPage)
{
    EndToEndRunner::Options options;
    options.ownDisplay = true;

    auto home = juce::File::createTempFile ("tags-home");
    auto loops = home.getChildFile ("loops");
    ASSERT_TRUE (loops.createDirectory());
    const auto first = loops.getChildFile ("one.wav"), second = loops.getChildFile ("two.wav");

    for (auto& f : { first, second })
        ASSERT_TRUE (fervaline_test::runSox ({ "-n", "-r", "44100", "-c", "1", "-b", "16", f.getFullPathName(), "synth", "0.5", "sine", "300" }));

    options.environment.set ("HOME", home.getFullPathName());
    options.environment.set ("XDG_CACHE_HOME", home.getSiblingFile (home.getFileName() + "-cache").getFullPathName());
    options.environment.set ("XDG_CONFIG_HOME", home.getSiblingFile (home.getFileName() + "-config").getFullPathName());
    EndToEndRunner run (options);

    juce::File editFile;
    const auto window = fervaline_test::startOnTheExampleProject (run, editFile, [&] (const juce::File&)
    {
        return fervaline_test::writeProgramSetting (run.getAppDataFolder(), "loopPaths", loops.getFullPathName())
            && fervaline_test::writeProgramSetting (run.getAppDataFolder(), "userLoopPaths", home.getSiblingFile (home.getFileName() + "-user").getFullPathName());
    });
    ASSERT_FALSE (window.isEmpty());
    const auto failure = fervaline_test::openTheExampleEdit (run, window);
    ASSERT_TRUE (failure.isEmpty()) << failure;

    // The Files page: its browse button, and its rows 18 pixels apart.
    const juce::Point<int> browseButton { 401, 85 }, firstRow { 240, 109 }, secondRow { 240, 127 };

    ASSERT_TRUE (clickIn (run, window, browseButton));
    ASSERT_TRUE (run.xdotool ({ "key", "Down", "Down", "Down", "Down", "Return" }));
    fervaline_test::pumpFor (500);
    ASSERT_TRUE (run.xdotool ({ "mousemove", "--sync", juce::String (window.getX() + firstRow.x), juce::String (window.getY() + firstRow.y),
                                "click", "--repeat", "2", "1" }));   // into "loops"
    fervaline_test::pumpFor (800);
    run.takeScreenshot ("tags-1-loops");

    auto tagRow = [&] (juce::Point<int> row, const juce::String& typed, bool alsoClickFirstTag)
    {
        EXPECT_TRUE (clickIn (run, window, row, 3));
        fervaline_test::pumpFor (400);
        run.takeScreenshot ("tags-menu-" + typed);
        EXPECT_TRUE (clickIn (run, window, row + juce::Point<int> (50, 11)));     // "Set tags...", the menu's first item
        const auto dialog = waitForDialog (run, "Tags");
        EXPECT_FALSE (dialog.isEmpty()) << "no Tags dialog";

        if (dialog.isEmpty())
            return;

        if (alsoClickFirstTag)
            EXPECT_TRUE (clickIn (run, dialog, { 215, 14 }));

        EXPECT_TRUE (typeIntoRow (run, dialog, rowOf (dialog, 14), typed));
        fervaline_test::pumpFor (400);
        run.takeScreenshot ("tags-dialog-" + typed);
        EXPECT_TRUE (clickIn (run, dialog, okOf (dialog)));
        EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return run.waitForWindow ("Tags", 200).isEmpty(); }, 10000)) << "the dialog stays";
        run.takeScreenshot ("tags-ok-" + typed);
    };

    tagRow (firstRow, "Drums", false);
    tagRow (secondRow, "Fills", true);

    EXPECT_EQ (run.quit(), 0) << run.getProgramOutput();
    const auto library = run.getAppDataFolder().getChildFile ("Fervaline 4/LoopLibrary.xml");
    EXPECT_EQ (readLoopTags (library, first), "Drums");
    EXPECT_EQ (readLoopTags (library, second), "Drums|Fills") << library.loadFileAsString() << run.readLog();

    home.deleteRecursively();
    home.getSiblingFile (home.getFileName() + "-cache").deleteRecursively();
    home.getSiblingFile (home.getFileName() + "-config").deleteRecursively();
    home.getSiblingFile (home.getFileName() + "-user").deleteRecursively();
}
