/*
 * Puts the parameter controls on a small effect and watches both directions: a drag, typed text or
 * click must reach the parameter, and a parameter change must reach the control. HostLog listens
 * as a host would and shows whether an edit arrives as one gesture. Part of the traffic runs
 * through the message loop, so pending messages are delivered before such results are checked. The
 * dark look-and-feel is a shared instance and is taken off the components before they go.
 */
#include "../../Source/ui/PixelProbe.h"
#include "../../Source/ui/support/MouseDriver.h"

#include "effects/support/fervaline_CopyTestEffect.h"
#include "effects/support/fervaline_FakeSuiteServices.h"
#include "support/fervaline_TestSupport.h"

#include <gtest/gtest.h>

#include <effects/editor/fervaline_AsyncFunctionCaller.h>
#include <effects/editor/fervaline_IconButton.h>
#include <effects/editor/fervaline_ParamButton.h>
#include <effects/editor/fervaline_ParamLabels.h>
#include <effects/editor/fervaline_ParamReadout.h>
#include <effects/editor/fervaline_PluginLookAndFeel.h>
#include <effects/editor/fervaline_PluginLookAndFeelInstances.h>

#include <type_traits>

namespace fervaline_test
{

using namespace fervaline;

namespace
{
    /** The copy effect with three more parameters: "unit" (0..1, interval 0, at 0.25), "ranged"
        (-10..10 in steps of 0.5, at 3) and "mode" (0..3 in steps of 1, at 0). */
    struct ControlsEffect  : public CopyTestEffect
    {
        ControlsEffect()
            : CopyTestEffect ({ { "unit", 0.0f, 1.0f, 0.0f, 1.0f, 0.25f },
                                { "ranged", -10.0f, 10.0f, 0.5f, 1.0f, 3.0f },
                                { "mode", 0.0f, 3.0f, 1.0f, 1.0f, 0.0f } })
        {}

        // Positions in the effect's parameter list: the copy effect's own two, then the three
        // above in their order. The drag test also spells unit out as "begin 2" and "end 2", so a
        // change of order has to reach there too.
        static constexpr int steps = 0, tone = 1, unit = 2, ranged = 3, mode = 4;

        float plain (int index)
        {
            // In the parameter's own units. An index without a parameter must not come here, as
            // there would be no value to load from.
            return getParameterState().getRawParameterValue (getParameterIDText (index))->load();
        }

        void setPlain (int index, float v)
        {
            // Also called with index 99, where the binding finds no parameter and the write has to
            // come to nothing.
            ParameterBinding (getParameterState(), juce::String (getParameterIDText (index))).setValue (v);
        }
    };

    /** Everything the host hears, in order. */
    struct HostLog  : public juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float v) override
        {
            // v is normalised, 0 to 1, whatever the parameter's range. The drag test reads it back
            // from behind the last space, so the value has to stay the last word.
            events.add ("changed " + juce::String (index) + " " + juce::String (v, 3));
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
        {
            events.add ("begin " + juce::String (index));
        }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
        {
            events.add ("end " + juce::String (index));
        }

        juce::StringArray events;
    };

    /** A read-out in the dark look inside a parent, beside another control. */
    struct ReadoutFixture
    {
        explicit ReadoutFixture (int index)
            : readout (effect, index, juce::Justification::centred)
        {
            // Set on the parent alone; the read-out inherits it, as JUCE looks up the parents for
            // a component without one of its own.
            parent.setLookAndFeel (&PluginLookAndFeelInstances::getInstance()->getLookAndFeel (true));
            parent.setBounds (0, 0, 300, 100);
            readout.setBounds (0, 0, 100, 20);
            other.setBounds (150, 0, 100, 20);
            parent.addAndMakeVisible (readout);
            parent.addAndMakeVisible (other);
        }

        // Runs before the members go, so the parent drops the shared look-and-feel while its
        // children still exist.
        ~ReadoutFixture()   { parent.setLookAndFeel (nullptr); }

