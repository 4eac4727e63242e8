#include "../mainwindow/MainWindowTest.h"
#include "projects/PresetLibrary.h"
#include "ui/mainwindow/EditTab.h"

#include "ui/macros/ActionContext.h"
#include "ui/macros/EditElementObjects.h"
#include "ui/mainwindow/ProjectTab.h"
#include "ui/workspace/ProjectListComponent.h"
#include "fervaline_engine/playback/fervaline_TransportTestSupport.h"
#include <fervaline_engine/playback/devices/fervaline_InputDeviceInstance.h>
#include "support/fervaline_LogCapture.h"
#include "ui/propertypanels/DetailComponentHolder.h"
#include "ui/propertypanels/PropertyPanelClasses.h"
#include "ui/macros/MacroClass.h"
#include "ui/macros/NamedActions.h"
#include "ui/macros/SelectionFilters.h"
#include "ui/macros/ViewActions.h"
#include "ui/propertypanels/RenderClips.h"
#include "ui/edit/StripWindow.h"
#include "ui/edit/TrackComponent.h"
#include "ui/edit/TrackComponentHolder.h"
#include "ui/edit/TrackItemHolder.h"
#include "ui/edit/StripWindowTreeWatcher.h"
#include "ui/edit/trackitems/TrackItemComponent.h"
#include "ui/edit/trackitems/TrackItemComponentManager.h"
#include "ui/edit/StripWindowSidePanel.h"
#include "ui/edit/sidebar/AudioFileList.h"
#include "ui/edit/sidebar/BrowserPanel.h"
#include "ui/edit/sidebar/Panel.h"

#include <fervaline_engine/model/clips/fervaline_AudioClipBase.h>
#include <fervaline_engine/model/clips/fervaline_Clip.h>
#include <fervaline_engine/model/clips/fervaline_CollectionClip.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/tracks/fervaline_ClipTrack.h>
#include <fervaline_engine/model/edit/fervaline_ClipSetEntries.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/selection/fervaline_Clipboard.h>
#include <fervaline_engine/model/tempo/fervaline_TempoSequence.h>
#include <fervaline_engine/plugins/fervaline_AudioFilter.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterList.h>
#include <fervaline_engine/plugins/fervaline_FilterManager.h>
#include <fervaline_engine/plugins/racks/fervaline_RackFilter.h>
#include <fervaline_engine/plugins/racks/fervaline_RackFilterType.h>
#include <fervaline_engine/plugins/vst/fervaline_VSTPlugin.h>
#include "fervaline_engine/plugins/vst/fervaline_TestPluginBundles.h"
#include <fervaline_engine/model/tracks/fervaline_FolderTrack.h>
#include <fervaline_engine/model/tracks/fervaline_MarkerTrack.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include <gtest/gtest.h>

using namespace fervaline_engine;

namespace
{
    struct LoadedTab  : public EditTab
    {
        LoadedTab (MainWindow& w, ProjectItem::Ptr item, std::unique_ptr<Edit> e)
            : EditTab (w, std::move (item), std::move (e)) {}
    };

    // Two tracks, a clip on the first, a folder after them.
    const juce::String twoTrackEdit ("<EDIT>"
                                     "<TRACK name=\"One\" mediaId=\"1234/2\"><CLIP type=\"wave\" name=\"A\" start=\"10\" length=\"5\" mediaId=\"1234/20\"/></TRACK>"
                                     "<TRACK name=\"Two\" mediaId=\"1234/3\"/>"
                                     "<FOLDERTRACK name=\"F\" mediaId=\"1234/4\"/>"
                                     "</EDIT>");

    /** A window of the test's window manager showing a two-track Edit in the current tab, that
        Edit the manager's current one: what the actions find when the user works on it. */
    class NamedActionsTest  : public fervaline_test::MainWindowTest
    {
    protected:
        void SetUp() override
        {
            MainWindowTest::SetUp();

            if (IsSkipped())
                return;

            project = fervaline_test::addListedDemoProject (appDataFolder);
            auto file = project->getDirectory().getChildFile ("Song.fervalineedit");
            file.replaceWithText (twoTrackEdit);
            auto item = project->createNewItem (file, "edit", "Song", {}, 1, false);

            auto e = std::make_unique<Edit> (Edit::noPlayback, nullptr, 30, item->getID(), item->getSourceFile());
            tab = new LoadedTab (*window, item, std::move (e));
            content->addTab (tab, "Song", -1, nullptr);
            content->setCurrentTab (tab);
            manager->setCurrentEdit (tab->getEdit());

            // What the program's services answer: the active window's current Edit.
            services.setActiveEdit (tab->getEdit());
        }

        void TearDown() override
        {
            services.setActiveEdit (nullptr);
            manager = nullptr;
            project = nullptr;
            ProjectManager::resetForTests();
            MainWindowTest::TearDown();
        }

        juce::Result run (const juce::String& script)
        {
            auto result = macros->runScript (script);
            EXPECT_TRUE (result.wasOk()) << script << ": " << result.getErrorMessage();
            return result;
        }

        EditViewState& view()   { return *tab->getEditViewState(); }

        /** The Edit's own tracks by name (the global tracks left out). */
        Track* findTrack (const juce::String& name)
        {
            for (auto* t : collectAllTracks (getEdit()))
                if (t->getName() == name)
                    return t;

            return nullptr;
        }
        Edit& getEdit()         { return *tab->getEdit(); }

        juce::StringArray getBubbles() const
        {
            juce::StringArray texts;

            for (auto& item : services.getShownItems())
                if (item.kind == "bubble")
                    texts.add (item.text);

            return texts;
        }

        Project::Ptr project;
        LoadedTab* tab = nullptr;
        juce::SharedResourcePointer<MacrosManager> macros;
    };
}

//==============================================================================
TEST_F (NamedActionsTest, TheKeysScriptsChangeTheActiveTabsEdit)
{
    ASSERT_NE (ActionContext::getActiveEditTab(), nullptr);
    EXPECT_EQ (ActionContext::getActiveEditTab(), tab);

    // L: loop playback, through the view state's undoable setter.
    ASSERT_FALSE (view().loopPlayback.get());
    run ("Fervaline.toggleTransport ('loop');");
    EXPECT_TRUE (view().loopPlayback.get());
    run ("Fervaline.toggleTransport ('Loop');");        // not a name: nothing flips
    EXPECT_TRUE (view().loopPlayback.get());
    EXPECT_EQ (getBubbles(), juce::StringArray ("Unknown transport identifier"));

    // Cursor up: the range narrows around the cursor.
    view().setVisibleTimeRange (0.0, 100.0, false);
    view().setCursorPosition (50.0, false);
    run ("Fervaline.zoom (0.2, 1.0);");
    EXPECT_LT (view().viewRight.get() - view().viewLeft.get(), 100.0);

    // The transport and the cursor read the same; setPosition with two values packs them.
    run ("Fervaline.setPosition ('cursor', 12);");
    EXPECT_DOUBLE_EQ (ViewActions::getPosition ("cursor"), 12.0);
    EXPECT_DOUBLE_EQ (ViewActions::getPosition ("transport"), 12.0);
    run ("Fervaline.setPosition (['transport', 7]);");
    EXPECT_DOUBLE_EQ (ViewActions::getPosition ("cursor"), 7.0);
    run ("Fervaline.setPosition ('cursor');");          // one element: nothing
    run ("Fervaline.setPosition (['viewLeft', 3]);");   // read-only name: nothing
    EXPECT_DOUBLE_EQ (ViewActions::getPosition ("cursor"), 7.0);

    // The marker mode steps round in three.
    auto mode = view().markerMode.get();
    for (int i = 0; i < 3; ++i)
        run ("Fervaline.toggleVisibility ('markerTrack');");
    EXPECT_EQ (view().markerMode.get(), mode);

    // Only the side panels shown: hidden; again: all three shown together.
    view().sidePanelsShown = true;
    view().filtersVisible = false;
    view().controlsVisible = false;
    run ("Fervaline.toggleVisibility ('allPanels');");
    EXPECT_FALSE (view().sidePanelsShown.get());
    run ("Fervaline.toggleVisibility ('allPanels');");
    EXPECT_TRUE (view().sidePanelsShown.get() && view().filtersVisible.get() && view().controlsVisible.get());

    // The selected tracks all take the opposite of the first one's state (not each its own).
    auto* one = findTrack ("One");
    auto* two = findTrack ("Two");
    ASSERT_TRUE (one != nullptr && two != nullptr);
    tab->getSelectionManager()->selectOnly (one);
    tab->getSelectionManager()->addToSelection (two);
    two->setMute (true);
    run ("Fervaline.muteSelectedTracks();");
    EXPECT_TRUE (one->isMuted (false) && two->isMuted (false));
    run ("Fervaline.muteSelectedTracks();");
    EXPECT_FALSE (one->isMuted (false) || two->isMuted (false));
    run ("Fervaline.soloSelectedTracks();");
    EXPECT_TRUE (one->isSolo (false) && two->isSolo (false));
}

TEST_F (NamedActionsTest, MarksMoveOneEndAndKeepTheOther)
{
    struct Case { const char* name; double time, start, end; };
    const Case cases[] =
    {
        { "markIn",   5.0,   5.0, 20.0 },
        { "markIn",  30.0,  30.0, 30.0 },      // past the end: an empty region there
        { "markOut", 15.0,  10.0, 15.0 },
        { "markOut", -3.0,   0.0,  0.0 },      // raised to 0, the start becomes min (0, 10)
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + " " + juce::String (c.time));
        view().setMarkIn (10.0);
        view().setMarkOut (20.0);
        run ("Fervaline.setPosition ('" + juce::String (c.name) + "', " + juce::String (c.time) + ");");
        EXPECT_DOUBLE_EQ (ViewActions::getPosition ("markIn"), c.start);
        EXPECT_DOUBLE_EQ (ViewActions::getPosition ("markOut"), c.end);
    }
}

