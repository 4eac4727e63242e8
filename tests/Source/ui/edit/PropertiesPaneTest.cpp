/*
 * Checks the properties pane of the transport bar: where it is placed, how its bubble and buttons
 * are laid out, which keys it takes, and when it opens and closes. The first two tests are plain
 * geometry on hand-made rectangles. The key test sends presses straight to the pane and the menu
 * popup and watches the Edit's click flag. The rest share a fixture that puts a real transport bar
 * in a desktop window and works the pane through the bar's button, the shower and the stored lock
 * setting.
 */
#include "TransportTestFixture.h"
#include "../support/MouseDriver.h"
#include "ui/StandardButton.h"
#include "ui/edit/DetailHolderWrapper.h"
#include "ui/edit/PopupMainMenu.h"
#include "ui/edit/ToggleShapeButton.h"
#include "ui/edit/TransportBar.h"
#include "ui/edit/TransportBarPropertiesPanelShower.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>

namespace fervaline_test
{

namespace fe = fervaline_engine;
using Shower = TransportBar::PropertiesPanelShower;

TEST (PropertiesPaneBoundsTest, ThePaneSitsAboveTheButtonInsideItsMonitor)
{
    const juce::Rectangle<int> screen (0, 0, 1600, 1000), second (1600, 0, 1280, 1024);

    // An empty monitor means that none is known: nothing is clamped then, and the expected x stays
    // negative.
    struct Case { const char* name; juce::Rectangle<int> button, monitor, expected; };
    // The pane is 720 by 220, centred on the button with its bottom at the button's top, then
    // pushed inside the monitor. At the right edge the button's centre is 1570 + 15 = 1585, so x
    // would be 1225, but 1600 - 720 = 880 is the limit. At the top, 100 - 220 = -120 becomes 0. On
    // the small monitor the width shrinks to 640 as well.
    const Case cases[] =
    {
        { "room on both sides",  { 700, 900, 40, 40 },  screen, { 360, 680, 720, 220 } },
        { "the left edge",       { 10, 900, 40, 40 },   screen, { 0, 680, 720, 220 } },
        { "the right edge",      { 1570, 900, 30, 40 }, screen, { 880, 680, 720, 220 } },
        { "the top",             { 700, 100, 40, 40 },  screen, { 360, 0, 720, 220 } },
        { "the second monitor",  { 1610, 500, 40, 40 }, second, { 1600, 280, 720, 220 } },
        { "a small monitor",     { 100, 300, 40, 40 },  { 0, 0, 640, 480 }, { 0, 80, 640, 220 } },
        { "no monitor",          { 10, 900, 40, 40 },   {},     { -330, 680, 720, 220 } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (Shower::getPaneBounds (c.button, c.monitor), c.expected);
    }
}

TEST (PropertiesPaneBubbleTest, TheArrowPointsAtTheTipAndTheBodyLeavesRoomForIt)
{
    fe::SelectionManager selection;
    DetailHolderWrapper pane (selection);
    pane.setBounds (0, 0, 720, 220);
    pane.setArrowTip (300.0f, 220.0f);

    // The tip is on the outline; the body stops 10 pixels above the bottom elsewhere.
    EXPECT_TRUE (pane.getBubble().contains (300.0f, 216.0f));
    EXPECT_FALSE (pane.getBubble().contains (100.0f, 216.0f));
    EXPECT_TRUE (pane.getBubble().contains (100.0f, 200.0f));

    // The holder inside the border; close and lock in its top strip, from the right.
    EXPECT_EQ (pane.getHolder().getBounds(), juce::Rectangle<int> (5, 5, 710, 200));
    // Both buttons are centred on y 16.5 (7 + 9.5 and 9 + 7.5). Close ends at x 713, two pixels
    // inside the holder's right edge at 715; lock ends at 688, six pixels before close begins.
    EXPECT_EQ (pane.getCloseButton().getBounds(), juce::Rectangle<int> (694, 7, 19, 19));
    EXPECT_EQ (pane.getLockButton().getBounds(), juce::Rectangle<int> (673, 9, 15, 15));
}

//==============================================================================
// The pane and the menu popup are windows of their own: the key commands work inside them.
TEST_F (TransportTest, KeysInThePaneAndTheMenuPopupRunTheKeyCommands)
{
    const juce::CommandID toggleClick = 0xf77739cf;
    auto* mappings = commands->getKeyMappings();
    const juce::KeyPress key ('k', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0);
    // The key has to be free beforehand, or a press taken below could belong to another command.
    ASSERT_EQ (mappings->findCommandForKeyPress (key), 0);
    mappings->addKeyPress (toggleClick, key);

    fe::SelectionManager selection;
    DetailHolderWrapper pane (selection);
    PopupMainMenu menu (*edit, nullptr);

    // The casts give the braced list one element type; two different pointer types would not
    // deduce.
    for (auto* window : { (juce::Component*) &pane, (juce::Component*) &menu })
    {
        // Read again for each window, as the pass before has already flipped the flag.
        const bool before = edit->clickActive.get();
        EXPECT_TRUE (window->keyPressed (key));
        ASSERT_TRUE (pumpUntil ([&] { return edit->clickActive.get() != before; }));

        // The control: a key that nothing is mapped to is not taken.
        EXPECT_FALSE (window->keyPressed (juce::KeyPress ('j', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0)));
    }
}

//==============================================================================
class PropertiesPaneTest  : public TransportTest
{
protected:
    void SetUp() override
    {
        TransportTest::SetUp();

        // Checked before the bar and window are set up. TearDown runs after a skip too, so it has
        // to cope with a null bar and a window that never reached the desktop.
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            FERVALINE_SKIP_UNLESS_PROMISED ("needs an X display");

        selection.setEditViewState (&view(), edit.get());
        bar = std::make_unique<TransportBar> (view(), transport(), &selection);
        window.setBounds (100, 600, 1300, 52);
        bar->setBounds (window.getLocalBounds());
        window.addAndMakeVisible (*bar);
        window.addToDesktop (0);
        window.setVisible (true);
        ASSERT_TRUE (pumpUntil ([&] { return bar->isShowing(); }));
    }

    void TearDown() override
    {
        // The bar goes first, while the window it sits in and the fixture's view and transport it
        // was built on are still there.
        bar = nullptr;
        window.removeFromDesktop();
        TransportTest::TearDown();
    }

    Shower& shower()    { return bar->getPropertiesShower(); }

    // Declared before the bar, which is given its address, so that it is destroyed after it.
    fe::SelectionManager selection;
    juce::Component window;
    std::unique_ptr<TransportBar> bar;
};

TEST_F (PropertiesPaneTest, ThePropertiesButtonOpensAPanePointingAtItAndTheLockPersists)
{
    // The button is enabled by way of the selection, and a disabled button would ignore the click.
    selection.selectOnly (edit->getFirstAudioTrack());
    ASSERT_TRUE (pumpUntil ([&] { return bar->getPropertiesButton().isEnabled(); }));

    MouseDriver (bar->getPropertiesButton()).click ({ 5.0f, 5.0f });
    ASSERT_TRUE (shower().isShowing());
    // Used only until the pane is closed below; after the reopening getPane() is asked again.
    auto* pane = shower().getPane();
    ASSERT_TRUE (pane->isOnDesktop());
    EXPECT_EQ (pane->getWidth(), 720);
    const auto button = bar->getPropertiesButton().getScreenBounds();
    // The tip is in the pane's own coordinates. With a button at (700, 900, 40, 40) and the pane
    // at (360, 680), it is (720 - 360, 900 - 680) = (360, 220).
    EXPECT_EQ (pane->getArrowTip(), (juce::Point<int> (button.getCentreX(), button.getY()) - pane->getScreenPosition()).toFloat());
    EXPECT_TRUE (pane->getBubble().contains (pane->getArrowTip().translated (0.0f, -3.0f)));

    // Locked by default; unlocking is remembered for the next pane.
    EXPECT_TRUE (shower().isLocked());
    pane->getLockButton().triggerClick();
    // triggerClick() acts through the message loop, hence the wait. The default of true makes a
    // missing setting read as locked, so only a stored false ends it.
    ASSERT_TRUE (pumpUntil ([&] { return ! (bool) services.getUserSetting (DetailHolderWrapper::lockSettingName, true); }));
    MouseDriver (bar->getPropertiesButton()).click ({ 5.0f, 5.0f });
    EXPECT_FALSE (shower().isShowing());
    MouseDriver (bar->getPropertiesButton()).click ({ 5.0f, 5.0f });
    ASSERT_TRUE (shower().isShowing());
    EXPECT_FALSE (shower().isLocked());

    // The close button, and the bar going out of sight.
    shower().getPane()->getCloseButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return ! shower().isShowing(); }));
    shower().setShowing (true);
    // Hiding the bar has to close the pane at once: nothing is pumped before the check.
    bar->setVisible (false);
    EXPECT_FALSE (shower().isShowing());
}

