/*
 * Drives tab dragging in main windows by calling the tab buttons' mouse handlers directly with
 * made-up events, then reads back which tabs each window holds. A typical test builds windows of
 * named tabs, presses and drags a button without letting go, hands the drag to a bar by calling
 * its drop-target methods, and only then releases. Part of the outcome arrives as messages, so
 * windows and tab order are read after pending messages have been delivered. Further tests cover
 * what shares the tab bar: the "+" button with its menu ids, the Marketplace tab's saved state and
 * web view, and renaming an Edit in place.
 */
#include "ui/mainwindow/DraggableTabBar.h"
#include "ui/mainwindow/DozazoTab.h"
#include "ui/mainwindow/EditTab.h"
#include "ui/mainwindow/TabWithMenu.h"
#include "misc/ApplicationState.h"
#include "ui/mainwindow/NewTabButton.h"
#include "ui/mainwindow/RecentEditFilesList.h"
#include "ui/mainwindow/TabBase.h"
#include "ui/mainwindow/TabCloseButton.h"
#include "ui/mainwindow/TabDrag.h"
#include "ui/ColourVariables.h"
#include "ui/online/WebView.h"
#include "../support/ComponentTestHelpers.h"
#include "support/fervaline_HttpFixtureServer.h"
#include "MainWindowTest.h"

#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

#include <gtest/gtest.h>

using namespace fervaline_engine;

namespace
{
    // A tab with no content and no selection, so that a test sees the dragging alone. It counts
    // its start and end notifications, which lets a test tell one drag from a repeated one.
    struct DraggedPlainTab  : public TabBase
    {
        using TabBase::TabBase;

        // Null here means the tab has nothing to select or to show properties for.
        SelectionManager* getSelectionManager() override        { return nullptr; }
        DetailComponentHolder* getPropertiesHolder() override   { return nullptr; }
        void createContent() override                           {}
        void saveState (juce::XmlElement&) override             {}
        juce::Colour getTabColour() override                    { return commonTabColour(); }
        void tabDragStarted() override                          { ++dragStarts; }
        void tabDragEnded() override                            { ++dragEnds; }

        int dragStarts = 0, dragEnds = 0;
    };

    // Both positions are relative to the component that gets the event, not to the screen. The
    // press and the event share one time stamp and a click count of 1, and the event counts as
    // dragged exactly when its position differs from the press.
    juce::MouseEvent makeEvent (juce::Component& c, juce::Point<int> at, juce::Point<int> downAt, juce::ModifierKeys mods)
    {
        auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(), mods,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now,
                                 downAt.toFloat(), now, 1, at != downAt);
    }

    // Ignores every address and reports itself as working, so a browser component can own a web
    // view without loading a page.
    struct StandInWebView  : public WebView
    {
        void goToURL (const juce::String&) override     {}
        bool isWorking() const override                 { return true; }
    };

    // Behaves as an EditTab; the constructor only passes on the project item and hands over
    // ownership of the Edit.
    struct DraggedEditTab  : public EditTab
    {
        DraggedEditTab (MainWindow& w, ProjectItem::Ptr item, std::unique_ptr<Edit> e)
            : EditTab (w, std::move (item), std::move (e))
        {
        }
    };

    class TabDragTest  : public fervaline_test::MainWindowTest
    {
    protected:
        // The project manager is reset through a static call, so its state outlives a single
        // fixture. The menu test expects to find exactly one listed project, which holds only if
        // earlier tests leave none behind.
        void TearDown() override
        {
            ProjectManager::resetForTests();
            MainWindowTest::TearDown();
        }

        // Makes a window without saved state and adds one plain tab per name, in the order given.
        // The size is fixed at 1000 by 700, so only the position differs between the windows of a
        // test.
        MainWindow* makeWindow (juce::StringArray names, juce::Point<int> position)
        {
            auto* w = manager->createNewWindow (nullptr, false);
            w->setBounds (position.x, position.y, 1000, 700);

            for (auto& n : names)
            {
                auto* tab = new DraggedPlainTab (*w);
                // The component's own name has to be set as well as the button's text, because
                // buttonOf and namesOf look at the component's name.
                tab->setName (n);
                w->getContent()->addTab (tab, n, -1, nullptr);
            }

            // Delivering what the new window and tabs have posted means that a test starts from a
            // settled layout and does not mistake leftover messages for results of its drag.
            EXPECT_TRUE (fervaline_test::deliverPendingMessages());
            return w;
        }

        // Goes from the tab's name to its index and from there to the button through
        // buttonIndexForTab, as the two indexes need not be equal. An unknown name records a
        // failure and yields the first button, so the caller still gets a reference; the bar must
        // therefore hold at least one button.
        static DraggableTabButton& buttonOf (MainWindow& w, const juce::String& name)
        {
            auto* content = w.getContent();

            for (int i = 0; i < content->getTabs().size(); ++i)
                if (content->getTabs()[i]->getName() == name)
                    return *dynamic_cast<DraggableTabButton*> (content->getTabBar().getTabButton (content->buttonIndexForTab (i)));

            ADD_FAILURE() << "no tab " << name;
            return *dynamic_cast<DraggableTabButton*> (content->getTabBar().getTabButton (0));
        }

        /** Presses the button, moves by the offset and, when asked, lets go. */
        static void drag (DraggableTabButton& b, juce::Point<int> offset, bool release = true)
        {
            // The fixed press point is why tests that release by hand add 10 to both offsets: a
            // drag by { 300, 200 } ends at { 310, 210 }.
            const juce::Point<int> down (10, 10);
            auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
            b.mouseDown (makeEvent (b, down, down, left));
            b.mouseDrag (makeEvent (b, down + offset, down, left));

            // Without a release the drag stays open, so that a test can look at the proxy or drop
            // it on a bar. Such a test has to end the drag itself, by mouseUp, Escape, deleteProxy
            // or removal of the window.
            if (release)
                b.mouseUp (makeEvent (b, down + offset, down, {}));
        }

        // Joins the tab names in bar order with spaces, "B A C" for example, and on the way checks
        // that no button was left behind or lost by a move.
        static juce::String namesOf (MainWindow& w)
        {
            juce::StringArray names;
            auto* content = w.getContent();
            EXPECT_EQ (content->getTabBar().getNumTabs(), content->getTabs().size()) << "one button per tab";

            // The Projects and Settings tabs (no names here) come when a window goes.
            for (auto* t : content->getTabs())
                if (t->getName().isNotEmpty())
                    names.add (t->getName());

            return names.joinIntoString (" ");
        }

        // Plays the part of the drag container: it enters the bar and drops there, with the
        // position counted from that bar's top left. It does not release the button, so the caller
        // sends mouseUp afterwards. A failed ASSERT leaves only this helper, and the calling test
        // carries on.
        static void dropOn (DraggableTabBar& bar, DraggableTabButton& dragged, juce::Point<int> at)
        {
            ASSERT_NE (dragged.getProxy(), nullptr);
            ASSERT_NE (dragged.getProxy()->getDragInfo(), nullptr);
            juce::DragAndDropTarget::SourceDetails details (juce::var (dragged.getProxy()->getDragInfo()), dragged.getProxy(), at);
            ASSERT_TRUE (bar.isInterestedInDragSource (details));
            bar.itemDragEnter (details);
            bar.itemDropped (details);
        }
    };
}