TEST_F (NamedActionsTest, EveryGoToActionLandsInsideTheEdit)
{
    auto* one = dynamic_cast<ClipTrack*> (findTrack ("One"));
    ASSERT_NE (one, nullptr);
    auto& sm = *tab->getSelectionManager();
    const auto originalClip = one->state.getChildWithName ("CLIP").createCopy();
    const double late = 47 * 3600.0;

    // The Edit as each case leaves it: its clip where it was (10 to 15), gone, or at 47 hours.
    enum class Layout { clipAt10, empty, clipAt47Hours };
    struct Case { const char* name; Layout layout; bool selectClip; double from; const char* action; double expected; };
    const Case cases[] =
    {
        { "nothing selected",  Layout::clipAt10,      false, 12.0, "moveTransportToStart", 0.0 },
        { "nothing selected",  Layout::clipAt10,      false, 12.0, "moveTransportToEnd",   15.0 },
        { "nothing selected",  Layout::clipAt10,      false, 12.0, "transportTabBack",     10.0 },
        { "nothing selected",  Layout::clipAt10,      false, 12.0, "transportTabForward",  15.0 },
        { "one clip selected", Layout::clipAt10,      true,  0.0,  "moveTransportToStart", 10.0 },
        { "one clip selected", Layout::clipAt10,      true,  0.0,  "moveTransportToEnd",   15.0 },
        { "one clip selected", Layout::clipAt10,      true,  15.0, "moveTransportToEnd",   15.0 },
        { "empty Edit",        Layout::empty,         false, 3.0,  "moveTransportToStart", 0.0 },
        { "empty Edit",        Layout::empty,         false, 3.0,  "moveTransportToEnd",   0.0 },
        { "empty Edit",        Layout::empty,         false, 3.0,  "transportTabBack",     0.0 },
        { "empty Edit",        Layout::empty,         false, 3.0,  "transportTabForward",  0.0 },
        { "empty Edit",        Layout::empty,         false, 3.0,  "jumpToMarkIn",         0.0 },
        { "empty Edit",        Layout::empty,         false, 3.0,  "jumpToMarkOut",        0.0 },
        { "clips at 47 hours", Layout::clipAt47Hours, false, 5.0,  "moveTransportToStart", 0.0 },
        { "clips at 47 hours", Layout::clipAt47Hours, false, 5.0,  "moveTransportToEnd",   late + 5.0 },
        { "clips at 47 hours", Layout::clipAt47Hours, false, 5.0,  "transportTabForward",  late },
        { "clips at 47 hours", Layout::clipAt47Hours, true,  5.0,  "moveTransportToStart", late },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + ", " + c.action + " from " + juce::String (c.from));
        sm.deselectAll();
        one->state.removeAllChildren (nullptr);

        if (c.layout != Layout::empty)
        {
            auto clip = originalClip.createCopy();

            if (c.layout == Layout::clipAt47Hours)
                clip.setProperty ("start", late, nullptr);

            one->state.appendChild (clip, nullptr);
        }

        getEdit().invalidateCachedLength();
        view().setMarkInAndOut (0.0, 0.0);

        if (c.selectClip)
        {
            ASSERT_EQ (one->getClips().size(), 1);
            sm.select (one->getClips().getFirst(), false);
        }

        view().setCursorPosition (c.from, false);
        run ("Fervaline." + juce::String (c.action) + "();");

        const auto cursor = view().cursorPosition.get();
        EXPECT_DOUBLE_EQ (cursor, c.expected);
        EXPECT_GE (cursor, 0.0);
        EXPECT_LE (cursor, getEdit().getLength());
    }
}

TEST_F (NamedActionsTest, ZoomingKeepsTheCursorInsideAndLimitsEachStep)
{
    struct Case { double h; double width; };
    const Case cases[] = { { 1.0, 30.0 }, { 2.0, 20.0 }, { -2.0, 190.0 }, { 0.0, 100.0 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.h);
        view().setVisibleTimeRange (100.0, 200.0, false);
        view().setCursorPosition (150.0, false);
        run ("Fervaline.zoom (" + juce::String (c.h) + ", 1.0);");
        EXPECT_NEAR (view().viewRight.get() - view().viewLeft.get(), c.width, 1.0e-4);
        EXPECT_LT (view().viewLeft.get(), 150.0);
        EXPECT_GT (view().viewRight.get(), 150.0);
    }

    // The cursor at the left edge: the range moves so that at least 2.5 % of it lies left of
    // the cursor (without the shift it would start at the cursor).
    view().setVisibleTimeRange (100.0, 200.0, false);
    view().setCursorPosition (100.0, false);
    run ("Fervaline.zoom (1.0, 1.0);");
    EXPECT_NEAR (view().viewRight.get() - view().viewLeft.get(), 30.0, 1.0e-4);
    EXPECT_LE (view().viewLeft.get(), 100.0 - 0.025 * 30.0 + 1.0e-9);

    // The marked region with its margins.
    struct Region { double a, b, left, right; };
    for (auto& r : { Region { 4.0, 6.0, 0.0, 10.0 }, Region { 6.0, 4.0, 0.0, 10.0 }, Region { 20.0, 40.0, 19.0, 41.0 } })
    {
        SCOPED_TRACE (juce::String (r.a) + ".." + juce::String (r.b));
        view().setMarkIn (r.a);
        view().setMarkOut (r.b);
        run ("Fervaline.zoomAroundMarkedRegion();");
        EXPECT_NEAR (view().viewLeft.get(), r.left, 1.0e-6);
        EXPECT_NEAR (view().viewRight.get(), r.right, 1.0e-6);
    }

    // Zoom history: back to the view before the last stored one, and forward again.
    view().setVisibleTimeRange (0.0, 50.0, false);
    view().storeViewState();
    view().setVisibleTimeRange (10.0, 20.0, false);
    view().storeViewState();
    run ("Fervaline.undoSelectZoom();");
    EXPECT_NEAR (view().viewRight.get(), 50.0, 1.0e-6);
    run ("Fervaline.redoSelectZoom();");
    EXPECT_NEAR (view().viewRight.get(), 20.0, 1.0e-6);
}

TEST_F (NamedActionsTest, ResetHeightsGivesEveryTrackItsDefaultAndScrollsToTheTop)
{
    auto* one = findTrack ("One");
    auto* folder = findTrack ("F");
    ASSERT_TRUE (one != nullptr && folder != nullptr);

    one->setHeight (one->defaultHeight * 2.0);
    folder->setHeight (folder->defaultHeight * 2.0);
    view().moveTrackToY (0, false, -40.0);
    ASSERT_NE (one->getHeight(), one->defaultHeight);

    run ("Fervaline.resetTrackHeightsToDefault();");
    EXPECT_DOUBLE_EQ (one->getHeight(), ViewActions::getDefaultHeightWithInputs (*one));
    EXPECT_DOUBLE_EQ (one->getHeight(), one->defaultHeight) << "a track without inputs gets no extra height";
    EXPECT_DOUBLE_EQ (folder->getHeight(), folder->defaultHeight);
    EXPECT_DOUBLE_EQ (view().trackTop.get(), 0.0);
}

TEST_F (NamedActionsTest, TabStepsWrapRoundTheWindowsTabs)
{
    struct Case { int current, step, count, expected; };
    for (auto& c : { Case { 0, -1, 3, 2 }, Case { 2, 1, 3, 0 }, Case { 1, -4, 3, 0 }, Case { 0, 7, 3, 1 }, Case { 0, 1, 0, -1 } })
        EXPECT_EQ (ViewActions::getWrappedTabIndex (c.current, c.step, c.count), c.expected)
            << c.current << " + " << c.step << " of " << c.count;

    // A second Edit tab, so that the window has two tabs to step between.
    auto file = project->getDirectory().getChildFile ("Other.fervalineedit");
    file.replaceWithText (twoTrackEdit);
    auto item = project->createNewItem (file, "edit", "Other", {}, 1, false);
    content->addTab (new LoadedTab (*window, item, std::make_unique<Edit> (Edit::noPlayback, nullptr, 30, item->getID(), file)),
                     "Other", -1, nullptr);

    auto numTabs = content->getTabs().size();
    ASSERT_GE (numTabs, 2);
    content->setCurrentTab (content->getTabs()[0]);
    EXPECT_EQ (macros->getMacroObject().call (juce::Array<juce::var> { "getWindowTabIndex" }.begin(), 1), juce::var (0));
    run ("Fervaline.changeWindowTabIndex (-1);");
    EXPECT_EQ (ViewActions::getWindowTabIndex(), numTabs - 1);
}

TEST_F (NamedActionsTest, TempoChangesStopAt128)
{
    auto& tempos = getEdit().getTempoSequence();

    for (int i = tempos.getNumTempos(); i < 127; ++i)
        tempos.insertTempo (i * 8.0 + 8.0);

    ASSERT_EQ (tempos.getNumTempos(), 127);
    view().setCursorPosition (2000.0, false);
    run ("Fervaline.insertGlobalChange ('tempo');");
    EXPECT_EQ (tempos.getNumTempos(), 128);

    services.clearShownItems();
    view().setCursorPosition (2100.0, false);
    run ("Fervaline.insertGlobalChange ('tempo');");
    EXPECT_EQ (tempos.getNumTempos(), 128);

    bool warned = false;
    for (auto& item : services.getShownItems())
        warned = warned || (item.title == "Can't insert tempo" && item.text == "There are already too many tempos in this edit!");
    EXPECT_TRUE (warned);
}

TEST_F (NamedActionsTest, WithoutATabForTheCurrentEditTheActionsDoNothing)
{
    // The current Edit's tab has gone (it is closing): the view state is left alone.
    auto other = std::make_unique<Edit> (Edit::noPlayback, nullptr, 1, ProjectItemID (0x77, 0x88), juce::File());
    manager->setCurrentEdit (other.get());
    services.setActiveEdit (other.get());
    view().setVisibleTimeRange (0.0, 100.0, false);

    run ("Fervaline.zoom (1, 1); Fervaline.setViewBounds (5, 6); Fervaline.scrollTracks (0.5, 30);");
    EXPECT_EQ (ActionContext::getActiveEditTab(), nullptr);
    EXPECT_DOUBLE_EQ (view().viewLeft.get(), 0.0);
    EXPECT_DOUBLE_EQ (view().viewRight.get(), 100.0);
    EXPECT_DOUBLE_EQ (ViewActions::getPosition ("viewRight"), 0.0);

    // Control: with the tab's Edit current again the same script moves the view.
    manager->setCurrentEdit (tab->getEdit());
    services.setActiveEdit (tab->getEdit());
    run ("Fervaline.setViewBounds (5, 60);");
    EXPECT_DOUBLE_EQ (view().viewLeft.get(), 5.0);
}

