#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"
#include "../support/ExampleProject.h"

#include <fervaline_engine/project/fervaline_Project.h>

namespace
{
    struct ScopedFolder
    {
        juce::File folder;
        ~ScopedFolder()     { folder.deleteRecursively(); }
    };

    /** A second recording beside the example project's tone: "Small take". */
    bool addSmallTake (const juce::File& editFile)
    {
        auto folder = editFile.getParentDirectory();
        auto take = folder.getChildFile ("small take.wav");
        int exitCode = -1;
        fervaline_test::runProgram ({ "sox", "-n", "-r", "44100", "-c", "1", "-b", "16", take.getFullPathName(), "synth", "1", "sine", "220" },
                                    exitCode, 20000);
        fervaline_engine::Project::Ptr project = new fervaline_engine::Project (folder.getChildFile ("Demo.fervaline"));

        return exitCode == 0 && project->loadAllProjectItems()
                && project->createNewItem (take, "wave", "Small take", {}, 5, false) != nullptr
                && project->save();
    }

    fervaline_engine::ProjectItem::Ptr findItem (const juce::File& editFile, const juce::String& name)
    {
        fervaline_engine::Project::Ptr project = new fervaline_engine::Project (editFile.getParentDirectory().getChildFile ("Demo.fervaline"));

        if (project->loadAllProjectItems())
            for (int i = 0; i < project->getNumItems(); ++i)
                if (auto item = project->getProjectItemAt (i); item != nullptr && item->getName() == name)
                    return item;

        return {};
    }
}