        void openEditor()
        {
            MouseDriver mouse (readout);
            mouse.click ({ 50.0f, 10.0f });
            mouse.click ({ 50.0f, 10.0f }, {}, 2);
        }

        void typeIntoEditor (const juce::String& text)
        {
            auto* editor = readout.getValueEditor();
            // ASSERT_NE leaves just this helper, not the calling test, so a caller that goes on to
            // use the editor has to check it itself.
            ASSERT_NE (editor, nullptr);
            // Selecting everything first makes the text replace the value shown instead of adding
            // to it. Nothing is committed yet.
            editor->selectAll();
            editor->insertTextAtCaret (text);
        }

        // Declared first and so destroyed last: the read-out works on the effect and sits in the
        // parent, and it has to go before both.
        ControlsEffect effect;
        juce::Component parent, other;
        ParamReadout readout;
    };
}

//==============================================================================
TEST (ParamReadout, ShowsTheParametersOwnTextOrThePlainValueWithDecimalsByInterval)
{
    ControlsEffect effect;
    struct Case { int index; float value; const char* text; };
    const Case cases[] =
    {
        { ControlsEffect::unit, 0.25f, "0.25" },        // interval 0: two decimals, no label, no trailing space
        { ControlsEffect::ranged, -2.5f, "-2.5" },      // interval 0.5: one decimal
        { ControlsEffect::steps, 7.0f, "7" },           // interval 1: none
        { ControlsEffect::tone, 440.0f, "440 Hz" },     // its own text
        { 99, 0.0f, "0.00" },                           // no such parameter: the empty binding's 0
    };

    for (auto& c : cases)
    {
        effect.setPlain (c.index, c.value);
        ParamReadout readout (effect, c.index, juce::Justification::centred);
        EXPECT_EQ (readout.getValueText(), juce::String (c.text)) << c.index;
    }
}

TEST (ParamReadout, ADragMovesTheValueLikeAKnobAndTheHostSeesOneClampedGesture)
{
    // unit runs from 0 to 1, so plain and normalised values agree. Right and up add, and 250 px
    // make the whole range: 300 px from 0.5 would be 1.7 and stops at 1, while -60 - 100 = -160 px
    // would give -0.14 and stops at 0.
    struct Case { float startNormalised; juce::Point<float> offset; float endNormalised; };
    const Case cases[] =
    {
        { 0.2f, { 50.0f, -50.0f }, 0.6f },      // 50 right and 50 up: 100 px of 250
        { 0.5f, { 300.0f, 0.0f }, 1.0f },       // past the end: no further
        { 0.5f, { -60.0f, 100.0f }, 0.0f },     // left and down: to the start
    };

    for (auto& c : cases)
    {
        ReadoutFixture f (ControlsEffect::unit);
        f.effect.setPlain (ControlsEffect::unit, c.startNormalised);
        HostLog host;
        // Added after the start value is set, so the log begins with the drag.
        f.effect.addListener (&host);

        MouseDriver mouse (f.readout);
        mouse.dragFromTo ({ 50.0f, 10.0f }, juce::Point<float> (50.0f, 10.0f) + c.offset, 5);
        // host is destroyed before the effect, so it must not stay registered.
        f.effect.removeListener (&host);

        EXPECT_NEAR (f.effect.plain (ControlsEffect::unit), c.endNormalised, 1.0e-4f);
        // A begin, at least one change and an end. The number of changes is left open, as a mouse
        // step need not move a value that is already clamped.
        ASSERT_GE (host.events.size(), 3);
        EXPECT_EQ (host.events[0], "begin 2");
        EXPECT_EQ (host.events[host.events.size() - 1], "end 2");

        for (auto& e : host.events)
            if (e.startsWith ("changed"))
                EXPECT_TRUE (juce::isPositiveAndNotGreaterThan (e.fromLastOccurrenceOf (" ", false, false).getFloatValue(), 1.0f)) << e;
    }
}