//==============================================================================
// 8 pixels is a click; past them a drag along the bar reorders the tabs, tab and button together.
TEST_F (TabDragTest, EightPixelsAreAClickAndAFartherDragAlongTheBarReorders)
{
    auto* w = makeWindow ({ "A", "B", "C" }, { 100, 100 });
    auto& a = buttonOf (*w, "A");

    // This call includes the release, so it is a complete click with 8 pixels of movement; the
    // missing proxy and the unchanged order show that nothing was started.
    drag (a, { 8, 0 });
    EXPECT_EQ (a.getProxy(), nullptr) << "8 pixels made a drag";
    EXPECT_EQ (namesOf (*w), "A B C");

    // Past B's centre: A goes after B.
    auto bWidth = buttonOf (*w, "B").getWidth();
    // Moving by B's whole width takes the pointer from x = 10 to 10 + bWidth in A's coordinates,
    // with no vertical movement that could detach the tab.
    drag (a, { bWidth, 0 }, false);
    EXPECT_TRUE (a.isDragging());
    EXPECT_FALSE (a.isDetached()) << "a drag along the bar keeps the tab in its window";
    a.mouseUp (makeEvent (a, { 10 + bWidth, 10 }, { 10, 10 }, {}));
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());
    EXPECT_EQ (namesOf (*w), "B A C");
    EXPECT_EQ (a.getProxy(), nullptr);
}