TEST_F (NamedActionsTest, TheHelpPageNeedsItsSetting)
{
    GlobalFunctions::setSettingValue (SettingKeys::helpPageURL, juce::String());
    EXPECT_EQ (NamedActions::getHelpAddress(), juce::String());
    run ("Fervaline.showHelp();");
    EXPECT_EQ (getBubbles(), juce::StringArray (TRANS ("No web address is set for this")));

    GlobalFunctions::setSettingValue (SettingKeys::helpPageURL, "https://help.example.org/");
    EXPECT_EQ (NamedActions::getHelpAddress(), "https://help.example.org/landing/softwarehelp");

    // A setting the vetting refuses opens nothing either.
    GlobalFunctions::setSettingValue (SettingKeys::helpPageURL, "file:///etc/passwd");
    EXPECT_EQ (NamedActions::getHelpAddress(), juce::String());
    GlobalFunctions::setSettingValue (SettingKeys::helpPageURL, juce::String());
}

TEST_F (NamedActionsTest, FiltersPickTheirKindOutOfAMixedSelection)
{
    auto& sm = *tab->getSelectionManager();
    Track* tracks[] = { findTrack ("One"), findTrack ("Two"), findTrack ("F") };
    ASSERT_TRUE (tracks[0] != nullptr && tracks[1] != nullptr);
    auto* clip = dynamic_cast<Clip*> (tracks[0]->getTrackItem (0));
    ASSERT_NE (clip, nullptr);
    auto* folder = dynamic_cast<FolderTrack*> (tracks[2]);
    ASSERT_NE (folder, nullptr);

    // Empty: null, empty, false.
    sm.deselectAll();
    EXPECT_EQ (SelectionFilters::getFirstSelectedClip (sm), nullptr);
    EXPECT_EQ (SelectionFilters::getFirstSelectedTrack (sm), nullptr);
    EXPECT_TRUE (SelectionFilters::getSelectedFolderTracks (sm).isEmpty());
    EXPECT_FALSE (SelectionFilters::selectionContainsProjectItem (sm));

    // A folder counts as a track; a track and a clip cannot be selected together, so each kind
    // is looked at in a selection of its own.
    sm.selectOnly (tracks[1]);
    sm.addToSelection (folder);
    ASSERT_EQ (sm.getNumObjectsSelected(), 2);
    EXPECT_EQ (SelectionFilters::getFirstSelectedTrack (sm), tracks[1]);
    EXPECT_EQ (SelectionFilters::getSelectedFolderTracks (sm), juce::Array<FolderTrack*> (folder));
    EXPECT_EQ (SelectionFilters::getFirstSelectedClip (sm), nullptr);

    sm.selectOnly (clip);
    EXPECT_EQ (SelectionFilters::getFirstSelectedClip (sm), clip);
    EXPECT_EQ (SelectionFilters::getFirstSelectedTrack (sm), nullptr);

    sm.selectOnly (folder);
    EXPECT_EQ (SelectionFilters::getFirstSelectedTrack (sm), folder);

    // The expanded state flips for the selected folders only.
    sm.selectOnly (folder);
    auto expanded = folder->isExpanded();
    run ("Fervaline.expandSelectedTracks();");
    EXPECT_NE (folder->isExpanded(), expanded);

    auto describe = [] (const char* name, const char* format)
    {
        juce::PluginDescription d;
        d.name = name;
        d.pluginFormatName = format;
        return d;
    };
    const juce::Array<juce::PluginDescription> known { describe ("Delay", "VST"), describe ("Delay", "VST3"), describe ("Reverb", "VST3") };

    struct Case { const char* name; const char* format; const char* foundFormat; };
    const Case cases[] = { { "Delay", "VST3", "VST3" }, { "Delay", "vst3", "" }, { "Delay", "", "VST" },
                           { "delay", "", "" }, { "Reverb", "VST", "" } };

    for (auto& c : cases)
        EXPECT_EQ (SelectionFilters::findPluginDescription (known, c.name, c.format).pluginFormatName, juce::String (c.foundFormat))
            << c.name << " / " << c.format;
}

//==============================================================================
// Clip mute goes to the majority's opposite (a tie unmutes); pitch steps stop at their limits;
// the properties lock flips.
TEST_F (NamedActionsTest, ClipActionsWorkOnTheActiveTabsSelection)
{
    auto* one = dynamic_cast<ClipTrack*> (findTrack ("One"));
    ASSERT_NE (one, nullptr);

    for (int i = 1; i <= 3; ++i)
        one->state.appendChild (juce::ValueTree ("CLIP", { { "type", "wave" }, { "name", "C" + juce::String (i) },
                                                          { "start", 20 + 10 * i }, { "length", 5 },
                                                          { "mediaId", "1234/" + juce::String (30 + i) } }), nullptr);

    auto clips = one->getClips();
    ASSERT_EQ (clips.size(), 4);
    auto& sm = *tab->getSelectionManager();

    struct Case { const char* name; std::vector<bool> muted; bool expected; };
    const Case cases[] =
    {
        { "two of four muted: a tie unmutes",  { true, true, false, false }, false },
        { "one of three muted: all mute",      { true, false, false },       true },
        { "all muted: all unmute",             { true, true },               false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        sm.deselectAll();

        for (size_t i = 0; i < c.muted.size(); ++i)
        {
            clips[(int) i]->setMuted (c.muted[i]);
            sm.addToSelection (clips[(int) i]);
        }

        if (c.muted.size() < 4)
            clips.getLast()->setMuted (true);   // control: not selected, left alone
        ASSERT_EQ (sm.getSelectedObjectsOf<Clip>().size(), (int) c.muted.size());
        ASSERT_EQ (clips[0]->isMuted(), c.muted[0]);
        run ("Fervaline.muteSelectedClips();");

        for (size_t i = 0; i < c.muted.size(); ++i)
            EXPECT_EQ (clips[(int) i]->isMuted(), c.expected) << i;

        if (c.muted.size() < 4)
        {
            EXPECT_TRUE (clips.getLast()->isMuted());
        }
    }

    // Pitch: kept within -48..48 without auto-pitch; the transposition (-24..24) with it.
    auto* a = dynamic_cast<AudioClipBase*> (clips[0]);
    auto* b = dynamic_cast<AudioClipBase*> (clips[1]);
    ASSERT_TRUE (a != nullptr && b != nullptr);
    sm.selectOnly (a);
    sm.addToSelection (b);
    b->setAutoPitch (true);
    run ("Fervaline.changePitchSemitones (60);");
    EXPECT_FLOAT_EQ (a->getPitchChange(), 48.0f);
    EXPECT_EQ (b->getTransposeSemitones (false), 24);
    EXPECT_FLOAT_EQ (b->getPitchChange(), 0.0f);
    run ("Fervaline.changePitchSemitones (-50);");
    EXPECT_FLOAT_EQ (a->getPitchChange(), -2.0f);
    EXPECT_EQ (b->getTransposeSemitones (false), -24);

    // The current tab's properties panel.
    auto* holder = tab->getPropertiesHolder();
    ASSERT_NE (holder, nullptr);
    const bool locked = holder->isLocked();
    run ("Fervaline.lockPropertiesPanel();");
    EXPECT_NE (holder->isLocked(), locked);
    run ("Fervaline.lockPropertiesPanel();");
    EXPECT_EQ (holder->isLocked(), locked);
}

// Both forms of the merge render the active tab's selection: clips that cover no time say so
// before any dialog opens. Nothing selected renders nothing.
TEST_F (NamedActionsTest, MergeSelectedClipsRendersTheSelectionInBothForms)
{
    auto* one = dynamic_cast<ClipTrack*> (findTrack ("One"));
    ASSERT_NE (one, nullptr);
    one->state.appendChild (juce::ValueTree ("CLIP", { { "type", "wave" }, { "name", "Empty" }, { "start", 40 },
                                                      { "length", 0 }, { "mediaId", "1234/60" } }), nullptr);
    auto* empty = one->getClips().getLast();
    ASSERT_EQ (empty->getName(), "Empty");
    auto& sm = *tab->getSelectionManager();

    sm.deselectAll();
    run ("Fervaline.mergeSelectedClips();");
    EXPECT_TRUE (getBubbles().isEmpty()) << getBubbles().joinIntoString ("|");

    sm.selectOnly (empty);
    run ("Fervaline.mergeSelectedClips();");
    run ("Fervaline.mergeSelectedClips (true);");
    const auto tooShort = RenderClips::getTooShortText();
    EXPECT_EQ (getBubbles().joinIntoString ("|"), tooShort + "|One: " + tooShort) << "the per-track merge names the track";
}

// The files selected on a Files page go into the Edit; with none selected nothing does.
TEST_F (NamedActionsTest, InsertClipsFromSidePanelImportsTheFilesSelectedOnAFilesPage)
{
    auto* strip = tab->getStripWindow();
    ASSERT_NE (strip, nullptr);
    ASSERT_FALSE (strip->getSidePanels().isEmpty());
    auto* browser = strip->getSidePanels()[0]->findPanel<BrowserPanel>();
    ASSERT_NE (browser, nullptr);

    auto folder = appDataFolder.getChildFile ("Browsed");
    folder.createDirectory();
    juce::WavAudioFormat wav;
    {
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (folder.getChildFile ("tone.wav")),
                                                                              44100, 1, 16, {}, 0));
        juce::AudioBuffer<float> tone (1, 4410);

        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (0, i, 0.5f * std::sin ((float) i * 0.0627f));

        ASSERT_TRUE (writer != nullptr && writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples()));
    }

    browser->changeFolder (folder.getFullPathName());
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return ! browser->isReadingFolder(); }));
    auto clipNames = [this]
    {
        juce::StringArray names;

        for (auto* t : collectAllTracks (getEdit()))
            if (auto* ct = dynamic_cast<ClipTrack*> (t))
                for (auto* c : ct->getClips())
                    names.add (c->getName());

        names.sort (false);
        return names.joinIntoString (",");
    };

    const auto before = clipNames();
    run ("Fervaline.insertClipsFromSidePanel();");
    EXPECT_EQ (clipNames(), before) << "nothing selected";

    browser->getFileList().getListBox().selectRow (0);
    ASSERT_EQ (strip->getSelectedFilesInPanels().size(), 1);
    services.addAnswer (2);     // the import asks whether to copy the file into the project: no
    run ("Fervaline.insertClipsFromSidePanel();");
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return clipNames() == before + ",tone"; }, 10000)) << clipNames();
    EXPECT_EQ (before, "A");
}

