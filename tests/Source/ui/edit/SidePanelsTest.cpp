#include "EditWindowTestFixture.h"
#include "../support/MouseDriver.h"
#include "ui/ColourVariables.h"
#include "ui/LookAndFeelInstances.h"
#include "ui/edit/SidePanelButton.h"
#include "ui/edit/StripWindowPanelButton.h"
#include "ui/edit/StripWindowSidePanel.h"
#include "ui/StandardButton.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

namespace fervaline_test
{

using namespace fervaline_engine;

//==============================================================================
class SidePanelsTest  : public EditWindowTest
{
protected:
    void SetUp() override
    {
        EditWindowTest::SetUp();
        setPosition (0);
    }

    void TearDown() override
    {
        setPosition (0);
        EditWindowTest::TearDown();
    }

    static void setPosition (int p)     { GlobalFunctions::setUserSetting (SettingKeys::sidePanelPosition, p); }

    StripWindow& openWithPanels (const juce::String& names, int count)
    {
        return open ("<EDIT><VIEWSTATE currentSidePanel=\"" + names + "\" sidePanelsCount=\"" + juce::String (count) + "\"/>"
                       + track ("a") + "</EDIT>");
    }

    juce::String storedNames() const    { return view().currentSidePanel.get(); }
};

//==============================================================================
// The stored list of slot pages: inserting copies the entry before, removing drops the entry,
// setting past the end appends; empty entries and lone commas stay entries.
TEST_F (SidePanelsTest, TheSlotListInsertsRemovesAndAppendsEntries)
{
    open ("<EDIT>" + track ("a") + "</EDIT>");
    auto& v = view();

    struct Case { const char* before; std::function<void()> op; const char* after; };
    const Case cases[] = {
        { "Files,Markers",       [&] { v.insertSidePanelSlot (1); },                 "Files,Files,Markers" },
        { "Files,Markers",       [&] { v.insertSidePanelSlot (0); },                 ",Files,Markers" },
        { "Files,Markers",       [&] { v.insertSidePanelSlot (9); },                 "Files,Markers,Markers" },
        { "Files,Tracks,Search", [&] { v.removeSidePanelSlot (1); },                 "Files,Search" },
        { "Files,Tracks,Search", [&] { v.removeSidePanelSlot (3); },                 "Files,Tracks,Search" },
        { "Files",               [&] { v.setSidePanelPageName (3, "Markers"); },     "Files,Markers" },
        { ",",                   [&] { v.setSidePanelPageName (1, "Tracks"); },      ",Tracks" },
        { "",                    [&] { v.removeSidePanelSlot (0); },                 "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.before);
        v.currentSidePanel = c.before;
        c.op();
        EXPECT_EQ (storedNames(), c.after);
    }
}

// Two panels over "Files,Markers": the second shows Markers. Adding after the first stores
// Files,Files,Markers and starts the new panel as a sliver under the first; an unknown name
// shows no page.
TEST_F (SidePanelsTest, AddingAPanelCopiesThePageBeforeAndUnknownNamesShowNothing)
{
    auto& w = openWithPanels ("Files,Markers", 2);
    ASSERT_EQ (w.getSidePanels().size(), 2);
    auto* second = w.getSidePanels()[1];
    ASSERT_NE (second->getCurrentPanel(), nullptr);
    EXPECT_EQ (second->getCurrentPanel()->getName(), "Markers");
    EXPECT_TRUE (second->getCurrentPanel()->isVisible());

    auto* first = w.getSidePanels()[0];
    MouseDriver mouse (first->getAddButton(), &services);
    ASSERT_TRUE (first->getAddButton().isVisible());
    mouse.click ({ 3, 3 });

    ASSERT_EQ (w.getSidePanels().size(), 3);
    EXPECT_EQ (storedNames(), "Files,Files,Markers");
    EXPECT_EQ (view().sidePanelsCount.get(), 3);
    auto* added = w.getSidePanels()[1];
    EXPECT_EQ (added->getSlotIndex(), 1);
    EXPECT_EQ (w.getSidePanels()[2]->getCurrentPanel()->getName(), "Markers");
    EXPECT_EQ (added->getBounds(), juce::Rectangle<int> (0, first->getBottom(), first->getWidth(), 0));

    // The slots' animation brings it to its third of the strip.
    update();
    const auto targets = w.getSidePanelSlotTargets();
    ASSERT_EQ (targets.size(), 3u);
    EXPECT_TRUE (pumpUntil ([&] { return added->getBounds() == targets[1]; }));

    view().currentSidePanel = "Files,Nothing,Markers";
    added->setSlotIndex (1);
    EXPECT_EQ (added->getCurrentPanel(), nullptr);

    for (auto* page : added->getPanels())
        EXPECT_FALSE (page->isVisible());
}

// Closing the middle one of Files,Tracks,Search stores Files,Search; the closed panel shrinks
// to a strip of no height under the first and is deleted. Closing the last one left only
// hides the strip.
TEST_F (SidePanelsTest, ClosingAPanelShrinksAndDeletesItButTheLastOneOnlyHidesTheStrip)
{
    auto& w = openWithPanels ("Files,Tracks,Search", 3);
    ASSERT_EQ (w.getSidePanels().size(), 3);
    auto* middle = w.getSidePanels()[1];
    juce::Component::SafePointer<juce::Component> watch (middle);

    MouseDriver (middle->getCloseButton(), &services).click ({ 3, 3 });
    EXPECT_EQ (storedNames(), "Files,Search");
    ASSERT_EQ (w.getSidePanels().size(), 2);
    EXPECT_EQ (w.getSidePanels()[1]->getCurrentPanel()->getName(), "Search");
    EXPECT_EQ (w.getClosingSidePanels().size(), 1);

    update();
    EXPECT_TRUE (pumpUntil ([&] { return watch == nullptr; }));
    EXPECT_EQ (w.getClosingSidePanels().size(), 0);

    MouseDriver (w.getSidePanels()[1]->getCloseButton(), &services).click ({ 3, 3 });
    ASSERT_EQ (w.getSidePanels().size(), 1);
    EXPECT_TRUE (view().sidePanelsShown.get());

    MouseDriver (w.getSidePanels()[0]->getCloseButton(), &services).click ({ 3, 3 });
    EXPECT_EQ (w.getSidePanels().size(), 1);
    EXPECT_FALSE (view().sidePanelsShown.get());
    EXPECT_EQ (storedNames(), "Files");
}

//==============================================================================
// A single panel on the left lays its page buttons out in two rows, the first with the larger
// half: 4 -> 2 + 2, 5 -> 3 + 2, 6 -> 3 + 3, widths within a pixel. A click on one makes its
// page the slot's page.
TEST_F (SidePanelsTest, PageButtonsFormTwoRowsAndAClickShowsTheirPage)
{
    open ("<EDIT>" + track ("a") + "</EDIT>");

    for (int n : { 4, 5, 6 })
    {
        SCOPED_TRACE (n);
        StripWindow::SidePanel panel (view());
        const char* names[] = { "Files", "Tracks", "Search", "Notifications", "Markers", "Clipboard" };

        for (int i = 0; i < n; ++i)
            panel.addPanel (std::make_unique<Panel> (names[i]));

        panel.setSize (301, 400);
        auto& buttons = panel.getPageButtons();
        ASSERT_EQ (buttons.size(), n);
        const int firstRow = (n + 1) / 2;

        for (int i = 0; i < n; ++i)
        {
            SCOPED_TRACE (i);
            EXPECT_EQ (buttons[i]->getY(), i < firstRow ? 8 : 19);
            EXPECT_EQ (buttons[i]->getHeight(), 11);
            const int k = i < firstRow ? firstRow : n - firstRow;
            EXPECT_LE (std::abs (buttons[i]->getWidth() - buttons[i < firstRow ? 0 : firstRow]->getWidth()), 1);
            EXPECT_NEAR (buttons[i]->getWidth(), (301 - 8 - 18 - 18) / (double) k, 1.0);
        }

        EXPECT_EQ (buttons[firstRow - 1]->getRight(), buttons[n - 1]->getRight());
        EXPECT_TRUE (panel.getPageMenu().getBounds().isEmpty());
    }

    auto& w = *window;
    auto* slot = w.getSidePanels()[0];
    auto* markers = slot->getPageButtons()[4];
    ASSERT_TRUE (markers->isVisible());
    MouseDriver (*markers, &services).click ({ 3, 3 });
    EXPECT_EQ (storedNames(), "Markers");
    EXPECT_EQ (slot->getCurrentPanel()->getName(), "Markers");
    EXPECT_TRUE (slot->getCurrentPanel()->isVisible());
    EXPECT_TRUE (markers->getToggleState());
    EXPECT_FALSE (slot->getPageButtons()[0]->getToggleState());
}

// The selected page button is filled in the text colour with its name in the container
// background; an unselected one draws only its name, in the text colour.
TEST_F (SidePanelsTest, TheSelectedPageButtonIsFilledWithItsNameInTheBackgroundColour)
{
    // The image keeps premultiplied pixels: a half-transparent colour comes back a few steps off.
    auto near = [] (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) <= 3 && std::abs (a.getGreen() - b.getGreen()) <= 3
            && std::abs (a.getBlue() - b.getBlue()) <= 3 && std::abs (a.getAlpha() - b.getAlpha()) <= 3;
    };

    auto countColour = [near] (const juce::Image& image, juce::Colour c)
    {
        int n = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                n += near (image.getPixelAt (x, y), c);

        return n;
    };

    for (bool selected : { true, false })
    {
        SCOPED_TRACE (selected);
        StripWindow::SidePanel::PanelButton button ("Markers");
        button.setSize (80, 20);
        button.setToggleState (selected, juce::dontSendNotification);
        juce::Image image (juce::Image::ARGB, 80, 20, true);
        juce::Graphics g (image);
        button.paintButton (g, false, false);

        EXPECT_EQ (near (image.getPixelAt (3, 10), textColour), selected) << image.getPixelAt (3, 10).toDisplayString (true) << " " << textColour.toDisplayString (true);
        EXPECT_EQ (image.getPixelAt (3, 10).getAlpha() == 0, ! selected);
        EXPECT_EQ (countColour (image, containerBackground) > 5, selected) << countColour (image, containerBackground);
        EXPECT_TRUE (countColour (image, textColour) > (selected ? 1000 : 5)) << countColour (image, textColour);
    }
}

// The built-in typeface runs small, so page names are drawn larger with it; a change of the
// typeface reaches the buttons with the look-and-feel change.
TEST_F (SidePanelsTest, PageButtonNamesAreLargerWithTheBuiltInTypeface)
{
    auto* looks = LookAndFeelInstances::getInstance();
    StripWindow::SidePanel::PanelButton button ("Markers");

    struct Case { const char* userFont; float height; };
    const Case cases[] = { { "", 17.25f }, { "DejaVu Sans", 15.0f }, { "", 17.25f } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.userFont);
        looks->setUserFont (c.userFont);
        looks->updateTypeface();
        ASSERT_EQ (looks->isUsingBuiltInTypeface(), juce::String (c.userFont).isEmpty());
        button.sendLookAndFeelChange();

        EXPECT_FLOAT_EQ (button.getFont().getHeight(), c.height);
    }

