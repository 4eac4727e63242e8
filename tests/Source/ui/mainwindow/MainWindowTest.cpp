/*
 * Drives a real main window in the test process, handing it dropped files, import commands, tab
 * switches and minimising, then reads the results from the project, the Edit and the tabs. Most
 * tests share a fixture that lists a demo project, makes the Projects and Settings tabs and shows
 * that project, so media dropped there has somewhere to go. Tests that need an Edit tab build one
 * around an Edit made on the spot, with or without playback. Tab changes go through the message
 * queue, so pending messages are delivered before the current tab is read. The default bounds are
 * checked apart from the fixture, by plain calculation on made-up displays.
 */
#include <fervaline_engine/plugins/fervaline_RackFilterTypeList.h>
#include "ui/mainwindow/DroppedFiles.h"
#include "ui/mainwindow/EditTab.h"
#include "ui/mainwindow/EditTabMainMenu.h"
#include "ui/mainwindow/ProjectTab.h"
#include "ui/mainwindow/SettingsTab.h"
#include "ui/workspace/MediaListComponent.h"
#include "MainWindowTest.h"
#include "support/fervaline_LogCapture.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>
#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include <gtest/gtest.h>

using namespace fervaline_engine;

namespace
{
    /** A second of silence as a 16-bit WAV file. */
    juce::File writeWav (const juce::File& file)
    {
        // A juce::FileOutputStream on an existing file writes at its end, so an old file has to go
        // first or the new header would land behind the old data.
        file.deleteFile();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 1, 16, {}, 0));

        if (writer != nullptr)
        {
            // One channel of 44100 samples at 44100 Hz makes exactly one second.
            juce::AudioBuffer<float> silence (1, 44100);
            silence.clear();
            writer->writeFromAudioSampleBuffer (silence, 0, silence.getNumSamples());
        }

        // The writer is destroyed as the function returns, which completes the WAV header and
        // closes the stream, so callers get a file that can be read at once.
        return file;
    }

    // An Edit tab with its Edit ready from the start. The Edit is made with noPlayback, so the
    // tests that use it are about contents and tabs, not sound. It takes its ID and file from the
    // project item, which ties it to that item's project.
    struct LoadedEditTab  : public EditTab
    {
        LoadedEditTab (MainWindow& w, ProjectItem::Ptr item)
            : EditTab (w, item, std::make_unique<Edit> (Edit::noPlayback, nullptr, 1, item->getID(), item->getSourceFile()))
        {
        }
    };

    class MainWindowDropTest  : public fervaline_test::MainWindowTest
    {
    protected:
        // The base class goes first, because the window, the content and the app data folder used
        // below come from it.
        void SetUp() override
        {
            MainWindowTest::SetUp();

            // Without a window there is no content to fill. The project then stays null, which
            // TearDown can cope with as it only clears the pointers.
            if (window == nullptr)
                return;

            project = fervaline_test::addListedDemoProject (appDataFolder);
            folder = appDataFolder.getChildFile ("drops");
            folder.createDirectory();

            // The tabs have to exist before the next lines, which reach the media list through the
            // Projects tab without a null check.
            content->createProjectsTab();
            content->createSettingsTab();
            content->getProjectTab()->getMediaList()->setProject (project);
            content->showWorkspace();

            // Dropped files are used where they lie, without the copy question.
            fervaline_engine::GlobalFunctions::setUserSetting (fervaline_engine::SettingKeys::projectImportMode, 2);
        }

        // Undoes SetUp in reverse: the fixture's own references are let go before the project
        // manager is reset, and the base class takes its part down last.
        void TearDown() override
        {
            manager = nullptr;
            project = nullptr;
            ProjectManager::resetForTests();
            MainWindowTest::TearDown();
        }

        // The default text fits no media format, so a file made with only a name tests whether its
        // kind is judged by extension or by content.
        juce::File textFile (const juce::String& name, const juce::String& text = "not what it says")
        {
            auto f = folder.getChildFile (name);
            f.replaceWithText (text);
            return f;
        }

        Project::Ptr project;
        juce::File folder;
    };
}

