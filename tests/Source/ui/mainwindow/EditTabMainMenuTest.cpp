/*
 * Drives the menus and dialogs of an Edit tab without a mouse. A create function builds a
 * juce::PopupMenu, whose items are read back as text or found by id, and the matching handler is
 * then called with an item id as though the user had chosen it. The effect is looked up where it
 * should land: the Edit, its view state, the user settings, a file on disk or a tab's window. The
 * fixture's openEdit supplies the project, the file, the loaded Edit and its tab. Answers to
 * questions a handler will ask are queued in services before the call.
 */
#include "ui/mainwindow/EditTab.h"
#include "ui/mainwindow/EditTabMainMenu.h"
#include "ui/mainwindow/EditTabOptionsMenu.h"
#include "ui/edit/AutomationOptionsBox.h"
#include "ui/edit/ClickDialog.h"
#include "ui/edit/ClickTrackVolComp.h"
#include "ui/edit/CommandListComponent.h"
#include "ui/macros/FervalineCommandManager.h"
#include "ui/midi/MidiToolStatus.h"
#include "ui/mixer/MixerWindow.h"
#include "ui/propertypanels/MidiClipSelectableClass.h"
#include "ui/propertypanels/PropertyRequests.h"
#include "misc/UserSettings.h"
#include "MainWindowTest.h"

#include <fervaline_engine/model/automation/fervaline_AutomationRecordManager.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/playback/audionodes/fervaline_ClickNode.h>
#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>
#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include <gtest/gtest.h>

using namespace fervaline_engine;

namespace
{
    // Takes an Edit that is already loaded, so getEdit() can be used as soon as openEdit returns.
    // Ownership of the Edit moves into the tab: references that tests take from it last only as
    // long as the tab does.
    struct MenuTab  : public EditTab
    {
        MenuTab (MainWindow& w, ProjectItem::Ptr item, std::unique_ptr<Edit> e)
            : EditTab (w, std::move (item), std::move (e)) {}
    };

    /** Every item of the menu and its sub-menus, in order. */
    std::vector<juce::PopupMenu::Item> flatten (const juce::PopupMenu& menu)
    {
        std::vector<juce::PopupMenu::Item> items;

        // The second argument makes the iterator go down into sub-menus. Items are copied out, so
        // the result may outlive the menu, which matters where a temporary menu is passed straight
        // in.
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            items.push_back (it.getItem());

        return items;
    }

    // Returns a pointer into the given vector. With flatten() called inside the argument list,
    // that vector dies at the end of the full expression, so use the pointer in the same statement
    // and don't keep it.
    const juce::PopupMenu::Item* findItem (const std::vector<juce::PopupMenu::Item>& items, int id)
    {
        // Separators and headings that carry a sub-menu are passed over even if their id matches,
        // so a hit is an entry that can be chosen. With duplicate ids the first one wins.
        for (auto& i : items)
            if (i.itemID == id && ! i.isSeparator && i.subMenu == nullptr)
                return &i;

        // Tests use null to prove that an item is absent. Where an item is expected they
        // dereference the result directly, so a missing id there crashes the test instead of
        // failing a check.
        return nullptr;
    }

    /** "id:text" of the items (ticked ones marked "*", disabled ones "-"), separators "---". */
    juce::String describeTop (const juce::PopupMenu& menu)
    {
        juce::StringArray lines;

        // Without the recursive flag a sub-menu shows up just as its heading, such as "0:Create
        // several new tracks". The tick mark comes before the disabled mark: "3:Snap cursor
        // movement*-" is both ticked and disabled.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            auto& i = it.getItem();

            if (i.isSeparator)
                lines.add ("---");
            else
                lines.add (juce::String (i.itemID) + ":" + i.text + (i.isTicked ? "*" : "") + (i.isEnabled ? "" : "-"));
        }

        return lines.joinIntoString ("|");
    }

    // Builds the XML of an Edit. With 2 tracks it holds T0 with mediaId "1234/2" and T1 with
    // "1234/3"; the part after the slash is hexadecimal, so T8 gets "1234/a". The extra attributes
    // go in unescaped, and must already be valid XML.
    juce::String editWithTracks (int numTracks, const juce::String& extraTrackAttributes = {})
    {
        juce::String text ("<EDIT>");

        for (int i = 0; i < numTracks; ++i)
            text << "<TRACK name=\"T" << i << "\" mediaId=\"1234/" << juce::String::toHexString (i + 2) << "\" "
                 << extraTrackAttributes << "/>";

        return text + "</EDIT>";
    }

    /** A window with an Edit tab over an Edit already loaded from the given text. */
    class EditTabMainMenuTest  : public fervaline_test::MainWindowTest
    {
    protected:
        // The references to the project are dropped before the project manager is reset, and the
        // base class tears down last. Deleting the UserSettings instance keeps the object one test
        // has changed from being handed to the next.
        void TearDown() override
        {
            manager = nullptr;
            project = nullptr;
            ProjectManager::resetForTests();
            UserSettings::deleteInstance();
            MainWindowTest::TearDown();
        }

        // Can be called several times in one test: each call adds another file, item and tab to
        // the same project. The tab belongs to the window's content, so the caller must not delete
        // the pointer it gets.
        MenuTab* openEdit (const juce::String& text)
        {
            // The project is made on the first call, so tests that use the project member directly
            // must have called openEdit before.
            if (project == nullptr)
                project = fervaline_test::addListedDemoProject (appDataFolder);

            // The counter goes up before it is used, so the first file of a test is
            // "Song1.fervalineedit", the name the save menu test expects.
            auto file = project->getDirectory().getChildFile ("Song" + juce::String (++numEdits) + ".fervalineedit");
            // The text has to be on disk before the Edit is built, because the Edit is given the
            // item's source file to read.
            file.replaceWithText (text);
            auto item = project->createNewItem (file, "edit", "Song", {}, 1, false);
            auto e = std::make_unique<Edit> (Edit::noPlayback, nullptr, 30, item->getID(), item->getSourceFile());
            auto* tab = new MenuTab (*window, item, std::move (e));
            content->addTab (tab, item->getName(), -1, nullptr);
            content->setCurrentTab (tab);
            return tab;
        }

        // Pumps messages until the undo manager's current transaction holds no actions, meaning
        // that the previous change has become a finished step. Without this wait, a later change
        // or undo could be joined with it. Returns false if that doesn't happen in time, so
        // callers assert on it.
        static bool waitForUndoStepToClose (Edit& edit)
        {
            return fervaline_test::pumpUntil ([&] { return edit.getUndoManager().getNumActionsInCurrentTransaction() == 0; }, 5000);
        }

        Project::Ptr project;
        int numEdits = 0;
    };
}

