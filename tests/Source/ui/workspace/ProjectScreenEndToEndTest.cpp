#include "support/fervaline_TestSupport.h"
#include "../support/EndToEndRunner.h"
#include "../support/ExampleProject.h"

#include <fervaline_engine/project/fervaline_Project.h>

namespace
{
    /** Silence of the length as a 16-bit WAV file. */
    bool writeWav (const juce::File& file, int numSamples)
    {
        file.getParentDirectory().createDirectory();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 1, 16, {}, 0));

        if (writer == nullptr)
            return false;

        juce::AudioBuffer<float> silence (1, numSamples);
        silence.clear();
        return writer->writeFromAudioSampleBuffer (silence, 0, numSamples);
    }

    /** The example project with two recordings ("Big take" the larger) and an export beside its
        Edit; the export's item ID goes into exportID. */
    bool addMediaToTheExampleProject (const juce::File& editFile, juce::String& exportID)
    {
        auto folder = editFile.getParentDirectory();
        fervaline_engine::Project::Ptr project = new fervaline_engine::Project (folder.getChildFile ("Demo.fervaline"));

        if (! project->loadAllProjectItems())
            return false;

        struct Media { const char* path; const char* name; int category, samples; };

        for (auto m : { Media { "Recorded/big.wav",   "Big take",   2, 441000 },
                        Media { "Recorded/small.wav", "Small take", 2, 4410 },
                        Media { "Exported/mix.wav",   "Mix",        3, 44100 } })
        {
            auto file = folder.getChildFile (m.path);

            auto item = writeWav (file, m.samples) ? project->createNewItem (file, "wave", m.name, {}, m.category, false) : nullptr;

            if (item == nullptr)
                return false;

            exportID = item->getID().toString();
        }

        return project->save();
    }
}

namespace
{
    /** Starts the program and gives its window 1560 x 900, where the places below are measured,
        until the media list's View Options button stands where this size puts it. The window's
        place, or an empty rectangle with a failure added. */
    juce::Rectangle<int> startOnTheProjectScreen (fervaline_test::EndToEndRunner& run)
    {
        if (auto started = run.start(); started.failed())
        {
            ADD_FAILURE() << started.getErrorMessage();
            return {};
        }

        auto window = fervaline_test::sizeMainWindowUntilLaidOut (run, 1560, 900, [&] (juce::Rectangle<int> w)
        {
            return fervaline_test::hasBrightPixel (run.readPixels (juce::Rectangle<int> (1462, 42, 86, 16) + w.getPosition()));
        });

        if (window.isEmpty())
            ADD_FAILURE() << "no media list in a window of 1560 x 900";

        return window;
    }
}