// The window's only tab: its window hides at once and comes back where the preview was let go.
TEST_F (TabDragTest, TheOnlyTabDroppedInEmptySpaceBringsItsOwnWindowBackThere)
{
    auto* w = makeWindow ({ "Solo" }, { 100, 100 });
    w->setVisible (true);
    auto& solo = buttonOf (*w, "Solo");
    // The screen positions are taken before the drag, because the drag hides the window and the
    // drop moves it.
    auto buttonScreen = solo.getScreenPosition();
    auto contentScreen = w->getContent()->getScreenPosition();
    auto* tab = w->getContent()->getTabs()[0];

    drag (solo, { 300, 200 }, false);
    EXPECT_FALSE (w->isVisible()) << "the source window stays up while its only tab is dragged";
    EXPECT_TRUE (solo.isDetached());
    EXPECT_EQ (dynamic_cast<DraggedPlainTab*> (tab)->dragStarts, 1);

    solo.mouseUp (makeEvent (solo, { 310, 210 }, { 10, 10 }, {}));
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());

    ASSERT_TRUE (manager->ownsWindow (w));
    // One of the two is w itself; the other was there before this test made w. A third would mean
    // that the tab got a new window instead of its old one back.
    EXPECT_EQ (manager->getWindows().size(), 2) << "no new window for a single tab";
    EXPECT_TRUE (w->isVisible());
    EXPECT_EQ (namesOf (*w), "Solo");
    EXPECT_EQ (w->getContent()->getCurrentTab(), tab);
    EXPECT_EQ (dynamic_cast<DraggedPlainTab*> (tab)->dragEnds, 1);

    // The preview hung under the button by the button's offset in its content.
    auto offsetX = buttonScreen.x - contentScreen.x;
    // buttonScreen.x - offsetX is the content's left edge, so the expected place is the content's
    // left plus 300 and the button's top plus 200. Only the horizontal offset is taken out, as the
    // preview hangs from the button's top.
    EXPECT_EQ (w->getPosition(), buttonScreen + juce::Point<int> (300 - offsetX, 200));
}

// One of several tabs pulled down more than 30 pixels leaves the bar even inside its bounds, and
// let go outside every bar it becomes a window of its own there.
TEST_F (TabDragTest, OneOfSeveralTabsPulledDownBecomesANewWindow)
{
    auto* w = makeWindow ({ "A", "B" }, { 100, 100 });
    auto windowsBefore = manager->getWindows().size();

    // 31 is the first whole pixel distance past the limit of 30; the next test takes the other
    // side of it.
    drag (buttonOf (*w, "B"), { 0, 31 });
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());

    // This has to hold before the last window in the list can be taken for the new one, otherwise
    // the name checks would run on an older window.
    ASSERT_EQ (manager->getWindows().size(), windowsBefore + 1);
    auto* made = manager->getWindows().getLast();
    EXPECT_EQ (namesOf (*made), "B");
    EXPECT_EQ (namesOf (*w), "A") << "the source's button went with the tab";
    EXPECT_TRUE (made->isVisible());
}

// 30 pixels down is still along the bar.
TEST_F (TabDragTest, ThirtyPixelsDownStayInTheBar)
{
    auto* w = makeWindow ({ "A", "B" }, { 100, 100 });
    auto windowsBefore = manager->getWindows().size();
    auto& b = buttonOf (*w, "B");

    drag (b, { 0, 30 }, false);
    EXPECT_FALSE (b.isDetached());
    // The release repeats the last drag position, 10 + 30 = 40, so letting go adds no movement
    // that would cross the limit.
    b.mouseUp (makeEvent (b, { 10, 40 }, { 10, 10 }, {}));
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());
    EXPECT_EQ (manager->getWindows().size(), windowsBefore);
    EXPECT_EQ (namesOf (*w), "A B");
}

// Dropped on another window's strip the tab moves there; the emptied window goes.
TEST_F (TabDragTest, ADropOnAnotherWindowsBarMovesTheTabAndRemovesTheEmptiedWindow)
{
    auto* target = makeWindow ({ "A", "B", "C" }, { 100, 100 });
    auto* source = makeWindow ({ "X" }, { 600, 400 });
    auto& x = buttonOf (*source, "X");
    // 100 pixels down is well past the 30 that keep a tab in its bar, so X is detached and has a
    // proxy to drop.
    drag (x, { 0, 100 }, false);

    // Over B's left half: before B.
    auto& bar = target->getContent()->getTabBar();
    auto& b = buttonOf (*target, "B");
    // A button's x is relative to its bar, as the drop position is, so two pixels more lies just
    // inside B's left edge. In B's right half the tab would be expected after B instead.
    dropOn (bar, x, { b.getX() + 2, 10 });
    x.mouseUp (makeEvent (x, { 10, 110 }, { 10, 10 }, {}));
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());

    // The source window may be deleted by now, so its pointer serves for this ownership question
    // only and must not be followed.
    EXPECT_FALSE (manager->ownsWindow (source)) << "the emptied source window is still there";
    EXPECT_EQ (namesOf (*target), "A X B C");
    EXPECT_EQ (target->getContent()->getCurrentTab()->getName(), "X");
    EXPECT_FALSE (target->getContent()->getTabBar().isShowingDropMarker());
}