TEST (ParamReadout, TypedTextsCommitThroughTheHostOrChangeNothing)
{
    // commit picks Return or Escape; hostHears is kept apart from it because Return on a text
    // without a finite number must not reach the host. 4.3 lies 28.6 steps of 0.5 above -10 and
    // goes to step 29, which is 4.5.
    struct Case { int index; const char* typed; bool commit; float expected; bool hostHears; };
    const Case cases[] =
    {
        { ControlsEffect::ranged, "-6", true, -6.0f, true },
        { ControlsEffect::ranged, "4.3", true, 4.5f, true },      // snapped to the interval
        { ControlsEffect::ranged, "abc", true, 0.0f, true },      // no number reads as 0
        { ControlsEffect::ranged, "99", true, 10.0f, true },      // clamped
        { ControlsEffect::ranged, "-6", false, 3.0f, false },     // Escape: unchanged
        { ControlsEffect::ranged, "1e999", true, 3.0f, false },   // no finite number: ignored
        { ControlsEffect::ranged, "nan", true, 3.0f, false },
        { ControlsEffect::tone, "2000", true, 2000.0f, true },    // through its own text function
        { ControlsEffect::tone, "1e999", true, 1000.0f, false },
        { ControlsEffect::tone, "nan", true, 1000.0f, false },
    };

    for (auto& c : cases)
    {
        ReadoutFixture f (c.index);
        f.openEditor();
        ASSERT_NE (f.readout.getValueEditor(), nullptr);
        EXPECT_EQ (f.readout.getValueEditor()->getText(), f.readout.getValueText());
        f.typeIntoEditor (c.typed);

        HostLog host;
        f.effect.addListener (&host);
        f.readout.getValueEditor()->keyPressed (juce::KeyPress (c.commit ? juce::KeyPress::returnKey : juce::KeyPress::escapeKey));
        ASSERT_TRUE (deliverPendingMessages());
        f.effect.removeListener (&host);

        EXPECT_EQ (f.readout.getValueEditor(), nullptr) << c.typed;
        EXPECT_NEAR (f.effect.plain (c.index), c.expected, 0.5f) << c.typed;

        if (! c.hostHears)
        {
            EXPECT_TRUE (host.events.isEmpty()) << c.typed;
        }
        else
        {
            // Exactly one gesture with one value; a second change would show up as a fourth event.
            ASSERT_EQ (host.events.size(), 3) << c.typed;
            EXPECT_TRUE (host.events[0].startsWith ("begin"));
            EXPECT_TRUE (host.events[1].startsWith ("changed"));
            EXPECT_TRUE (host.events[2].startsWith ("end"));
        }
    }
}

TEST (ParamReadout, AClickElsewhereCommitsFirstAndADisabledReadoutOpensNothing)
{
    ReadoutFixture f (ControlsEffect::ranged);
    f.openEditor();
    f.typeIntoEditor ("-7.5");

    // The desktop hands clicks elsewhere to the read-out while it types.
    MouseDriver otherMouse (f.other);
    // The event comes from the other control, so its position is relative to that one. The commit
    // has to be done on return, as no messages are delivered before the checks.
    f.readout.mouseDown (otherMouse.makeEvent ({ 10.0f, 10.0f }));
    EXPECT_EQ (f.readout.getValueEditor(), nullptr);
    EXPECT_FLOAT_EQ (f.effect.plain (ControlsEffect::ranged), -7.5f);

    // Disabling the parent is enough, as a JUCE component counts as enabled only if its parents
    // are.
    f.parent.setEnabled (false);
    f.openEditor();
    EXPECT_EQ (f.readout.getValueEditor(), nullptr);
}