//==============================================================================
// The main road of the project screen: the project's Edit, recordings and export show in their
// panels and in the single list, a click on a column header sorts, a search shows its results,
// and the Edit row's double click opens its tab.
//
// Places are measured in a window of 1560 x 900 (wide enough for the Size column): the tabs
// start right of the first-run panel (225 pixels) under the 30-pixel strip; the project tree's
// rows are 20 pixels from y 42; the media list's trees start at y 86 with 18-pixel rows (an
// Edit's 36 in the panels); the rows' x = 0 lies at x 538, where the column header starts.
TEST (ProjectScreenEndToEnd, TheMediaListShowsSortsSearchesAndOpensTheEdit)
{
    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    fervaline_test::EndToEndRunner run (options);

    auto appData = run.getAppDataFolder();
    auto editFile = fervaline_test::writeExampleProject (appData);
    ASSERT_TRUE (editFile.existsAsFile());
    juce::String exportID;
    ASSERT_TRUE (addMediaToTheExampleProject (editFile, exportID));
    ASSERT_TRUE (fervaline_test::writeProgramSetting (appData, "findExamples", "1"));

    const auto window = startOnTheProjectScreen (run);
    ASSERT_FALSE (window.isEmpty());

    auto at = [&] (juce::Point<int> p) { return window.getPosition() + p; };
    auto click = [&] (juce::Point<int> p, int clicks = 1)
    {
        auto q = at (p);
        run.xdotool ({ "mousemove", juce::String (q.x), juce::String (q.y), "click", "--repeat", juce::String (clicks), "1" });

        // Away again: a pop-up help would cover the rows.
        run.moveMouseTo (at ({ 100, 880 }));
    };

    auto pixel = [&] (int x, int y) { return run.readPixel (at ({ x, y })); };
    auto hasText = [&] (juce::Rectangle<int> area) { return fervaline_test::hasBrightPixel (run.readPixels (area + window.getPosition())); };

    // One letter per row of a tree: H a folder's heading (its box reaches the heading column),
    // I an item row (text where the rows' texts start), - nothing.
    struct Tree { int x, right; };
    auto describe = [&] (Tree tree, int headingX, juce::Array<int> rowTops)
    {
        auto empty = pixel (headingX, 660);
        juce::String letters;

        for (auto top : rowTops)
        {
            if (pixel (headingX, top + 9) != empty)
                letters << "H";
            else
                letters << (hasText ({ tree.x + 34, top + 3, 50, 12 }) ? "I" : "-");
        }

        return letters;
    };

    auto slots = [] (int first, int count) { juce::Array<int> tops; for (int i = 0; i < count; ++i) tops.add (86 + 18 * (first + i)); return tops; };
    const Tree edits { 506, 852 }, assets { 868, 1214 }, exports { 1230, 1544 }, single { 506, 1544 };

    // The project: "Active Projects" (opened with the Right key), then the row under it.
    // The Edits panel's heading is probed left of the Edit row's Share button.
    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        click ({ 280, 52 });
        run.xdotool ({ "key", "Right" });
        click ({ 300, 72 });
        return fervaline_test::pumpUntil ([&] { return describe (edits, 780, { 86, 104 }) == "HI"; }, 2000);
    }, 30000)) << "the project's Edit does not show";

    run.takeScreenshot ("project-screen-detailed");
    EXPECT_EQ (describe (assets, 1209, slots (0, 5)), "HIIHH");      // Recorded: the two takes
    EXPECT_EQ (describe (exports, 1539, slots (0, 3)), "HI-");       // Exported: the mix

    // The single list: every folder in one tree.
    // The single list (the View Options menu's first item, by the keys): every folder in one tree.
    const char* singleList = "HIHIIHHHIH";
    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        auto button = at ({ 1505, 50 });
        run.xdotool ({ "mousemove", juce::String (button.x), juce::String (button.y), "click", "1" });
        fervaline_test::pumpFor (300);      // the menu opens on the message loop; a key before it goes to the list
        run.xdotool ({ "key", "Down", "Return" });
        run.moveMouseTo (at ({ 100, 880 }));
        return fervaline_test::pumpUntil ([&] { return describe (single, 919, slots (0, 10)) == singleList; }, 3000);
    }, 20000)) << describe (single, 919, slots (0, 10));
    run.takeScreenshot ("project-screen-single");

    // Sorting by Size (a click on its header: ascending) puts the small take before the big one.
    auto nameCell = [&] (int slot) { return run.readPixels (juce::Rectangle<int> (621, 86 + 18 * slot + 2, 150, 14) + window.getPosition()); };
    const auto big = nameCell (3), small = nameCell (4);
    ASSERT_NE (big, small);
    click ({ 1400, 70 });
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return nameCell (3) == small && nameCell (4) == big; }, 10000))
        << "the rows did not change places";
    run.takeScreenshot ("project-screen-sorted");

    // A search: the mix alone, under the search's title.
    const auto allTitle = run.readPixels (juce::Rectangle<int> (498, 38, 300, 24) + window.getPosition());
    click ({ 350, 661 });
    run.xdotool ({ "type", "--delay", "60", "mix" });
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return describe (single, 919, slots (0, 7)) == "HHHHHIH"; }, 10000))
        << describe (single, 919, slots (0, 7));
    EXPECT_NE (run.readPixels (juce::Rectangle<int> (498, 38, 300, 24) + window.getPosition()), allTitle);
    run.takeScreenshot ("project-screen-search");

    // Cleared, the box shows the project again; the Edit row's double click opens its tab.
    click ({ 469, 661 });
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return describe (single, 919, slots (0, 2)) == "HI"; }, 10000));

    // Past the "+" button that follows the last tab, inside the Edit's tab once it shows.
    auto hasEditTab = [&] { return pixel (240, 15) != pixel (500, 15); };
    EXPECT_FALSE (hasEditTab());
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { click ({ 560, 113 }, 2); return fervaline_test::pumpUntil (hasEditTab, 3000); }, 30000))
        << "no Edit tab";
    run.takeScreenshot ("project-screen-edit-tab");

    // Back on the project screen (F1), ctrl + C copies the export's row to the clipboard, whose
    // heading then counts it; in the Edit (Escape flips to it; a click in its lanes gives it the
    // keys and the cursor) ctrl + V pastes it as a clip, which the saved Edit (ctrl + S) holds.
    // (The Edit's row stays selected from the double click: its highlight reaches the heading
    // column, so the rows are read from the Exported folder on.)
    run.xdotool ({ "key", "F1" });
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return describe (single, 919, slots (7, 2)) == "HI"; }, 10000));
    auto clipboardHeading = [&] { return run.readPixels (juce::Rectangle<int> (1300, 690, 200, 16) + window.getPosition()); };
    const auto emptyClipboard = clipboardHeading();
    click ({ 640, 86 + 18 * 8 + 9 });
    fervaline_test::pumpFor (300);      // the row's selection reaches the application 50 ms after the click
    run.xdotool ({ "key", "ctrl+c" });
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return clipboardHeading() != emptyClipboard; }, 10000))
        << "the clipboard's heading still counts nothing";
    run.takeScreenshot ("project-screen-copied");

    run.xdotool ({ "key", "Escape" });
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return describe (single, 919, slots (7, 2)) != "HI"; }, 10000));
    EXPECT_FALSE (editFile.loadFileAsString().contains (exportID)) << "the check could not fail";
    EXPECT_TRUE (fervaline_test::pumpUntil ([&]
    {
        click ({ 1000, 400 });
        run.xdotool ({ "key", "ctrl+v" });
        run.xdotool ({ "key", "ctrl+s" });
        return fervaline_test::pumpUntil ([&] { return editFile.loadFileAsString().contains (exportID); }, 3000);
    }, 20000)) << "the Edit holds no clip of the export";
    run.takeScreenshot ("project-screen-pasted");

    // Without the test run's JACK server the program has no sound device, and says so.
    juce::StringArray errors;

    for (auto& line : fervaline_test::getOwnErrorLines (run.readLog()))
        if (! line.contains ("no audio device"))
            errors.add (line);

    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
}

