#include "support/fervaline_TestSupport.h"
#include "../ui/support/EndToEndRunner.h"
#include "../ui/support/ExampleProject.h"

#include <fervaline_engine/project/fervaline_Project.h>

//==============================================================================
// In the real program: the open Edit's "Import<p>" menu offers the hard-disk recorder's ".prj";
// the file typed into its dialog becomes the Edit's tracks (the example Edit's tracks reused and
// renamed, which the next save writes) and its takes imported items of the project.
TEST (RecorderImportEndToEnd, AHardDiskRecorderProjectChosenInTheEditsImportMenuBecomesItsTracks)
{
    if (juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", {}).isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the test run's JACK server");

    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    fervaline_test::EndToEndRunner run (options);

    const auto recorder = run.getAppDataFolder().getChildFile ("recorder");
    const auto prj = recorder.getChildFile ("session.prj");

    juce::File editFile;
    const auto window = fervaline_test::startOnTheExampleProject (run, editFile, [&] (const juce::File&)
    {
        recorder.createDirectory();

        auto take = [&] (const char* name)
        {
            return fervaline_test::runSox ({ "-n", "-r", "44100", "-c", "1", recorder.getChildFile (name).getFullPathName(),
                                             "synth", "1", "sine", "440" });
        };

        return fervaline_test::getTestSourceFolder().getChildFile ("fixtures/recorder/session.prj").copyFileTo (prj)
                && take ("kick.wav") && take ("bass.wav");
    });
    ASSERT_FALSE (window.isEmpty());

    const auto failure = fervaline_test::openTheExampleEdit (run, window);
    ASSERT_TRUE (failure.isEmpty()) << failure;

    // In the menu grid of the strip's left panel: "Import<p>" under "Save<p>".
    const juce::Point<int> importButton (279, 685), saveButton (279, 666);
    auto click = [&] (juce::Point<int> p) { run.clickAt (window.getPosition() + p); };

    auto openMenu = [&] (juce::Point<int> button)
    {
        return fervaline_test::pumpUntil ([&]
        {
            click (button);
            return fervaline_test::pumpUntil ([&] { return run.countOpenMenus() > 0; }, 15000);
        }, 40000);
    };

    auto pick = [&] (int downs)
    {
        for (int i = 0; i < downs; ++i)
            run.xdotool ({ "key", "Down" });

        run.xdotool ({ "key", "Return" });
        return fervaline_test::pumpUntil ([&] { return run.countOpenMenus() == 0; }, 15000);
    };

    const juce::String title ("Import a hard-disk recorder project (.prj)");
    auto findDialog = [&]
    {
        juce::String found;
        run.xdotool ({ "search", "--onlyvisible", "--name", "^" + title.replace ("(", "\\(").replace (")", "\\)")
                                                                           .replace (".", "\\.") + "$" }, &found);
        return juce::StringArray::fromLines (found.trim())[0];
    };

    // The Edit tab's import menu: its file item, then the two recorder items (no folder items).
    ASSERT_TRUE (openMenu (importButton)) << "the import menu did not open";
    run.takeScreenshot ("recorder-import-1-menu");
    ASSERT_TRUE (pick (2)) << "the import menu stayed";
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return findDialog().isNotEmpty(); }, 20000))
        << "no recorder dialog: " << run.describeProgramWindows();

    // The dialog's path box at its top: the file's whole path and Return choose it.
    const auto dialog = run.waitForWindowGeometry (findDialog());
    ASSERT_FALSE (dialog.isEmpty());
    run.clickAt (dialog.getPosition() + juce::Point<int> (300, 19));
    run.xdotool ({ "key", "ctrl+a" });
    run.xdotool ({ "type", "--delay", "20", prj.getFullPathName() });
    run.takeScreenshot ("recorder-import-2-dialog");
    run.xdotool ({ "key", "Return" });
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return findDialog().isEmpty(); }, 20000)) << "the dialog stays";

    // The project file, as the program saved it, holds the two takes as imported items.
    auto projectFile = editFile.getParentDirectory().getChildFile ("Demo.fervaline");
    juce::StringArray items;

    EXPECT_TRUE (fervaline_test::pumpUntil ([&]
    {
        fervaline_engine::Project::Ptr saved = new fervaline_engine::Project (projectFile);
        items.clear();

        if (saved->loadAllProjectItems())
            for (int i = 0; i < saved->getNumItems(); ++i)
                if (auto item = saved->getProjectItemAt (i); item != nullptr && item->getStoredFileName().startsWith (recorder.getFullPathName()))
                    items.add (item->getName() + ":" + juce::String (item->getCategory()));

        items.sort (false);
        return items.size() == 2;
    }, 20000));
    EXPECT_EQ (items.joinIntoString (","), "bass:5,kick:5");
    run.takeScreenshot ("recorder-import-3-imported");

    // "Save edit" writes the recorder's track names onto the example's first tracks.
    auto saved = [&] { return editFile.loadFileAsString().contains ("name=\"Drums-take1\""); };
    ASSERT_FALSE (saved());
    ASSERT_TRUE (openMenu (saveButton)) << "the save menu did not open";
    ASSERT_TRUE (pick (1)) << "the save menu stayed";
    EXPECT_TRUE (fervaline_test::pumpUntil (saved, 15000)) << run.takeScreenshot ("recorder-import-4-not-saved").getFullPathName();

    const auto text = editFile.loadFileAsString();
    EXPECT_TRUE (text.contains ("name=\"Bass-take3\"")) << "the second track reused";
    EXPECT_TRUE (text.contains ("name=\"kick\"")) << "the kick event's clip";
}