//==============================================================================
// The MIDI clip panel's "Show/Hide MIDI Editor" opens the track's MIDI editor in the Edit tab
// showing the clip's Edit, and closes it again; a clip of an Edit no tab shows changes nothing.
TEST_F (EditTabMainMenuTest, TheClipPanelsMidiEditorRowTogglesTheTrackInTheTabShowingIt)
{
    const juce::String clipTrack ("<EDIT><TRACK name=\"T\" mediaId=\"1234/2\"><CLIP type=\"midi\" start=\"0\" length=\"4\"/></TRACK></EDIT>");
    // Set explicitly, so the height the track gets doesn't depend on a value stored earlier.
    GlobalFunctions::setUserSetting (SettingKeys::trackExpansionMode, 0);
    MidiClipSelectableClass panelClass;

    // Sends what the panel would send for the clip's row and returns the track's height
    // afterwards, which is how an open editor is detected. The value is true on every call, yet
    // the second call closes the editor again: the row toggles and does not take over the value.
    auto toggle = [&] (Edit& edit)
    {
        auto* track = edit.getFirstAudioTrack();
        SetPropertyRequest request;
        request.selection.add (track->getClips().getFirst());
        request.id = "Show/Hide MIDI Editor";
        request.value = true;
        request.context = { &edit, &edit.getViewState() };
        panelClass.setProperty (request);
        return track->getHeight();
    };

    auto& shown = *openEdit (clipTrack)->getEdit();
    const auto before = shown.getFirstAudioTrack()->getHeight();
    // The order matters: the first call opens the editor and makes the track taller, the second
    // must bring back exactly the height read before.
    EXPECT_GT (toggle (shown), before);
    EXPECT_DOUBLE_EQ (toggle (shown), before);

    // Same text and same project as the shown Edit, but this one is never handed to a tab. That is
    // the one difference that should make the row do nothing.
    auto file = project->getDirectory().getChildFile ("Unshown.fervalineedit");
    file.replaceWithText (clipTrack);
    auto item = project->createNewItem (file, "edit", "Unshown", {}, 1, false);
    Edit unshown (Edit::noPlayback, nullptr, 30, item->getID(), item->getSourceFile());
    // Stops here if there is no track, since toggle() dereferences it.
    ASSERT_NE (unshown.getFirstAudioTrack(), nullptr);
    const auto height = unshown.getFirstAudioTrack()->getHeight();
    EXPECT_DOUBLE_EQ (toggle (unshown), height);
}

//==============================================================================
TEST (EditTabMainMenuGrid, TheGridHoldsItsThirteenButtonsInTableOrderAndCells)
{
    CommandListComponent panel;
    panel.setSize (200, 400);
    addEditMenuButtons (panel);

    juce::StringArray names;

    // Each button becomes name@column,row/style: "Save<p>@0,2/1" is column 0, row 2, style 1. As
    // the names are joined in panel order, the comparison fixes the order as well as the cells.
    // Two columns over rows 1 to 7 leave Movies alone in the last row.
    for (auto* b : panel.getButtons())
        names.add (b->getName() + "@" + juce::String (b->getColumn()) + "," + juce::String (b->getGridRow()) + "/" + juce::String (b->getStyle()));

    EXPECT_EQ (names.joinIntoString (" "),
               "Undo@0,1/0 Redo@1,1/0 Save<p>@0,2/1 Clipboard<p>@1,2/1 Import<p>@0,3/1 Export<p>@1,3/1 "
               "Timecode<p>@0,4/3 Click Track<p>@1,4/3 Snapping<p>@0,5/3 Tracks<p>@1,5/3 Options<p>@0,6/3 "
               "Automation<p>@1,6/3 Movies<p>@0,7/3");

    // Help ids follow a "$"; buttons without one have none.
    EXPECT_EQ (panel.findButton ("Save<p>")->getTooltip(), "Save this edit to disk$saveeditbutton");
    EXPECT_EQ (panel.findButton ("Tracks<p>")->getTooltip(), "Track-related commands");
}

TEST_F (EditTabMainMenuTest, TheTabAnswersItsGridButUndoesNothingWhileItHasNoEdit)
{
    auto* tab = openEdit (editWithTracks (1));
    ASSERT_NE (tab->getMenuPanel(), nullptr);
    EXPECT_NE (tab->getMenuPanel()->findButton ("Movies<p>"), nullptr) << "the shown tab lacks the grid";
    // Help is not among the thirteen buttons that addEditMenuButtons() adds, so the tab's panel
    // must hold buttons from elsewhere too.
    EXPECT_NE (tab->getMenuPanel()->findButton ("Help<p>"), nullptr);

    // Undo and Redo act on the Edit through its undo manager.
    auto& edit = *tab->getEdit();
    // A new transaction before and after the change makes it a step of its own, so Undo takes back
    // this property and nothing from the loading of the Edit.
    edit.getUndoManager().beginNewTransaction();
    // The undo manager has to be passed here: with a null one, the ValueTree would change without
    // recording anything to undo.
    edit.state.setProperty ("testChange", 5, &edit.getUndoManager());
    edit.getUndoManager().beginNewTransaction();

    EXPECT_TRUE (tab->handleMenuButton ("Undo"));
    EXPECT_FALSE (edit.state.hasProperty ("testChange"));
    EXPECT_TRUE (tab->handleMenuButton ("Redo"));
    EXPECT_EQ ((int) edit.state["testChange"], 5);

    // The clipboard button is the tab's own; names outside the grid are not answered.
    EXPECT_FALSE (tab->processMainMenuCommand ("Clipboard<p>"));
    EXPECT_FALSE (tab->processMainMenuCommand ("Rewind"));

    // A tab still loading its Edit answers nothing.
    auto loadingFile = project->getDirectory().getChildFile ("Loading.fervalineedit");
    loadingFile.replaceWithText (editWithTracks (1));
    auto item = project->createNewItem (loadingFile, "edit", "Loading", {}, 1, false);
    // Built from the item alone, with no Edit handed over. No messages are pumped before the
    // questions below, so they meet the tab in its loading state.
    auto* loading = new EditTab (*window, item);
    content->addTab (loading, "Loading", -1, nullptr);
    EXPECT_FALSE (loading->processMainMenuCommand ("Undo"));
    EXPECT_FALSE (loading->processMainMenuCommand ("Save<p>"));
}