// The empty strip right of the tabs takes drops too: the tab goes to the end. Back on its own
// strip a tab keeps its button.
TEST_F (TabDragTest, TheEmptyStripAppendsAndTheOwnStripKeepsTheButton)
{
    auto* target = makeWindow ({ "A", "B" }, { 100, 100 });
    auto* source = makeWindow ({ "X", "Y" }, { 600, 400 });

    auto& y = buttonOf (*source, "Y");
    drag (y, { 0, 100 }, false);
    // The position counts from the empty strip's own left edge, so x = 5 does not mean the place
    // before A: Y is expected after B.
    dropOn (target->getContent()->getDropTargetBar(), y, { 5, 10 });
    y.mouseUp (makeEvent (y, { 10, 110 }, { 10, 10 }, {}));
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());
    EXPECT_EQ (namesOf (*target), "A B Y");
    EXPECT_EQ (namesOf (*source), "X");

    auto& a = buttonOf (*target, "A");
    drag (a, { 0, 100 }, false);
    auto& bar = target->getContent()->getTabBar();
    // Two pixels inside the right edge of the last button is in that button's right half, which
    // means the place after it. A therefore goes from the front of "A B Y" to the end, "B Y A".
    dropOn (bar, a, { bar.getTabButton (bar.getNumTabs() - 1)->getRight() - 2, 10 });
    a.mouseUp (makeEvent (a, { 10, 110 }, { 10, 10 }, {}));
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());
    EXPECT_EQ (namesOf (*target), "B Y A");
    // Compares addresses: the same button object has to survive the drop, not just one with the
    // same name.
    EXPECT_EQ (&buttonOf (*target, "A"), &a) << "a drop on its own strip made a new button";
}

// Escape ends a drag out at once, as a drop outside every bar.
TEST_F (TabDragTest, EscapeEndsTheDragAsADropOutside)
{
    auto* w = makeWindow ({ "A", "B" }, { 100, 100 });
    auto windowsBefore = manager->getWindows().size();
    auto& b = buttonOf (*w, "B");
    drag (b, { 0, 100 }, false);
    ASSERT_NE (b.getProxy(), nullptr);

    // No mouseUp follows, so the key press alone has to finish the drag. The proxy is gone as soon
    // as the call returns, whereas the new window is looked for only after the messages have been
    // delivered.
    EXPECT_TRUE (b.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (b.getProxy(), nullptr);
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());
    EXPECT_EQ (manager->getWindows().size(), windowsBefore + 1);
}

// A middle click closes a tab that has a close button, and only such a tab.
TEST_F (TabDragTest, AMiddleClickClosesOnlyATabWithACloseButton)
{
    auto* w = makeWindow ({ "Plain", "Closable" }, { 100, 100 });
    auto& closable = buttonOf (*w, "Closable");
    // The bar button takes ownership of the extra component. Index 1 is "Closable", the second of
    // the two names.
    closable.setExtraComponent (new ComponentTabCloseButton (*w->getContent()->getTabs()[1]), juce::TabBarButton::afterText);

    auto middle = juce::ModifierKeys (juce::ModifierKeys::middleButtonModifier);

    // "Closable" has to come last, because its button may be gone once its tab has closed. "Plain"
    // goes through the same click first and must survive it.
    for (auto* b : { &buttonOf (*w, "Plain"), &closable })
    {
        b->mouseDown (makeEvent (*b, { 5, 5 }, { 5, 5 }, middle));
        // The release carries no button flags, so what makes this a middle click can come only
        // from the press.
        b->mouseUp (makeEvent (*b, { 5, 5 }, { 5, 5 }, {}));
        ASSERT_TRUE (fervaline_test::deliverPendingMessages());
    }

    EXPECT_EQ (namesOf (*w), "Plain");
}

// The marker: a yellow band centred on the insert place, fading to the bar's own pixels 20
// pixels away; none before a drag is over the bar.
TEST_F (TabDragTest, TheDropMarkerIsYellowAtTheInsertPlace)
{
    auto* target = makeWindow ({ "A", "B", "C" }, { 100, 100 });
    auto* source = makeWindow ({ "X", "Y" }, { 600, 400 });
    auto& bar = target->getContent()->getTabBar();
    auto& b = buttonOf (*target, "B");
    // The bar is painted once without a drag, so that later pixels are compared with its real
    // background and not with fixed colours.
    auto before = fervaline_test::paintToImage (bar);

    auto& y = buttonOf (*source, "Y");
    drag (y, { 0, 100 }, false);
    // The details are built by hand here because dropOn would drop at once, and the marker has to
    // be seen while the drag is still over the bar.
    juce::DragAndDropTarget::SourceDetails details (juce::var (y.getProxy()->getDragInfo()), y.getProxy(), { b.getX() + 2, 10 });
    bar.itemDragEnter (details);
    ASSERT_TRUE (bar.isShowingDropMarker());
    // The pointer is at B's left edge plus 2, yet the marker stands on the edge itself: it shows
    // the insert place, while the drag info keeps the pointer's own x.
    EXPECT_EQ (bar.getDropMarkerX(), b.getX());
    EXPECT_EQ (y.getProxy()->getDragInfo()->getDropX(), b.getX() + 2);

    auto during = fervaline_test::paintToImage (bar);
    auto x = b.getX(), yy = bar.getHeight() / 2;
    auto markerPixel = during.getPixelAt (x, yy);
    EXPECT_GT (markerPixel.getGreen(), before.getPixelAt (x, yy).getGreen() + 60) << "no yellow at the insert place";
    // Red and green together must outweigh twice the blue by more than 100, which no grey can do:
    // (150, 150, 150) gives 300 against 400, while (200, 200, 50) gives 400 against 200.
    EXPECT_GT ((int) markerPixel.getRed() + markerPixel.getGreen(), 2 * markerPixel.getBlue() + 100);
    EXPECT_EQ (during.getPixelAt (x + 22, yy), before.getPixelAt (x + 22, yy)) << "the marker reaches past 20 pixels";

    bar.itemDragExit (details);
    EXPECT_FALSE (bar.isShowingDropMarker());
    // Ends the drag without a drop or a release, so that no proxy outlives the test.
    y.deleteProxy();
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());
}