//==============================================================================
// A project not on the list yet: "Open Project..." asks for its file (the program's file dialog:
// the path typed into its path box), the project is listed and its items show; a search then finds
// its export alone. Places as above (the window 1560 x 900; the menu panel's second button).
TEST (ProjectScreenEndToEnd, AProjectOpenedFromTheMenuIsListedShownAndSearched)
{
    fervaline_test::EndToEndRunner::Options options;
    options.ownDisplay = true;
    fervaline_test::EndToEndRunner run (options);

    auto editFile = fervaline_test::writeExampleProject (run.getAppDataFolder());
    juce::String exportID;
    ASSERT_TRUE (editFile.existsAsFile() && addMediaToTheExampleProject (editFile, exportID));
    const auto projectFile = editFile.getParentDirectory().getChildFile ("Demo.fervaline");

    const auto window = startOnTheProjectScreen (run);
    ASSERT_FALSE (window.isEmpty());

    auto at = [&] (juce::Point<int> p) { return window.getPosition() + p; };
    auto clickAt = [&] (juce::Point<int> screenPoint)
    {
        run.xdotool ({ "mousemove", juce::String (screenPoint.x), juce::String (screenPoint.y), "click", "1" });
    };
    auto hasText = [&] (juce::Rectangle<int> area) { return fervaline_test::hasBrightPixel (run.readPixels (area + window.getPosition())); };
    auto editRowShown = [&] { return hasText ({ 540, 106, 50, 12 }); };      // the Edits panel's first row
    auto exportRowShown = [&] { return hasText ({ 1264, 106, 50, 12 }); };   // the Exports panel's first row

    EXPECT_FALSE (editRowShown()) << "the project shows before it was opened (the check could not fail)";

    // The dialog, found by its title on the test's own display, and placed by the program.
    juce::String dialogId;
    juce::Rectangle<int> dialog;
    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        clickAt (at ({ 296, 746 }));
        return fervaline_test::pumpUntil ([&]
        {
            juce::String found;
            run.xdotool ({ "search", "--onlyvisible", "--name", "^Select a project or archive file to load$" }, &found);
            dialogId = juce::StringArray::fromLines (found.trim())[0];
            dialog = dialogId.isNotEmpty() ? run.getWindowGeometry (dialogId) : juce::Rectangle<int>();
            return ! dialog.isEmpty();
        }, 3000);
    }, 30000)) << "no file chooser";

    // Its path box is at the top: the file's path, then Return opens it.
    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        clickAt (dialog.getPosition() + juce::Point<int> (300, 19));
        run.xdotool ({ "key", "ctrl+a" });
        run.xdotool ({ "type", "--delay", "5", projectFile.getFullPathName() });
        run.xdotool ({ "key", "Return" });
        return fervaline_test::pumpUntil (editRowShown, 5000);
    }, 30000)) << "the opened project's Edit does not show";

    run.moveMouseTo (at ({ 100, 880 }));
    EXPECT_TRUE (exportRowShown());
    run.takeScreenshot ("project-screen-opened");

    // A search for the export: the Edits panel empties, the export stays.
    clickAt (at ({ 350, 661 }));
    run.xdotool ({ "type", "--delay", "60", "mix" });
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return ! editRowShown() && exportRowShown(); }, 10000))
        << "the search did not leave the export alone";
    run.takeScreenshot ("project-screen-opened-search");
}