// "stopPreviews" stops the preview of the page each side panel shows, and only that page's.
TEST_F (NamedActionsTest, StopPreviewsStopsThePageEachSidePanelShows)
{
    struct CountingPage  : public Panel
    {
        using Panel::Panel;
        void stopPreview() override     { ++stops; }
        int stops = 0;
    };

    auto* strip = tab->getStripWindow();
    ASSERT_NE (strip, nullptr);
    ASSERT_FALSE (strip->getSidePanels().isEmpty());
    auto& slot = *strip->getSidePanels()[0];

    auto shown = std::make_unique<CountingPage> ("Counting shown");
    auto hidden = std::make_unique<CountingPage> ("Counting hidden");
    auto* shownPage = shown.get();
    auto* hiddenPage = hidden.get();
    slot.addPanel (std::move (shown));
    slot.addPanel (std::move (hidden));
    slot.showPage (slot.getPanels().indexOf (shownPage));
    ASSERT_EQ (slot.getCurrentPanel(), shownPage);

    run ("Fervaline.stopPreviews();");
    EXPECT_EQ (shownPage->stops, 1);
    EXPECT_EQ (hiddenPage->stops, 0);
}

TEST_F (NamedActionsTest, ClipsOfOneTrackGroupAndUngroup)
{
    auto* one = dynamic_cast<ClipTrack*> (findTrack ("One"));
    auto* two = dynamic_cast<ClipTrack*> (findTrack ("Two"));
    ASSERT_TRUE (one != nullptr && two != nullptr);

    for (int i = 1; i <= 2; ++i)
        one->state.appendChild (juce::ValueTree ("CLIP", { { "type", "wave" }, { "name", "C" + juce::String (i) },
                                                          { "start", 20 + 10 * i }, { "length", 5 },
                                                          { "mediaId", "1234/" + juce::String (40 + i) } }), nullptr);
    two->state.appendChild (juce::ValueTree ("CLIP", { { "type", "wave" }, { "name", "D" }, { "start", 0 }, { "length", 5 },
                                                      { "mediaId", "1234/50" } }), nullptr);

    auto clips = one->getClips();
    ASSERT_EQ (clips.size(), 3);
    ASSERT_EQ (two->getClips().size(), 1);
    auto& sm = *tab->getSelectionManager();

    // Control: one clip on another track among them, and nothing is grouped.
    sm.selectOnly (clips[0]);
    sm.addToSelection (two->getClips()[0]);
    run ("Fervaline.groupSelectedClips();");
    EXPECT_FALSE (clips[0]->isGrouped() || two->getClips()[0]->isGrouped());

    sm.selectOnly (clips[0]);
    sm.addToSelection (clips[1]);
    sm.addToSelection (clips[2]);
    run ("Fervaline.groupSelectedClips();");

    for (auto* clip : clips)
        EXPECT_EQ (clip->getGroupID(), clips[0]->getGroupID());

    ASSERT_TRUE (clips[0]->isGrouped());
    auto groups = sm.getSelectedObjectsOf<CollectionClip>();
    ASSERT_EQ (groups.size(), 1);
    EXPECT_EQ (groups[0]->getNumClips(), 3);
    EXPECT_TRUE (sm.getSelectedObjectsOf<Clip>().isEmpty());

    // Grouped clips do not group again.
    auto id = clips[0]->getGroupID();
    sm.selectOnly (clips[0]);
    run ("Fervaline.groupSelectedClips();");
    EXPECT_EQ (clips[0]->getGroupID(), id);

    sm.selectOnly (groups[0]);
    run ("Fervaline.ungroupSelectedClips();");

    for (auto* clip : clips)
        EXPECT_FALSE (clip->isGrouped());

    EXPECT_EQ (sm.getSelectedObjectsOf<Clip>().size(), 3);
}

TEST_F (NamedActionsTest, SelectItemMovesTheSelectionAndShiftExtendsIt)
{
    auto* one = findTrack ("One");
    auto* two = findTrack ("Two");
    ASSERT_TRUE (one != nullptr && two != nullptr);
    auto& sm = *tab->getSelectionManager();

    // The track class moves a track selection, as the program registers it.
    SelectableClass::Registrations registrations;
    registerPropertyPanelClasses (registrations);

    sm.selectOnly (one);
    ASSERT_NE (sm.getClassForSelection(), nullptr);
    run ("Fervaline.selectItem ('Down');");        // not a word: nothing moves
    EXPECT_TRUE (sm.isSelected (one) && ! sm.isSelected (two));

    run ("Fervaline.selectItem ('down');");
    EXPECT_TRUE (sm.isSelected (two));
    EXPECT_FALSE (sm.isSelected (one));

    services.setShiftKeyDown (true);
    run ("Fervaline.selectItem ('up');");
    services.setShiftKeyDown (false);
    EXPECT_TRUE (sm.isSelected (one) && sm.isSelected (two));

    run ("Fervaline.selectItem ('none');");
    EXPECT_EQ (sm.getNumObjectsSelected(), 0);
}

//==============================================================================
// Scripts get objects for the Edit's elements and act on the elements through them; the
// results come back as bubbles of showMessage.
TEST_F (NamedActionsTest, ElementObjectsListReadAndChangeTheElementsTheyStandFor)
{
    auto* one = findTrack ("One");
    auto* two = findTrack ("Two");
    ASSERT_TRUE (one != nullptr && two != nullptr);
    auto* clip = dynamic_cast<ClipTrack*> (one)->getClips().getFirst();
    ASSERT_NE (clip, nullptr);

    // What a value is (the engine's typeof says "object" for an array too), and the element of a
    // kind with a name.
    run ("function shape (v) { return typeof v == 'void' ? 'void' : typeof v.length == 'number' ? 'array of ' + v.length : 'object'; }"
         "function named (kind, n) { var a = Fervaline.getEditElements (kind);"
         "  for (var i = 0; i < a.length; ++i) if (Fervaline.getName (a[i]) == n) return a[i]; }");

    ASSERT_TRUE (getEdit().getAllFilters (false).isEmpty());

    struct Case { const char* before; const char* expression; juce::String shown; };
    const Case cases[] =
    {
        // Lists are arrays whenever they are not void; kinds are exact.
        { "", "shape (Fervaline.getEditElements ('track'))",   "array of " + juce::String (collectAllTracks (getEdit()).size()) },
        { "", "shape (Fervaline.getEditElements ('Track'))",   "void" },
        { "", "shape (Fervaline.getEditElements ('plugin'))",  "void" },     // none: void, not an empty array
        { "", "shape (Fervaline.getEditElements ('clip')) + ' ' + Fervaline.getName (Fervaline.getEditElements ('clip'))",
          "array of 1 A" },
        { "", "shape (Fervaline.getClipsFromTracks ([named ('track', 'One'), named ('track', 'Two')]))", "array of 1" },
        { "", "shape (Fervaline.getClipsFromTracks (named ('track', 'Two')))",  "void" },

        // The first track decides before any clip, wherever it stands.
        { "Fervaline.setMute (named ('clip', 'A'), true);",
          "Fervaline.isMute ([named ('clip', 'A'), named ('track', 'Two')]) + ' ' + Fervaline.isMute (named ('clip', 'A'))",
          "0 1" },

        // A number as a name; getProperty wants exactly one argument; not an element: defaults.
        { "Fervaline.setName (named ('track', 'Two'), 42);", "named ('track', '42').getProperty ('name') + ' ' + shape (named ('track', '42').getProperty())",
          "42 void" },
        { "", "Fervaline.getName (7) + '|' + Fervaline.isSolo ('x') + ' ' + shape (Fervaline.getClipsFromTracks ({}))",  "|0 void" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.expression);
        services.clearShownItems();
        run (juce::String (c.before) + " Fervaline.showMessage ('' + (" + c.expression + "));");
        EXPECT_EQ (getBubbles().joinIntoString ("|"), c.shown);
    }

    EXPECT_EQ (two->getName(), "42");
    EXPECT_TRUE (clip->isMuted());
    EXPECT_FALSE (one->isMuted (false));

    // The selected clip's track, as one object; setProperty writes through the Edit's undo.
    auto& sm = *tab->getSelectionManager();
    sm.selectOnly (clip);
    getEdit().getUndoManager().beginNewTransaction();
    services.clearShownItems();
    run ("var t = Fervaline.getTrackFromSelectedObject(); Fervaline.showMessage (shape (t) + ' ' + Fervaline.getName (t));"
         "t.setProperty ('name', 'Renamed');");
    EXPECT_EQ (getBubbles().joinIntoString ("|"), "object One");
    EXPECT_EQ (one->getName(), "Renamed");
    getEdit().getUndoManager().beginNewTransaction();
    getEdit().getUndoManager().undo();
    EXPECT_EQ (one->getName(), "One");

    // The selection's elements by kind; a track without automated parameters has none to show.
    sm.selectOnly (two);
    sm.addToSelection (clip);
    services.clearShownItems();
    run ("Fervaline.showMessage (shape (Fervaline.getSelectedEditElements ('track')) + ' ' + shape (Fervaline.getSelectedEditElements ('clip'))"
         " + ' ' + shape (Fervaline.getSelectedEditElements ('plugin')) + ' ' + shape (Fervaline.getSelectedEditElements ('tracks')));"
         "Fervaline.changeActiveAutomationParameter (named ('track', 'One'), 1);");
    EXPECT_EQ (getBubbles().joinIntoString ("|"), "array of 1 array of 1 void void|No active automation parameters on this track");

    // Heights stop at the track's limit; solo and the selection follow the objects.
    sm.deselectAll();
    run ("var t = named ('track', 'One');"
         "Fervaline.setTrackHeight (t, 10000); Fervaline.setSolo (t, 1); Fervaline.addObjectsToSelection (t);"
         "Fervaline.addObjectsToSelection (Fervaline.getEditElements ('clip'));");
    EXPECT_DOUBLE_EQ (one->getHeight(), one->maxHeight);
    EXPECT_TRUE (one->isSolo (false));
    EXPECT_TRUE (sm.isSelected (one) && sm.isSelected (clip));

    // An object outlives its element: the actions then skip it, its tree still answers.
    run ("var keptClip = Fervaline.getEditElements ('clip')[0];");
    services.clearShownItems();
    run ("Fervaline.showMessage ('[' + Fervaline.getName (keptClip) + '] ' + Fervaline.isMute (keptClip));");
    EXPECT_EQ (getBubbles().joinIntoString ("|"), "[A] 1");     // control: still there
    sm.deselectAll();
    clip->state.getParent().removeChild (clip->state, &getEdit().getUndoManager());
    ASSERT_TRUE (dynamic_cast<ClipTrack*> (one)->getClips().isEmpty());
    services.clearShownItems();
    run ("Fervaline.showMessage ('[' + Fervaline.getName (keptClip) + '] ' + Fervaline.isMute (keptClip) + ' ' + keptClip.getProperty ('name'));");
    EXPECT_EQ (getBubbles().joinIntoString ("|"), "[] 0 A");
}