//==============================================================================
TEST (NewTabMenu, IdsDecodeToWhatTheyWereMadeFor)
{
    using C = NewTabButton::Choice;

    struct Case { int id; C expected; };
    // The table takes the lowest and highest project, 0 and 3838. Recent entries count from 1 in
    // the menu and from 0 once decoded, so id 20 is entry 19. Id 0 is what a popup menu returns
    // when it is dismissed. Rows that give only a kind expect project and index to keep the
    // defaults of Choice.
    const Case cases[] =
    {
        { NewTabButton::newEditId (0),              { C::newEdit, 0, -1 } },
        { NewTabButton::newEditId (3838),           { C::newEdit, 3838, -1 } },
        { NewTabButton::itemId (0, 0),              { C::item, 0, 0 } },
        { NewTabButton::itemId (3838, 0xfffe),      { C::item, 3838, 0xfffe } },
        { NewTabButton::itemId (17, 42),            { C::item, 17, 42 } },
        { 1,                                        { C::recent, -1, 0 } },
        { 20,                                       { C::recent, -1, 19 } },
        { NewTabButton::newProjectId,               { C::newProject } },
        { NewTabButton::marketplaceId,              { C::marketplace } },
        { 0,                                        { C::nothing } }
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String::toHexString (c.id));
        auto d = NewTabButton::decode (c.id);
        EXPECT_EQ ((int) d.kind, (int) c.expected.kind);
        EXPECT_EQ (d.project, c.expected.project);
        EXPECT_EQ (d.index, c.expected.index);
    }

    // The fixed ids lie beyond every listed project's: the "New Edit" of the first project left
    // out is the Marketplace's id, so the limit is where the ids meet.
    EXPECT_EQ (NewTabButton::maxProjects, 3839);
    // Project 3838 is the last that fits, and the id of project 3839 would already equal
    // marketplaceId. Moving the fixed ids or the spacing between projects means changing
    // maxProjects with them.
    EXPECT_LT (NewTabButton::newEditId (NewTabButton::maxProjects - 1), NewTabButton::marketplaceId);
    EXPECT_EQ (NewTabButton::newEditId (NewTabButton::maxProjects), NewTabButton::marketplaceId);
}

TEST_F (TabDragTest, TheMenuStartsWithNewProjectAndListsEachProjectsEditsLastFirst)
{
    auto project = fervaline_test::addListedDemoProject (appDataFolder);
    // Each item gets a file with the Edit extension and only the type differs. "Sound" missing
    // from the menu therefore shows that entries are chosen by type and not by file name.
    auto makeItem = [&] (const juce::String& name, const juce::String& type)
    {
        auto file = project->getDirectory().getChildFile (name + ".fervalineedit");
        file.replaceWithText ("<EDIT/>");
        return project->createNewItem (file, type, name, {}, 1, false);
    };
    makeItem ("First", "edit");
    makeItem ("Sound", "wave");
    makeItem ("Second", "edit");

    auto listMenu = [] (const juce::PopupMenu& m)
    {
        juce::StringArray texts;

        // The iterator stays on the top level by default, so "Recent" and "Demo" appear as single
        // entries without the contents of their submenus.
        for (juce::PopupMenu::MenuItemIterator it (m); it.next();)
            texts.add (it.getItem().isSeparator ? "-" : it.getItem().text);

        return texts.joinIntoString ("|");
    };

    RecentEditFilesList recent (SettingKeys::recentEditFilesList);
    auto projects = NewTabButton::collectProjects();
    ASSERT_EQ (projects.size(), 1);

    auto menu = NewTabButton::createMenu (projects, recent, false);
    EXPECT_EQ (listMenu (menu), "New Project|Recent|-|Demo");
    EXPECT_TRUE (listMenu (NewTabButton::createMenu (projects, recent, true)).startsWith ("Marketplace|New Project"));

    juce::PopupMenu sub;
    // The first argument is the id base of the project, and the second project below uses the next
    // one, so the entries of two projects do not share ids.
    NewTabButton::addEditsToMenu (NewTabButton::projectBase, sub, *project);
    EXPECT_EQ (listMenu (sub), "New Edit|-|Second|First");

    // A project without Edits: "New Edit" and the separator.
    auto other = fervaline_test::addListedDemoProject (appDataFolder.getChildFile ("other"));
    juce::PopupMenu empty;

    if (other != nullptr)
    {
        NewTabButton::addEditsToMenu (NewTabButton::projectBase + 1, empty, *other);
        EXPECT_EQ (listMenu (empty), "New Edit|-");
    }

    // The recent entry names the item of its file; a stale id (a project gone) does nothing.
    recent.addFile (project->getProjectItemAt (2)->getSourceFile());
    juce::PopupMenu recentMenu;
    // The callback turns each file into its project item, and the item gives the entry its text.
    // Item 2 is the third one made, hence "Second".
    recent.addToMenu (recentMenu, [&] (const juce::File& f) { return NewTabButton::findEditItemForFile (projects, f); });
    EXPECT_EQ (listMenu (recentMenu), "Second");

    auto* w = makeWindow ({ "A" }, { 100, 100 });
    auto& plus = w->getContent()->getTabBar().getNewTabButton();
    // Three results that no longer fit: project 5 when one is listed, item 99 of a project with
    // three items, and recent id 7, which stands for entry 6 of a list with one file. None may add
    // a tab.
    plus.handleMenuResult (NewTabButton::itemId (5, 0), projects, recent);
    plus.handleMenuResult (NewTabButton::itemId (0, 99), projects, recent);
    plus.handleMenuResult (7, projects, recent);
    EXPECT_EQ (namesOf (*w), "A") << "a stale id opened something";
}