TEST_F (EditTabMainMenuTest, TheSaveMenuShowsTheSaveKeyAndTheEditFileName)
{
    auto* tab = openEdit (editWithTracks (0));
    FervalineCommandManager commands;

    auto menu = EditTabMainMenu::createSaveMenu (*tab->getEdit());
    // The ids don't follow the display order: "Save edit as template..." is 5 but stands third.
    // The handler goes by id, so an item can be moved without renumbering it, while a changed id
    // needs a change in the handler too.
    EXPECT_EQ (describeTop (menu), "1:Save edit|2:Save edit as...|5:Save edit as template...|3:Revert to saved state...|---|"
                                   "4:Open the directory containing \"Song1.fervalineedit\"");
    auto items = flatten (menu);
    EXPECT_EQ (findItem (items, 1)->shortcutKeyDescription, "[ctrl + S]");
    EXPECT_EQ (findItem (items, 2)->shortcutKeyDescription, "");

    // Save writes a change to the file; the control: the file lacks it before.
    auto file = tab->getEdit()->getFile();
    // Written past the undo manager, then reported with markAsChanged(), so the Edit counts as
    // changed when it is saved.
    tab->getEdit()->state.setProperty ("savedMark", 7, nullptr);
    tab->getEdit()->markAsChanged();
    ASSERT_FALSE (file.loadFileAsString().contains ("savedMark"));
    EditTabMainMenu::handleSaveMenuResult (*tab, 1);
    EXPECT_TRUE (file.loadFileAsString().contains ("savedMark"));

    // A refused revert question changes nothing.
    services.addAnswer (0);
    // The answer has to be in the queue by now, because the question is asked inside this call.
    // Here 0 is the refusal.
    EditTabMainMenu::handleSaveMenuResult (*tab, 3);
    EXPECT_EQ (content->getCurrentTab(), (TabBase*) tab);
    EXPECT_TRUE (file.loadFileAsString().contains ("savedMark"));
}

//==============================================================================
TEST_F (EditTabMainMenuTest, ClickLevelsTickTheirItemAndChosenLevelsAndSwitchesReachTheEdit)
{
    auto* tab = openEdit (editWithTracks (0));
    auto& edit = *tab->getEdit();

    // A level and the single item it should tick. All three volume items are checked for each
    // level, so a second tick would be noticed too.
    struct Case { float level; int ticked; };
    const Case cases[] = { { 0.2f, EditTabMainMenu::lowVolume }, { 0.5f, EditTabMainMenu::mediumVolume },
                           { 1.0f, EditTabMainMenu::fullVolume } };

    for (auto& c : cases)
    {
        edit.setClickTrackVolume (c.level);
        auto items = flatten (EditTabMainMenu::createClickTrackMenu (edit, false));

        for (int id : { (int) EditTabMainMenu::lowVolume, (int) EditTabMainMenu::mediumVolume, (int) EditTabMainMenu::fullVolume })
            EXPECT_EQ (findItem (items, id)->isTicked, id == c.ticked) << "level " << c.level << ", item " << id;
    }

    EditTabMainMenu::handleClickTrackMenuResult (edit, EditTabMainMenu::mediumVolume);
    // The medium item sets 0.6, while the loop above found it ticked at 0.5. The tick therefore
    // can't depend on an exact match with the level the item sets.
    EXPECT_FLOAT_EQ (edit.clickLevel.get(), 0.6f);

    // On and off go through the undo manager.
    ASSERT_FALSE (edit.clickActive.get());
    EXPECT_NE (findItem (flatten (EditTabMainMenu::createClickTrackMenu (edit, false)), EditTabMainMenu::clickOn), nullptr);
    EditTabMainMenu::handleClickTrackMenuResult (edit, EditTabMainMenu::clickOn);
    EXPECT_TRUE (edit.clickActive.get());
    // The menu offers "on" while the click is off, and drops the item once it is on.
    EXPECT_EQ (findItem (flatten (EditTabMainMenu::createClickTrackMenu (edit, false)), EditTabMainMenu::clickOn), nullptr);
    // The switch must be a finished undo step before undo() is called.
    ASSERT_TRUE (waitForUndoStepToClose (edit));
    edit.undo();
    EXPECT_FALSE (edit.clickActive.get()) << "turning the click on cannot be undone";

    EditTabMainMenu::handleClickTrackMenuResult (edit, EditTabMainMenu::emphasiseBars);
    // Compared with the tick and not with a fixed value, so the check holds whatever the default
    // is.
    EXPECT_EQ (edit.clickEmphasiseBars.get(), findItem (flatten (EditTabMainMenu::createClickTrackMenu (edit, false)),
                                                        EditTabMainMenu::emphasiseBars)->isTicked);

    // The count-in comes from "countInMode" as text.
    GlobalFunctions::setUserSetting (SettingKeys::countInMode, "2");
    // The item id is 300 plus the stored mode: "2" ticks 302, and choosing 303 stores "3".
    auto items = flatten (EditTabMainMenu::createClickTrackMenu (edit, false));
    EXPECT_TRUE (findItem (items, 302)->isTicked);
    EXPECT_FALSE (findItem (items, 300)->isTicked);
    EditTabMainMenu::handleClickTrackMenuResult (edit, 303);
    EXPECT_EQ (GlobalFunctions::getUserSetting (SettingKeys::countInMode).toString(), "3");

    // Default outputs store their plain names; an output index the list no longer has stores nothing.
    EditTabMainMenu::handleClickTrackMenuResult (edit, EditTabMainMenu::defaultMidiOutput);
    EXPECT_EQ (edit.getClickTrackOutputName(), DeviceManager::getDefaultMidiOutputName (false));
    // Stands for a device that vanished after the menu was built: index 90 exists only on a
    // machine with at least 91 outputs. The name stored by the previous choice must survive.
    EditTabMainMenu::handleClickTrackMenuResult (edit, EditTabMainMenu::firstOutputDevice + 90);
    EXPECT_EQ (edit.getClickTrackOutputName(), DeviceManager::getDefaultMidiOutputName (false));
}