//==============================================================================
// A script builds up the Edit: tracks of a named kind, clips on the selected tracks, plug-ins
// by name (built-ins before external ones), a preset's plug-ins; each refusal says so once.
TEST_F (NamedActionsTest, ScriptsInsertTracksClipsAndPluginsByName)
{
    auto* one = dynamic_cast<ClipTrack*> (findTrack ("One"));
    auto* two = dynamic_cast<ClipTrack*> (findTrack ("Two"));
    ASSERT_TRUE (one != nullptr && two != nullptr);
    auto& sm = *tab->getSelectionManager();

    auto countOf = [this] (auto predicate)
    {
        int n = 0;

        for (auto* t : collectAllTracks (getEdit()))
            n += predicate (*t) ? 1 : 0;

        return n;
    };
    auto folders = [] (bool submix) { return [submix] (Track& t) { auto* f = dynamic_cast<FolderTrack*> (&t);
                                                                   return f != nullptr && f->containsProcessingPlugins() == submix; }; };
    auto audio = [] (Track& t) { return dynamic_cast<AudioTrack*> (&t) != nullptr; };

    struct Case { const char* kind; int audio, folders, submixes; const char* bubble; };
    const Case cases[] =
    {
        { "audio",  1, 0, 0, "" },
        { "folder", 0, 1, 0, "" },
        { "submix", 0, 0, 1, "Converted to submix track" },    // the Edit's own notice
        { "Audio",  0, 0, 0, "Unknown track type" },
        { "midi",   0, 0, 0, "Unknown track type" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.kind);
        const int audioBefore = countOf (audio), foldersBefore = countOf (folders (false)), submixesBefore = countOf (folders (true));
        services.clearShownItems();
        run ("var made = Fervaline.insertTrack ('" + juce::String (c.kind) + "');"
             "Fervaline.showMessage (typeof made);");
        EXPECT_EQ (countOf (audio) - audioBefore, c.audio);
        EXPECT_EQ (countOf (folders (false)) - foldersBefore, c.folders);
        EXPECT_EQ (countOf (folders (true)) - submixesBefore, c.submixes);
        juce::StringArray expected;

        if (juce::String (c.bubble).isNotEmpty())
            expected.add (c.bubble);

        expected.add (c.audio + c.folders + c.submixes > 0 ? "object" : "void");
        EXPECT_EQ (getBubbles().joinIntoString ("|"), expected.joinIntoString ("|"));
    }

    // Clips: one on each selected track, the last one answered; no track, no clip.
    sm.selectOnly (one);
    sm.addToSelection (two);
    const int clipsBefore = one->getClips().size();
    services.clearShownItems();
    run ("var clip = Fervaline.insertClip ('midi'); Fervaline.showMessage (typeof clip);");
    EXPECT_EQ (one->getClips().size(), clipsBefore + 1);
    ASSERT_EQ (two->getClips().size(), 1);
    EXPECT_EQ (getBubbles(), juce::StringArray ("object"));
    services.clearShownItems();
    run ("Fervaline.setName (clip, 'Made'); Fervaline.insertClip ('Midi');");
    EXPECT_EQ (two->getClips()[0]->getName(), "Made");
    EXPECT_EQ (getBubbles(), juce::StringArray ("Unknown clip type"));

    sm.deselectAll();
    services.clearShownItems();
    run ("Fervaline.insertClip ('wave');");
    EXPECT_EQ (getBubbles(), juce::StringArray ("To add a clip, first select the track it should go into."));

    // Plug-ins: the built-in "Reverb" at the front, a named one refused with its name.
    const int before = two->getPluginList().size();
    services.clearShownItems();
    run ("var two = Fervaline.getEditElements ('track'); for (var i = 0; i < two.length; ++i) if (Fervaline.getName (two[i]) == 'Two') two = two[i];"
         "var reverb = Fervaline.insertPlugin (two, 'Reverb');"
         "Fervaline.showMessage (typeof reverb + ' ' + reverb.getProperty ('type'));"
         "Fervaline.insertPlugin (two, 'Reverb', 0, 'VST3');"
         "Fervaline.insertPlugin ('nothing', 'Reverb');");
    ASSERT_EQ (two->getPluginList().size(), before + 1);
    EXPECT_EQ (two->getPluginList().getFilters()[0]->getPluginType(), "reverb");
    EXPECT_EQ (getBubbles(), juce::StringArray ({ "object reverb", "Unable to create plugin: Reverb" }));

    // A preset of one plug-in tree: a copy of it goes on the end of the chain.
    run ("Fervaline.insertPluginPreset (two, reverb);");
    ASSERT_EQ (two->getPluginList().size(), before + 2);
    auto chain = two->getPluginList().getFilters();
    EXPECT_EQ (chain.getLast()->getPluginType(), "reverb");
    EXPECT_NE (chain.getLast()->state, chain.getFirst()->state);

    // The reverb saved as a preset of the library, found again by its name and put on the chain.
    juce::SharedResourcePointer<PresetLibrary> presets;
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return presets->isLoaded(); }));
    presets->setDetailsQuestion ([] (PresetLibrary::Details& d) { d.name = "Scripted Room"; return true; });
    services.clearShownItems();
    run ("Fervaline.saveObjectsAsPreset (reverb); Fervaline.saveObjectsAsPreset ([]);"
         "var room = Fervaline.getPresetFromLibrary ('Scripted Room');"
         "Fervaline.insertPluginPreset (two, room);"
         "Fervaline.insertPluginPreset (two, Fervaline.getPresetFromLibrary ('No Such Preset'));");
    presets->setDetailsQuestion ({});
    EXPECT_EQ (getBubbles(), juce::StringArray ({ "New preset added", "No items to save", "Unable to find preset: No Such Preset" }));
    ASSERT_EQ (two->getPluginList().size(), before + 3) << "the found preset adds one plug-in, the missing one none";
    EXPECT_EQ (two->getPluginList().getFilters().getLast()->getPluginType(), "reverb");

    // One rack is saved as its rack, the library proposing the rack's name.
    sm.selectOnly (two->getPluginList().getFilters()[0]);
    getEdit().wrapSelectedFiltersInRack (sm);
    auto* rack = dynamic_cast<RackFilter*> (two->getPluginList().getFilters()[0]);
    ASSERT_TRUE (rack != nullptr && rack->getRackType() != nullptr);
    const auto rackName = rack->getRackType()->name.get();
    juce::StringArray proposed;
    presets->setDetailsQuestion ([&] (PresetLibrary::Details& d) { proposed.add (d.name); return true; });
    services.clearShownItems();
    run ("var all = Fervaline.getEditElements ('plugin'), racks = [];"
         "for (var i = 0; i < all.length; ++i) if (all[i].getProperty ('type') == 'rack') racks.push (all[i]);"
         "Fervaline.saveObjectsAsPreset (racks);");
    EXPECT_EQ (proposed, juce::StringArray (rackName));
    presets->setDetailsQuestion ({});
    EXPECT_EQ (getBubbles(), juce::StringArray ("New preset added"));
    auto saved = presets->getPresetNamed (rackName);
    ASSERT_TRUE (saved.isValid()) << rackName;
    EXPECT_TRUE (saved.getChild (0).hasType ("RACKFILTER")) << saved.toXmlString();
}

//==============================================================================
// The selection's clips move an edge to the cursor, lose the marked region with or without the
// gap, paste as linked copies, and open in the external editor.
TEST_F (NamedActionsTest, SelectedClipsMoveLoseTheRegionPasteLinkedAndOpenOutside)
{
    auto* one = dynamic_cast<ClipTrack*> (findTrack ("One"));
    ASSERT_NE (one, nullptr);
    one->state.appendChild (juce::ValueTree ("CLIP", { { "type", "wave" }, { "name", "B" }, { "start", 30 }, { "length", 5 },
                                                      { "mediaId", "1234/60" } }), nullptr);
    ASSERT_EQ (one->getClips().size(), 2);
    auto* a = one->getClips()[0];
    auto* b = one->getClips()[1];
    auto& sm = *tab->getSelectionManager();

    // J and K: the start, then the end, of the selection to the cursor.
    sm.selectOnly (a);
    view().setCursorPosition (12.0, false);
    run ("Fervaline.moveStartOfSelectedClipsToCursor();");
    EXPECT_DOUBLE_EQ (a->getStart(), 12.0);
    EXPECT_DOUBLE_EQ (b->getStart(), 30.0);
    view().setCursorPosition (20.0, false);
    run ("Fervaline.moveEndOfSelectedClipsToCursor();");
    EXPECT_DOUBLE_EQ (a->getStart() + a->getLength(), 20.0);

    // The region 31..32 out of B: cleared, the gap stays (B's tail starts at 32); deleted and
    // closed, what follows moves back by the region.
    auto tailOfB = [one]
    {
        for (auto* clip : one->getClips())
            if (clip->getStart() > 30.5)
                return juce::Range<double> (clip->getStart(), clip->getStart() + clip->getLength());

        return juce::Range<double>();
    };

    getEdit().getUndoManager().beginNewTransaction();
    view().setMarkIn (31.0);
    view().setMarkOut (32.0);
    sm.selectOnly (b);
    run ("Fervaline.clearMarkedRegionOfSelectedClips();");
    ASSERT_EQ (one->getClips().size(), 3);
    EXPECT_EQ (tailOfB(), juce::Range<double> (32.0, 35.0));
    getEdit().getUndoManager().beginNewTransaction();
    getEdit().getUndoManager().undo();
    ASSERT_EQ (one->getClips().size(), 2);

    for (auto* clip : one->getClips())
        if (clip->getName() == "B")
            b = clip;

    sm.selectOnly (b);
    run ("Fervaline.deleteMarkedRegionOfSelectedClipsAndClose();");
    ASSERT_EQ (one->getClips().size(), 3);
    EXPECT_EQ (tailOfB(), juce::Range<double> (31.0, 34.0));
    getEdit().getUndoManager().beginNewTransaction();
    getEdit().getUndoManager().undo();
    ASSERT_EQ (one->getClips().size(), 2);

    // The external editor gets the clip's file as its one argument; a file without an editor,
    // two items or a track say why not.
    auto sourceFile = appDataFolder.getChildFile ("it's here.wav");
    ASSERT_TRUE (sourceFile.replaceWithText ("RIFF"));
    auto argumentFile = appDataFolder.getChildFile ("argument.txt");
    auto editor = appDataFolder.getChildFile ("editor.sh");
    ASSERT_TRUE (editor.replaceWithText ("#!/bin/sh\nprintf '%s' \"$1\" > '" + argumentFile.getFullPathName() + "'\n", false, false, "\n"));
    ASSERT_TRUE (editor.setExecutePermission (true));
    GlobalFunctions::setSettingValue (SettingKeys::audioEditor, editor.getFullPathName());
    a = one->getClips()[0];
    a->setSourceFile (sourceFile, false);

    struct Case { std::vector<Selectable*> selected; const char* bubble; };
    const Case cases[] =
    {
        { {},                       "" },
        { { a, b },                 "This function won't work if more than one item is selected" },
        { { findTrack ("Two") },    "No audio clips were selected" },
        { { b },                    "Couldn't find the wave file this clip refers to" },
        { { a },                    "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.bubble);
        sm.deselectAll();

        for (auto* s : c.selected)
            sm.addToSelection (s);

        services.clearShownItems();
        run ("Fervaline.launchExternalEditor();");
        EXPECT_EQ (getBubbles().joinIntoString ("|"), c.bubble);
    }

    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return argumentFile.loadFileAsString() == sourceFile.getFullPathName(); }))
        << argumentFile.loadFileAsString();
    GlobalFunctions::removeSettingValue (SettingKeys::audioEditor);

    // A clip over the end of the one before it crossfades with it over the overlap; a clip
    // overlapping none says how to use it.
    ASSERT_DOUBLE_EQ (a->getStart() + a->getLength(), 20.0);
    one->state.appendChild (juce::ValueTree ("CLIP", { { "type", "wave" }, { "name", "C" }, { "start", 18 }, { "length", 5 },
                                                      { "mediaId", "1234/61" } }), nullptr);
    AudioClipBase* c = nullptr;

    for (auto* clip : one->getClips())
        if (clip->getName() == "C")
            c = dynamic_cast<AudioClipBase*> (clip);

    ASSERT_NE (c, nullptr);
    sm.selectOnly (c);
    services.clearShownItems();
    run ("Fervaline.autoCrossfadeSelectedClips();");
    EXPECT_DOUBLE_EQ (c->getFadeIn(), 2.0);
    EXPECT_DOUBLE_EQ (dynamic_cast<AudioClipBase*> (a)->getFadeOut(), 2.0);
    EXPECT_TRUE (getBubbles().isEmpty());

    sm.selectOnly (b);
    run ("Fervaline.autoCrossfadeSelectedClips();");
    EXPECT_EQ (getBubbles(), juce::StringArray ("To use auto-crossfade, first select a clip that partially overlaps another"));
}