// The "+" sits right after the last tab and moves with it.
TEST_F (TabDragTest, ThePlusButtonFollowsTheLastTab)
{
    auto* w = makeWindow ({ "A", "B" }, { 100, 100 });
    auto& bar = w->getContent()->getTabBar();
    auto& plus = bar.getNewTabButton();
    auto lastRight = [&] { return bar.getTabButton (bar.getNumTabs() - 1)->getRight(); };

    auto overlap = bar.getLookAndFeel().getTabButtonOverlap (bar.getTabButton (0)->getHeight());
    // Neighbouring tabs overlap, so the "+" starts half an overlap before the last tab's right
    // edge; with an overlap of 10 that is 5 pixels to the left of it.
    EXPECT_EQ (plus.getX(), lastRight() - overlap / 2);
    EXPECT_GT (plus.getWidth(), 0);

    auto* tab = new DraggedPlainTab (*w);
    tab->setName ("A much longer name");
    w->getContent()->addTab (tab, tab->getName(), -1, nullptr);
    // No messages are delivered between adding the tab and this check, so the bar has to place the
    // "+" while addTab is still running.
    EXPECT_EQ (plus.getX(), lastRight() - overlap / 2);
}

//==============================================================================
// The saved page: web pages only (a saved layout is outside input), never "about:blank".
TEST_F (TabDragTest, TheMarketplaceTabKeepsOnlyWebPagesInItsState)
{
    // A null restored value means that the attribute is not set at all, and a null written value
    // that it must be absent after saving.
    struct Case { const char* restored; const char* written; };
    const Case cases[] =
    {
        { "https://shop.example.com/a",     "https://shop.example.com/a" },
        { "about:blank",                    nullptr },
        { "file:///etc/passwd",             nullptr },
        { "javascript:alert(1)",            nullptr },
        { nullptr,                          nullptr },      // an element without attributes
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.restored != nullptr ? c.restored : "no attributes");
        DozazoTab tab (*window);
        juce::XmlElement in ("MARKETPLACE");

        if (c.restored != nullptr)
            in.setAttribute ("lastUrl", c.restored);

        tab.restoreState (in);
        juce::XmlElement parent ("WINDOW");
        tab.saveState (parent);

        auto* out = parent.getChildByName ("MARKETPLACE");
        // The element itself is required even when no address is kept, since it is what makes a
        // window open the tab again.
        ASSERT_NE (out, nullptr);
        EXPECT_EQ (out->hasAttribute ("lastUrl"), c.written != nullptr);

        if (c.written != nullptr)
            EXPECT_EQ (out->getStringAttribute ("lastUrl"), juce::String (c.written));
    }
}

