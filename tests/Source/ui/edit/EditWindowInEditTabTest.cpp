/*
 * Builds a real main window with one Edit tab in it and checks how the tab's parts react to
 * changes made outside them. SetUp makes a project, an Edit file and the tab, in that order, since
 * each step needs the one before. The first test changes a property of the Edit and reads it back
 * from two displays. The other two replace the mouse with a local point, call the hover zones'
 * tick by hand and read the result from the Edit's view state, so neither a real pointer nor a
 * timer is involved.
 */
#include "../mainwindow/MainWindowTest.h"
#include "ui/edit/CurrentTimeDisplay.h"
#include "ui/edit/StripWindow.h"
#include "ui/edit/TrackComponentHolder.h"
#include "ui/edit/TransportBar.h"
#include "ui/edit/TransportComponent.h"
#include "ui/mainwindow/EditTab.h"
#include "ui/mainwindow/HoverZones.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include <gtest/gtest.h>

using namespace fervaline_engine;

namespace
{
    // Passes its arguments straight to EditTab, so that SetUp can hand over an Edit it has built
    // itself; the unique_ptr is moved, leaving the tab with the Edit.
    struct LoadedTab  : public EditTab
    {
        LoadedTab (MainWindow& w, ProjectItem::Ptr item, std::unique_ptr<Edit> e)
            : EditTab (w, std::move (item), std::move (e)) {}
    };

    /** The edit window as the Edit tab shows it: a loaded tab of 1000 x 600 in a main window. */
    class EditWindowInEditTabTest  : public fervaline_test::MainWindowTest
    {
    protected:
        void SetUp() override
        {
            MainWindowTest::SetUp();

            // A skip in the base SetUp returns only from that function, so without this check the
            // lines below would still run in a skipped test.
            if (IsSkipped())
                return;

            project = fervaline_test::addListedDemoProject (appDataFolder);
            auto file = project->getDirectory().getChildFile ("Song.fervalineedit");
            file.replaceWithText ("<EDIT><TRACK name=\"One\" mediaId=\"1234/2\"/></EDIT>");
            auto item = project->createNewItem (file, "edit", "Song", {}, 1, false);
            // The Edit takes its ID and source file from the project item, so the item must exist
            // first.
            auto e = std::make_unique<Edit> (Edit::noPlayback, nullptr, 30, item->getID(), item->getSourceFile());
            tab = new LoadedTab (*window, item, std::move (e));
            content->addTab (tab, "Song", -1, nullptr);
            content->setCurrentTab (tab);
            // The tests compute their expected areas from the components' sizes, so the tab needs
            // its bounds and a layout before a test body starts.
            tab->setBounds (0, 0, 1000, 600);
            tab->layoutComponents (1.0f);
        }

        void TearDown() override
        {
            // The fixture lets go of its references before the reset, so that it keeps no Project
            // alive beyond it.
            manager = nullptr;
            project = nullptr;
            ProjectManager::resetForTests();
            MainWindowTest::TearDown();
        }

        EditViewState& view() const                 { return *tab->getEditViewState(); }
        TrackComponentHolder& stack() const         { return tab->getStripWindow()->getTrackStack(); }

        Project::Ptr project;
        EditTab* tab = nullptr;
    };
}

//==============================================================================
// A new time format, from wherever it comes (an undo, a macro), reaches both transport panels
// of the tab through the edit window's watcher at once.
TEST_F (EditWindowInEditTabTest, ANewTimeFormatReachesTheTabsTimeDisplays)
{
    auto& edit = *tab->getEdit();
    auto& panel = tab->getTransportComponent()->getTimeDisplay();
    auto& bar = tab->getTransportBar()->getTimeDisplay();
    // Both displays must start on another format, or the checks after the change would prove
    // nothing.
    ASSERT_EQ (panel.getTimeFormat(), TimeDisplayFormat::barsBeats);
    ASSERT_EQ (bar.getTimeFormat(), TimeDisplayFormat::barsBeats);

    edit.timecodeFormat = "millisecs";
    // No message loop runs between the change and these checks, so the update has to arrive
    // synchronously.
    EXPECT_EQ (panel.getTimeFormat(), TimeDisplayFormat::millisecs);
    EXPECT_EQ (bar.getTimeFormat(), TimeDisplayFormat::millisecs);
}