TEST (ParamReadout, ClicksInAnyWindowCommitTheTypingAndReachNoReadoutOnceItWent)
{
    // A real window, so that the click goes the toolkit's whole way, the desktop's listeners too.
    juce::Component window;
    window.setBounds (0, 0, 100, 40);
    window.setVisible (true);
    window.addToDesktop (0);
    auto* peer = window.getPeer();

    if (peer == nullptr)
        GTEST_SKIP() << "no display";

    // Press and release 20 ms apart, the release without a button held. The read-out is no child
    // of this window, so the click has to reach it by way of the desktop.
    auto clickInWindow = [peer]
    {
        const auto t = juce::Time::currentTimeMillis();
        const juce::Point<float> at (20.0f, 30.0f);     // below the read-out's 20 pixels
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at,
                                juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, t);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, {},
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, t + 20);
    };

    auto f = std::make_unique<ReadoutFixture> (ControlsEffect::ranged);
    f->openEditor();
    f->typeIntoEditor ("-7.5");
    clickInWindow();
    EXPECT_EQ (f->readout.getValueEditor(), nullptr) << "the desktop's click reached the read-out";
    EXPECT_FLOAT_EQ (f->effect.plain (ControlsEffect::ranged), -7.5f);

    // Gone while typing (the window closed): the next click must find no listener of it.
    f->openEditor();
    f->typeIntoEditor ("8");
    f.reset();
    clickInWindow();
    // Gives anything posted before the read-out went a chance to run without it.
    ASSERT_TRUE (deliverPendingMessages());
}

TEST (ParamReadout, FollowsTheParameterOncePerMessageLoopTurn)
{
    ReadoutFixture f (ControlsEffect::ranged);
    f.effect.setPlain (ControlsEffect::ranged, -4.0f);
    ASSERT_TRUE (deliverPendingMessages());

    auto probe = PixelProbe::ofComponent (f.readout);
    EXPECT_GT (probe.countChangedPixels(), 10) << "the value text is drawn";
    EXPECT_EQ (f.readout.getValueText(), "-4.0");
}

//==============================================================================
TEST (ParamButton, ToggleAndRadioModesFollowTheParameter)
{
    ControlsEffect effect;

    // A toggle compares with half of onValue: for 1.0, 0.6 counts as on and goes to 0, while 0.4
    // goes to 1. A radio button writes onValue whatever stood there, so a second click does not
    // switch it off.
    struct Case { int index; float onValue; bool toggle; float before, after; };
    const Case cases[] =
    {
        { ControlsEffect::unit, 1.0f, true, 0.6f, 0.0f },      // above half of onValue: off
        { ControlsEffect::unit, 1.0f, true, 0.4f, 1.0f },      // below: on
        { ControlsEffect::mode, 2.0f, false, 0.0f, 2.0f },     // radio: onValue
        { ControlsEffect::mode, 2.0f, false, 2.0f, 2.0f },
    };

    for (auto& c : cases)
    {
        effect.setPlain (c.index, c.before);
        ParamButton button ("", {}, false, effect, c.index, c.onValue, c.toggle);
        // triggerClick only posts the click, so the value moves once the messages are delivered.
        button.triggerClick();
        ASSERT_TRUE (deliverPendingMessages());
        EXPECT_FLOAT_EQ (effect.plain (c.index), c.after) << c.index << " from " << c.before;
        EXPECT_EQ (button.getToggleState(), c.after == c.onValue);
    }

    ParamButton radio ("Two", {}, false, effect, ControlsEffect::mode, 2.0f, false);

    // 3 lies above onValue, so a comparison with half of it would light the button wrongly; radio
    // mode needs equality.
    for (auto v : { 1.0f, 2.0f, 3.0f })
    {
        effect.setPlain (ControlsEffect::mode, v);
        ASSERT_TRUE (deliverPendingMessages());
        EXPECT_EQ (radio.getToggleState(), v == 2.0f) << v;
    }
}

