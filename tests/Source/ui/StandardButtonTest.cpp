/*
 * Draws standard buttons off screen over a black ground and checks single pixels, then drives them
 * with a simulated mouse and the message loop to check clicks, the lamp and flashing. The fixture
 * puts the shared colour scheme and detail setting into a known state before a test runs, and
 * show() gives a button its look and size. Expected colours are worked out by laying a scheme
 * colour over the ground, so they hold only for opaque, known ground and the default scheme.
 * Background overrides are passed by address, so the colour has to stay alive while the button is
 * drawn.
 */
#include "PixelProbe.h"
#include "support/fervaline_TestSupport.h"
#include "support/MouseDriver.h"

#include "ui/ColourScheme.h"
#include "ui/ColourVariables.h"
#include "ui/DarkLookAndFeel.h"
#include "ui/StandardButton.h"

namespace fervaline_test
{

namespace
{
    const juce::Colour ground (juce::Colours::black);

    /** A dark look under the default scheme, so that the button's colours are the scheme's. */
    class StandardButtonTest  : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Both settings are global and outlast a single test, so they are set again here;
            // otherwise the pixel checks would depend on which test ran before.
            applyColourScheme (ColourScheme());
            FervalineLookAndFeel::renderLowDetail = false;
        }

        void show (StandardButton& button, int w, int h)
        {
            // The button only refers to the look. The look is a fixture member, so it outlives the
            // buttons that are local to a test body.
            button.setLookAndFeel (&lookAndFeel);
            button.setBounds (0, 0, w, h);
        }

        DarkLookAndFeel lookAndFeel;

        // A background override of no colour draws nothing behind the face.
        juce::Colour noBackground { juce::Colours::transparentBlack };
    };

    juce::Path makeRectangle (float w, float h)
    {
        juce::Path p;
        p.addRectangle (0.0f, 0.0f, w, h);
        return p;
    }
}

//==============================================================================
TEST_F (StandardButtonTest, TheIconScaleSetsTheIconAreaFromTheWholeButtonToNothing)
{
    // corner and centre say whether the icon's colour is expected at pixels (0, 0) and (20, 10);
    // alpha is the strength applied to the text colour.
    struct Case { float scale; bool enabled; bool corner, centre; float alpha; };
    const Case cases[] = {
        { -1.0f, true,  true,  true,  1.0f },    // the whole button
        { 0.5f,  true,  false, true,  1.0f },    // half the height, margins at the sides
        { 0.0f,  true,  false, false, 1.0f },    // nothing at all
        { -1.0f, false, true,  true,  0.5f },    // a disabled icon is half as strong
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE ("scale " + juce::String (c.scale) + (c.enabled ? "" : ", disabled"));

        // The path has the button's own 2:1 shape, so at scale -1 it can fill all 40 by 20 pixels
        // and reach the corner pixel.
        StandardButton button ("", new juce::Path (makeRectangle (40.0f, 20.0f)), StandardButton::plainButton, "", c.scale);
        show (button, 40, 20);
        button.backgroundColourOverride = &noBackground;
        button.setEnabled (c.enabled);

        auto probe = PixelProbe::ofComponent (button, ground);
        const auto icon = ground.overlaidWith (textColour.withMultipliedAlpha (c.alpha));

        EXPECT_EQ (probe.hasColourAt (0, 0, icon), c.corner);
        EXPECT_EQ (probe.hasColourAt (20, 10, icon), c.centre);

        // Two pixels cannot show that an icon is missing altogether, so the zero scale also
        // requires that no pixel of the whole picture differs from the ground.
        if (! c.corner && ! c.centre)
            EXPECT_EQ (probe.countChangedPixels(), 0);
    }
}

TEST_F (StandardButtonTest, AFlashingButtonWithItsOwnColourDrawsTheLitPhaseInFaintLight)
{
    juce::Colour red (juce::Colours::red);
    StandardButton button ("", StandardButton::plainButton, {});
    show (button, 40, 20);
    button.backgroundColourOverride = &red;

    EXPECT_TRUE (PixelProbe::ofComponent (button, ground).hasColourAt (20, 10, red));

    // Starting to flash lights the button at once. No messages are pumped between here and the
    // drawing below, so the timer cannot change the phase in between.
    button.setFlashMode (250);
    ASSERT_TRUE (button.isFlashOn());
    EXPECT_TRUE (PixelProbe::ofComponent (button, ground).hasColourAt (20, 10, ground.overlaidWith (light.withAlpha (0.08f))));

    // Stopping brings the button's own red back straight away, without waiting for a timer tick.
    button.setFlashMode (0);
    EXPECT_TRUE (PixelProbe::ofComponent (button, ground).hasColourAt (20, 10, red));
}

TEST_F (StandardButtonTest, AMenuButtonShowsItsNameLeftAndAnArrowInThreeQuartersTextColour)
{
    // The "<p>" in the name is what makes this a menu button; the second button differs only in
    // lacking it and serves as the comparison.
    StandardButton menu ("Options<p>", StandardButton::plainButton, {});
    StandardButton plain ("Options", StandardButton::plainButton, {});

    for (auto* b : { &menu, &plain })
    {
        show (*b, 120, 24);
        b->backgroundColourOverride = &noBackground;
    }

    auto menuPixels = PixelProbe::ofComponent (menu, ground);
    auto plainPixels = PixelProbe::ofComponent (plain, ground);

    // Inside the arrow (x from 107, y 8.4 .. 15.6), which only the menu form draws.
    EXPECT_TRUE (menuPixels.hasColourAt (108, 12, ground.overlaidWith (textColour.withMultipliedAlpha (0.75f))));
    // The same pixel is blank on the plain button, which shows that the colour found above comes
    // from the arrow and not from the name. Row 12 is the middle of the arrow's height, (8.4 +
    // 15.6) / 2.
    EXPECT_TRUE (plainPixels.isUntouchedAt (108, 12));

    // The menu name starts at the inset; the plain one is centred, far from the left edge.
    const juce::Rectangle<int> leftEdge (7, 0, 8, 24);
    EXPECT_GT (menuPixels.countChangedPixels (leftEdge), 0);
    EXPECT_EQ (plainPixels.countChangedPixels (leftEdge), 0);
}