//==============================================================================
// An external plug-in found by name and format goes in at the position, and the program step
// moves through its programs without wrapping.
TEST_F (NamedActionsTest, AnExternalPluginIsInsertedByFormatAndSteppedThroughItsPrograms)
{
    FilterManager::getInstance()->initialise();
    auto gain = fervaline_test::TestPluginBundles::describe (fervaline_test::TestPluginBundles::gain());
    ASSERT_EQ (gain.name, "FvTest Gain");
    FilterManager::getInstance()->getKnownPluginList().addType (gain);

    auto* two = dynamic_cast<AudioTrack*> (findTrack ("Two"));
    ASSERT_NE (two, nullptr);
    const int before = two->getPluginList().size();

    services.clearShownItems();
    run ("var two = Fervaline.getEditElements ('track'); for (var i = 0; i < two.length; ++i) if (Fervaline.getName (two[i]) == 'Two') two = two[i];"
         "Fervaline.insertPlugin (two, 'FvTest Gain', 0, 'vst');"              // no such format
         "var gain = Fervaline.insertPlugin (two, 'FvTest Gain', 1, 'vst3');"
         "Fervaline.addObjectsToSelection (gain);");
    EXPECT_EQ (getBubbles(), juce::StringArray ("Unable to create plugin: FvTest Gain"));
    ASSERT_EQ (two->getPluginList().size(), before + 1);
    auto* plugin = dynamic_cast<VSTPlugin*> (two->getPluginList().getFilters()[juce::jmin (1, before)]);
    ASSERT_NE (plugin, nullptr);
    ASSERT_EQ (plugin->getNumPrograms(), 4);
    ASSERT_TRUE (tab->getSelectionManager()->isSelected (plugin));

    struct Step { int from, step, to; };

    for (auto s : { Step { 2, 5, 3 }, Step { 1, -3, 0 }, Step { 0, 1, 1 } })
    {
        SCOPED_TRACE (juce::String (s.from) + " + " + juce::String (s.step));
        plugin->setCurrentProgram (s.from, false);
        run ("Fervaline.changePluginPreset (" + juce::String (s.step) + ");");
        EXPECT_EQ (plugin->getCurrentProgram(), s.to);
    }
}

//==============================================================================
// A linked paste gives the copy and its original one link group; an empty clipboard pastes
// nothing.
TEST_F (NamedActionsTest, ALinkedPasteLinksTheCopyToItsOriginal)
{
    auto* one = dynamic_cast<ClipTrack*> (findTrack ("One"));
    ASSERT_NE (one, nullptr);
    auto* original = one->getClips().getFirst();
    ASSERT_FALSE (original->isLinked());
    tab->getSelectionManager()->deselectAll();

    auto* clipboard = Clipboard::getInstance();
    clipboard->clear();
    run ("Fervaline.pasteLinked();");
    EXPECT_EQ (one->getClips().size(), 1);

    juce::OwnedArray<juce::XmlElement> entries;
    addClipSetEntries ({ original }, entries, 0.0, wholeTimelineEnd);
    ASSERT_EQ (entries.size(), 1);
    clipboard->addEntry (*entries[0]);
    tab->getSelectionManager()->selectOnly (one);
    view().setCursorPosition (40.0, false);
    run ("Fervaline.pasteLinked();");

    juce::Array<Clip*> copies;

    for (auto* clip : one->getClips())
        if (clip != original)
            copies.add (clip);

    ASSERT_EQ (copies.size(), 1);
    EXPECT_TRUE (original->isLinked());
    EXPECT_EQ (copies[0]->getLinkGroupID(), original->getLinkGroupID());
    clipboard->clear();
}

//==============================================================================
// A script may write any property of any element. Whatever it writes, the Edit saves to a file
// that reads back, and the Edit loads from it: bad types, IDs and sources read as missing.
TEST_F (NamedActionsTest, ScriptsWritingRandomPropertiesLeaveAnEditThatSavesAndLoads)
{
    auto* two = dynamic_cast<ClipTrack*> (findTrack ("Two"));
    ASSERT_NE (two, nullptr);
    two->state.appendChild (juce::ValueTree::fromXml ("<CLIP type=\"midi\" name=\"M\" start=\"0\" length=\"4\" mediaId=\"1234/70\">"
                                                      "<TAKES><MIDISEQUENCE/><MIDISEQUENCE/></TAKES></CLIP>"), nullptr);
    run ("var t = Fervaline.getEditElements ('track'); for (var i = 0; i < t.length; ++i) Fervaline.insertPlugin (t[i], 'Reverb');");
    ASSERT_FALSE (getEdit().getAllFilters (false).isEmpty());
    services.clearShownItems();
    run ("var all = [], kinds = ['track', 'clip', 'plugin'];"
         "for (var k = 0; k < 3; ++k) { var e = Fervaline.getEditElements (kinds[k]); for (var i = 0; i < e.length; ++i) all.push (e[i]); }"
         "Fervaline.showMessage ('' + all.length);");
    const int numElements = collectAllTracks (getEdit()).size() + 2 + getEdit().getAllFilters (false).size();
    ASSERT_EQ (getBubbles().joinIntoString ("|"), juce::String (numElements));

    const char* names[] = { "type", "mediaId", "source", "name", "start", "length", "offset", "currentTake", "groupId",
                            "height", "volume", "enabled", "linkID", "colour", "", "a b", "1x", "<x>", "x=\"y\"", "\xc3\xa9t\xc3\xa9" };
    const char* values[] = { "'wave'", "'midi'", "'edit'", "'marker'", "'rack'", "'vst'", "'nonsense'", "'1234/20'", "'1234/2'",
                             "'0/0'", "'/'", "''", "-1", "0", "1e308", "-1e308", "0/0", "1/0", "true", "'<&\">'", "[1, 2]",
                             "({ a: 1 })", "all[0]", "undefined" };
    juce::Random random (2201);
    auto file = getEdit().getFile();
    ASSERT_TRUE (file.existsAsFile());

    for (int round = 0; round < 6; ++round)
    {
        SCOPED_TRACE (round);
        juce::String script;

        for (int i = 0; i < 40; ++i)
            script << "all[" << random.nextInt (64) << " % all.length].setProperty ('"
                   << names[random.nextInt ((int) std::size (names))] << "', "
                   << values[random.nextInt ((int) std::size (values))] << ");\n";

        run (script);
        ASSERT_TRUE (getEdit().save ({ .saveEvenIfUnchanged = true })) << script;
        juce::XmlDocument document (file);
        auto xml = document.getDocumentElement();
        ASSERT_NE (xml, nullptr) << document.getLastParseError() << " after:\n" << script;

        Edit reloaded (Edit::noPlayback, nullptr, 30, getEdit().getProjectItemID(), file);
        EXPECT_FALSE (collectAllTracks (reloaded).isEmpty()) << script;
        ASSERT_TRUE (fervaline_test::deliverPendingMessages());
    }
}