TEST (IconButton, PreferredWidthAndTheDisabledIconIsDarkenedNotFaded)
{
    juce::Path square;
    square.addRectangle (0.0f, 0.0f, 10.0f, 10.0f);

    IconButton iconOnly (square, false, 2);
    EXPECT_EQ (iconOnly.getPreferredWidth(), 32);

    auto& dark = PluginLookAndFeelInstances::getInstance()->getLookAndFeel (true);
    IconButton withText ("Sidechain", {}, false, 2);
    // The width depends on the font, so the look-and-feel has to be there before it is asked for.
    withText.setLookAndFeel (&dark);
    EXPECT_GT (withText.getPreferredWidth(), 32);
    EXPECT_EQ (withText.getPreferredWidth(),
               (int) std::ceil (dark.getDefaultFont().withPointHeight (13.0f).getStringWidthFloat ("Sidechain")) + 10);
    withText.setLookAndFeel (nullptr);

    iconOnly.setLookAndFeel (&dark);
    iconOnly.setBounds (0, 0, 24, 24);
    const auto enabled = PixelProbe::ofComponent (iconOnly).getPixel (12, 12);
    iconOnly.setEnabled (false);
    const auto disabled = PixelProbe::ofComponent (iconOnly).getPixel (12, 12);
    iconOnly.setLookAndFeel (nullptr);

    const auto foreground = dark.findColour (PluginLookAndFeel::foregroundColourId);
    EXPECT_EQ (enabled.getAlpha(), foreground.getAlpha());
    EXPECT_EQ (disabled.getAlpha(), enabled.getAlpha()) << "not faded";
    // The colour channels are divided by 1.4 while the alpha stays: a red of 210 would turn to
    // 150.
    EXPECT_NEAR (disabled.getRed(), enabled.getRed() / 1.4, 2.0);

    // The glyph form outlines its character.
    IconButton a ((juce::juce_wchar) 'A');
    EXPECT_FALSE (a.getIcon().isEmpty());
}

TEST (SectionAndParamLabels, TakeTheLookAndFeelsFontsWhenAdded)
{
    auto& dark = PluginLookAndFeelInstances::getInstance()->getLookAndFeel (true);
    juce::Component parent;
    // Has to be set before the labels are added, because being added is what makes them take their
    // fonts.
    parent.setLookAndFeel (&dark);

    ParamLabel label ({}, "Threshold");
    SectionLabel section ("Sidechain");
    parent.addAndMakeVisible (label);
    parent.addAndMakeVisible (section);

    EXPECT_NEAR (label.getFont().getHeightInPoints(), 13.0f, 0.01f);
    EXPECT_FLOAT_EQ (section.getFont().getHeight(), 22.0f);
    EXPECT_TRUE (section.getFont().isBold());
    EXPECT_EQ (section.findColour (juce::Label::textColourId), dark.findColour (PluginLookAndFeel::foregroundColourId));
    EXPECT_EQ (section.getJustificationType(), juce::Justification::centred);

    parent.removeAllChildren();
    parent.setLookAndFeel (nullptr);
}

TEST (AsyncFunctionCaller, IsTheEnginesOwn)
{
    static_assert (std::is_same_v<fervaline::AsyncFunctionCaller, fervaline_engine::AsyncFunctionCaller>);

    fervaline::AsyncFunctionCaller caller;
    juce::StringArray calls;
    caller.addFunction (2, [&] { calls.add ("2"); });
    caller.addFunction (1, [&] { calls.add ("1"); });
    // Asked for as 2, 1, 2, the calls run as 1, 2: in the order of their numbers rather than of
    // adding or asking, and the second request for 2 merges with the first.
    caller.updateAsync (2);
    caller.updateAsync (1);
    caller.updateAsync (2);
    ASSERT_TRUE (deliverPendingMessages());
    EXPECT_EQ (calls, juce::StringArray ({ "1", "2" }));
}

} // namespace fervaline_test