// A window's saved MARKETPLACE element makes a tab only while the marketplace is enabled; the
// tab's browser shows with it, 4 pixels in, and a drag into another window takes its web view
// away and gives it a new one there.
TEST_F (TabDragTest, TheMarketplaceTabComesOnlyWhenEnabledAndTravelsWithANewWebView)
{
    // A store that answers, and a web view that only stands in.
    fervaline_test::HttpFixtureServer server;
    ASSERT_TRUE (server.start());
    // Sends the program's own requests to the local server, which must be running by now because
    // its address is read here.
    GlobalFunctions::setSettingValue (SettingKeys::appRequestsHost, server.getBaseAddress());

    for (auto reply : { "getMarketplaceUrl/0\n<R url=\"https://shop.example.com/\"/>", "marketplaceDownloadString/0\n<R downloadString=\"/dl/\"/>" })
    {
        // The first line of each string names the request and the rest is the body to answer with.
        // For the first string the post goes to /set-reply/getMarketplaceUrl/0 and carries the R
        // element.
        const juce::String r (reply);
        auto post = server.url ("/set-reply/" + r.upToFirstOccurrenceOf ("\n", false, false)).withPOSTData (r.fromFirstOccurrenceOf ("\n", false, false));
        ASSERT_NE (post.createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inPostData)), nullptr);
    }

    // Has to be set before a Marketplace tab is shown, or the browser would make a real web view.
    // The previous factory is kept and put back at the end, as the setting is shared by all web
    // views.
    auto previousFactory = WebView::setFactory ([] (WebView::Callbacks) { return std::make_unique<StandInWebView>(); });

    auto state = juce::parseXML ("<WINDOW><MARKETPLACE lastUrl=\"https://shop.example.com/\"/></WINDOW>");
    auto* off = manager->createNewWindow (state.get(), false);
    EXPECT_EQ (off->getContent()->getMarketplaceTab(), nullptr);

    // The flag is needed only while the window is being created from its state. It goes off again
    // straight away, and the tab that was made stays.
    ApplicationState::setMarketplaceEnabled (true);
    auto* on = manager->createNewWindow (state.get(), false);
    ApplicationState::setMarketplaceEnabled (false);

    auto* market = dynamic_cast<DozazoTab*> (on->getContent()->getMarketplaceTab());
    ASSERT_NE (market, nullptr);
    on->setBounds (100, 100, 1000, 700);
    on->getContent()->setCurrentTab (market);
    // The web view appears some time after the tab is shown, so the test waits for it, up to 30
    // seconds, before reading address and bounds.
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return market->getBrowser().getPimpl() != nullptr; }, 30000));
    EXPECT_EQ (market->getBrowser().getCurrentURL(), "https://shop.example.com/");
    EXPECT_TRUE (market->getBrowser().isVisible());
    EXPECT_EQ (market->getBrowser().getBounds(), market->getLocalBounds().reduced (4));
    EXPECT_TRUE (dynamic_cast<ComponentTabCloseButton*> (buttonOf (*on, market->getName()).getExtraComponent()) != nullptr)
        << "the Marketplace tab cannot be closed";

    auto* target = makeWindow ({ "A" }, { 600, 100 });
    auto& button = buttonOf (*on, market->getName());
    drag (button, { 0, 100 }, false);
    EXPECT_FALSE (market->getBrowser().hasWebView()) << "the web view travels with the preview";

    dropOn (target->getContent()->getTabBar(), button, { 5, 10 });
    button.mouseUp (makeEvent (button, { 10, 110 }, { 10, 10 }, {}));
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());

    // The same tab object has moved to the other window; only its web view was given up during the
    // drag and made again after landing.
    EXPECT_EQ (target->getContent()->getMarketplaceTab(), market);
    EXPECT_TRUE (market->getBrowser().hasWebView());
    WebView::setFactory (previousFactory);
}