TEST_F (PropertiesPaneTest, TheFocusMovingAwayClosesOnlyAnUnlockedPane)
{
    // The desktop's focus notices are handed over directly: the shared display's focus may
    // belong to another program at any moment.
    juce::Component elsewhere;
    window.addAndMakeVisible (elsewhere);

    for (bool locked : { true, false })
    {
        SCOPED_TRACE (locked ? "locked" : "unlocked");
        // Stored before the pane opens, so that it comes up in the state this pass is about.
        services.setUserSetting (DetailHolderWrapper::lockSettingName, locked);
        shower().setShowing (true);
        ASSERT_EQ (shower().isLocked(), locked);

        // Focus inside the pane, or nowhere, never closes it.
        shower().globalFocusChanged (&shower().getPane()->getCloseButton());
        shower().globalFocusChanged (nullptr);
        ASSERT_TRUE (shower().isShowing());

        shower().globalFocusChanged (&elsewhere);
        EXPECT_EQ (shower().isShowing(), locked);
        // The locked pane is still open here; closing it lets the next pass open one under the
        // other setting.
        shower().setShowing (false);
    }

    window.removeChildComponent (&elsewhere);
}

TEST_F (PropertiesPaneTest, GoingToTheBackgroundHidesThePaneAndComingBackShowsItOnlyIfItWasOpen)
{
    bool foreground = true;
    // A shower apart from the bar's own, whose idea of being in the foreground is the local flag,
    // so no real change of application is needed.
    Shower own (*bar, [&] { return foreground; });

    for (bool wasOpen : { true, false })
    {
        SCOPED_TRACE (wasOpen ? "open" : "closed");
        own.setShowing (wasOpen);
        foreground = false;
        ASSERT_TRUE (pumpUntil ([&] { return ! own.isShowing(); }));
        foreground = true;

        if (wasOpen)
            EXPECT_TRUE (pumpUntil ([&] { return own.isShowing(); }));
        else
            EXPECT_FALSE (pumpUntil ([&] { return own.isShowing(); }, 1200));   // over two polls: nothing may show

        own.setShowing (false);
    }
}

} // namespace fervaline_test