TEST (ClickTrackVolComp, TheSliderShowsTheGainInDecibelsAndTheEditKeepsItsLimits)
{
    struct Case { float gain; double decibels; };
    // The gain is held at 0.2 or above before conversion. 20 * log10 (0.2) is -13.979 dB, and
    // 0.05, which would be about -26 dB, gives the same result.
    const Case shown[] = { { 1.0f, 0.0 }, { 0.2f, -13.979 }, { 0.05f, -13.979 }, { 0.5f, -6.021 } };

    for (auto& c : shown)
        EXPECT_NEAR (ClickTrackVolComp::gainToDecibels (c.gain), c.decibels, 0.001) << c.gain;

    // This direction has no upper limit: 3 dB gives 10 ^ (3 / 20) = 1.4125, above full level. The
    // Edit does the limiting when the gain is set, as the next test shows.
    EXPECT_NEAR (ClickTrackVolComp::decibelsToGain (3.0), 1.4125, 0.001);
    EXPECT_NEAR (ClickTrackVolComp::decibelsToGain (-6.0206), 0.5, 0.001);
}

TEST_F (EditTabMainMenuTest, TheClickVolumeItemShowsTheLevelAndMovingItSetsTheEditsLimitedGain)
{
    auto& edit = *openEdit (editWithTracks (0))->getEdit();
    // Full level is 0 dB, which gives the slider a known starting value.
    edit.setClickTrackVolume (1.0f);

    ClickTrackVolComp item (edit);
    int w = 0, h = 0;
    item.getIdealSize (w, h);
    EXPECT_EQ (juce::Point<int> (w, h), juce::Point<int> (230, 24));
    EXPECT_DOUBLE_EQ (item.getSlider().getValue(), 0.0);
    // Gives any delayed slider notification time to arrive. Merely showing the item must not write
    // back to the Edit.
    fervaline_test::pumpFor (50);
    EXPECT_FLOAT_EQ (edit.clickLevel.get(), 1.0f) << "showing the item changed the level";

    // Sent synchronously, so the Edit has the new level by the next line. 3 dB would be a gain of
    // 1.4125, and the Edit keeps it at 1.0.
    item.getSlider().setValue (3.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (edit.clickLevel.get(), 1.0f);
    item.getSlider().setValue (-6.0, juce::sendNotificationSync);
    EXPECT_NEAR (edit.clickLevel.get(), 0.501f, 0.001f);
    // -15 dB is a gain of about 0.178, which the Edit raises to its lower limit of 0.2.
    item.getSlider().setValue (-15.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (edit.clickLevel.get(), 0.2f);

    item.setSize (w, h);
    // In the ideal size of 230 by 24 the slider ends at 121 + 103 = 224, leaving 6 pixels on the
    // right and 1 pixel above and below.
    EXPECT_EQ (item.getSlider().getBounds(), juce::Rectangle<int> (121, 1, 103, 22));
}

//==============================================================================
TEST_F (EditTabMainMenuTest, WithSnappingOffTheTwoSnapOptionsAreDisabledButKeepTheirTicks)
{
    auto& viewState = *openEdit (editWithTracks (0))->getEditViewState();
    // One option on and the other off, so that the ticked and the unticked case are both seen with
    // snapping off and on.
    UserSettings::getInstance()->setSnapCursor (true);
    UserSettings::getInstance()->setSnapToNeighbouringClips (false);

    // Snapping on comes last on purpose: the check after the loop expects item 1 to switch it off.
    for (bool snapping : { false, true })
    {
        viewState.setSnapToTimecode (snapping);
        EXPECT_EQ (describeTop (EditTabMainMenu::createSnappingMenu (viewState)),
                   snapping ? "1:Enable snapping*|---|2:Snap clips to neighbours|3:Snap cursor movement*|---|4:Edit groove templates..."
                            : "1:Enable snapping|---|2:Snap clips to neighbours-|3:Snap cursor movement*-|---|4:Edit groove templates...");
    }

    EditTabMainMenu::handleSnappingMenuResult (viewState, 1);
    EXPECT_FALSE (viewState.isSnapping());
    EditTabMainMenu::handleSnappingMenuResult (viewState, 3);
    EXPECT_FALSE (UserSettings::getInstance()->getSnapCursor());
    EditTabMainMenu::handleSnappingMenuResult (viewState, 2);
    EXPECT_TRUE (UserSettings::getInstance()->getSnapToNeighbouringClips());
}

TEST_F (EditTabMainMenuTest, TheTracksMenuFollowsTheNumberOfAudioTracks)
{
    // The end of the menu after its two "new track" entries. With no tracks, the fit and height
    // items go together with their separator; with one track the same ids 2 and 3 get singular
    // wording.
    struct Case { int tracks; const char* tail; };
    const Case cases[] = {
        { 0, "4:Create a new folder track|---|5:Show the mixer" },
        { 1, "4:Create a new folder track|---|2:Fit track on screen|3:Set track to default height|---|5:Show the mixer" },
        { 3, "4:Create a new folder track|---|2:Fit all tracks on screen|3:Set all tracks to default height|---|5:Show the mixer" }
    };

    for (auto& c : cases)
    {
        // An Edit read without tracks gets new ones: the extra ones go again.
        auto& edit = *openEdit (editWithTracks (juce::jmax (1, c.tracks)))->getEdit();

        // The list is collected afresh on each pass because deleting a track changes it. The case
        // with 0 tracks starts from one and loses it here.
        while (collectAudioTracks (edit).size() > c.tracks)
            edit.deleteTrack (collectAudioTracks (edit).getLast());

        ASSERT_EQ (collectAudioTracks (edit).size(), c.tracks);
        auto menu = EditTabMainMenu::createTracksMenu (edit);
        EXPECT_EQ (describeTop (menu), juce::String ("1:Create a new track|0:Create several new tracks|") + c.tail) << c.tracks;

        auto items = flatten (menu);
        // The sub-menu's ids are 10 plus the number of tracks, from 12 for 2 tracks to 26 for 16.
        // The heading itself has id 0.
        EXPECT_EQ (findItem (items, 12)->text, "2 new tracks");
        EXPECT_EQ (findItem (items, 26)->text, "16 new tracks");
        EXPECT_EQ (findItem (items, 27), nullptr);
    }
}

TEST_F (EditTabMainMenuTest, TheTracksMenuOpensTheMixerOfTheTabsEditAndClosesItAgain)
{
    auto* tab = openEdit (editWithTracks (3));
    auto& edit = *tab->getEdit();
    EXPECT_EQ (tab->getMixerWindow(), nullptr);

    EditTabMainMenu::handleTracksMenuResult (*tab, 5);
    ASSERT_NE (tab->getMixerWindow(), nullptr);

    // Hides the fixture's member of the same name, which is the main window; until the end of this
    // test the name means the mixer window.
    auto* window = tab->getMixerWindow();
    EXPECT_TRUE (window->isOnDesktop());
    EXPECT_TRUE (window->isVisible());
    auto& mixer = window->getMixer();
    EXPECT_EQ (&mixer.getEdit(), &edit);
    EXPECT_EQ (&mixer.getSelectionManager(), tab->getSelectionManager());
    EXPECT_EQ (mixer.getHolder().getStrips().size(), 3);

    // The menu shows it ticked; a new track gets a strip.
    EXPECT_TRUE (findItem (flatten (EditTabMainMenu::createTracksMenu (edit, true)), 5)->isTicked);
    // Inserted after the last track. The mixer picks it up through the message loop, hence the
    // wait below in place of a direct check.
    edit.insertNewAudioTrack (nullptr, makeTrackInsertPoint (nullptr, collectAudioTracks (edit).getLast()));
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return mixer.getHolder().getStrips().size() == 4; }));

    // Chosen again it closes; the close button closes it too.
    EditTabMainMenu::handleTracksMenuResult (*tab, 5);
    // Closing from the menu takes effect at once. The local window and mixer now refer to a
    // destroyed window, so the code below asks the tab again.
    EXPECT_EQ (tab->getMixerWindow(), nullptr);

    tab->showMixerWindow();
    ASSERT_NE (tab->getMixerWindow(), nullptr);
    tab->getMixerWindow()->closeButtonPressed();
    // The close button, unlike the menu item, takes effect later through the message loop, so this
    // has to be pumped for.
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return tab->getMixerWindow() == nullptr; }));

    // A window left open goes with its tab, before the Edit.
    tab->showMixerWindow();
    // Removes the tab while its mixer is still open. The mixer refers to the tab's Edit and
    // selection manager, so it has to be gone before they are.
    content->removeTab (tab);
}

