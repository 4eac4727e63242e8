#include "EditWindowTestFixture.h"
#include "../PixelProbe.h"
#include "../support/ComponentTestHelpers.h"
#include "ui/ColourScheme.h"
#include "ui/ColourVariables.h"
#include "ui/DarkLookAndFeel.h"
#include "ui/LightLookAndFeel.h"
#include "ui/edit/StripWindowPanelButton.h"
#include "ui/edit/AdvancedComponentAnimator.h"
#include "ui/edit/StripWindowSidePanel.h"
#include "ui/edit/sidebar/ClipboardContentsComponent.h"
#include "ui/edit/sidebar/ClipboardPanel.h"

#include <fervaline_engine/model/edit/fervaline_ClipSetEntries.h>
#include <fervaline_engine/model/tracks/fervaline_ClipTrack.h>
#include <fervaline_engine/selection/fervaline_Clipboard.h>

#include <gtest/gtest.h>

using namespace fervaline_engine;
using fervaline_test::EditWindowTest;

namespace
{
    using SidePanelPagesTest = EditWindowTest;

    juce::String shownPages (const StripWindow::SidePanel& panel)
    {
        juce::StringArray names;

        for (auto* p : panel.getPanels())
            if (p->isVisible())
                names.add (p->getName());

        return names.joinIntoString (",");
    }
}

// The view state's list of page names: one entry per slot; a slot past the end appends.
TEST_F (SidePanelPagesTest, ThePageNamesOfTheSlotsAreOneListInTheViewState)
{
    openEditFromXml ("<EDIT/>");
    auto& v = view();

    EXPECT_EQ (v.getSidePanelPageName (0), "");
    v.setSidePanelPageName (3, "Markers");
    EXPECT_EQ (v.currentSidePanel.get(), "Markers") << "not padded to the slot";

    v.currentSidePanel = "Files,Markers";
    EXPECT_EQ (v.getSidePanelPageName (1), "Markers");
    EXPECT_EQ (v.getSidePanelPageName (2), "");
    v.setSidePanelPageName (0, "Clipboard");
    EXPECT_EQ (v.currentSidePanel.get(), "Clipboard,Markers");
}

// A slot shows the page its stored name names, while the side panels are shown: the first page
// for no name, and none for a name no page has.
TEST_F (SidePanelPagesTest, ASlotShowsItsStoredPageOnlyWhileTheSidePanelsAreShown)
{
    auto& w = open ("<EDIT/>");
    auto* panel = w.getSidePanels()[0];
    ASSERT_NE (panel, nullptr);

    struct Case { const char* stored; bool shown; const char* visible; bool current; };
    const Case cases[] = {
        { "",           true,  "Files",     true },     // the first page
        { "Clipboard",  true,  "Clipboard", true },
        { "Clipboard",  false, "",          true },
        { "Nothing",    true,  "",          false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.stored) + (c.shown ? " shown" : " hidden"));
        view().currentSidePanel = c.stored;
        view().sidePanelsShown = c.shown;
        panel->setSlotIndex (0);
        EXPECT_EQ (shownPages (*panel), juce::String (c.visible));
        EXPECT_EQ (panel->getCurrentPanel() != nullptr, c.current);
    }
}

// The selected page's button (its name on the text-coloured fill) passes the 4.5:1 contrast
// text needs, in the dark and the light look.
TEST_F (SidePanelPagesTest, TheSelectedPageButtonIsReadable)
{
    auto& w = open ("<EDIT/>");
    view().sidePanelsShown = true;
    auto* panel = w.getSidePanels()[0];
    ASSERT_NE (panel, nullptr);
    panel->setBounds (0, 0, 190, 500);      // as narrow as the program shows it: two rows of buttons
    panel->showPage (0);

    // Every name fits its button's height, so none reaches past a selected button's fill.
    for (auto* b : panel->getPageButtons())
    {
        SCOPED_TRACE (b->getName());
        ASSERT_GT (b->getHeight(), 0);
        EXPECT_LE (b->getFontToFit().getHeight(), (float) b->getHeight() * StripWindow::SidePanel::PanelButton::maxFontToHeight + 0.01f);
        EXPECT_GT (b->getFont().getHeight(), (float) b->getHeight() * StripWindow::SidePanel::PanelButton::maxFontToHeight)
            << "the control: the look's own font would not fit";
    }

    struct Case { const char* name; bool light; };
    const Case cases[] = { { "dark", false }, { "light", true } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto lookAndFeel = fervaline_test::applyBuiltInLook (c.light);

        panel->setLookAndFeel (lookAndFeel.get());
        StripWindow::SidePanel::PanelButton* selected = nullptr;

        for (auto* b : panel->getPageButtons())
            if (b->getToggleState())
                selected = b;

        ASSERT_NE (selected, nullptr);
        ASSERT_TRUE (selected->isVisible() && ! selected->getBounds().isEmpty()) << "the header shows its buttons";
        auto probe = fervaline_test::PixelProbe::ofComponent (*panel, background.withAlpha (1.0f));
        const auto area = panel->getLocalArea (selected, selected->getLocalBounds()).reduced (2);
        EXPECT_GE (probe.getTextContrast (area), 4.5) << selected->getName() << " in " << area.toString();
        panel->setLookAndFeel (nullptr);
    }

    applyColourScheme (ColourScheme());
}