// Resting just beyond the track stack's right edge slides the plug-in area in when panels may
// show by themselves; leaving the area it covers slides it out again.
TEST_F (EditWindowInEditTabTest, RestingAtTheStacksRightEdgeShowsThePluginArea)
{
    auto& zones = tab->getHoverZones();
    auto& holder = stack();
    juce::Point<int> mouse;
    // The reader captures the point by reference: each later change to it moves the pointer the
    // zones see. The point is in the tab's coordinates.
    zones.setMouseReader ([&] { return HoverZones::MouseState { tab->localPointToGlobal (mouse), 0 }; });

    auto restAt = [&] (juce::Point<int> p)
    {
        mouse = p;

        // The pointer stays put for eight ticks, which has to be enough for the zones to count it
        // as resting.
        for (int i = 0; i < 8; ++i)
            zones.tick();
    };

    // The trigger is a 20 pixel strip that begins at the stack's right edge: for a stack 800 wide,
    // x runs from 800 to 820 in the stack's own coordinates.
    const auto trigger = zones.getTriggerArea (TrackComponentHolder::filtersZone);
    EXPECT_EQ (trigger, tab->getLocalArea (&holder, juce::Rectangle<int> (holder.getWidth(), 0, 20, holder.getHeight())));

    // The hold area runs from the plug-in area's left edge to the end of the trigger strip. With a
    // width of 800 and a start of 0.75, it begins at 600 and is 800 - 600 + 20 = 220 wide, ending
    // at 820.
    const auto start = juce::roundToInt (holder.getWidth() * holder.getPluginAreaStart());
    EXPECT_EQ (zones.getHoldArea (TrackComponentHolder::filtersZone),
               tab->getLocalArea (&holder, juce::Rectangle<int> (start, 0, holder.getWidth() - start + 20, holder.getHeight())));

    const auto inside = trigger.getCentre();
    // Half of the start lies left of the hold area, so resting here counts as having left it.
    const auto overTheLanes = tab->getLocalPoint (&holder, juce::Point<int> (start / 2, holder.getHeight() / 2));

    struct Case { bool autoshow; bool shownAfterRest; };

    // The case with autoshow on comes last, because the check after the loop needs the area still
    // showing.
    for (auto c : { Case { false, false }, Case { true, true } })
    {
        SCOPED_TRACE (c.autoshow);
        GlobalFunctions::setUserSetting (SettingKeys::autoshowPanels, c.autoshow);
        view().filtersVisible = false;
        // Resting outside first makes the next rest a fresh entry into the trigger in each case.
        restAt (overTheLanes);
        restAt (inside);
        EXPECT_EQ (view().filtersVisible.get(), c.shownAfterRest);
    }

    restAt (overTheLanes);
    EXPECT_FALSE (view().filtersVisible.get());
}

// Resting at the strip's left edge opens the closed side panels only while panels may show by
// themselves; leaving the area they cover closes them. A place with no strip keeps the areas.
TEST_F (EditWindowInEditTabTest, RestingAtTheLeftEdgeOpensTheSidePanelsWhenAutoshowIsOn)
{
    auto& zones = tab->getHoverZones();
    auto& frame = *tab->getStripWindow();
    juce::Point<int> mouse;
    // Here the point is in the strip window's coordinates, not the tab's.
    zones.setMouseReader ([&] { return HoverZones::MouseState { frame.localPointToGlobal (mouse), 0 }; });

    auto restAt = [&] (juce::Point<int> p)
    {
        mouse = p;

        for (int i = 0; i < 8; ++i)
            zones.tick();
    };

    GlobalFunctions::setUserSetting (SettingKeys::sidePanelPosition, 0);
    frame.resized();
    // The trigger reaches 10 pixels to either side of the left edge; the hold area goes on to the
    // panels' right edge. At a width of 1000 and a proportion of 0.25, pw is 250 and the hold area
    // is 260 wide, from -10 to 250.
    const auto pw = juce::roundToInt (frame.getSidePanelsProportion() * (float) frame.getWidth());
    EXPECT_EQ (zones.getTriggerArea (StripWindow::panelHoverZone), tab->getLocalArea (&frame, juce::Rectangle<int> (-10, 0, 20, frame.getHeight())));
    EXPECT_EQ (zones.getHoldArea (StripWindow::panelHoverZone), tab->getLocalArea (&frame, juce::Rectangle<int> (-10, 0, pw + 10, frame.getHeight())));

    const juce::Point<int> edge (2, frame.getHeight() / 2), middle (frame.getWidth() / 2, frame.getHeight() / 2);

    for (bool autoshow : { false, true })
    {
        SCOPED_TRACE (autoshow);
        GlobalFunctions::setUserSetting (SettingKeys::autoshowPanels, autoshow);
        view().sidePanelsShown = false;
        restAt (middle);
        restAt (edge);
        EXPECT_EQ (view().sidePanelsShown.get(), autoshow);
    }

    // The last pass left the panels open with autoshow on, so this rest outside them has something
    // to close.
    restAt (middle);
    EXPECT_FALSE (view().sidePanelsShown.get());

    const auto before = zones.getTriggerArea (StripWindow::panelHoverZone);
    GlobalFunctions::setUserSetting (SettingKeys::sidePanelPosition, 7);
    frame.resized();
    EXPECT_EQ (zones.getTriggerArea (StripWindow::panelHoverZone), before);
    GlobalFunctions::setUserSetting (SettingKeys::sidePanelPosition, 0);
    GlobalFunctions::setUserSetting (SettingKeys::autoshowPanels, true);
}
