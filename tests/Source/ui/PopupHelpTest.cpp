/*
 * Drives the pop-up help through windows, stored settings and mouse events made by the tests, and
 * checks when a bubble appears, where it goes and what removes it. A request enters through
 * showHelpFor, which starts a timer; a test pumps messages until that timer has fired, then looks
 * at the bubble, the current text and the delay. The help and the settings it reads are singletons
 * that would outlive a test, so the fixture drops them before and after. The id parsing and the
 * choice of side are static functions, tested from tables without the fixture.
 */
#include "PixelProbe.h"
#include "support/ComponentTestHelpers.h"
#include "support/fervaline_TestSupport.h"

#include "misc/UserSettings.h"
#include "ui/ColourScheme.h"
#include "ui/PopupHelp.h"
#include "ui/PopupHelpComponent.h"
#include "ui/PopupHelpText.h"
#include "ui/mainwindow/MainWindow.h"

#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_PropsFileHolder.h>

namespace fervaline_test
{

namespace
{
    namespace GlobalFunctions = fervaline_engine::GlobalFunctions;
    namespace SettingKeys = fervaline_engine::SettingKeys;

    /** A component with a tooltip that counts the presses it receives. */
    struct Control  : public juce::Component,
                      public juce::SettableTooltipClient
    {
        void mouseDown (const juce::MouseEvent&) override   { ++presses; }
        int presses = 0;
    };

    /** Fresh settings and a fresh pop-up help for each test, and a main window with a control. */
    class PopupHelpTest  : public ScratchAppDataTest
    {
    protected:
        // The base class is set up first and the singletons are dropped after it, so a help or
        // settings object left by an earlier test cannot carry its delay or stored values into
        // this one.
        void SetUp() override
        {
            ScratchAppDataTest::SetUp();
            GlobalFunctions::PropsFileHolder::deleteInstance();
            UserSettings::deleteInstance();
            PopupHelp::resetForTests();
            applyColourScheme (ColourScheme());
        }

        // The help goes before the window, because a bubble may still be a child of that window.
        // The window in turn goes while backdrop and control are alive: they are members of the
        // fixture and are not owned by their parent component. The base class finishes last, the
        // reverse of SetUp.
        void TearDown() override
        {
            PopupHelp::resetForTests();
            window = nullptr;
            UserSettings::deleteInstance();
            GlobalFunctions::PropsFileHolder::deleteInstance();
            ScratchAppDataTest::TearDown();
        }

        /** The window with a control at the bounds given, inside a backdrop that fills it. */
        bool openWindow (juce::Rectangle<int> controlBounds = { 300, 200, 60, 24 })
        {
            if (! hasDisplay())
                return false;

            window = std::make_unique<MainWindow> ("PopupHelpTest");
            auto* content = window->getContentComponent();
            content->addAndMakeVisible (backdrop);
            backdrop.setBounds (content->getLocalBounds());
            backdrop.addAndMakeVisible (control);
            control.setBounds (controlBounds);
            // A component is showing only if it and its parents are visible and the window is on
            // the desktop. So false covers a window that did not come up as well as a missing
            // display, and callers treat the two alike.
            return control.isShowing();
        }

        /** A mouse event through the window's peer, as the toolkit delivers a real one (the
            global listeners hear it too). */
        void sendMouse (juce::Point<int> positionInWindow, juce::ModifierKeys buttons)
        {
            sendMouseThroughPeer (*window, positionInWindow, buttons);
        }

        void click (juce::Point<int> positionInWindow)
        {
            // A press, then a state with no buttons, which counts as the release. Without the
            // second event the button would still be down when the next click starts.
            sendMouse (positionInWindow, juce::ModifierKeys::leftButtonModifier);
            sendMouse (positionInWindow, {});
        }

        juce::Point<int> centreOf (juce::Component& c)
        {
            // The result is in window coordinates, the ones sendMouse takes. With the default
            // bounds the control's own centre is (30, 12), and the offsets of its parents are
            // added to that.
            return window->getLocalArea (&c, c.getLocalBounds()).getCentre();
        }

        // The first call after a reset creates the help, so a test that depends on stored settings
        // must write them before it calls this.
        PopupHelp& help()       { return *PopupHelp::getInstance(); }

