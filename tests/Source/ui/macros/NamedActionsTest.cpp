#include "../mainwindow/MainWindowTest.h"
#include "ui/mainwindow/EditTab.h"

#include "ui/macros/ActionContext.h"
#include "ui/propertypanels/DetailComponentHolder.h"
#include "ui/propertypanels/PropertyPanelClasses.h"
#include "ui/macros/MacroClass.h"
#include "ui/macros/NamedActions.h"
#include "ui/macros/SelectionFilters.h"
#include "ui/macros/ViewActions.h"

#include <fervaline_engine/model/clips/fervaline_AudioClipBase.h>
#include <fervaline_engine/model/clips/fervaline_Clip.h>
#include <fervaline_engine/model/clips/fervaline_CollectionClip.h>
#include <fervaline_engine/model/tracks/fervaline_ClipTrack.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tempo/fervaline_TempoSequence.h>
#include <fervaline_engine/model/tracks/fervaline_FolderTrack.h>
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
            EXPECT_TRUE (clips.getLast()->isMuted());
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