//==============================================================================
TEST_F (MainWindowDropTest, TheWindowStartsGreyAtItsDefaultSizeAndKeepsItsLimits)
{
    EXPECT_EQ (window->getBackgroundColour(), juce::Colour (153, 153, 153));
    EXPECT_EQ (window->getName(), "Fervaline");

    // The margins come off both sides: a usable area of 2560 x 1440 becomes 2460 x 1420, so the
    // upper limits of 1400 x 1000 decide the size there.
    auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea.reduced (50, 10);
    EXPECT_EQ (window->getWidth(), juce::jmin (1400, area.getWidth()));
    EXPECT_EQ (window->getHeight(), juce::jmin (1000, area.getHeight()));
    EXPECT_EQ (window->getBounds().getCentre().x, area.getCentre().x);

    auto* limits = window->getConstrainer();
    ASSERT_NE (limits, nullptr);
    EXPECT_EQ (limits->getMinimumWidth(), 750);
    EXPECT_EQ (limits->getMinimumHeight(), 550);

    // Its state names the tabs in order after the bounds.
    auto state = window->createWindowState();
    // Fatal when null, since the lines below read the state's children.
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getChildElement (0)->getTagName(), "PROJECTS");
    EXPECT_EQ (state->getChildElement (1)->getTagName(), "SETTINGS");
}

