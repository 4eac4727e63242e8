/*
 * Tests the search for a project's lost files, both through LostFileSearch's own functions and
 * through a RelinkLostFilesComponent that no user drives. The fixture creates a project in the
 * "Song" folder and names a sibling folder, "moved", in which the cases place the files to be
 * found. A typical case adds lost items, points the dialog at that folder, waits for the scanner
 * to stop, delivers the pending messages and only then reads entries or result rows. Rows are
 * addressed by index, in the order the items were added. Relinking is judged by the items' source
 * files, previewing by the player's file and level filter, and drawing by the pixels of a painted
 * row.
 */
#include "../support/WindowTest.h"
#include "../support/ComponentTestHelpers.h"
#include "ui/ColourScheme.h"
#include "ui/ColourVariables.h"
#include "../support/MouseDriver.h"
#include "ui/PreviewManager.h"
#include "ui/PreviewVolume.h"
#include "ui/PreviewVolumeFilter.h"
#include "ui/workspace/RelinkLostFilesComponent.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterList.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include <fervaline_engine/project/fervaline_ProjectManager.h>

#include <gtest/gtest.h>

using namespace fervaline_engine;

namespace
{
    /** A listed project whose items name files that were moved away, and the tree they were
        moved into. */
    class RelinkLostFilesTest  : public fervaline_test::WindowTest
    {
    protected:
        // A fatal assertion that fails in here keeps the test body from running, so the cases use
        // the project without a null check of their own.
        void SetUp() override
        {
            WindowTest::SetUp();
            applyColourScheme (ColourScheme());
            auto folder = appDataFolder.getChildFile ("Song");
            folder.createDirectory();
            auto* projects = ProjectManager::getInstance();
            project = projects->createProjectFile (folder.getChildFile ("Song.fervaline"), projects->getActiveProjectsFolder());
            ASSERT_NE (project, nullptr);
            tree = appDataFolder.getChildFile ("moved");

            // Without the project's first Edit: the cases list their own items only.
            ASSERT_TRUE (project->removeProjectItem (true, project->getItemIDAt (0)));
        }

        // The fixture's reference to the project is dropped before the manager is reset, and the
        // base class is torn down last, in reverse of the set-up.
        void TearDown() override
        {
            project = nullptr;
            ProjectManager::resetForTests();
            WindowTest::TearDown();
        }

        // Creates the missing parent folders, replaces what the file held and hands the file back,
        // so a call can stand where a file is expected. The default content is no audio, which is
        // enough where only names and existence count.
        static juce::File write (const juce::File& f, const juce::String& text = "x")
        {
            f.getParentDirectory().createDirectory();
            f.replaceWithText (text);
            return f;
        }

        /** An item for a file that existed once at the path and is gone now. */
        ProjectItem::Ptr addLostItem (const juce::String& name, const juce::File& wasAt)
        {
            // The file exists while its item is created and is deleted straight after, which
            // leaves the item with a path that leads nowhere.
            write (wasAt);
            auto item = project->createNewItem (wasAt, "wave", name, {}, 5, false);
            wasAt.deleteFile();
            return item;
        }

        // Keeps the order of the paths, so a caller that compares the result as text has to sort
        // it first.
        static juce::StringArray relativeTo (const juce::File& base, const juce::StringArray& paths)
        {
            juce::StringArray r;

            for (auto& p : paths)
                r.add (juce::File (p).getRelativePathFrom (base));

            return r;
        }

        Project::Ptr project;
        // Only a path after the set-up: the folder comes into being with the first file written
        // below it, or where a case creates it.
        juce::File tree;
    };
}

//==============================================================================
TEST_F (RelinkLostFilesTest, TheNameLookedForIsTheLastPartOfAPathOfAnySystem)
{
    // A backslash separates folders here although the test may run on a system where it is an
    // ordinary character. A relative path with forward slashes stays whole, so "Imported/clap.wav"
    // keeps its folder while "Imported\clap.wav" gives "clap.wav". "C:ride.wav" has no separator
    // at all and is kept as it stands.
    struct Case { const char* stored; const char* name; };
    const Case cases[] =
    {
        { "C:\\Audio\\Takes\\kick.wav",     "kick.wav" },
        { "\\\\server\\share\\snare.wav",   "snare.wav" },
        { "~/Music/hat.wav",                "hat.wav" },
        { "/home/me/tom.wav",               "tom.wav" },
        { "Imported/clap.wav",              "Imported/clap.wav" },
        { "Imported\\clap.wav",             "clap.wav" },
        { "ride.wav",                       "ride.wav" },
        { "C:ride.wav",                     "C:ride.wav" },
    };

    for (auto& c : cases)
        EXPECT_EQ (LostFileSearch::getNameToLookFor (c.stored), c.name) << c.stored;
}