TEST_F (EditTabMainMenuTest, SixteenNewTracksAreOneUndoStep)
{
    auto& edit = *openEdit (editWithTracks (1))->getEdit();
    ASSERT_TRUE (waitForUndoStepToClose (edit));
    // With an empty history, canUndo() returning false at the end proves that the new tracks were
    // the one and only step.
    edit.getUndoManager().clearUndoHistory();

    // Item 26 asks for 16 tracks, so 1 + 16 = 17 are expected.
    EditTabMainMenu::handleTracksMenuResult (edit, 26);
    EXPECT_EQ (collectAudioTracks (edit).size(), 17);

    ASSERT_TRUE (waitForUndoStepToClose (edit));
    edit.undo();
    EXPECT_EQ (collectAudioTracks (edit).size(), 1) << "the new tracks took more than one undo step";
    EXPECT_FALSE (edit.getUndoManager().canUndo());
}

//==============================================================================
TEST_F (EditTabMainMenuTest, TheOctaveItemsFollowTheSettingAndFullScaleWidensShortTracksOnly)
{
    auto& edit = *openEdit (editWithTracks (2))->getEdit();
    auto tracks = collectAudioTracks (edit);
    ASSERT_EQ (tracks.size(), 2);
    // One short and one tall track, so the two checks at the end can tell which of them the full
    // scale item resets.
    tracks[0]->setHeight (60.0);
    tracks[1]->setHeight (250.0);

    struct Case { const char* stored; int ticked; };
    // The setting is read as text. "4", "6" and "20" tick the item with 200 added, while "3" ticks
    // 202. Text that is no number falls back to 202 as well.
    const Case cases[] = { { "3", 202 }, { "4", 204 }, { "6", 206 }, { "20", 220 }, { "junk", 202 } };

    for (auto& c : cases)
    {
        GlobalFunctions::setUserSetting (SettingKeys::midiEditorOctaves, c.stored);
        auto items = flatten (EditTabOptionsMenu::createOptionsMenu (edit));

        for (int id : { 202, 204, 206, 220 })
            EXPECT_EQ (findItem (items, id)->isTicked, id == c.ticked) << c.stored << ", item " << id;
    }

    // Puts a usable value back after "junk" before the ranges are reset, so both tracks start from
    // a known state.
    GlobalFunctions::setUserSetting (SettingKeys::midiEditorOctaves, "3");
    for (auto* t : tracks)
        t->resetMidiEditorRange();

    const auto before = tracks[1]->getMidiVisibleProportion();
    // The short track must begin well below the full range, or the 1.0 expected after the choice
    // would prove nothing.
    ASSERT_LT (tracks[0]->getMidiVisibleProportion(), 0.5);

    // Choosing 220 stores "20" for the whole application, but widens just the track of height 60;
    // the one of height 250 keeps its visible proportion.
    EditTabOptionsMenu::handleOptionsMenuResult (edit, 220);
    EXPECT_EQ (GlobalFunctions::getUserSetting (SettingKeys::midiEditorOctaves).toString(), "20");
    EXPECT_DOUBLE_EQ (tracks[0]->getMidiVisibleProportion(), 1.0) << "a short track does not show all 128 notes";
    EXPECT_DOUBLE_EQ (tracks[1]->getMidiVisibleProportion(), before) << "a tall track was reset too";
}