//==============================================================================
// A double click on an Edit tab edits its Edit's name in place: Return renames the item, Escape
// keeps the name.
TEST_F (TabDragTest, ADoubleClickRenamesTheEditInPlace)
{
    auto project = fervaline_test::addListedDemoProject (appDataFolder);
    auto file = project->getDirectory().getChildFile ("Song.fervalineedit");
    file.replaceWithText ("<EDIT/>");
    auto item = project->createNewItem (file, "edit", "Song", {}, 1, false);
    ASSERT_NE (item, nullptr);

    auto* w = makeWindow ({ "A" }, { 100, 100 });
    auto* tab = new DraggedEditTab (*w, item, std::make_unique<Edit> (Edit::noPlayback, nullptr, 1, item->getID(), file));
    w->getContent()->addTab (tab, "Song", -1, nullptr);
    auto& bar = w->getContent()->getTabBar();
    // The button is found by index because the tab's component name is not set here; "A" has index
    // 0 and the Edit tab 1.
    auto* button = dynamic_cast<DraggableTabButton*> (bar.getTabButton (w->getContent()->buttonIndexForTab (1)));
    ASSERT_NE (button, nullptr);

    struct Case { const char* typed; int key; const char* expected; };
    // The cases build on each other: the second expects "Renamed" because the first has put that
    // name there, and Escape must leave it alone.
    const Case cases[] =
    {
        { "Renamed",    juce::KeyPress::returnKey,  "Renamed" },
        { "Not this",   juce::KeyPress::escapeKey,  "Renamed" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        button->mouseDoubleClick (makeEvent (*button, { 5, 5 }, { 5, 5 }, {}));
        auto* editor = button->getNameTextEditor();
        ASSERT_NE (editor, nullptr);
        // The editor must open with the item's current name, which in the second round is already
        // the new one.
        EXPECT_EQ (editor->getText(), item->getName());

        editor->setText (c.typed, false);
        editor->keyPressed (juce::KeyPress (c.key));
        ASSERT_TRUE (fervaline_test::deliverPendingMessages());

        EXPECT_EQ (button->getNameTextEditor(), nullptr) << "the editor stays";
        EXPECT_EQ (item->getName(), juce::String (c.expected));
    }

    // Tabs without an Edit have no editor.
    auto& plain = buttonOf (*w, "A");
    plain.mouseDoubleClick (makeEvent (plain, { 5, 5 }, { 5, 5 }, {}));
    EXPECT_EQ (plain.getNameTextEditor(), nullptr);
}

// A dragged Edit tab offers its Edit to the tracks' drop targets as a new clip; used there, it
// goes back to its place, the tab that was current before current again.
TEST_F (TabDragTest, ADraggedEditTabOffersItsEditAsANewClipAndGoesBackAfterUse)
{
    auto project = fervaline_test::addListedDemoProject (appDataFolder);
    auto file = project->getDirectory().getChildFile ("Song.fervalineedit");
    file.replaceWithText ("<EDIT/>");
    auto item = project->createNewItem (file, "edit", "Song", {}, 1, false);
    ASSERT_NE (item, nullptr);

    auto* w = makeWindow ({ "A", "B" }, { 100, 100 });
    auto* tab = new DraggedEditTab (*w, item, std::make_unique<Edit> (Edit::noPlayback, nullptr, 1, item->getID(), file));
    // Index 1 puts the tab between A and B, so that a return to the right place can be told from
    // one to either end.
    w->getContent()->addTab (tab, "Song", 1, nullptr);
    auto* a = w->getContent()->getTabs()[0];
    // With A current, the dragged tab is not the current one, so the last checks can tell whether
    // the drag's own change of tab was undone.
    w->getContent()->setCurrentTab (a);
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());

    auto& button = *dynamic_cast<DraggableTabButton*> (w->getContent()->getTabBar().getTabButton (1));
    drag (button, { 0, 100 }, false);
    ASSERT_NE (button.getProxy(), nullptr);
    juce::DragAndDropTarget::SourceDetails details (juce::var (button.getProxy()->getDragInfo()), button.getProxy(), {});
    auto* items = TabWithMenu::getNewClipDragSource (details);
    ASSERT_NE (items, nullptr) << "a dragged Edit tab offers nothing to tracks";
    EXPECT_EQ (*items, juce::Array<ProjectItemID> { item->getID() });

    // A plain tab's drag is no new clip (the control).
    juce::DragAndDropTarget::SourceDetails plain (juce::var(), nullptr, {});
    EXPECT_EQ (TabWithMenu::getNewClipDragSource (plain), nullptr);

    // This is the call for a drop target that has used the Edit. It must come before the release,
    // since a release outside the bars would otherwise give the tab a window of its own.
    button.getProxy()->getDragInfo()->returnToSource();
    button.mouseUp (makeEvent (button, { 10, 110 }, { 10, 10 }, {}));
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());
    EXPECT_EQ (w->getContent()->getTabs()[1], tab);
    EXPECT_EQ (w->getContent()->getCurrentTab(), a);
    EXPECT_EQ (w->getContent()->getTabBar().getTabButton (1)->getButtonText(), "Song");
    // A, Song and B: the return must neither lose the button nor leave a second one.
    EXPECT_EQ (w->getContent()->getTabBar().getNumTabs(), 3);
}

// Bad input: the source window closes while its tab is out (the tab lands in a window of its
// own, not lost with it); a proxy whose button left its bar carries no tab.
TEST_F (TabDragTest, ATabOutOfAWindowThatClosesLandsInANewWindow)
{
    auto* source = makeWindow ({ "A", "B" }, { 100, 100 });
    auto& b = buttonOf (*source, "B");
    auto* tab = source->getContent()->getTabs()[1];
    drag (b, { 0, 100 }, false);
    ASSERT_TRUE (b.isDetached());

    // A SafePointer becomes null when its component is deleted, so it can be asked about the tab
    // after the window has gone, where a plain pointer could dangle.
    juce::Component::SafePointer<TabBase> watched (tab);
    // No release follows, so the window's removal has to deal with the open drag itself. Neither
    // source nor b may be used after this.
    manager->removeWindow (*source);
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());

    ASSERT_NE (watched.getComponent(), nullptr) << "the dragged tab went with its window";
    auto& landed = watched->getOwnerWindow();
    EXPECT_TRUE (manager->ownsWindow (&landed));
    EXPECT_EQ (landed.getContent()->getTabs().indexOf (watched.getComponent()), 0);
}