        std::unique_ptr<MainWindow> window;
        // The backdrop is a Control as well, so that a press falling through the bubble is counted
        // there instead of being lost.
        Control backdrop, control;
    };
}

//==============================================================================
TEST_F (PopupHelpTest, TheStoredSettingsDecideWhetherHelpIsOnAndHowLongItWaits)
{
    // The two flags are crossed between the cases: on with the short delay, then off with the long
    // one. Had the help mixed the settings up, the first case would come out as off with 1500 ms.
    struct Case { bool storedEnabled, storedLong; int delay; };
    const Case cases[] = { { true, false, 100 }, { false, true, 1500 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.delay);
        PopupHelp::resetForTests();
        UserSettings::getInstance()->setBoolValue (SettingKeys::popupHelpEnabled, c.storedEnabled);
        GlobalFunctions::setSettingValue (SettingKeys::longPopupDelay, c.storedLong);

        EXPECT_EQ (help().isPopupHelpEnabled(), c.storedEnabled);
        EXPECT_EQ (help().getDelayMs(), c.delay);
    }

    // Turning it off is stored.
    PopupHelp::resetForTests();
    // The last case left false in the settings. Storing true first means that the false read back
    // below can only come from setPopupHelpEnabled.
    UserSettings::getInstance()->setBoolValue (SettingKeys::popupHelpEnabled, true);
    help().setPopupHelpEnabled (false);
    EXPECT_FALSE (UserSettings::getInstance()->getBoolValue (SettingKeys::popupHelpEnabled));
}

TEST_F (PopupHelpTest, HelpThatIsOffShowsOnlyWhenForcedAndThenAtOnce)
{
    if (! openWindow())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs an X display (scripts/test starts Xvfb)");

    help().setPopupHelpEnabled (false);
    help().showHelpFor ("mastervolume", &control, false);
    // An unforced request while the help is off leaves neither a timer nor a current text, so
    // nothing can turn up later.
    EXPECT_FALSE (help().isTimerRunning());
    EXPECT_TRUE (help().getCurrentText().isEmpty());

    help().showHelpFor ("mastervolume", &control, true);
    // Forcing replaces the usual 100 ms with a timer of 1 ms. The bubble still comes from the
    // timer callback, so the test has to pump messages before it can see one.
    EXPECT_EQ (help().getTimerInterval(), 1);
    ASSERT_TRUE (pumpUntil ([&] { return help().getBubble() != nullptr; }));

    auto* bubble = dynamic_cast<PopupHelpComponent*> (help().getBubble());
    ASSERT_NE (bubble, nullptr);
    // The parent is the window itself and not its content component, so the bubble's bounds are in
    // window coordinates. The click test below uses them as such.
    EXPECT_EQ (bubble->getParentComponent(), window.get());
    EXPECT_TRUE (bubble->isVisible());
}

TEST_F (PopupHelpTest, EachBubbleLengthensTheWaitUntilTheDelayIsSetAgain)
{
    if (! openWindow())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs an X display (scripts/test starts Xvfb)");

    // The sum checked after the loop starts from this value.
    ASSERT_EQ (help().getDelayMs(), 100);

    for (int i = 0; i < 10; ++i)
    {
        // The id changes with each pass, so no request repeats the one before it. The wait also
        // asks for a stopped timer, since the loop must not go on while a request is still
        // pending.
        help().showHelpFor (i % 2 == 0 ? "mastervolume" : "playbutton", &control, true);
        ASSERT_TRUE (pumpUntil ([&] { return help().getBubble() != nullptr && ! help().isTimerRunning(); }));
    }

    help().showHelpFor ("cpumeter", &control, false);
    // Ten bubbles have added 30 ms to the initial 100, that is 3 ms for each. The request is
    // unforced because a forced one would show the fixed 1 ms instead of the grown delay.
    EXPECT_EQ (help().getTimerInterval(), 130);

    // The growth stops at two seconds.
    help().setLongPopupDelay (true);

    // Calling the callback directly saves the real waiting. At 3 ms a call the way from 1500 to
    // 2000 takes 167 calls, so 200 would reach 2100 if there were no limit.
    for (int i = 0; i < 200; ++i)
        help().timerCallback();

    EXPECT_EQ (help().getDelayMs(), 2000);

    // Switching the help off and on starts again from the chosen delay.
    help().setPopupHelpEnabled (false);
    // The call with false is enough to bring 2000 back to 1500; the help need not be switched on
    // again for that.
    EXPECT_EQ (help().getDelayMs(), 1500);
    help().setLongPopupDelay (false);
    EXPECT_EQ (help().getDelayMs(), 100);
    EXPECT_FALSE ((bool) GlobalFunctions::getSettingValue (SettingKeys::longPopupDelay));
}

TEST_F (PopupHelpTest, AClickAnywhereRemovesTheHelpAndPassesThroughTheBubble)
{
    if (! openWindow())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs an X display (scripts/test starts Xvfb)");

    help().showHelpFor ("mastervolume", &control, true);
    ASSERT_TRUE (pumpUntil ([&] { return help().getBubble() != nullptr; }));

    // The click lands on the bubble; the backdrop beneath it gets the press.
    auto bubbleCentre = help().getBubble()->getBounds().getCentre();
    // The hit test looks through the bubble and finds the backdrop. If it found the bubble, the
    // click below would never be counted.
    ASSERT_EQ (window->getComponentAt (bubbleCentre), &backdrop);
    click (bubbleCentre);

    EXPECT_EQ (backdrop.presses, 1);
    // No messages are pumped after the click, so the bubble must have gone while the mouse event
    // was being delivered.
    EXPECT_EQ (help().getBubble(), nullptr);
    EXPECT_TRUE (help().getCurrentText().isEmpty());

    // A pending request goes too.
    help().showHelpFor ("mastervolume", &control, false);
    ASSERT_TRUE (help().isTimerRunning());
    // This click lands on the control that the request was made for: it has to cancel the timer
    // and still reach the control.
    click (centreOf (control));
    EXPECT_FALSE (help().isTimerRunning());
    EXPECT_EQ (control.presses, 1);
}

TEST_F (PopupHelpTest, NoBubbleForATargetThatWentOrHidOrForHelpThatDoesNotExist)
{
    if (! openWindow())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs an X display (scripts/test starts Xvfb)");

    // No bubble is expected here, so the end of the timer is the thing to wait for. Checking for a
    // missing bubble earlier would pass simply because the timer had not fired yet.
    auto waitForTimer = [&] { return pumpUntil ([&] { return ! help().isTimerRunning(); }); };

    control.setVisible (false);
    help().showHelpFor ("mastervolume", &control, true);
    ASSERT_TRUE (waitForTimer());
    EXPECT_EQ (help().getBubble(), nullptr);

    {
        juce::Component doomed;
        backdrop.addAndMakeVisible (doomed);
        doomed.setBounds (10, 10, 20, 20);
        // The component is destroyed at the end of this block with the request still pending, as
        // no messages are pumped in between. When the timer fires, the help must notice that its
        // target no longer exists.
        help().showHelpFor ("playbutton", &doomed, true);
    }

    ASSERT_TRUE (waitForTimer());
    EXPECT_EQ (help().getBubble(), nullptr);

    // Ids without help, and help that replaces the bubble of other help.
    control.setVisible (true);
    help().showHelpFor ("mastervolume", &control, true);
    ASSERT_TRUE (pumpUntil ([&] { return help().getBubble() != nullptr; }));

    for (auto* id : { "nosuchid", "rewirechannel", "" })
    {
        // A valid request comes first so that there is something to remove. In the first pass a
        // bubble is already up; in the later ones there is just a pending timer, which the second
        // request has to stop.
        help().showHelpFor ("mastervolume", &control, true);
        help().showHelpFor (id, &control, true);
        EXPECT_EQ (help().getBubble(), nullptr) << id;
        EXPECT_FALSE (help().isTimerRunning()) << id;
    }
}

TEST_F (PopupHelpTest, AControlOutsideAnyMainWindowGetsAnUnplacedBubble)
{
    if (! hasDisplay())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs an X display (scripts/test starts Xvfb)");

    juce::Component floating;
    floating.setBounds (100, 100, 200, 100);
    floating.addAndMakeVisible (control);
    control.setBounds (10, 10, 40, 20);
    floating.addToDesktop (0);
    floating.setVisible (true);
    // A hidden control gets no bubble, so without this check a failure below could have nothing to
    // do with the missing main window.
    ASSERT_TRUE (control.isShowing());

    help().showHelpFor ("mastervolume", &control, true);
    ASSERT_TRUE (pumpUntil ([&] { return ! help().isTimerRunning(); }));

    auto* bubble = help().getBubble();
    ASSERT_NE (bubble, nullptr);
    // The bubble exists but has no parent, no desktop window and empty bounds, so code that uses
    // getBubble cannot take a non-null result to mean that something is on the screen.
    EXPECT_EQ (bubble->getParentComponent(), nullptr);
    EXPECT_FALSE (bubble->isOnDesktop());
    EXPECT_TRUE (bubble->getBounds().isEmpty());

    help().hide();
}

TEST_F (PopupHelpTest, TheKeyboardActionFindsTheHelpIdInTheTooltipOfTheControlOrAParent)
{
    if (! openWindow())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs an X display (scripts/test starts Xvfb)");

    // This plain component has no tooltip and covers the middle of the control, 52 by 16 pixels of
    // its 60 by 24. With the pointer over it, the id has to be found by going up to the parent.
    juce::Component inner;
    control.addAndMakeVisible (inner);
    inner.setBounds (control.getLocalBounds().reduced (4));
    // With the help off, a bubble from the keyboard action shows that the action forces its
    // request.
    help().setPopupHelpEnabled (false);

    struct Case { const char* tooltip; const char* expectedText; };
    const Case cases[] = {
        { "Master volume$ mastervolume ", "mastervolume" },
        { "$mastervolume$ignored",        "mastervolume" },
        { "Master volume",                nullptr },            // no "$": the help goes
        { "Nothing here$nosuchid",        nullptr },
    };

    sendMouse (centreOf (inner), {});
    ASSERT_EQ (juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse(), &inner);

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.tooltip);
        // Each case starts with the bubble of other help, so both outcomes can be seen: it is
        // replaced by the text for the new id, or removed when the tooltip gives no usable id.
        help().showHelpFor ("playbutton", &control, true);
        ASSERT_TRUE (pumpUntil ([&] { return help().getBubble() != nullptr; }));

