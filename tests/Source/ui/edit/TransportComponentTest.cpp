/*
 * Checks the transport bar and the transport panel in two ways: where they place their children,
 * to the pixel, and how their controls follow the Edit. The bar's layout is a static calculation,
 * so its test needs neither a window nor an Edit. The other tests build a real panel or bar on the
 * fixture's Edit, the bar with a selection manager tied to the same view. Clicks act on the Edit
 * at once, while the enabled state of the bar's buttons catches up on the message loop, so the
 * tests wait for it with pumpUntil.
 */
#include "TransportTestFixture.h"
#include "../support/MouseDriver.h"
#include "ui/StandardButton.h"
#include "ui/edit/CurrentTimeDisplay.h"
#include "ui/edit/EmptyShapeButton.h"
#include "ui/edit/ModeButtons.h"
#include "ui/edit/TransportBar.h"
#include "ui/edit/TransportButtons.h"
#include "ui/edit/TransportComponent.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>

namespace fervaline_test
{

using TimeDisplayFormat = fervaline_engine::TimeDisplayFormat;

//==============================================================================
TEST (TransportBarLayoutTest, TheGroupIsCentredAndItsSidesGiveWayAsTheBarNarrows)
{
    // Bars 52 pixels high, as the Edit tab gives them; the row is 40 high at y = 6.
    struct Case { int width, transportX, leftGroupWidth; bool chainShown; int chainOrBlockWidth; };

    // The transport buttons are 280 wide and centred, rounded down: (1261 - 280) / 2 gives 490.
    // The left group gets what lies between the 6-pixel margin and them, here 484. On the right at
    // 1141, the transport ends at 710 and the margin starts at 1135; the meter (30), a gap (4) and
    // the volume (40) take 74 of those 425 pixels, which leaves 351. One pixel less in the bar
    // leaves 350, and the chain gives way to the button.
    const Case cases[] =
    {
        { 1300, 510, 485, true,  200 },   // wider than 1262: a 1250-pixel group, centred
        { 1262, 491, 485, true,  200 },
        { 1261, 490, 484, true,  200 },
        { 1141, 430, 424, true,  200 },   // 351 pixels left for the chain
        { 1140, 430, 424, false, 50 },    // 350: "Master Plugins" instead
        { 294,  7,   1,   false, 0 },     // the left group's last pixel
        { 293,  6,   0,   false, 0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        const auto l = TransportBar::getLayout ({ 0, 0, c.width, 52 });

        EXPECT_EQ (l.transportButtons, juce::Rectangle<int> (c.transportX, 6, 280, 40));
        EXPECT_EQ (l.chainShown, c.chainShown);
        EXPECT_EQ (l.chainShown ? l.masterChain.getWidth() : l.masterPluginsButton.getWidth(), c.chainOrBlockWidth);
        // The chain and the button that replaces it exclude each other: the one not in use gets an
        // empty rectangle.
        EXPECT_TRUE ((l.chainShown ? l.masterPluginsButton : l.masterChain).isEmpty());

        const auto leftWidth = l.layoutToggle.getWidth() + l.menuButton.getWidth() + l.undoButton.getWidth()
                                 + l.redoButton.getWidth() + l.propertiesButton.getWidth() + l.modeButtons.getWidth();
        // At full size the left-hand children add up to 318 pixels: the toggle, four buttons of 40
        // and the mode buttons. A group with less room than that is filled completely, so at a
        // width of 294 they share a single pixel.
        EXPECT_EQ (leftWidth, juce::jmin (c.leftGroupWidth, 28 + 4 * 40 + 130));
        EXPECT_LE (l.modeButtons.getRight(), c.transportX);
    }

    // The right-hand side of the wide bar, from the right: meter, volume, chain, then the
    // displays centred in what is left.
    const auto l = TransportBar::getLayout ({ 0, 0, 1300, 52 });
    // The toggle is smaller than the row, so it is centred in the bar's height: (52 - 28) / 2 =
    // 12.
    EXPECT_EQ (l.layoutToggle, juce::Rectangle<int> (25, 12, 28, 28));
    EXPECT_EQ (l.undoButton, juce::Rectangle<int> (93, 6, 40, 40));
    EXPECT_EQ (l.modeButtons, juce::Rectangle<int> (296, 6, 130, 40));
    EXPECT_EQ (l.meterFrame, juce::Rectangle<int> (1245, 6, 30, 40));
    EXPECT_EQ (l.masterVolume, juce::Rectangle<int> (1201, 6, 40, 40));
    EXPECT_EQ (l.masterChain, juce::Rectangle<int> (997, 6, 200, 40));
    // The readout (70) and the time displays (130) form one block of 200. Between the transport's
    // end at 790 and the chain at 997 there are 207 pixels, so the block starts 3 pixels in, at
    // 793. The two displays share the row's height, 20 each.
    EXPECT_EQ (l.tempoReadout, juce::Rectangle<int> (793, 6, 70, 40));
    EXPECT_EQ (l.timeDisplay, juce::Rectangle<int> (863, 6, 130, 20));
    EXPECT_EQ (l.secondTimeDisplay, juce::Rectangle<int> (863, 26, 130, 20));
}

//==============================================================================
class TransportComponentTest  : public TransportTest
{
protected:
    void TearDown() override
    {
        // The bar was given a plain pointer to the selection manager and references into the Edit,
        // so it goes before both.
        bar = nullptr;
        panel = nullptr;
        selection = nullptr;
        TransportTest::TearDown();
    }

    // The default width is the widest case of the layout test, where the chain is shown and the
    // left-hand children have their full size.
    void makeBar (int width = 1300)
    {
        selection = std::make_unique<fervaline_engine::SelectionManager>();
        // Ties the manager to the view and Edit that the bar shows, before the bar is built with
        // it.
        selection->setEditViewState (&view(), edit.get());
        bar = std::make_unique<TransportBar> (view(), transport(), selection.get());
        bar->setBounds (0, 0, width, 52);
    }

    std::unique_ptr<fervaline_engine::SelectionManager> selection;
    std::unique_ptr<TransportComponent> panel;
    std::unique_ptr<TransportBar> bar;
};

TEST_F (TransportComponentTest, ThePanelPlacesItsChildrenAndTheirButtonsOnOneGrid)
{
    panel = std::make_unique<TransportComponent> (view(), transport());
    panel->setBounds (0, 0, 600, 200);

    // 9 rows of 188 / 9 pixels over a 6- or 13-column grid inside a 6-pixel margin.
    EXPECT_EQ (panel->getTimeDisplay().getBounds(), juce::Rectangle<int> (300, 6, 294, 21));
    // With rows counted from 0, rows 1 and 2 run from 26.9 to 68.7, which comes out as 27 to 69.
    EXPECT_EQ (panel->getTransportButtons()->getBounds(), juce::Rectangle<int> (6, 27, 588, 42));
    // This one uses the 13-column grid: eight columns of 588 / 13 are 361.8 pixels, shown as 362.
    // Its four rows start at 110.4 and end at the lower margin, 194.
    EXPECT_EQ (panel->getModeButtons()->getBounds(), juce::Rectangle<int> (6, 110, 362, 84));

    // A button's cell is the panel's, in its own parent's coordinates.
    auto& play = panel->getTransportButtons()->getButton (TransportButtons::Id::play);
    // Seen from the panel the cell starts at 202, two columns of 98 past the margin; the parent's
    // own offset of 6 is taken off.
    EXPECT_EQ (play.getBounds(), juce::Rectangle<int> (196, 0, 196, 21));
    EXPECT_EQ (panel->getModeButtons()->getButton (ModeButtons::loopButton).getBounds(), juce::Rectangle<int> (0, 0, 178, 21));

    // Built without transport controls, only the display is laid out; outside a panel there
    // is no grid.
    panel = std::make_unique<TransportComponent> (view(), transport(), nullptr, false);
    panel->setBounds (0, 0, 600, 200);
    EXPECT_EQ (panel->getTransportButtons(), nullptr);
    EXPECT_EQ (panel->getModeButtons(), nullptr);
    EXPECT_EQ (panel->getTimeDisplay().getBounds(), juce::Rectangle<int> (300, 6, 294, 21));

    juce::Component loose;
    loose.setBounds (0, 0, 100, 100);
    EXPECT_TRUE (TransportComponent::getTransportGridCell (loose, 0, 0, 1, 1, 6, 0, 0, 0).isEmpty());
}

TEST_F (TransportComponentTest, UndoAndRedoFollowTheHistoryAndPropertiesTheSelection)
{
    makeBar();
    // Both buttons must start from an empty history, whatever opening the Edit put into it; the
    // short pump lets the bar take in the change.
    edit->getUndoManager().clearUndoHistory();
    pumpFor (20);
    EXPECT_FALSE (bar->getUndoButton().isEnabled());
    EXPECT_FALSE (bar->getRedoButton().isEnabled());
    EXPECT_FALSE (bar->getPropertiesButton().isEnabled());

    // A transaction of its own makes the next change exactly one undo step, so a single undo
    // empties the undo side and fills the redo side.
    edit->getUndoManager().beginNewTransaction();
    // Stands for any undoable property of the Edit; its value shows below whether undo and redo
    // really ran.
    edit->automationLocked = true;
    ASSERT_TRUE (pumpUntil ([&] { return bar->getUndoButton().isEnabled(); }));
    EXPECT_FALSE (bar->getRedoButton().isEnabled());

    MouseDriver (bar->getUndoButton()).click ({ 5.0f, 5.0f });
    EXPECT_FALSE (edit->automationLocked.get());
    ASSERT_TRUE (pumpUntil ([&] { return ! bar->getUndoButton().isEnabled() && bar->getRedoButton().isEnabled(); }));

    MouseDriver (bar->getRedoButton()).click ({ 5.0f, 5.0f });
    EXPECT_TRUE (edit->automationLocked.get());
    ASSERT_TRUE (pumpUntil ([&] { return bar->getUndoButton().isEnabled() && ! bar->getRedoButton().isEnabled(); }));

    selection->selectOnly (edit->getFirstAudioTrack());
    ASSERT_TRUE (pumpUntil ([&] { return bar->getPropertiesButton().isEnabled(); }));
    selection->deselectAll();
    ASSERT_TRUE (pumpUntil ([&] { return ! bar->getPropertiesButton().isEnabled(); }));
}

TEST_F (TransportComponentTest, TheSecondDisplayShowsTheOtherKindOfTimeAndTheToggleSwitchesTheForm)
{
    makeBar();

    // The second display shows bars and beats, unless the Edit itself does; then it shows
    // milliseconds. The 25 fps case shows that a frame format is treated like milliseconds here.
    struct Case { TimeDisplayFormat edit, second; };
    const Case cases[] = { { TimeDisplayFormat::millisecs, TimeDisplayFormat::barsBeats },
                           { TimeDisplayFormat::barsBeats, TimeDisplayFormat::millisecs },
                           { TimeDisplayFormat::fps25, TimeDisplayFormat::barsBeats } };

    for (auto& c : cases)
    {
        SCOPED_TRACE ((int) c.edit);
        edit->setTimecodeFormat (c.edit);
        // The bar is told directly, so both displays can be read without waiting for the message
        // loop.
        bar->updateTimecodeFormat();
        EXPECT_EQ (bar->getTimeDisplay().getTimeFormat(), c.edit);
        EXPECT_EQ (bar->getSecondTimeDisplay().getTimeFormat(), c.second);
    }

    // Set first so that the two clicks have a known start: the first turns the short form on, the
    // second turns it off again.
    view().minimalTransportBar = false;
    MouseDriver (bar->getLayoutToggle()).click ({ 5.0f, 5.0f });
    EXPECT_TRUE (view().minimalTransportBar.get());
    MouseDriver (bar->getLayoutToggle()).click ({ 5.0f, 5.0f });
    EXPECT_FALSE (view().minimalTransportBar.get());
}

} // namespace fervaline_test