// Needs no fixture, as the bounds and minimum size are computed by static functions from the
// arguments alone; displays of any size can be tried without having one.
TEST (MainWindowDefaultBounds, TheWindowAndItsFrameFitTheUsableAreaOfEveryDisplay)
{
    // A BorderSize lists top, left, bottom, right, so { 24, 1, 1, 1 } takes 25 pixels of height
    // and 2 of width. Empty braces give a frame of zero, which stands for one not known yet.
    struct Case { const char* name; juce::Rectangle<int> userArea; juce::BorderSize<int> frame; juce::Point<int> size; };
    // The sizes follow from the margins of 50 and 10 pixels a side, then the frame, then the 1400
    // x 1000 limit. For 640 x 480 that is 640 - 100 - 2 = 538 by 480 - 20 - 25 = 435. For 1600 x
    // 1000 with the known frame the height is 1000 - 20 - 25 = 955; with the unknown one 32 pixels
    // are kept free instead of 25, giving 948.
    const Case cases[] =
    {
        { "1600 x 1000 with a known title bar",   { 0, 0, 1600, 1000 }, { 24, 1, 1, 1 }, { 1400, 955 } },
        { "1600 x 1000, frame not known yet",     { 0, 0, 1600, 1000 }, {},             { 1400, 948 } },
        { "a large display",                      { 0, 0, 2560, 1440 }, { 24, 1, 1, 1 }, { 1400, 1000 } },
        { "a panel on top of 1920 x 1080",        { 0, 40, 1920, 1040 }, { 24, 1, 1, 1 }, { 1400, 995 } },
        { "smaller than the minimum size",        { 0, 0, 640, 480 },   { 24, 1, 1, 1 }, { 538, 435 } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto bounds = MainWindow::getDefaultBounds (c.userArea, c.frame);
        EXPECT_EQ (bounds.getWidth(), c.size.x);
        EXPECT_EQ (bounds.getHeight(), c.size.y);

        // The window manager puts a known frame where the window asked to be; an unknown one
        // finds room of half the allowance above and below the window.
        const auto half = MainWindow::titleBarAllowance / 2;
        const auto framed = c.frame.getTopAndBottom() == 0
                              ? bounds.expanded (0, half)
                              : juce::Rectangle<int> (bounds.getX(), bounds.getY(), bounds.getWidth() + c.frame.getLeftAndRight(),
                                                      bounds.getHeight() + c.frame.getTopAndBottom());
        EXPECT_TRUE (c.userArea.contains (framed)) << framed.toString() << " outside " << c.userArea.toString();
        // One pixel of tolerance covers the halving of odd sizes in whole numbers.
        EXPECT_LE (std::abs (framed.getCentreX() - c.userArea.getCentreX()), 1);

        // The minimum must not exceed the window's own size, or a small display would force the
        // window beyond its edges. In the 640 x 480 case it shrinks to 538 x 435.
        const auto minimum = MainWindow::getMinimumSizeFor (bounds);
        EXPECT_EQ (minimum.x, juce::jmin (MainWindow::minimumWidth, bounds.getWidth()));
        EXPECT_EQ (minimum.y, juce::jmin (MainWindow::minimumHeight, bounds.getHeight()));
        EXPECT_LE (minimum.x, c.userArea.getWidth());
        EXPECT_LE (minimum.y, c.userArea.getHeight());
    }
}

TEST_F (MainWindowDropTest, DroppedFilesGoWhereTheirKindSays)
{
    auto audio = writeWav (folder.getChildFile ("take.wav"));
    auto fakeWav = textFile ("fake.wav");
    // Lies outside the drops folder, in a directory of its own, and is saved to disk by the block
    // below so that it can be opened as a genuine project.
    auto projectFile = appDataFolder.getChildFile ("work").getChildFile ("Other").getChildFile ("Other.fervaline");
    projectFile.getParentDirectory().createDirectory();
    { Project::Ptr p = new Project (projectFile); p->createNewProjectId(); p->setProjectProperty ("name", "Other"); p->save(); }
    auto editFile = textFile ("song.fervalineedit", "<EDIT/>");
    auto preset = textFile ("sound.fvlnpreset");
    auto archive = textFile ("old.fvlnarch");
    auto rack = textFile ("chain.fvlnrack");
    auto midi = textFile ("tune.mid");

    // One drop and what should come of it. The item count is the change in the shown project, not
    // its total.
    struct Case
    {
        const char* name;
        juce::StringArray paths;
        bool handledAsArchiveOrProject;
        int newItems;               // in the shown project
        bool otherProjectListed;
        bool presetLogged;
    };

    // The fake .wav and the .mid hold the same text, yet only the .mid becomes an item: audio has
    // to be readable, while MIDI is accepted by its name. The first two rows differ in what stops
    // the audio: a project beside it does, an Edit does not, so that row gains two items.
    const Case cases[] = {
        { "a project and audio: the project only",     { projectFile.getFullPathName(), audio.getFullPathName() }, true,  0, true,  false },
        { "an Edit and audio: both",                    { editFile.getFullPathName(), audio.getFullPathName() },    false, 2, false, false },
        { "a preset beside an archive: both",           { preset.getFullPathName(), archive.getFullPathName() },    true,  0, false, true },
        { "a rack on the Projects tab: nothing",        { rack.getFullPathName() },                                 false, 0, false, false },
        { "a directory: nothing",                       { folder.getFullPathName() },                               false, 0, false, false },
        { "a .wav that is no audio: nothing",           { fakeWav.getFullPathName() },                              false, 0, false, false },
        { "a MIDI file by its name, an empty path",     { midi.getFullPathName(), "" },                             false, 1, false, false },
        { "missing files",                              { folder.getChildFile ("nope.wav").getFullPathName() },     false, 0, false, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh capture for each row, so the preset's message from one row can't satisfy or
        // spoil the next.
        fervaline_test::LogCapture log;
        // The first row lists this project, and the later rows expect it to be absent, so it is
        // taken off the list before each drop.
        ProjectManager::getInstance()->removeProject (projectFile);

        content->getProjectTab()->getMediaList()->setProject (project);
        // Items from earlier rows stay in the project, hence a new starting count each time.
        auto itemsBefore = project->getNumItems();

        // The same paths are then given to the window a second time by filesDropped, so the checks
        // below see the combined effect of both calls. A second delivery of a project or preset
        // must not change the outcome.
        EXPECT_EQ (window->handleDroppedArchivesAndProjects (c.paths), c.handledAsArchiveOrProject);
        window->filesDropped (c.paths, 0, 0);

        EXPECT_EQ (project->getNumItems() - itemsBefore, c.newItems);
        EXPECT_EQ (ProjectManager::getInstance()->getProjectForFile (projectFile) != nullptr, c.otherProjectListed);
        EXPECT_EQ (log.contains ("sound.fvlnpreset was not imported"), c.presetLogged);     // it holds no preset
        EXPECT_EQ (content->getCurrentTab(), content->getProjectTab());
    }
}

TEST_F (MainWindowDropTest, RelativePathsAreTakenAgainstTheWorkingFolder)
{
    auto audio = writeWav (folder.getChildFile ("near.wav"));
    // The working folder belongs to the whole process, so it is kept here to be put back.
    auto previous = juce::File::getCurrentWorkingDirectory();
    folder.setAsCurrentWorkingDirectory();

    DroppedFiles dropped ({ "near.wav", "", "./missing.wav" });
    // Put back before the first assertion, which could leave the test early. It also shows that
    // the paths were resolved while the object was constructed: a name still relative by now would
    // no longer lead to the file.
    previous.setAsCurrentWorkingDirectory();

    // Only one of the three paths survives; the empty one and the missing file are left out.
    ASSERT_EQ (dropped.media.size(), 1);
    EXPECT_EQ (dropped.media[0], audio);
}

TEST_F (MainWindowDropTest, MediaDroppedOnAnEditTabGoesIntoItsEditAndRacksToo)
{
    auto file = project->getDirectory().getChildFile ("Song.fervalineedit");
    file.replaceWithText ("<EDIT/>");
    auto item = project->createNewItem (file, "edit", "Song", {}, 1, false);
    auto* tab = new LoadedEditTab (*window, item);
    content->addTab (tab, "Song", -1, nullptr);
    content->setCurrentTab (tab);
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());
    ASSERT_EQ (content->getCurrentTab(), tab);

    auto audio = writeWav (folder.getChildFile ("take.wav"));
    // Counted after the Edit's own item was made, so the audio alone accounts for the one added
    // below.
    auto itemsBefore = project->getNumItems();
    window->filesDropped ({ audio.getFullPathName() }, 0, 0);
    EXPECT_EQ (project->getNumItems(), itemsBefore + 1) << "the audio became an item of the Edit's project";

    // A rack file becomes a rack type of the Edit.
    auto rackFile = folder.getChildFile ("Shared.fvlnrack");
    rackFile.replaceWithText ("<RACKFILTER id=\"5eed\" name=\"Shared\"/>");
    ASSERT_NE (tab->getEdit(), nullptr);
    window->filesDropped ({ rackFile.getFullPathName() }, 0, 0);
    // Fatal on a wrong count, because the next line takes the first rack type without checking
    // that there is one.
    ASSERT_EQ (tab->getEdit()->getRackList().size(), 1);
    EXPECT_EQ (tab->getEdit()->getRackList().getRackType (0)->name.get(), "Shared");

    // Media on the Settings tab is ignored.
    content->showSettingsTab ({});
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());
    window->filesDropped ({ writeWav (folder.getChildFile ("other.wav")).getFullPathName() }, 0, 0);
    // Still one more than at the start: neither the rack file nor the audio dropped on the
    // Settings tab became an item.
    EXPECT_EQ (project->getNumItems(), itemsBefore + 1);
}