// The opener shows the clipboard page and opens the side panels; the page fills the panel
// below its header, its list below its heading.
TEST_F (SidePanelPagesTest, ShowClipboardPanelOpensTheSidePanelsOnTheClipboardPage)
{
    auto& w = open ("<EDIT/>");
    view().sidePanelsShown = false;
    update();

    auto* page = w.showClipboardPanel();
    ASSERT_NE (page, nullptr);
    EXPECT_TRUE (view().sidePanelsShown.get());
    EXPECT_EQ (view().currentSidePanel.get(), "Clipboard");

    update();
    auto* panel = w.getSidePanels()[0];
    auto settled = [&]
    {
        auto* animator = AdvancedComponentAnimator::getInstanceWithoutCreating();
        return (animator == nullptr || ! animator->isAnimating (&w)) && page->isVisible() && ! panel->isCollapsed();
    };

    ASSERT_TRUE (fervaline_test::pumpUntil (settled, 5000)) << "the clipboard page did not come up";
    EXPECT_EQ (page->getBounds(), panel->getLocalBounds().withTrimmedTop (38));
    EXPECT_EQ (page->getContents().getBounds(), page->getLocalBounds().withTrimmedTop (20).reduced (10));

    // The list follows the clipboard.
    juce::XmlElement set ("CLIPSET");
    set.createNewChildElement ("CLIP")->setAttribute ("name", "one");
    set.createNewChildElement ("CLIP")->setAttribute ("name", "two");
    Clipboard::getInstance()->addEntry (set);
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());
    EXPECT_EQ (page->getContents().getModel()->getNumRows(), 2);
    Clipboard::getInstance()->clear();
}

// A clip set's row let go over a track pastes the whole set there, at the time under the point;
// below the last track, or for an item of another kind, nothing is pasted.
TEST_F (SidePanelPagesTest, AClipSetsRowLetGoOverATrackPastesTheSetThereAtThatTime)
{
    auto& w = open (threeTracks());
    w.setTopLeftPosition (60, 40);
    w.addToDesktop (0);
    w.setVisible (true);

    auto tracks = edit->getClipTracks();
    ClipTrack* a1 = nullptr;
    ClipTrack* a2 = nullptr;

    for (auto* t : tracks)
    {
        if (t->getName() == "a1") a1 = t;
        if (t->getName() == "a2") a2 = t;
    }

    ASSERT_TRUE (a1 != nullptr && a2 != nullptr && a1->getClips().size() == 1);

    auto* clipboard = Clipboard::getInstance();
    clipboard->clear();
    clipboard->addEntry (juce::XmlElement ("MIDINOTES"));
    juce::OwnedArray<juce::XmlElement> entries;
    addClipSetEntries ({ a1->getClips().getFirst() }, entries, 0.0, wholeTimelineEnd);
    ASSERT_FALSE (entries.isEmpty());
    clipboard->addEntry (*entries.getFirst());

    auto& holder = stack();
    auto at = [&] (double time, double y) { return holder.localPointToGlobal (juce::Point<int> (holder.timeToX (time), (int) y)); };
    const auto a2Middle = view().getTrackY (*a2) + a2->getHeight() / 2.0;

    EXPECT_FALSE (ClipboardContentsComponent::pasteClipSetOfRowAt (0, at (5.0, a2Middle), false)) << "the notes are no clip set";
    EXPECT_FALSE (ClipboardContentsComponent::pasteClipSetOfRowAt (1, at (5.0, view().getTrackListBottom() + 10.0), false));
    EXPECT_EQ (a2->getClips().size(), 0);

    ASSERT_TRUE (ClipboardContentsComponent::pasteClipSetOfRowAt (1, at (5.0, a2Middle), false));
    ASSERT_EQ (a2->getClips().size(), 1);
    EXPECT_NEAR (a2->getClips().getFirst()->getStart(), 5.0, 0.05);
    EXPECT_NEAR (a2->getClips().getFirst()->getLength(), 2.0, 1.0e-6);

    clipboard->clear();
}