// The three properties a hostile script would aim at: a clip of no known type is left out on
// load and a bad ID replaced, each with an error line; a bad source is a missing file.
TEST_F (NamedActionsTest, BadTypesIDsAndSourcesWrittenByAScriptReadAsMissing)
{
    auto clipsNamed = [] (Edit& e, const juce::String& name)
    {
        juce::Array<Clip*> found;

        for (auto* t : e.getClipTracks())
            for (auto* c : t->getClips())
                if (c->getName() == name)
                    found.add (c);

        return found;
    };

    struct Case { const char* property; const char* value; int clipsAfterLoad; const char* logged; };
    const Case cases[] =
    {
        { "name",    "'Case1'",       1, nullptr },     // control: nothing wrong
        { "source",  "'/no/such.wav'", 1, nullptr },
        { "mediaId", "'nonsense'",    1, "which is not an ID" },
        { "type",    "'nonsense'",    0, "which a track can't hold" },
        { "type",    "'collection'",  0, "which a track can't hold" },
    };

    auto* one = dynamic_cast<ClipTrack*> (findTrack ("One"));
    ASSERT_NE (one, nullptr);
    auto file = getEdit().getFile();
    int index = 0;

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.property) + " " + c.value);
        const auto name = "Case" + juce::String (++index);
        one->state.appendChild (juce::ValueTree ("CLIP", { { "type", "wave" }, { "name", name }, { "start", 40 + index },
                                                          { "length", 1 }, { "mediaId", "1234/" + juce::String (80 + index) } }), nullptr);
        ASSERT_EQ (clipsNamed (getEdit(), name).size(), 1);
        run ("var c = Fervaline.getEditElements ('clip');"
             "for (var i = 0; i < c.length; ++i) if (Fervaline.getName (c[i]) == '" + name + "') c[i].setProperty ('" + c.property + "', " + c.value + ");");
        ASSERT_TRUE (getEdit().save ({ .saveEvenIfUnchanged = true }));

        fervaline_test::LogCapture log;
        Edit reloaded (Edit::noPlayback, nullptr, 30, getEdit().getProjectItemID(), file);
        ASSERT_TRUE (fervaline_test::deliverPendingMessages());
        auto found = clipsNamed (reloaded, name);
        EXPECT_EQ (found.size(), c.clipsAfterLoad) << file.loadFileAsString();
        EXPECT_EQ (log.hasError(), c.logged != nullptr) << log.getLines().joinIntoString ("\n");

        if (c.logged != nullptr)
            EXPECT_TRUE (log.contains (c.logged)) << log.getLines().joinIntoString ("\n");

        if (! found.isEmpty())
            EXPECT_TRUE (ProjectItemID (found[0]->state["mediaId"].toString()).isValid());
    }
}

//==============================================================================
// The steps and switches on the selection, each by its rule: takes wrap by (c + step) mod n
// made non-negative, tracks follow the first selected one, plug-ins flip each by itself, and
// markers go on the marker track only, a bar long at the cursor.
TEST_F (NamedActionsTest, TakesTracksPluginsAndMarkersFollowTheirRules)
{
    auto* one = dynamic_cast<ClipTrack*> (findTrack ("One"));
    auto* two = dynamic_cast<ClipTrack*> (findTrack ("Two"));
    ASSERT_TRUE (one != nullptr && two != nullptr);
    two->state.appendChild (juce::ValueTree::fromXml ("<CLIP type=\"midi\" name=\"M\" start=\"0\" length=\"4\" mediaId=\"1234/70\">"
                                                      "<TAKES><MIDISEQUENCE/><MIDISEQUENCE/><MIDISEQUENCE/></TAKES></CLIP>"), nullptr);
    auto* midi = two->getClips().getLast();
    ASSERT_TRUE (midi != nullptr && midi->getNumTakes (true) == 3);
    auto* wave = one->getClips().getFirst();    // no takes: left alone
    auto& sm = *tab->getSelectionManager();

    struct Take { int from, step, to; };
    const Take takes[] = { { 0, -1, 2 }, { 0, -7, 2 }, { 1, -7, 0 }, { 2, 1, 0 }, { 1, 3, 1 }, { 0, 8, 2 } };

    for (auto t : takes)
    {
        SCOPED_TRACE (juce::String (t.from) + " + " + juce::String (t.step));
        midi->setCurrentTake (t.from);
        ASSERT_EQ (midi->getCurrentTake(), t.from);
        sm.selectOnly (midi);
        sm.addToSelection (wave);
        run ("Fervaline.changeTake (" + juce::String (t.step) + ");");
        EXPECT_EQ (midi->getCurrentTake(), t.to);
    }

    // Tracks take the opposite of the first selected one's state.
    struct Tracks { bool firstMuted, secondMuted, expected; };

    for (auto c : { Tracks { true, false, false }, Tracks { false, true, true }, Tracks { true, true, false } })
    {
        SCOPED_TRACE (juce::String ((int) c.firstMuted) + juce::String ((int) c.secondMuted));
        one->setMute (c.firstMuted);
        two->setMute (c.secondMuted);
        one->setSolo (c.firstMuted);
        two->setSolo (c.secondMuted);
        sm.selectOnly (one);
        sm.addToSelection (two);
        run ("Fervaline.muteSelectedTracks(); Fervaline.soloSelectedTracks();");
        EXPECT_EQ (one->isMuted (false), c.expected);
        EXPECT_EQ (two->isMuted (false), c.expected);
        EXPECT_EQ (one->isSolo (false), c.expected);
        EXPECT_EQ (two->isSolo (false), c.expected);
    }

    one->setMute (false);
    two->setMute (false);
    one->setSolo (false);
    two->setSolo (false);

    // Each selected plug-in flips by its own state; an unselected one stays.
    run ("var t = Fervaline.getEditElements ('track'); for (var i = 0; i < t.length; ++i) if (Fervaline.getName (t[i]) == 'Two') t = t[i];"
         "var p = [Fervaline.insertPlugin (t, 'Reverb'), Fervaline.insertPlugin (t, 'Reverb'), Fervaline.insertPlugin (t, 'Reverb')];");
    auto chain = two->getPluginList().getFilters();
    ASSERT_EQ (chain.size(), 3);
    chain[0]->setEnabled (false);
    sm.selectOnly (chain[0]);
    sm.addToSelection (chain[1]);
    run ("Fervaline.toggleSelectedPluginEnablement();");
    EXPECT_TRUE (chain[0]->isEnabled());
    EXPECT_FALSE (chain[1]->isEnabled());
    EXPECT_TRUE (chain[2]->isEnabled());

    // A plug-in takes its settings from a preset tree; a value that holds none changes nothing.
    // Each insert went in at the front: p[0] is the last of the chain.
    const auto roomBefore = chain[0]->state["roomSize"].toString();
    run ("p[1].setProperty ('roomSize', 0.25); Fervaline.setPluginPreset (p[0], p[1]);"
         "Fervaline.setPluginPreset (p[2], 'nothing'); Fervaline.setPluginPreset (p[2]); Fervaline.setPluginPreset ('x', p[1]);");
    EXPECT_DOUBLE_EQ ((double) chain[2]->state["roomSize"], 0.25);
    EXPECT_EQ (chain[0]->state["roomSize"].toString(), roomBefore);

    // Markers: nothing and no message without a marker track; on it, over the marked region.
    auto markerTrack = [this]
    {
        for (int kind : { 0, 1, 2 })
            if (auto* t = getEdit().findMarkerTrack (kind))
                return t;

        return (MarkerTrack*) nullptr;
    };

    // The loader gave the Edit one: without it, as in an Edit whose marker track was deleted.
    while (auto* t = markerTrack())
        getEdit().state.removeChild (t->state, nullptr);

    ASSERT_EQ (markerTrack(), nullptr);
    sm.selectOnly (one);
    const int clipsOnOne = one->getClips().size();
    services.clearShownItems();
    run ("Fervaline.showMessage (typeof Fervaline.insertClip ('marker'));");
    EXPECT_EQ (getBubbles(), juce::StringArray ("void"));
    EXPECT_EQ (one->getClips().size(), clipsOnOne);

    getEdit().state.appendChild (juce::ValueTree::fromXml ("<MARKERTRACK mediaId=\"1234/90\" trackType=\"1\"/>"), nullptr);
    ASSERT_NE (markerTrack(), nullptr);
    view().setCursorPosition (8.0, false);
    services.clearShownItems();
    run ("var m = Fervaline.insertClip ('barsBeatsMarker'); Fervaline.showMessage (typeof m + ' ' + m.getProperty ('type'));");
    EXPECT_EQ (getBubbles(), juce::StringArray ("object marker"));
    ASSERT_EQ (markerTrack()->getClips().size(), 1);
    auto* marker = markerTrack()->getClips()[0];
    EXPECT_DOUBLE_EQ (marker->getStart(), 8.0);
    EXPECT_DOUBLE_EQ (marker->getLength(), 2.0);     // a bar at 120 bpm in 4/4
    EXPECT_EQ (one->getClips().size(), clipsOnOne);
}

//==============================================================================
// The Edit's audio inputs go onto consecutive audio tracks from the first selected one (or the
// first of the Edit); those left over lose their track. Arming all of them arms on a tie.
TEST_F (NamedActionsTest, InputsGoOntoConsecutiveAudioTracksAndArmTogether)
{
    fervaline_test::ScopedDeviceListCleanup cleanup;
    fervaline_test::ScopedFakeAudioCard card;
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());
    juce::StringArray names;

    for (int i = 0; i < 3; ++i)
    {
        names.add ("Macro Mic " + juce::String (i));
        auto* d = DeviceManager::getInstance()->addWaveInputDevice (
                      std::make_unique<fervaline_test::TransportTestInput> (names[i], names[i], InputDevice::waveDevice, 0, 1));
        d->setEnabled (true);
    }

    ASSERT_TRUE (fervaline_test::deliverPendingMessages());

    // The fixture's Edit does not play: one that does, shown in a tab of its own.
    auto file = project->getDirectory().getChildFile ("Inputs.fervalineedit");
    file.replaceWithText ("<EDIT><TRACK name=\"T1\" mediaId=\"1234/2\"/><TRACK name=\"T2\" mediaId=\"1234/3\"/></EDIT>");
    auto item = project->createNewItem (file, "edit", "Inputs", {}, 1, false);
    auto* playing = new LoadedTab (*window, item, std::make_unique<Edit> (0, nullptr, 30, item->getID(), file));
    content->addTab (playing, "Inputs", -1, nullptr);
    content->setCurrentTab (playing);
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());     // the tab bar shows it on the next turn
    auto& edit = *playing->getEdit();
    manager->setCurrentEdit (&edit);
    services.setActiveEdit (&edit);
    auto& transport = edit.getTransport();
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { transport.makeContextIfNeeded(); return transport.isPlaybackContextAllocated(); }, 5000));

    juce::Array<InputDeviceInstance*> inputs;

    for (auto& name : names)
        for (auto* in : edit.getAllInputDevices())
            if (in->getInputDevice().getName() == name)
                inputs.add (in);

    ASSERT_EQ (inputs.size(), 3);
    auto tracks = collectAudioTracks (edit);
    ASSERT_EQ (tracks.size(), 2);
    auto& sm = *playing->getSelectionManager();
    ASSERT_EQ (ActionContext::getCurrentSelectionManager(), &sm) << "the window shows the new tab";

    struct Case { const char* name; AudioTrack* selected; std::vector<AudioTrack*> targets; };
    const Case cases[] =
    {
        { "none selected: from the first", nullptr,   { tracks[0], tracks[1], nullptr } },
        { "the second selected",           tracks[1], { tracks[1], nullptr, nullptr } },
        { "the first selected",            tracks[0], { tracks[0], tracks[1], nullptr } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        for (auto* in : inputs)
            in->setTargetTrack (tracks[1], 0);

        sm.deselectAll();

        if (c.selected != nullptr)
            sm.selectOnly (c.selected);

        run ("Fervaline.assignAllInputsToConsecutiveTracks();");

        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (inputs[i]->findTargetTrack(), c.targets[(size_t) i]) << i;
    }

    // Two of the three assigned ones: one armed, one not, a tie: both arm; then both disarm.
    inputs[0]->setRecordingEnabled (true, true);
    ASSERT_FALSE (inputs[1]->isRecordingEnabled());
    run ("Fervaline.armOrDisarmAllInputs();");
    EXPECT_TRUE (inputs[0]->isRecordingEnabled() && inputs[1]->isRecordingEnabled());
    EXPECT_FALSE (inputs[2]->isRecordingEnabled()) << "no track: left alone";
    run ("Fervaline.armOrDisarmAllInputs();");
    EXPECT_FALSE (inputs[0]->isRecordingEnabled() || inputs[1]->isRecordingEnabled());

    transport.freePlaybackContext();
    services.setActiveEdit (tab->getEdit());
    manager->setCurrentEdit (tab->getEdit());
}