TEST_F (MainWindowDropTest, TheEditTabsImportCopiesTheChosenFileAndPastesItAtTheCursor)
{
    auto file = project->getDirectory().getChildFile ("Song.fervalineedit");
    file.replaceWithText ("<EDIT/>");
    auto item = project->createNewItem (file, "edit", "Song", {}, 1, false);
    auto* tab = new LoadedEditTab (*window, item);
    content->addTab (tab, "Song", -1, nullptr);
    content->setCurrentTab (tab);
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());
    ASSERT_NE (tab->getEditViewState(), nullptr);
    // A place other than the start of the Edit, so a clip pasted at zero would fail the check at
    // the end.
    tab->getEditViewState()->cursorPosition = 2.0;

    // The file dialog at once (the import command), the copy question answered "Make Copy".
    fervaline_engine::GlobalFunctions::setUserSetting (fervaline_engine::SettingKeys::projectImportMode, 0);
    auto audio = writeWav (folder.getChildFile ("take.wav"));
    // Both answers are queued before the import begins, as it asks for them while it runs.
    services.addFileAnswer (audio);
    services.addAnswer (1);
    EditTabMainMenu::importIntoEdit (*tab, 1);

    auto imported = project->getProjectItemForFile (project->getDirectory().getChildFile ("Imported/take.wav"));
    ASSERT_NE (imported, nullptr) << "the copy became the item";
    // The chosen file must survive the import, which tells a copy from a move.
    EXPECT_TRUE (audio.existsAsFile());

    // Ends up as the last clip found on any audio track; the Edit started empty, so a clip here
    // can only come from the import.
    fervaline_engine::Clip* pasted = nullptr;

    for (auto* t : collectAudioTracks (*tab->getEdit()))
        for (auto* c : t->getClips())
            pasted = c;

    ASSERT_NE (pasted, nullptr);
    EXPECT_EQ (pasted->getName(), "take");
    EXPECT_NEAR (pasted->getStart(), 2.0, 0.05);
}