    looks->setUserFont ({});
    looks->updateTypeface();
}

//==============================================================================
// The strip's places by the point of a drag; a drag of the show/hide button into the top middle
// moves the strip there and does not toggle it, a press moved less than 5 pixels is a click.
TEST_F (SidePanelsTest, DraggingTheShowHideButtonMovesTheStripWithoutTogglingIt)
{
    struct Case { int x, y, position; };
    const Case cases[] = { { 100, 500, 0 }, { 900, 500, 1 }, { 500, 100, 2 }, { 100, 100, -1 }, { 500, 500, -1 } };

    for (auto& c : cases)
        EXPECT_EQ (SidePanelButton::choosePosition ({ c.x, c.y }, 1000, 600), c.position) << c.x << "," << c.y;

    auto& w = open ("<EDIT>" + track ("a") + "</EDIT>");
    auto& button = w.getSidePanels()[0]->getShowHideButton();
    ASSERT_TRUE (button.isVisible());
    ASSERT_FALSE (button.getBounds().isEmpty());
    const auto start = button.getLocalBounds().getCentre().toFloat();
    const auto to = button.getLocalPoint (&w, juce::Point<float> (500.0f, 100.0f));

    // One move: the strip's new layout moves the button under the mouse.
    MouseDriver mouse (button, &services);
    mouse.down (start);
    mouse.drag (to);
    mouse.up (to);
    EXPECT_EQ ((int) GlobalFunctions::getUserSetting (SettingKeys::sidePanelPosition), 2);
    EXPECT_TRUE (view().sidePanelsShown.get());

    // The control: a press moved 4 pixels toggles.
    setPosition (0);
    w.resized();
    auto& again = w.getSidePanels()[0]->getShowHideButton();
    MouseDriver (again, &services).dragFromTo ({ 5, 5 }, { 9, 5 });
    EXPECT_EQ ((int) GlobalFunctions::getUserSetting (SettingKeys::sidePanelPosition), 0);
    EXPECT_FALSE (view().sidePanelsShown.get());
}

} // namespace fervaline_test

