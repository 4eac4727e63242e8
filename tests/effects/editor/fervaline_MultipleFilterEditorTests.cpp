/*
 * Plays mouse gestures on a filter editor and reads the outcome back from the effect's parameters.
 * Curves and handles come into being while painting, so the fixture lays the editor out first, and
 * after a parameter change it has to settle before a position is asked for again. HookedEditor
 * notes the hook calls in order instead of acting on them. The fade tests run on a fake clock that
 * they push forward themselves.
 */
#include "../../Source/ui/PixelProbe.h"
#include "../../Source/ui/support/MouseDriver.h"

#include "effects/support/fervaline_CopyTestEffect.h"
#include "effects/support/fervaline_FakeSuiteServices.h"
#include "support/fervaline_TestSupport.h"

#include <gtest/gtest.h>

#include "effects/support/fervaline_LowPassTestCollection.h"

#include <effects/editor/fervaline_MultipleFilterEditor.h>

namespace fervaline_test
{

using namespace fervaline;

namespace
{
    struct HookedEditor  : public MultipleFilterEditor
    {
        // The drag tests count on the 200 px height: 100 px are half of it. newBandType is set so
        // that a band switched on by a click can be told by its type.
        HookedEditor (CopyTestEffect& e, LowPassCollection& c, bool total = true)
            : MultipleFilterEditor (e, c, lowPassBandDescriptions(), total)
        {
            newBandType = 2.0f;
            setSize (600, 200);
            setSampleRate (48000.0);
        }

        void bandMouseDown (int b) override        { calls.add ("down " + juce::String (b)); }
        void bandClicked (int b) override          { calls.add ("click " + juce::String (b)); }
        void bandDoubleClicked (int b) override    { calls.add ("double " + juce::String (b)); }
        void showBandMenu (int b) override         { calls.add ("menu " + juce::String (b)); }

        /** Curves and handles are made while painting, as on screen. */
        void layOut()   { PixelProbe::ofComponent (*this); }

        juce::StringArray calls;
    };

    struct Fixture
    {
        // The members are built in the order of their declaration, each from the ones before it,
        // and go in reverse, so the editor does not outlive its collection or effect.
        Fixture()  : effect (lowPassBandParameters()), collection (effect), editor (effect, collection) { editor.layOut(); }

        // Gives plain units, not 0..1. The id has to exist, since getRawParameterValue returns
        // null for an unknown one.
        float plain (const juce::String& id)       { return effect.getParameterState().getRawParameterValue (id)->load(); }
        void set (const juce::String& id, float v) { ParameterBinding (effect.getParameterState(), id).setValue (v); }

        /** Lets the parameter changes reach the collection, then draws again. */
        void settle()
        {
            // Messages come first: painting before them would lay the handles out from the old
            // values.
            deliverPendingMessages();
            editor.layOut();
        }