TEST_F (MainWindowDropTest, TheProjectsAndEditTabsToggleAndANewEditOpensInATab)
{
    // The factory is static and so outlives this window. It is replaced here to give new Edits a
    // tab without playback, and cleared at the end so that later tests don't inherit it.
    MainWindowContent::setEditTabFactory ([] (MainWindow& w, ProjectItem::Ptr item) -> EditTab* { return new LoadedEditTab (w, item); });

    window->createNewEdit (*project);
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());
    auto* editTab = content->getFirstEditTab();
    ASSERT_NE (editTab, nullptr);
    EXPECT_EQ (content->getCurrentTab(), editTab);
    EXPECT_TRUE (editTab->getProjectItem()->getName().contains ("Edit"));

    window->toggleProjectsAndEditTab();
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());
    EXPECT_EQ (content->getCurrentTab(), content->getProjectTab());

    window->toggleProjectsAndEditTab();
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());
    // The same tab object as before, so toggling went back to the open Edit and did not open
    // another.
    EXPECT_EQ (content->getCurrentTab(), editTab);

    // The tab pointer is not used after this call, since the tab it points to may be gone.
    EXPECT_TRUE (window->closeEditTabsFor (editTab->getProjectItemID(), true, false));
    EXPECT_EQ (content->getFirstEditTab(), nullptr);
    MainWindowContent::setEditTabFactory ({});
}

//==============================================================================
namespace
{
    /** An Edit tab whose Edit can play (it makes a playback context). */
    struct PlayableEditTab  : public EditTab
    {
        PlayableEditTab (MainWindow& w, ProjectItem::Ptr item)
            : EditTab (w, item, std::make_unique<Edit> (0, nullptr, 1, item->getID(), item->getSourceFile()))
        {
        }
    };
}

TEST_F (MainWindowDropTest, MinimisingFreesThePlaybackContextUnlessTheSettingIsOffAndRestoringBringsItBack)
{
    auto file = project->getDirectory().getChildFile ("Song.fervalineedit");
    file.replaceWithText ("<EDIT/>");
    auto* tab = new PlayableEditTab (*window, project->createNewItem (file, "edit", "Song", {}, 1, false));
    content->addTab (tab, "Song", -1, nullptr);
    content->setCurrentTab (tab);
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());
    // Refers to the transport of the tab's Edit, so it must not be used once the tab is removed
    // below.
    auto& transport = *tab->getTransport();

    // The order matters: the pass with the setting on comes last and leaves no playback context,
    // which is the state the restoring part starts from.
    for (auto stopWhenMinimised : { false, true })
    {
        SCOPED_TRACE (stopWhenMinimised ? "stops when minimised" : "setting off");
        GlobalFunctions::setUserSetting (fervaline_engine::SettingKeys::stopPlayWhenMinimised, stopWhenMinimised);
        // Makes sure there is a context to lose before each pass; otherwise its absence afterwards
        // would prove nothing.
        transport.updatePlaybackContext (false);
        ASSERT_NE (transport.getCurrentPlaybackContext(), nullptr);

        window->minimisationStateChanged (true);
        // One comparison serves both passes: the context must be gone when the setting is on and
        // still there when it is off.
        EXPECT_EQ (transport.getCurrentPlaybackContext() == nullptr, stopWhenMinimised);
    }

    // Restored, the window's current Edit is followed again and can play at once.
    manager->setCurrentEdit (nullptr);
    // The current Edit was cleared just before, so finding the tab's Edit there again shows that
    // restoring the window set it.
    window->minimisationStateChanged (false);
    EXPECT_NE (transport.getCurrentPlaybackContext(), nullptr);
    EXPECT_EQ (manager->getCurrentEdit(), tab->getEdit());

    // The tab with the playing Edit is taken out before the device manager is reset, so the reset
    // does not happen under an Edit that is still shown.
    content->removeTab (tab);
    fervaline_engine::DeviceManager::resetForTests();
}