//==============================================================================
// The media item panel on the project screen: the tone's row selected, a new name and a
// description typed into its panel; then "Delete Source File" on the small take. The renamed
// file is on disk, the take's file in the desktop trash (trash-list), and after a restart the
// name holds while the Edit's clips still name the tone's item (read with python).
//
// Places are measured in a window of 1200 x 800 (startOnTheExampleProject): the tabs start
// right of the first-run panel (225 pixels) under the 30-pixel strip.
TEST (MediaItemPanelEndToEnd, ANameTypedIntoThePanelRenamesTheFileAndDeleteSourceFileTrashesTheOther)
{
    // A data folder without any trash folder yet, as on a fresh account.
    const auto dataHome = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("fervaline-data-home", {});
    ASSERT_TRUE (dataHome.createDirectory());
    const ScopedFolder removeDataHomeAfterwards { dataHome };

    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    options.environment.set ("XDG_DATA_HOME", dataHome.getFullPathName());
    fervaline_test::EndToEndRunner run (options);

    juce::File editFile;
    const auto window = fervaline_test::startOnTheExampleProject (run, editFile, [] (const juce::File& f)
    {
        return fervaline_test::addToneToExampleProject (f) && addSmallTake (f);
    });
    ASSERT_FALSE (window.isEmpty());

    auto tone = findItem (editFile, "Tone");
    auto small = findItem (editFile, "Small take");
    ASSERT_TRUE (tone != nullptr && small != nullptr);
    const auto toneID = tone->getID().toString();
    const auto smallFile = editFile.getSiblingFile ("small take.wav");
    ASSERT_TRUE (smallFile.existsAsFile());

    auto at = [&] (juce::Point<int> p) { return window.getPosition() + p; };
    auto click = [&] (juce::Point<int> p, int clicks = 1)
    {
        auto q = at (p);
        run.xdotool ({ "mousemove", juce::String (q.x), juce::String (q.y), "click", "--repeat", juce::String (clicks), "1" });
    };

    auto hasText = [&] (juce::Rectangle<int> area) { return fervaline_test::hasBrightPixel (run.readPixels (area + window.getPosition())); };

    // The project's row ("Active Projects" opened with the Right key, then the row under it),
    // then the tone's row in the assets panel, until the panel shows its "Delete Source File".
    const juce::Point<int> firstRow (757, 131), secondRow (757, 149), nameBox (556, 647), descriptionBox (808, 657),
                           deleteSourceButton (497, 760);
    auto selectRow = [&] (juce::Point<int> row)
    {
        return fervaline_test::pumpUntil ([&]
        {
            click ({ 280, 52 });
            run.xdotool ({ "key", "Right" });
            click ({ 300, 72 });
            fervaline_test::pumpFor (300);
            click (row);
            run.moveMouseTo (at ({ 100, 500 }));
            return fervaline_test::pumpUntil ([&] { return hasText ({ 450, 755, 90, 10 }); }, 3000);
        }, 30000);
    };

    ASSERT_TRUE (selectRow (secondRow)) << "no panel for the tone";     // "Small take", "Tone"
    EXPECT_TRUE (hasText ({ 485, 659, 60, 12 })) << "the Project row shows no project name";
    run.takeScreenshot ("media-panel-tone");

    // A new name (Return commits), and a description (committed when the name box takes the focus).
    click (nameBox);
    run.xdotool ({ "key", "ctrl+a" });
    run.xdotool ({ "type", "--delay", "20", "Lead tone" });
    run.xdotool ({ "key", "Return" });

    const auto renamed = editFile.getSiblingFile ("Lead tone.wav");
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return renamed.existsAsFile(); }, 10000)) << "the file was not renamed";
    EXPECT_FALSE (editFile.getSiblingFile ("tone.wav").exists());

    click (descriptionBox);
    run.xdotool ({ "type", "--delay", "20", "Second verse" });
    click (nameBox);
    fervaline_test::pumpFor (500);
    run.takeScreenshot ("media-panel-renamed");

    // "Delete Source File" on the small take (now the second row, after "Lead tone"), confirmed
    // with Return in its question.
    ASSERT_TRUE (selectRow (secondRow)) << "no panel for the small take";
    EXPECT_TRUE (fervaline_test::pumpUntil ([&]
    {
        click (deleteSourceButton);
        return fervaline_test::pumpUntil ([&]
        {
            juce::String found;
            run.xdotool ({ "search", "--onlyvisible", "--name", "^Delete Source Files$" }, &found);
            return found.trim().isNotEmpty();
        }, 3000);
    }, 20000)) << "no question";
    run.takeScreenshot ("media-panel-delete-question");
    run.xdotool ({ "key", "Return" });
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return ! smallFile.exists(); }, 10000)) << "the take's file is still there";
    run.takeScreenshot ("media-panel-deleted");

    int exitCode = -1;
    const auto trashed = fervaline_test::runProgram ({ "/usr/bin/env", "XDG_DATA_HOME=" + dataHome.getFullPathName(), "trash-list" }, exitCode);
    EXPECT_EQ (exitCode, 0) << trashed;
    EXPECT_TRUE (trashed.contains (smallFile.getFullPathName())) << trashed;
    EXPECT_FALSE (trashed.contains ("Lead tone")) << trashed;

    EXPECT_EQ (run.quit(), 0) << run.getProgramOutput();

    // A restart: the item keeps its name; the Edit, opened and saved, still plays the item.
    fervaline_test::EndToEndRunner::Options againOptions (options);
    againOptions.appDataFolder = run.getAppDataFolder();
    fervaline_test::EndToEndRunner again (againOptions);
    ASSERT_TRUE (again.start().wasOk());

    const juce::String containerBackground ("(38,44,61)");
    const auto secondWindow = fervaline_test::sizeMainWindowUntilLaidOut (again, 1200, 800, [&] (juce::Rectangle<int> w)
    {
        return again.readPixel (w.getPosition() + juce::Point<int> (400, 44)) == containerBackground;
    });
    ASSERT_FALSE (secondWindow.isEmpty());
    const auto opened = fervaline_test::openTheExampleEdit (again, secondWindow);
    EXPECT_TRUE (opened.isEmpty()) << opened;
    again.xdotool ({ "key", "ctrl+s" });
    fervaline_test::pumpFor (1000);
    again.takeScreenshot ("media-panel-after-restart");
    EXPECT_EQ (again.quit(), 0) << again.getProgramOutput();

    auto afterRestart = findItem (editFile, "Lead tone");
    ASSERT_NE (afterRestart, nullptr);
    EXPECT_EQ (afterRestart->getID().toString(), toneID);
    EXPECT_EQ (afterRestart->getItemDescription(), "Second verse");
    EXPECT_EQ (findItem (editFile, "Small take") != nullptr, true) << "the item stays when its file goes";

    const auto sources = fervaline_test::runProgram ({ "python3", "-c",
        "import sys, xml.etree.ElementTree as E\n"
        "print(' '.join(sorted(set(c.get('source', '') for c in E.parse(sys.argv[1]).iter('CLIP')))))",
        editFile.getFullPathName() }, exitCode);
    EXPECT_EQ (exitCode, 0) << sources;
    EXPECT_EQ (sources.trim(), toneID);
}