//==============================================================================
TEST_F (StandardButtonTest, AMenuButtonTriggersOnMouseDownAndAPlainOneOnMouseUp)
{
    // clicksAfterDown is the count while the mouse is still held. The total after release is 1 in
    // each case, so a menu button that fired on the press must not fire again on the release.
    struct Case { const char* name; int clicksAfterDown; };
    const Case cases[] = { { "Options<p>", 1 }, { "Options", 0 }, { "<p>", 1 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        StandardButton button (c.name, StandardButton::plainButton, {});
        show (button, 80, 24);

        int clicks = 0;
        button.onClick = [&] { ++clicks; };

        MouseDriver mouse (button);
        mouse.down ({ 10, 10 });
        EXPECT_EQ (clicks, c.clicksAfterDown);
        mouse.up ({ 10, 10 });
        EXPECT_EQ (clicks, 1);
    }
}

TEST_F (StandardButtonTest, AClickTogglesTheLampOnlyWhenTheButtonIsEnabled)
{
    juce::Component parent;
    StandardButton button ("Loop", StandardButton::plainButton, {});
    parent.addAndMakeVisible (button);
    show (button, 80, 24);

    // Setting a state gives the button its lamp, even when that state is off; a button that was
    // never given one has no lamp.
    button.setIndicatorState (false);
    ASSERT_TRUE (button.hasIndicatorLamp());

    MouseDriver mouse (button);
    mouse.click ({ 10, 10 });
    EXPECT_TRUE (button.getIndicatorState());

    // The lamp is on at this point. A click that got through while the button or its parent is
    // disabled would turn it off, so each blocked click is checked on its own before the next
    // change.
    button.setEnabled (false);
    mouse.click ({ 10, 10 });
    EXPECT_TRUE (button.getIndicatorState());

    button.setEnabled (true);
    // The button itself is enabled again here; being inside a disabled parent is enough to block
    // the click.
    parent.setEnabled (false);
    mouse.click ({ 10, 10 });
    EXPECT_TRUE (button.getIndicatorState());

    parent.setEnabled (true);
    mouse.click ({ 10, 10 });
    EXPECT_FALSE (button.getIndicatorState());
}

TEST_F (StandardButtonTest, TheLampIsARingWithADotWhenOn)
{
    StandardButton button ("Loop", StandardButton::plainButton, {});
    show (button, 100, 20);
    button.backgroundColourOverride = &noBackground;

    // Without a lamp the text is centred and the lamp's place (centre 10, 10) stays empty.
    EXPECT_TRUE (PixelProbe::ofComponent (button, ground).isUntouchedAt (10, 10));

    button.setIndicatorState (false);
    auto off = PixelProbe::ofComponent (button, ground);
    EXPECT_TRUE (off.isUntouchedAt (10, 10));
    // Four pixels straight up from the centre (10, 10) is (10, 6), which lies on the ring, while
    // the centre stays empty until the lamp is on.
    EXPECT_FALSE (off.isUntouchedAt (10, 6));     // the ring, radius 4

    button.setIndicatorState (true);
    EXPECT_TRUE (PixelProbe::ofComponent (button, ground).hasColourAt (10, 10, ground.overlaidWith (textColour)));
}

TEST_F (StandardButtonTest, FlashingTogglesOnItsTimerAndStopsUnlit)
{
    StandardButton button ("Record", StandardButton::redButton, {});
    show (button, 80, 24);

    button.setFlashMode (0);
    EXPECT_FALSE (button.isFlashOn());

    button.setFlashMode (20);
    EXPECT_TRUE (button.isFlashOn());
    // Waiting for unlit and then for lit again takes two timer ticks, so this shows a repeating
    // toggle and not a single change.
    EXPECT_TRUE (pumpUntil ([&] { return ! button.isFlashOn(); }));
    EXPECT_TRUE (pumpUntil ([&] { return button.isFlashOn(); }));

    // A new interval keeps the phase; stopping leaves the button unlit for good.
    button.setFlashMode (30);
    EXPECT_TRUE (button.isFlashOn());
    // A negative interval stops the flashing just as zero does.
    button.setFlashMode (-1);
    EXPECT_FALSE (button.isFlashOn());
    pumpFor (60);  // nothing may happen: the timer is stopped
    EXPECT_FALSE (button.isFlashOn());
}

TEST_F (StandardButtonTest, TheTooltipIsTheButtonsOwn)
{
    // The "$playbutton" ending is part of the stored text: the button returns it unchanged, both
    // from the constructor and from setTooltip().
    StandardButton button ("Play", StandardButton::glowButton, "Start playback$playbutton");
    EXPECT_EQ (button.getTooltip(), "Start playback$playbutton");

    button.setTooltip ("Stop$playbutton");
    EXPECT_EQ (button.getTooltip(), "Stop$playbutton");
    EXPECT_FALSE (button.getWantsKeyboardFocus());
}

} // namespace fervaline_test