namespace fervaline_test
{

// A damaged count: 1000 stored panels are taken as the most a strip holds, which takes no
// more; the usual count still makes its panels.
TEST_F (SidePanelsTest, AStoredCountOfAThousandMakesTheMostAStripHolds)
{
    auto& w = openWithPanels ("Files", 1000);
    EXPECT_EQ (w.getSidePanels().size(), StripWindow::SidePanel::maxPanels);
    EXPECT_EQ (w.addSidePanel (nullptr), nullptr);
    EXPECT_EQ (w.getSidePanels().size(), StripWindow::SidePanel::maxPanels);

    auto& two = openWithPanels ("Files", 2);
    EXPECT_EQ (two.getSidePanels().size(), 2);
    EXPECT_NE (two.addSidePanel (nullptr), nullptr);
    EXPECT_EQ (two.getSidePanels().size(), 3);
}

// An open side panel fills all of its area, so the window leaves that area to it: painted over a
// marker colour, the whole window leaves no marker pixel; the window's own paint alone (the
// control) leaves exactly the open panels' areas, and a collapsed panel's area it paints itself.
TEST_F (SidePanelsTest, TheWindowLeavesTheOpenPanelsAreasToThemAndNoPixelUnpainted)
{
    auto& strip = openWithPanels ("Files,Markers", 2);
    ASSERT_EQ (strip.getSidePanels().size(), 2);
    const auto marker = juce::Colour (0xffff00ff);

    auto markerPixels = [&] (const std::function<void (juce::Graphics&)>& paint)
    {
        juce::Image image (juce::Image::ARGB, strip.getWidth(), strip.getHeight(), false);
        image.clear (image.getBounds(), marker);

        {
            juce::Graphics g (image);
            paint (g);
        }

        int n = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                n += image.getPixelAt (x, y) == marker ? 1 : 0;

        return n;
    };

    auto openPanelsArea = [&]
    {
        juce::RectangleList<int> area;
        const auto container = strip.getSidePanelContainer().getBounds();

        for (auto* panel : strip.getSidePanels())
            if (panel->isVisible() && ! panel->isCollapsed())
                area.add (panel->getBounds().translated (container.getX(), container.getY()).getIntersection (container));

        int n = 0;

        for (auto& r : area)
            n += r.getWidth() * r.getHeight();

        return n;
    };

    ASSERT_GT (openPanelsArea(), 10000);
    EXPECT_EQ (markerPixels ([&] (auto& g) { strip.paintEntireComponent (g, true); }), 0);
    EXPECT_EQ (markerPixels ([&] (auto& g) { strip.paint (g); }), openPanelsArea());

    strip.getSidePanels()[1]->setCollapsed (true);
    EXPECT_EQ (markerPixels ([&] (auto& g) { strip.paint (g); }), openPanelsArea());
    EXPECT_EQ (markerPixels ([&] (auto& g) { strip.paintEntireComponent (g, true); }), 0);
}

} // namespace fervaline_test