        // Other programs on the test display move the real pointer at any moment, and the window
        // hears of it while messages are delivered: the pointer is put back over the control with
        // no message in between.
        control.setTooltip (c.tooltip);
        sendMouse (centreOf (inner), {});
        help().showHelpForComponentUnderMouse();

        if (c.expectedText == nullptr)
        {
            EXPECT_EQ (help().getBubble(), nullptr);
            EXPECT_TRUE (help().getCurrentText().isEmpty());
            continue;
        }

        EXPECT_EQ (help().getCurrentText(), lookUpHelpText (c.expectedText));
        ASSERT_TRUE (pumpUntil ([&] { return help().getBubble() != nullptr; }));

        // The bubble points at the control whose tooltip gave the id.
        auto* bubble = dynamic_cast<PopupHelpComponent*> (help().getBubble());
        ASSERT_NE (bubble, nullptr);
        // The tip is expected at the centre of the control, (30, 12) in its own coordinates,
        // converted to the bubble's. The pointer is over the inner component, yet the target is
        // the parent with the tooltip.
        EXPECT_EQ (bubble->getArrowTip(), bubble->getLocalPoint (&control, control.getLocalBounds().getCentre()));
    }

    // While a modal component is up, the action only hides.
    help().showHelpFor ("playbutton", &control, true);
    ASSERT_TRUE (pumpUntil ([&] { return help().getBubble() != nullptr; }));
    // The last case left a tooltip whose id has no help, which would remove the bubble by itself.
    // With a valid id, an empty result must be due to the modal component.
    control.setTooltip ("Master volume$mastervolume");
    juce::Component modal;
    modal.enterModalState (false);
    help().showHelpForComponentUnderMouse();
    EXPECT_EQ (help().getBubble(), nullptr);
    EXPECT_TRUE (help().getCurrentText().isEmpty());
    // The modal state is ended before the local component goes out of scope, so it does not reach
    // into the clean-up or the next test.
    modal.exitModalState (0);
}