TEST_F (RelinkLostFilesTest, TheScanFindsMovedFilesByExactNameOnceEachWithoutFollowingLinks)
{
    // Three kinds of lost item: one with two files of its name in the tree, one with a single
    // exact match beside a near miss, and one with none.
    addLostItem ("kick", appDataFolder.getChildFile ("gone/kick.wav"));
    addLostItem ("snare", appDataFolder.getChildFile ("gone/snare.wav"));
    addLostItem ("none", appDataFolder.getChildFile ("gone/nowhere.wav"));
    auto present = write (project->getDirectory().getChildFile ("here.wav"));
    project->createNewItem (present, "wave", "here", {}, 5, false);

    write (tree.getChildFile ("a/kick.wav"));
    write (tree.getChildFile ("b/deeper/kick.wav"));
    write (tree.getChildFile ("b/Snare.wav"));              // differs in letter case only: no match
    write (tree.getChildFile ("c/snare.wav"));
    write (tree.getChildFile ("c/notes.txt"));
    // The link leads from b/deeper/up back to the top of the tree. A scan that followed it would
    // meet a/kick.wav again as b/deeper/up/a/kick.wav, and so on ever deeper.
    ASSERT_TRUE (tree.createSymbolicLink (tree.getChildFile ("b/deeper/up"), true));     // a loop
    ASSERT_TRUE (tree.getChildFile ("a/kick.wav").createSymbolicLink (tree.getChildFile ("c/alias.wav"), true));

    RelinkLostFilesComponent dialog (*project);
    services.addAnswer (1);
    dialog.setDirectoryToSearch (tree);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return ! dialog.getScanner().isScanning(); }));
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());

    // The same finds handed over twice add nothing: a path is listed once.
    EXPECT_FALSE (LostFileSearch::addCandidates (const_cast<juce::Array<LostFileEntry>&> (dialog.getEntries()),
                                                 dialog.getScanner().getFoundFiles()));

    juce::StringArray described;

    for (auto& e : dialog.getEntries())
    {
        auto found = relativeTo (tree, e.candidates);
        // The order in which a scan meets folders depends on the file system, so the paths are
        // sorted before they are compared as text.
        found.sort (false);
        described.add (e.fileName + (e.missing ? " missing: " : " present: ") + found.joinIntoString (","));
    }

    // The item whose file is present is listed too, with that file as its candidate. The path
    // starts with ".." because "Song" lies beside the searched folder, not in it.
    EXPECT_EQ (described.joinIntoString ("\n"),
               "kick.wav missing: a/kick.wav,b/deeper/kick.wav\n"
               "snare.wav missing: c/snare.wav\n"
               "nowhere.wav missing: \n"
               "here.wav present: ../Song/here.wav");
}

TEST_F (RelinkLostFilesTest, RelinkingPointsThePickedItemsAtTheirFilesAndSkipsTheRest)
{
    auto kick = addLostItem ("kick", appDataFolder.getChildFile ("gone/kick.wav"));
    auto snare = addLostItem ("snare", appDataFolder.getChildFile ("gone/snare.wav"));
    auto kickFound = write (tree.getChildFile ("kick.wav"));
    auto snareFound = write (tree.getChildFile ("snare.wav"));

    RelinkLostFilesComponent dialog (*project);
    dialog.setDirectoryToSearch (tree);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return ! dialog.getScanner().isScanning(); }));
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());

    // Only the selected row's item moves; then the picked file of the other goes before "all".
    auto& rows = *dialog.getResultsTree().getRootItem();
    ASSERT_EQ (rows.getNumSubItems(), 2);
    // The second argument deselects the other rows, so exactly one item is picked for the call
    // below, whose true limits it to the selection.
    rows.getSubItem (0)->setSelected (true, true);
    dialog.performRelink (true);
    EXPECT_EQ (kick->getSourceFile(), kickFound);
    EXPECT_FALSE (snare->getSourceFile().existsAsFile());

    // The dialog's entry still names this path, as no new scan runs in between; the relink has to
    // notice by itself that the file has gone.
    snareFound.deleteFile();
    dialog.performRelink (false);
    EXPECT_FALSE (snare->getSourceFile().existsAsFile()) << "a candidate gone meanwhile is skipped";

    // An item deleted while the dialog is open is skipped too.
    write (snareFound);
    // The candidate is back on disk by now, so the deleted item is the only reason left to skip
    // this entry. The count of 1 also shows that a kick already relinked is counted again.
    ASSERT_TRUE (project->removeProjectItem (false, snare->getID()));
    EXPECT_EQ (LostFileSearch::performRelink (*project, dialog.getEntries()), 1) << "only the kick, again";
}