TEST_F (EditTabMainMenuTest, OptionItemsSwitchTheirFlagsSettingsAndViewValues)
{
    auto& edit = *openEdit (editWithTracks (0))->getEdit();
    auto& viewState = edit.getViewState();
    auto* settings = UserSettings::getInstance();

    // Each item flips what its tick shows, and the menu then shows the new state.
    struct Case { int id; std::function<bool()> state; };
    // Each id is paired with a function reading the place where its value really lives: a flag
    // byte, the Edit, the view state, a global setting or the MIDI tool status. The functions
    // capture by reference and must not outlive this test.
    const Case cases[] = {
        { 1,  [&] { return settings->getFlagByte (0); } },
        { 22, [&] { return settings->getFlagByte (1); } },
        { 20, [&] { return settings->getFlagByte (5); } },
        { 5,  [&] { return edit.endToEnd.get(); } },
        { 6,  [&] { return viewState.scrollSmoothly.get(); } },
        { 25, [&] { return viewState.keepCursorOnScreen.get(); } },
        { 26, [&] { return viewState.scrollWhenPlaying.get(); } },
        { 2,  [&] { return (bool) GlobalFunctions::getUserSetting (SettingKeys::audibleTrim); } },
        { 19, [&] { return (bool) GlobalFunctions::getUserSetting (SettingKeys::safeRecord); } },
        { 9,  [&] { return (bool) GlobalFunctions::getUserSetting (SettingKeys::resetCursorOnStop); } },
        { 14, [&] { return MidiToolStatus::getInstance().getUseIncomingVelocities(); } }
    };

    for (auto& c : cases)
    {
        // Read first and compared with its opposite later, so the test works from either starting
        // value.
        const bool before = c.state();
        EXPECT_EQ (findItem (flatten (EditTabOptionsMenu::createOptionsMenu (edit)), c.id)->isTicked, before) << c.id;
        EditTabOptionsMenu::handleOptionsMenuResult (edit, c.id);
        EXPECT_NE (c.state(), before) << "item " << c.id << " did not switch";
        EXPECT_EQ (findItem (flatten (EditTabOptionsMenu::createOptionsMenu (edit)), c.id)->isTicked, ! before) << c.id;
    }

    MidiToolStatus::getInstance().setUseIncomingVelocities (false);   // shared by every test

    // Radio pairs set rather than flip; a dismissed menu does nothing.
    EditTabOptionsMenu::handleOptionsMenuResult (edit, 24);
    // Chosen twice on purpose: an item that flipped its flag would be back at false after the
    // second call.
    EditTabOptionsMenu::handleOptionsMenuResult (edit, 24);
    EXPECT_TRUE (settings->getFlagByte (7));
    EditTabOptionsMenu::handleOptionsMenuResult (edit, 23);
    EXPECT_FALSE (settings->getFlagByte (7));
    // 0 is what JUCE reports for a menu closed without a choice.
    EditTabOptionsMenu::handleOptionsMenuResult (edit, 0);

    // The retrospective buffer's length in seconds.
    EditTabOptionsMenu::handleOptionsMenuResult (edit, 1060);
    // The id is 1000 plus the seconds: 1060 stores 60, and 1030 is the row for 30 seconds.
    EXPECT_EQ ((int) GlobalFunctions::getUserSetting (SettingKeys::retrospectiveRecord), 60);
    EXPECT_TRUE (findItem (flatten (EditTabOptionsMenu::createOptionsMenu (edit)), 1060)->isTicked);
    EXPECT_FALSE (findItem (flatten (EditTabOptionsMenu::createOptionsMenu (edit)), 1030)->isTicked);
}

//==============================================================================
TEST_F (EditTabMainMenuTest, TheThreeTimecodeMenusHoldTheirItemsAndTheNoInputNotice)
{
    auto* tab = openEdit (editWithTracks (0));
    auto& edit = *tab->getEdit();

    // (which menu, an item of each group): the formats always, sync and remap with withSync, zoom with withZoom.
    struct Case { bool withSync, withZoom; bool hasSync, hasZoom; };
    // The first two members are the arguments, the other two say which groups must then appear.
    // Item 5 is a format and has to be there in every case.
    const Case cases[] = { { true, false, true, false }, { true, true, true, true }, { false, false, false, false } };

    for (auto& c : cases)
    {
        auto items = flatten (EditTabOptionsMenu::createTimecodeMenu (edit, c.withSync, c.withZoom));
        EXPECT_NE (findItem (items, 5), nullptr);
        EXPECT_EQ (findItem (items, 99) != nullptr, c.hasSync);
        EXPECT_EQ (findItem (items, 203) != nullptr, c.hasSync);
        EXPECT_EQ (findItem (items, 31) != nullptr, c.hasZoom);
        EXPECT_EQ (findItem (items, 34) != nullptr, c.hasZoom);
    }

    auto warpRuler = EditTabOptionsMenu::createTimecodeMenu (edit, false, false);
    // With both groups left out just the five formats remain; JUCE does not count separators here.
    EXPECT_EQ (warpRuler.getNumItems(), 5);

    // No MIDI inputs: the input sub-menu holds only its disabled notice, nothing ticked.
    auto menu = EditTabOptionsMenu::createTimecodeMenu (edit, true, false);
    // Walks the top level by hand, because findItem() passes over headings that carry a sub-menu.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        if (it.getItem().text == "MIDI timecode input device")
        {
            ASSERT_NE (it.getItem().subMenu, nullptr);
            EXPECT_EQ (describeTop (*it.getItem().subMenu), "2:<No MIDI inputs found>-");
        }
    }

    // A format item sets the Edit's format; a stale device index stores nothing.
    EditTabOptionsMenu::handleTimecodeMenuResult (*tab, EditTabOptionsMenu::fps24ID);
    // The Edit stores the kind of display as text, here "frames", and the format is worked out
    // from its state when asked for.
    EXPECT_EQ (edit.getTimecodeFormat(), TimeDisplayFormat::fps24);
    EXPECT_EQ (edit.timecodeFormat.get(), "frames");
    EXPECT_TRUE (findItem (flatten (EditTabOptionsMenu::createTimecodeMenu (edit, false, false)), 3)->isTicked);
    EditTabOptionsMenu::handleTimecodeMenuResult (*tab, EditTabOptionsMenu::millisecsID);
    EXPECT_EQ (edit.timecodeFormat.get(), "millisecs");

    // With no MIDI inputs, any device index is out of date, so neither of these choices may leave
    // a device name in the Edit.
    EditTabOptionsMenu::handleTimecodeMenuResult (*tab, 150);
    EditTabOptionsMenu::handleTimecodeMenuResult (*tab, 1005);
    EXPECT_EQ (edit.midiTimecodeSourceDevice.get(), "");
    EXPECT_EQ (edit.midiMachineControlSourceDevice.get(), "");

    EditTabOptionsMenu::handleTimecodeMenuResult (*tab, 99);
    EXPECT_TRUE (edit.midiTimecodeIgnoringHours.get());
}