TEST (PopupHelpIdTest, TheIdIsTheTrimmedTextAfterTheFirstDollar)
{
    struct Case { const char* tooltip; const char* id; };
    const Case cases[] = {
        { "Volume$mastervolume", "mastervolume" }, { "Volume$ mastervolume $more", "mastervolume" },
        { "$", "" }, { "Volume", "" }, { "", "" }, { "a$$b", "" },
    };

    // A second dollar ends the id, so "a$$b" gives the empty text between the two and not "b". An
    // empty id also stands for a tooltip without a dollar.
    for (auto& c : cases)
        EXPECT_EQ (PopupHelp::getHelpIdFromTooltip (c.tooltip), c.id) << c.tooltip;
}

//==============================================================================
TEST (PopupHelpComponentTest, TheBubbleGoesOnTheSideWithTheMostRoomInsideTheWindow)
{
    using P = PopupHelpComponent;
    // The bubble is centred on the target along the free axis, then pushed into the window. For
    // the top-right corner the centre is 975, so x would be 875 and becomes 800. Raw pixel
    // distance does not decide the side: in the top-left corner there are 950 pixels to the right
    // and 780 below, yet below is expected.
    struct Case { const char* name; juce::Rectangle<int> target; P::Placement placement; juce::Point<int> topLeft; };

    // A 200 x 100 bubble in a 1000 x 800 window.
    const Case cases[] = {
        { "top-left corner",      { 0, 0, 50, 20 },      P::below,   { 0, 20 } },
        { "top-right corner",     { 950, 0, 50, 20 },    P::below,   { 800, 20 } },
        { "bottom-left corner",   { 0, 780, 50, 20 },    P::above,   { 0, 680 } },
        { "bottom-right corner",  { 950, 780, 50, 20 },  P::above,   { 800, 680 } },
        { "near the left edge",   { 100, 390, 50, 20 },  P::rightOf, { 150, 350 } },
        { "near the right edge",  { 850, 390, 50, 20 },  P::leftOf,  { 650, 350 } },
        { "centre: above wins",   { 475, 390, 50, 20 },  P::above,   { 400, 290 } },
        { "full height: left wins", { 475, 0, 50, 800 }, P::leftOf,  { 275, 350 } },
        { "whole window",         { 0, 0, 1000, 800 },   P::leftOf,  { 0, 350 } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto position = P::findPosition (c.target, 1000, 800, 200, 100);
        EXPECT_EQ (position.placement, c.placement);
        EXPECT_EQ (position.bounds, juce::Rectangle<int> (200, 100).withPosition (c.topLeft));
    }
}

TEST_F (PopupHelpTest, TheArrowKeepsAwayFromTheBubblesCorners)
{
    if (! openWindow ({ 0, 0, 30, 16 }))
        FERVALINE_SKIP_UNLESS_PROMISED ("needs an X display (scripts/test starts Xvfb)");

    help().showHelpFor ("mastervolume", &control, true);
    ASSERT_TRUE (pumpUntil ([&] { return help().getBubble() != nullptr; }));
    auto& bubble = dynamic_cast<PopupHelpComponent&> (*help().getBubble());

    // The control sits in the corner, left of the arrow's nearest allowed place.
    ASSERT_EQ (bubble.getPlacement(), PopupHelpComponent::below);
    // A tip at 42 or beyond would leave the limit untested. The control is 30 wide, so its centre
    // is 15 pixels from its left edge.
    ASSERT_LT (bubble.getArrowTip().x, 42);
    EXPECT_EQ (bubble.getArrowPosition().x, 42.0f);

    // The arrow's point is drawn at 42 near the top edge, not above the control.
    auto pixels = PixelProbe::ofComponent (bubble);
    EXPECT_FALSE (pixels.isUntouchedAt (42, 4));
    EXPECT_TRUE (pixels.isUntouchedAt (bubble.getArrowTip().x, 4));
    // The far end of the same row must be empty too, which shows that the pixels at 42 belong to
    // the arrow and not to an edge running across the whole bubble.
    EXPECT_TRUE (pixels.isUntouchedAt (bubble.getWidth() - 2, 4));
}

} // namespace fervaline_test