TEST_F (RelinkLostFilesTest, ACandidateClickedIsPlayedInThePreviewAtTheFirstSlotsLevel)
{
    // The cast to PreviewVolumeFilter further down needs a filter of that class in the preview's
    // Edit, and this hook is what can create one.
    services.fallbackFilterCreator = PreviewVolumeFilter::createFor;
    GlobalFunctions::setUserSetting (SettingKeys::audioPreviewAutoPlay, true);
    addLostItem ("loop", appDataFolder.getChildFile ("gone/loop.wav"));
    auto found = tree.getChildFile ("loop.wav");
    found.getParentDirectory().createDirectory();
    // A real one-second sound, since the preview has to open this file; the text that write() puts
    // into files would not do.
    ASSERT_TRUE (fervaline_test::runSox ({ "-n", "-r", "44100", "-c", "1", "-b", "16", found.getFullPathName(), "synth", "1", "sine", "440" }));

    {
        // The block ends the dialog's life before the preview singletons are deleted below it.
        RelinkLostFilesComponent dialog (*project);
        dialog.setSize (900, 870);
        dialog.setDirectoryToSearch (tree);
        ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return ! dialog.getScanner().isScanning(); }));
        ASSERT_TRUE (fervaline_test::deliverPendingMessages());
        EXPECT_FALSE (dialog.getPreview().getBounds().isEmpty()) << "beside the results";

        auto& rows = *dialog.getResultsTree().getRootItem();
        ASSERT_EQ (rows.getNumSubItems(), 1);
        auto* row = rows.getSubItem (0);
        row->setOpen (true);

        // A click on the name line picks nothing; a click on the first candidate plays it.
        // The row reads the height of the click within itself.
        fervaline_test::MouseDriver mouse (dialog.getResultsTree(), &services);
        auto clickAt = [&] (int y)   { row->itemClicked (mouse.makeEvent ({ 30.0f, (float) y })); };

        clickAt (5);
        EXPECT_EQ (dialog.getPreview().getPreviewEdit(), nullptr);
        // One line height plus 5 falls on the second line of the opened row, which is the first
        // candidate; the 5 alone fell on the name line.
        clickAt (RelinkLostFilesComponent::ResultItem::lineHeight + 5);
        auto* previewEdit = dialog.getPreview().getPreviewEdit();
        ASSERT_NE (previewEdit, nullptr);
        EXPECT_EQ (dialog.getPreview().getPlayer().getCurrentFile(), found);

        auto* level = dynamic_cast<PreviewVolumeFilter*> (previewEdit->getMasterPluginList().getFilters().getFirst());
        ASSERT_NE (level, nullptr);
        EXPECT_EQ (level->getPreviewSlot(), 0);
    }

    PreviewManager::deleteInstance();
    PreviewVolume::deleteInstance();
}