//==============================================================================
TEST_F (EditTabMainMenuTest, TheMoviesMenuAndAMovieFromInsideTheProjectFolder)
{
    auto* tab = openEdit (editWithTracks (0));
    auto& edit = *tab->getEdit();
    // Without a video the first item is there but disabled, so the other ids and positions stay
    // the same.
    EXPECT_EQ (describeTop (EditTabMainMenu::createMoviesMenu (edit)),
               "1:Show video window-|2:Set video file...|3:Change video start time offset...");

    // Inside the project's folder: used as it is, no question.
    auto movie = project->getDirectory().getChildFile ("clip.mov");
    // Plain text under a movie's name is enough: the file becomes the Edit's video without its
    // content being checked.
    movie.replaceWithText ("not really a movie");
    // Forgets messages shown earlier, so the loop below sees just what useVideoFile() brings up.
    services.clearShownItems();
    EditTabMainMenu::useVideoFile (edit, movie);
    for (auto& shown : services.getShownItems())
        EXPECT_NE (shown.kind, "okCancel") << shown.title;

    ASSERT_TRUE (edit.videoFileId.get().isValid());
    EXPECT_TRUE (EditTabMainMenu::hasVideo (edit));
    EXPECT_FALSE (findItem (flatten (EditTabMainMenu::createMoviesMenu (edit)), 1)->isTicked);
    EditTabMainMenu::handleMoviesMenuResult (*tab, 1);
    EXPECT_TRUE (findItem (flatten (EditTabMainMenu::createMoviesMenu (edit)), 1)->isTicked);

    // The item gone from the project: no video, though the id stays.
    project->removeProjectItem (false, edit.videoFileId.get());
    // The Edit still holds the id, so a valid id alone doesn't mean there is a video. hasVideo()
    // also needs the item to exist in the project, and the menu's first item is enabled
    // accordingly.
    EXPECT_TRUE (edit.videoFileId.get().isValid());
    EXPECT_FALSE (EditTabMainMenu::hasVideo (edit));
    EXPECT_FALSE (findItem (flatten (EditTabMainMenu::createMoviesMenu (edit)), 1)->isEnabled);

    // Outside the folder the copy question comes; "No" uses the file where it is.
    auto outside = appDataFolder.getChildFile ("elsewhere").getChildFile ("far.mov");
    // The folder has to exist before the file can be written into it.
    outside.getParentDirectory().createDirectory();
    outside.replaceWithText ("another");
    services.addAnswer (0);
    EditTabMainMenu::useVideoFile (edit, outside);
    EXPECT_EQ (services.getShownItems().back().title, "Copy Movie");
    // The path is still the one outside the project folder, so nothing was copied.
    EXPECT_EQ (edit.getVideoFile(), outside);
}

//==============================================================================
TEST_F (EditTabMainMenuTest, TheClickDialogShowsNotesWithTheirDrumNamesAndRefusesNonAudioFiles)
{
    struct Case { int stored; const char* shown; bool loud; };
    // The text is the number followed by a display form in quotes. The General MIDI drum names run
    // from 35 to 81, so both ends have a name and 34 is shown bare. A stored number outside the
    // MIDI range falls back to 37 for the loud click and 76 for the quiet one.
    const Case cases[] = {
        { 200, "37\"37 (Side Stick)\"", true },     // outside 0..127: the default
        { -1,  "76\"76 (Hi Wood Block)\"", false },
        { 34,  "34", true },
        { 81,  "81\"81 (Open Triangle)\"", false },
        { 35,  "35\"35 (Acoustic Bass Drum)\"", true }
    };

    ClickDialog dialog;

    for (auto& c : cases)
    {
        GlobalFunctions::setSettingValue (c.loud ? SettingKeys::clickTrackMidiNoteBig : SettingKeys::clickTrackMidiNoteLittle, c.stored);
        EXPECT_EQ (dialog.getProperty (c.loud ? "Note (loud)" : "Note (quiet)").toString(), c.shown) << c.stored;
    }

    // The row may deliver a fraction, which is rounded: 41.6 is stored as note 42.
    dialog.setProperty ("Note (quiet)", 41.6);
    EXPECT_EQ (ClickNode::getClickTrackMidiNote (false), 42);
    // This row is a heading and returns its own name as its value.
    EXPECT_EQ (dialog.getProperty ("MIDI note numbers to use for MIDI devices:").toString(),
               "MIDI note numbers to use for MIDI devices:");

    // A real WAV is taken; a text file is refused with the error box, and the WAV stays.
    auto wav = appDataFolder.getChildFile ("clicks").getChildFile ("tick.wav");
    wav.getParentDirectory().createDirectory();
    {
        // The inner block ends the writer's life before the file is used: its destructor completes
        // the WAV header and closes the stream, without which the file could be refused.
        juce::WavAudioFormat format;
        // The writer takes over the stream and deletes it. 441 samples at 44100 Hz make a click of
        // 10 ms.
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::FileOutputStream (wav), 44100.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        juce::AudioBuffer<float> buffer (1, 441);
        // A new AudioBuffer is not initialised, so it is cleared to write silence and not random
        // values.
        buffer.clear();
        writer->writeFromAudioSampleBuffer (buffer, 0, 441);
    }
    EXPECT_TRUE (ClickDialog::setClickFile (true, wav));
    EXPECT_EQ (dialog.getProperty ("File (loud)").toString(), wav.getFullPathName());

    auto text = appDataFolder.getChildFile ("notes").getChildFile ("words.txt");
    text.getParentDirectory().createDirectory();
    text.replaceWithText ("no sound here");
    // Queued for the file chooser that "$browse" opens in the next call. Any other text given to
    // this row is taken as the value itself, as the cleared row below shows.
    services.addFileAnswer (text);
    dialog.setProperty ("File (loud)", "$browse");
    EXPECT_EQ (services.getShownItems().back().kind, "warning");
    EXPECT_EQ (services.getShownItems().back().text, "This wasn't a valid wave file");
    EXPECT_EQ (ClickNode::getClickTrackSampleFile (true), wav.getFullPathName()) << "the refused file replaced the click";
    // The folder is remembered even though the file in it was refused, so the next search starts
    // there.
    EXPECT_EQ (GlobalFunctions::getLastPath ("click"), text.getParentDirectory()) << "the folder is not remembered";

    // A cleared row returns to the built-in sound.
    dialog.setProperty ("File (loud)", juce::String());
    EXPECT_EQ (ClickNode::getClickTrackSampleFile (true), "");
}