        CopyTestEffect effect;
        LowPassCollection collection;
        HookedEditor editor;
    };
}

//==============================================================================
TEST (MultipleFilterEditor, ABandOutsideTheCollectionIsRefused)
{
    CopyTestEffect effect (lowPassBandParameters());
    LowPassCollection collection (effect);
    MultipleFilterEditor editor (effect, collection, lowPassBandDescriptions (5), true);
    EXPECT_EQ (editor.getNumBands(), 3);

    for (int i = 0; i < editor.getNumBands(); ++i)
        EXPECT_EQ (editor.getBand (i)->curve->filters.size(), 1);

    // An index past the bands yields a binding without a parameter, which callers can test for
    // null.
    EXPECT_EQ (editor.getEnabledBinding (7).parameter, nullptr);
    EXPECT_NE (editor.getTypeBinding (1).parameter, nullptr);
}

TEST (MultipleFilterEditor, AClickOnTheSummedCurveSwitchesTheFreeBandOnThere)
{
    Fixture f;
    auto& scale = f.editor.getScale();
    const auto x = scale.frequencyToX (2000.0f);
    const auto y = f.editor.getTotalCurve()->getYForX (x);
    const auto curveDb = scale.yToDecibels (y);
    // A level well off 0 dB, so that the gain1 check below cannot pass on a plain 0.
    ASSERT_LT (curveDb, -3.0f) << "past the low-pass, the summed curve is down";

    MouseDriver mouse (f.editor);
    mouse.click ({ x, y });
    EXPECT_FLOAT_EQ (f.plain ("on1"), 1.0f);
    EXPECT_NEAR (f.plain ("freq1"), scale.xToFrequency (x), 1.0f);
    EXPECT_NEAR (f.plain ("gain1"), curveDb, 0.01f);
    EXPECT_NEAR (f.plain ("q1"), 1.0f, 1.0e-4f);
    EXPECT_FLOAT_EQ (f.plain ("type1"), 2.0f) << "the editor's new-band type";
    EXPECT_EQ (f.plain ("on2"), 0.0f) << "only the first free band";

    // With every band in use a click on the curve changes nothing.
    f.set ("on2", 1.0f);
    // The editor has to know that band 2 is taken, and the curve has to be redrawn, before its
    // height at x2 is read.
    f.settle();
    const auto x2 = scale.frequencyToX (200.0f);
    const auto frequencies = std::make_tuple (f.plain ("freq0"), f.plain ("freq1"), f.plain ("freq2"));
    mouse.click ({ x2, f.editor.getTotalCurve()->getYForX (x2) });
    EXPECT_EQ (std::make_tuple (f.plain ("freq0"), f.plain ("freq1"), f.plain ("freq2")), frequencies);

    // Away from the curve and the handles the editor lets clicks through.
    EXPECT_FALSE (f.editor.hitTest (juce::roundToInt (x2), 150));
    EXPECT_TRUE (f.editor.hitTest (juce::roundToInt (x2), juce::roundToInt (f.editor.getTotalCurve()->getYForX (x2)) + 8));
}

TEST (MultipleFilterEditor, DragsMoveFrequencyAndGainOrWithAModifierOnlyQ)
{
    Fixture f;
    auto* band = f.editor.getBand (0);
    const auto handle = f.editor.getHandlePosition (*band);
    ASSERT_EQ (f.editor.getBandAt (handle), band);

    // Shift: up by half the height raises the normalised q by a half, nothing else moves.
    const auto qBefore = band->q.toNormalised (f.plain ("q0"));
    MouseDriver mouse (f.editor);
    mouse.down (handle, juce::ModifierKeys::shiftModifier);
    mouse.drag (handle - juce::Point<float> (0.0f, 50.0f));
    // Two steps, so that the offset has to count from the press: 100 of 200 px is +0.5. Adding
    // each event's whole offset to the current q would give 0.25 + 0.5 instead.
    mouse.drag (handle - juce::Point<float> (0.0f, 100.0f));
    mouse.up (handle - juce::Point<float> (0.0f, 100.0f));
    EXPECT_NEAR (band->q.toNormalised (f.plain ("q0")), qBefore + 0.5f, 1.0e-3f);
    EXPECT_FLOAT_EQ (f.plain ("freq0"), 1000.0f);
    EXPECT_FLOAT_EQ (f.plain ("gain0"), 0.0f);

    // A whole height more clamps at the top.
    f.settle();
    const auto again = f.editor.getHandlePosition (*band);
    // Ctrl acts like shift here. q is already at 0.5 or more, so a full height, worth 1.0, has to
    // stop at the top.
    mouse.down (again, juce::ModifierKeys::ctrlModifier);
    mouse.drag (again - juce::Point<float> (0.0f, 200.0f));
    mouse.up (again - juce::Point<float> (0.0f, 200.0f));
    EXPECT_NEAR (band->q.toNormalised (f.plain ("q0")), 1.0f, 1.0e-4f);

    // Unmodified: frequency follows x, gain the height in dB.
    f.settle();
    const auto plainStart = f.editor.getHandlePosition (*band);
    auto& scale = f.editor.getScale();
    mouse.down (plainStart);
    mouse.drag (plainStart + juce::Point<float> (60.0f, -20.0f));
    mouse.up (plainStart + juce::Point<float> (60.0f, -20.0f));
    EXPECT_NEAR (f.plain ("freq0"), scale.xToFrequency (plainStart.x + 60.0f), 2.0f);
    // gain0 was still 0, so the drag alone sets it: 20 of 200 px is a tenth of the scale's span in
    // dB.
    EXPECT_NEAR (f.plain ("gain0"), 20.0f / 200.0f * (scale.maxDecibels - scale.minDecibels), 0.01f);
    EXPECT_FALSE (f.editor.calls.contains ("click 0")) << "a drag is no click";
}

TEST (MultipleFilterEditor, ClicksOnAHandleReachTheHooks)
{
    Fixture f;
    const auto handle = f.editor.getHandlePosition (*f.editor.getBand (0));
    MouseDriver mouse (f.editor);

    mouse.click (handle);
    mouse.click (handle, {}, 2);
    mouse.click (handle, juce::ModifierKeys::rightButtonModifier);
    // A press notes down before its click. The second click of a double-click reports double in
    // place of click, and the right button leads to the menu without a down.
    EXPECT_EQ (f.editor.calls.joinIntoString (", "), "down 0, click 0, down 0, double 0, menu 0");
}

TEST (MultipleFilterEditor, UnityGainTypesKeepTheirHandleUnderThePlusOneDecibelLine)
{
    Fixture f;
    f.set ("type0", 3.0f);
    auto& scale = f.editor.getScale();
    // The line for +1 dB, then 5 px further down. On a scale of -20..20 dB, for example, 200 - 200
    // * 21 / 40 = 95, so the handle would sit at 100, whatever the gain parameter says.
    const auto expectedY = scale.height - scale.height * (1.0f - scale.minDecibels) / (scale.maxDecibels - scale.minDecibels) + 5.0f;

    for (auto gain : { -12.0f, 0.0f, 12.0f })
    {
        f.set ("gain0", gain);
        f.settle();
        EXPECT_NEAR (f.editor.getHandlePosition (*f.editor.getBand (0)).y, expectedY, 1.0e-3f) << gain;
    }
}

TEST (MultipleFilterEditor, AWidthOfZeroGivesAnEmptyCurveAndBandsAt0Hz)
{
    CopyTestEffect effect (lowPassBandParameters());
    LowPassCollection collection (effect);
    // Not a HookedEditor, since that sets its own size of 600 by 200.
    MultipleFilterEditor editor (effect, collection, lowPassBandDescriptions(), true);
    editor.setSize (0, 100);
    editor.setSampleRate (48000.0);
    juce::Image image (juce::Image::ARGB, 1, 100, true);
    juce::Graphics g (image);
    editor.paintEntireComponent (g, true);

    EXPECT_TRUE (editor.getTotalCurve()->getStrokePath().isEmpty());
    // Called directly because a click cannot land on an editor without width. Position 0 stands
    // for 0 Hz there, which the parameter's range lifts to 20.
    auto* added = editor.addBandAt ({ 0.0f, 50.0f });
    ASSERT_NE (added, nullptr);
    EXPECT_FLOAT_EQ (added->frequency.value->load(), 20.0f) << "0 Hz, held at the range's start";
}

//==============================================================================
TEST (MultipleFilterEditorPainting, TheSummedCurvesFillFadesInNearTheCurve)
{
    // Comes before the fixture, so the fake clock is in place when the editor is built and still
    // there when it goes.
    ScopedFakeSuiteServices services;
    Fixture f;
    auto& scale = f.editor.getScale();
    const auto x = scale.frequencyToX (8000.0f);
    const auto y = f.editor.getTotalCurve()->getYForX (x);
    const auto zeroDb = scale.gainToY (1.0f);
    // Halfway between the curve and the 0 dB line; more than 10 px between them keep the pixel
    // about 5 px or more off either.
    const juce::Point<int> inFill (juce::roundToInt (x), juce::roundToInt ((y + zeroDb) / 2.0f));
    ASSERT_GT (y - zeroDb, 10.0f) << "room between the curve and the 0 dB line";

    const auto before = PixelProbe::ofComponent (f.editor).getPixel (inFill.x, inFill.y).getAlpha();
    MouseDriver mouse (f.editor);
    mouse.move ({ x, y + 4.0f });
    EXPECT_FLOAT_EQ (f.editor.getTotalHoverValue(), 0.0f) << "the fade starts from nothing";

    services.now += 165;
    // Hovering heads for 0.5, and 165 ms is half the fade, hence 0.25. Another 400 ms goes past
    // its end, where the value stays.
    EXPECT_NEAR (f.editor.getTotalHoverValue(), 0.25f, 0.01f);
    const auto halfway = PixelProbe::ofComponent (f.editor).getPixel (inFill.x, inFill.y).getAlpha();
    services.now += 400;
    EXPECT_NEAR (f.editor.getTotalHoverValue(), 0.5f, 1.0e-4f);
    const auto full = PixelProbe::ofComponent (f.editor).getPixel (inFill.x, inFill.y).getAlpha();

    EXPECT_LT (before, halfway);
    EXPECT_LT (halfway, full);

    // Far from the curve it fades out again.
    mouse.move ({ x, 2.0f });
    services.now += 400;
    EXPECT_NEAR (f.editor.getTotalHoverValue(), 0.0f, 1.0e-4f);
}

TEST (InteractionTimer, OneSharedTickerRunsWhileAFadeDoes)
{
    ScopedFakeSuiteServices services;
    InteractionTimer a, b;
    EXPECT_EQ (&a.getUpdateCaller(), &b.getUpdateCaller());

    // State 2 aims at 1, state 1 at 0.5. The value follows the clock when asked, so 165 ms later
    // it reads 0.5 without a call to tick.
    a.setState (2);
    EXPECT_TRUE (a.getUpdateCaller().isTicking());
    EXPECT_FLOAT_EQ (a.getValue(), 0.0f);
    services.now += 165;
    EXPECT_NEAR (a.getValue(), 0.5f, 0.01f);

    b.setState (1);
    EXPECT_EQ (a.getUpdateCaller().getNumAnimating(), 2);
    // b started 165 ms after a, so the jump has to be long enough for b: 340 ms for b, 505 for a.
    // The tick then finds both done, drops them and stops the ticker.
    services.now += 340;
    a.getUpdateCaller().tick();
    EXPECT_EQ (a.getUpdateCaller().getNumAnimating(), 0);
    EXPECT_FALSE (a.getUpdateCaller().isTicking());
    EXPECT_FLOAT_EQ (a.getValue(), 1.0f);
    EXPECT_FLOAT_EQ (b.getValue(), 0.5f);
}

} // namespace fervaline_test