TEST_F (RelinkLostFilesTest, WideFoldersAskBeforeARecursiveScanAndKernelFoldersAreNeverScanned)
{
    RelinkLostFilesComponent dialog (*project);
    const auto start = dialog.getSearchFolder();

    struct Case { juce::File folder; bool recursive; int answer; bool asks, taken; };
    // "asks" tells whether the question must appear, "taken" whether the folder must become the
    // search folder. The root asks only when the scan is recursive, and the kernel folders are
    // refused without a question even with answer 1 at hand. The cases that ask stand first, so an
    // answer left over from a later one meets no expected question.
    const Case cases[] =
    {
        { juce::File ("/"),                                                    true,  0, true,  false },
        { juce::File ("/"),                                                    true,  1, true,  true },
        { juce::File::getSpecialLocation (juce::File::userHomeDirectory),     true,  0, true,  false },
        { juce::File ("/"),                                                    false, 0, false, true },
        { tree,                                                                true,  0, false, true },
        { juce::File ("/proc"),                                                true,  1, false, false },
        { juce::File ("/sys/kernel"),                                          false, 1, false, false },
    };

    tree.createDirectory();

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.folder.getFullPathName() + (c.recursive ? " recursive" : ""));
        services.clearShownItems();
        // Set before the folder is chosen, because whether a wide folder asks depends on this
        // switch.
        dialog.searchRecursively.setToggleState (c.recursive, juce::dontSendNotification);
        // Back to the starting folder, so that a refusal shows as an unchanged folder. What this
        // step itself shows is cleared again, and the answer is added only afterwards, so neither
        // can be mixed up with the case's own question.
        dialog.setDirectoryToSearch (start);
        services.clearShownItems();
        services.addAnswer (c.answer);
        dialog.setDirectoryToSearch (c.folder);

        bool asked = false;

        for (auto& item : services.getShownItems())
            asked = asked || item.title == "Are you sure?";

        EXPECT_EQ (asked, c.asks);
        EXPECT_EQ (dialog.getSearchFolder(), c.taken ? c.folder : start);
    }

    // The scan never walks into the kernel's folders, even below "/".
    EXPECT_TRUE (LostFileSearch::isNeverScanned (juce::File ("/proc/self")));
    // Begins with the same letters as /proc but is another folder, which a plain comparison of the
    // leading text would get wrong.
    EXPECT_FALSE (LostFileSearch::isNeverScanned (juce::File ("/processing")));
    EXPECT_TRUE (LostFileSearch::isWideFolder (juce::File ("/")));
    EXPECT_FALSE (LostFileSearch::isWideFolder (tree));
}

TEST_F (RelinkLostFilesTest, ARowWithoutCandidatesIsDrawnInTheWarningColour)
{
    addLostItem ("nowhere", appDataFolder.getChildFile ("gone/nowhere.wav"));
    addLostItem ("kick", appDataFolder.getChildFile ("gone/kick.wav"));
    write (tree.getChildFile ("kick.wav"));

    RelinkLostFilesComponent dialog (*project);
    dialog.setDirectoryToSearch (tree);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return ! dialog.getScanner().isScanning(); }));
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());

    auto& rows = *dialog.getResultsTree().getRootItem();
    ASSERT_EQ (rows.getNumSubItems(), 2);

    // Paints the row on a transparent image and returns its strongest pixel. Pixels with an alpha
    // of 200 or less, such as the soft edges of letters, are left out; the rest compete by alpha
    // times brightness, so an opaque pixel of brightness 0.8 beats one of alpha 0.8 and brightness
    // 0.9 (0.72). With no such pixel the result is a transparent colour.
    auto inkOf = [] (juce::TreeViewItem& row)
    {
        juce::Image image (juce::Image::ARGB, 300, 18, true);
        {
            // The inner block ends the drawing context before the pixels are read.
            juce::Graphics g (image);
            row.paintItem (g, 300, 18);
        }

        // The name line's strongest ink.
        juce::Colour ink;
        float best = 0.0f;

        for (int y = 0; y < 18; ++y)
            for (int x = 0; x < 300; ++x)
                if (auto c = image.getPixelAt (x, y); c.getAlpha() > 200 && c.getFloatAlpha() * c.getBrightness() > best)
                    best = c.getFloatAlpha() * c.getBrightness(), ink = c;

        return ink;
    };

    auto lost = inkOf (*rows.getSubItem (0));
    auto found = inkOf (*rows.getSubItem (1));
    EXPECT_LT (std::abs (lost.getHue() - warning.getHue()), 0.05f) << lost.toDisplayString (true);
    // Hue alone could mislead, since a grey has no meaningful hue and may report one close to the
    // warning's. Adding the saturation tells them apart: a hue difference of 0.02 and a saturation
    // difference of 0.7 give 0.72, well over 0.2.
    EXPECT_GT (std::abs (found.getHue() - warning.getHue()) + std::abs (found.getSaturation() - warning.getSaturation()), 0.2f)
        << found.toDisplayString (true);
}