TEST_F (EditTabMainMenuTest, TheAutomationOptionsShowTheGlideAndFlipTheSimplifySetting)
{
    auto& manager = openEdit (editWithTracks (0))->getEdit()->getAutomationRecordManager();
    // The manager counts in seconds and the dialog in milliseconds: 0.0374 is shown as 37.4, with
    // the rounded text "37 ms".
    manager.setGlideLength (0.0374);

    AutomationOptionsBox box (manager);
    EXPECT_EQ (box.getProperty ("Glide").toString(), "37.4\"37 ms\"");

    box.setProperty ("Glide", 120.0);
    // 120 ms go back as 0.12 s, both to this Edit's manager and to the global setting.
    EXPECT_DOUBLE_EQ (manager.getGlideLength(), 0.12);
    EXPECT_DOUBLE_EQ ((double) GlobalFunctions::getUserSetting (SettingKeys::glideLength), 0.12);

    // Never stored, it starts true; every value from the toggle flips it.
    EXPECT_TRUE ((bool) box.getProperty ("Simplify newly-recorded automation"));
    box.setProperty ("Simplify newly-recorded automation", true);
    EXPECT_FALSE ((bool) box.getProperty ("Simplify newly-recorded automation"));
    box.setProperty ("Simplify newly-recorded automation", true);
    EXPECT_TRUE ((bool) box.getProperty ("Simplify newly-recorded automation"));
}

// The folder goes to the desktop's handler as one argument, never through a shell: a folder
// named like a command substitution reaches the (fake) xdg-open whole, and nothing runs it.
TEST_F (EditTabMainMenuTest, OpeningTheEditsFolderPassesItAsOneArgument)
{
    auto fake = fervaline_test::getTestSourceFolder().getChildFile ("helpers/fake-xdg-open");
    ASSERT_TRUE (fake.existsAsFile());
    auto bin = appDataFolder.getChildFile ("bin");
    ASSERT_TRUE (bin.createDirectory());
    // The link gives the fake the name that is searched for. Its folder is put at the front of
    // PATH, so it is found before a real xdg-open.
    ASSERT_TRUE (fake.createSymbolicLink (bin.getChildFile ("xdg-open"), true));
    auto log = appDataFolder.getChildFile ("xdg-open.log");
    // The environment belongs to the whole process, so the old value is kept to be put back for
    // later tests.
    const auto previousPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    ::setenv ("PATH", (bin.getFullPathName() + ":" + previousPath).toRawUTF8(), 1);
    ::setenv ("FERVALINE_FAKE_XDG_OPEN_LOG", log.getFullPathName().toRawUTF8(), 1);

    // A shell would run the part in $( ), split the name at its spaces and end the command at the
    // semicolon. Passed as a plain argument, it is just a name.
    auto folder = appDataFolder.getChildFile ("$(touch x) a;b");
    ASSERT_TRUE (folder.createDirectory());
    auto editFile = folder.getChildFile ("Odd.fervalineedit");
    editFile.replaceWithText (editWithTracks (0));
    Edit edit (Edit::noPlayback, nullptr, 1, ProjectItemID (77, 0x1234), editFile);

    const auto workingFolder = juce::File::getCurrentWorkingDirectory();
    // If the name were run as a command, touch would create "x" in the working directory. Moving
    // there makes the last check look in the right place.
    appDataFolder.setAsCurrentWorkingDirectory();
    const bool started = EditTabMainMenu::openEditFolder (edit);
    // The handler is a separate process, so its log appears some time after openEditFolder() has
    // returned.
    const bool logged = fervaline_test::pumpUntil ([&] { return log.loadFileAsString().isNotEmpty(); }, 10000);
    workingFolder.setAsCurrentWorkingDirectory();
    ::setenv ("PATH", previousPath.toRawUTF8(), 1);
    ::unsetenv ("FERVALINE_FAKE_XDG_OPEN_LOG");

    // The two results are asserted only now, because a failed ASSERT leaves the test at once and
    // would skip restoring the working directory and the environment.
    ASSERT_TRUE (started);
    ASSERT_TRUE (logged) << "the handler was not started";
    auto call = juce::JSON::parse (log.loadFileAsString().trim());
    ASSERT_TRUE (call.isArray());
    // The log is a JSON array with one entry per argument. A name split at its spaces would give
    // more than one.
    ASSERT_EQ (call.size(), 1) << log.loadFileAsString();
    EXPECT_EQ (call[0].toString(), folder.getFullPathName());
    EXPECT_FALSE (appDataFolder.getChildFile ("x").exists()) << "the name was run as a command";
}