//==============================================================================
// Project items copied into the open Edit, and a file imported into the project selected on the
// Projects tab when no Edit is open; each says what it needs.
TEST_F (NamedActionsTest, ProjectItemsPasteIntoTheEditAndImportsGoToTheSelectedProject)
{
    SelectableClass::Registrations registrations;
    registerPropertyPanelClasses (registrations);

    auto* projects = content->getProjectTab() != nullptr ? content->getProjectTab() : content->createProjectsTab();
    ASSERT_NE (projects, nullptr);
    content->setCurrentTab (tab);
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());
    auto tone = project->getDirectory().getChildFile ("tone.wav");
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (tone), 44100, 1, 16, {}, 0));
        juce::AudioBuffer<float> samples (1, 44100);
        samples.clear();
        ASSERT_TRUE (writer != nullptr && writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples()));
    }
    auto item = project->createNewItem (tone, "wave", "tone", {}, 5, false);
    ASSERT_NE (item, nullptr);
    const int itemsInProject = project->getNumItems();

    auto clipNames = [this]
    {
        juce::StringArray names;

        for (auto* t : getEdit().getClipTracks())
            for (auto* c : t->getClips())
                names.add (c->getName());

        names.sort (false);
        return names.joinIntoString (",");
    };

    // Nothing of a project selected: it says so, and pastes nothing.
    tab->getSelectionManager()->selectOnly (findTrack ("One"));
    services.clearShownItems();
    run ("Fervaline.quickCopyAndPasteProjectItems();");
    EXPECT_EQ (getBubbles(), juce::StringArray ("This function only works if you first select one or more items from a project"));
    EXPECT_EQ (clipNames(), "A");

    // An item selected in the tab (its side panels' project pages select there) goes into the
    // Edit, not into its project again.
    tab->getSelectionManager()->selectOnly (item.get());
    services.clearShownItems();
    run ("Fervaline.quickCopyAndPasteProjectItems();");
    EXPECT_TRUE (getBubbles().isEmpty()) << getBubbles().joinIntoString ("|");
    EXPECT_EQ (clipNames(), "A,tone");
    EXPECT_EQ (project->getNumItems(), itemsInProject) << "nothing pasted into the project";

    // Renaming needs a track first in the selection.
    tab->getSelectionManager()->deselectAll();
    services.clearShownItems();
    run ("Fervaline.renameSelectedTrack();");
    EXPECT_EQ (getBubbles(), juce::StringArray ("No track selected"));

    // Without an Edit open: the copy says so; the import shows the Projects tab and brings the
    // chosen file into the project selected there.
    manager->setCurrentEdit (nullptr);
    services.setActiveEdit (nullptr);
    content->setCurrentTab (projects);
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());
    services.clearShownItems();
    run ("Fervaline.quickCopyAndPasteProjectItems();");
    EXPECT_EQ (getBubbles(), juce::StringArray ("This function only works if there's an edit currently open"));

    auto other = appDataFolder.getChildFile ("outside.wav");
    ASSERT_TRUE (tone.copyFileTo (other));
    ASSERT_NE (projects->getProjectList(), nullptr);
    ASSERT_TRUE (projects->getProjectList()->selectProject (*project));
    const int itemsBefore = project->getNumItems();
    services.addFileAnswer (other);
    services.addAnswer (2);     // not copied into the project's folder
    run ("Fervaline.importAudioOrMidiFile();");
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return project->getNumItems() == itemsBefore + 1; }, 10000))
        << project->getNumItems() << " items";
}

//==============================================================================
// Sending a clip to the back passes the selection to the clips on its track that now cover it
// by more than 3 px at both ends; one that overlaps it by 3 px or less keeps out of it.
TEST_F (NamedActionsTest, AClipSentToTheBackPassesItsSelectionToTheClipsOverIt)
{
    auto* one = dynamic_cast<ClipTrack*> (findTrack ("One"));
    ASSERT_NE (one, nullptr);
    auto& stack = tab->getStripWindow()->getTrackStack();
    view().viewLeft = 0.0;
    view().viewRight = 40.0;

    // A (10..15) with three neighbours: over it well inside, over its end by a hair, and off it.
    auto add = [&] (const char* name, double start, double length, int id)
    {
        one->state.appendChild (juce::ValueTree ("CLIP", { { "type", "wave" }, { "name", name }, { "start", start }, { "length", length },
                                                          { "mediaId", "1234/" + juce::String (id) } }), nullptr);
    };

    add ("Over", 11.0, 3.0, 91);
    add ("Far", 25.0, 2.0, 93);

    for (auto* t : collectAllTracks (getEdit()))
        t->setHeight (60.0);

    auto layOut = [&]
    {
        tab->getStripWindow()->getTreeWatcher().handleUpdateNowIfNeeded();
        stack.resized();

        for (auto* t : collectAllTracks (getEdit()))
            if (auto* row = stack.findTrackComponentFor (t))
                row->getLane().updateClipPositions (false);
    };

    layOut();
    auto clipNamed = [one] (const juce::String& name) -> Clip*
    {
        for (auto* c : one->getClips())
            if (c->getName() == name)
                return c;

        return nullptr;
    };
    auto stripOf = [&] (const char* name) -> TrackItemComponent*
    {
        auto* strip = stack.getItemComponentManager().getOrCreateComponentFor (clipNamed (name), tab->getSelectionManager(), false);
        return strip != nullptr && strip->getParentComponent() != nullptr ? strip : nullptr;
    };

    auto* a = stripOf ("A");
    ASSERT_NE (a, nullptr);
    ASSERT_GT (a->getWidth(), 20) << "A must be wide enough to overlap by pixels";
    const double pixelsPerSecond = a->getWidth() / 5.0;

    // Over A's end by 2 px: not over it by more than 3.
    add ("Edge", 15.0 - 2.0 / pixelsPerSecond, 3.0, 92);
    layOut();
    ASSERT_TRUE (stripOf ("Over") != nullptr && stripOf ("Edge") != nullptr && stripOf ("Far") != nullptr);
    ASSERT_LE (a->getRight() - stripOf ("Edge")->getX(), 3);
    ASSERT_GT (a->getRight() - stripOf ("Edge")->getX(), 0);

    auto& sm = *tab->getSelectionManager();
    sm.selectOnly (clipNamed ("A"));
    run ("Fervaline.moveSelectedClipsToBack();");
    EXPECT_FALSE (sm.isSelected (clipNamed ("A")));
    EXPECT_TRUE (sm.isSelected (clipNamed ("Over")));
    EXPECT_FALSE (sm.isSelected (clipNamed ("Edge")));
    EXPECT_FALSE (sm.isSelected (clipNamed ("Far")));

    // A is behind its neighbours now.
    auto* parent = a->getParentComponent();
    ASSERT_NE (parent, nullptr);
    EXPECT_LT (parent->getIndexOfChildComponent (a), parent->getIndexOfChildComponent (stripOf ("Over")));
}

//==============================================================================
// What one macro run changes is one undo step: the track it inserted, named and gave a plug-in
// and a clip goes with one undo, with the rename of another track, and all come back with one
// redo. (A track's mute and solo are switches outside the undo history, as the track keeps them.)
TEST_F (NamedActionsTest, AMacroRunIsOneUndoStep)
{
    auto& undo = getEdit().getUndoManager();
    auto* one = findTrack ("One");
    ASSERT_NE (one, nullptr);
    const int tracksBefore = collectAllTracks (getEdit()).size();
    fervaline_test::pumpFor (100);
    undo.beginNewTransaction();

    run ("var t = Fervaline.insertTrack ('audio'); Fervaline.setName (t, 'Undone');"
         "Fervaline.insertPlugin (t, 'Reverb'); Fervaline.deselectAll (); Fervaline.addObjectsToSelection (t);"
         "Fervaline.setName (Fervaline.insertClip ('midi'), 'Undone clip');"
         "var all = Fervaline.getEditElements ('track'); for (var i = 0; i < all.length; ++i) if (Fervaline.getName (all[i]) == 'One') Fervaline.setName (all[i], 'Renamed');");
    ASSERT_EQ (collectAllTracks (getEdit()).size(), tracksBefore + 1);
    ASSERT_NE (findTrack ("Undone"), nullptr);
    EXPECT_EQ (dynamic_cast<ClipTrack*> (findTrack ("Undone"))->getClips().size(), 1);
    EXPECT_EQ (one->getName(), "Renamed");

    fervaline_test::pumpFor (200);     // the undo timer closes the step
    getEdit().undoOrRedo (true);
    EXPECT_EQ (collectAllTracks (getEdit()).size(), tracksBefore);
    EXPECT_EQ (findTrack ("Undone"), nullptr);
    EXPECT_EQ (one->getName(), "One");

    getEdit().undoOrRedo (false);
    ASSERT_NE (findTrack ("Undone"), nullptr);
    EXPECT_EQ (findTrack ("Undone")->getPluginList().getFilters().getFirst()->getPluginType(), "reverb");
    EXPECT_EQ (dynamic_cast<ClipTrack*> (findTrack ("Undone"))->getClips()[0]->getName(), "Undone clip");
    EXPECT_EQ (one->getName(), "Renamed");
}
