/*
 * Opens the editors of five small effects on real processors and checks where their controls lie,
 * then changes parameters and checks that buttons, read-out and graph follow. A change reaches an
 * editor through the message queue, so pending messages are delivered before the state or the
 * picture of a control is looked at. Buttons are judged twice: countOn asks for their toggle
 * state, and countDrawnOn looks for the accent colour in a picture of the editor. The graph test
 * also relies on its curve being filled by painting and emptied by a change.
 */
#include "../../Source/ui/support/MouseDriver.h"
#include "support/fervaline_TestSupport.h"

#include <effects/editor/fervaline_CentredTextEditor.h>
#include <effects/editor/fervaline_ParamReadout.h>
#include <effects/editor/fervaline_PluginLookAndFeel.h>
#include <effects/framework/fervaline_ParameterBinding.h>
#include <effects/processors/fervaline_BitCrusherAudioProcessorEditor.h>
#include <effects/processors/fervaline_ChorusAudioProcessorEditor.h>
#include <effects/processors/fervaline_FlangerAudioProcessorEditor.h>
#include <effects/processors/fervaline_MonoStereoAudioProcessorEditor.h>
#include <effects/processors/fervaline_StereoMonoAudioProcessorEditor.h>

#include <gtest/gtest.h>

namespace fervaline_test
{

using namespace fervaline;

namespace
{
    using R = juce::Rectangle<int>;

    // The component is a plain pointer that the editor owns, and its bounds are relative to its
    // parent. The text only names the row in a failure.
    struct Expected { const char* what; juce::Component* component; R bounds; };

    void expectBounds (const std::vector<Expected>& table)
    {
        for (auto& e : table)
        {
            // A null component ends this helper, so the rest of the table goes unchecked, but the
            // calling test carries on.
            ASSERT_NE (e.component, nullptr) << e.what;
            EXPECT_EQ (e.component->getBounds(), e.bounds) << e.what;
        }
    }

    void setValue (FervalineAudioProcessor& p, const char* id, float v)
    {
        ParameterBinding (p.getParameterState(), id).setValue (v);
    }

    /** The buttons drawn on: the ones whose area in the editor's picture holds a good many
        pixels of the accent colour (partly transparent: as it shows over the background). */
    int countDrawnOn (juce::Component& editor, const juce::Array<juce::Button*>& buttons)
    {
        // The snapshot shows the buttons as they are at that moment, so the parameter's change has
        // to reach them first.
        deliverPendingMessages();
        const auto picture = editor.createComponentSnapshot (editor.getLocalBounds());
        const auto background = editor.findColour (PluginLookAndFeel::backgroundBottomColourId);
        // Works out the colour the accent has once drawn. With an alpha of 0.5 it lies half way
        // between the background and the opaque accent; the alpha is set to 1 first so that it is
        // not applied twice.
        const auto accent = background.interpolatedWith (editor.findColour (PluginLookAndFeel::accentColourId).withAlpha (1.0f),
                                                         editor.findColour (PluginLookAndFeel::accentColourId).getFloatAlpha());
        int on = 0;

        for (auto* b : buttons)
        {
            int accentPixels = 0;

            // The button's bounds are used directly as pixel positions. That holds while the
            // buttons are direct children of the editor and the snapshot is taken at scale 1.
            for (int y = b->getY(); y < b->getBottom(); ++y)
                for (int x = b->getX(); x < b->getRight(); ++x)
                {
                    const auto c = picture.getPixelAt (x, y);
                    // The sum of the three channel differences is what is compared with 60, since
                    // + binds tighter than < and < tighter than ?:. Differences of 20, 15 and 10
                    // add up to 45 and count; 30, 20 and 10 make 60 and do not.
                    accentPixels += std::abs (c.getRed() - accent.getRed()) + std::abs (c.getGreen() - accent.getGreen())
                                      + std::abs (c.getBlue() - accent.getBlue()) < 60 ? 1 : 0;
                }

            // A 46 by 46 button has 2116 pixels, so a threshold of 20 ignores a few blended edge
            // pixels that happen to come near the accent.
            on += accentPixels > 20 ? 1 : 0;
        }

        return on;
    }

    /** How many of the buttons show on, once the parameter's change has reached them. */
    int countOn (const juce::Array<juce::Button*>& buttons)
    {
        deliverPendingMessages();
        int on = 0;

        for (auto* b : buttons)
            on += b->getToggleState() ? 1 : 0;

        return on;
    }
}

struct SmallEffectEditors  : public ScratchAppDataTest {};

//==============================================================================
TEST_F (SmallEffectEditors, StereoMonoLaysOutItsKnobButtonsAndMeters)
{
    StereoMonoAudioProcessor p;
    // Declared after the processor so that it is destroyed first, while the processor it was
    // opened on still exists.
    StereoMonoAudioProcessorEditor e (p);
    ASSERT_EQ (e.getBounds(), R (0, 0, 600, 206));
    auto* knob = e.getParameterComponent (1);

    // Label, knob and read-out share the middle x = 157 (107 + 50 and 122 + 35) and stack without
    // a gap: the label ends at 66 + 20 = 86, where the knob starts, and the knob ends at 86 + 70 =
    // 156, where the read-out starts.
    expectBounds ({ { "gain knob", knob, { 122, 86, 70, 70 } },
                    { "gain label", e.getLabelForControl (knob), { 107, 66, 100, 20 } },
                    { "gain read-out", e.getReadoutForControl (knob), { 107, 156, 100, 20 } },
                    { "L", e.modeButtons[0], { 234, 98, 46, 46 } },
                    { "L+R", e.modeButtons[1], { 334, 98, 46, 46 } },
                    { "R", e.modeButtons[2], { 434, 98, 46, 46 } },
                    { "input meter 1", e.meters.inputMeters[0], { 22, 46, 10, 150 } },
                    { "input meter 2", e.meters.inputMeters[1], { 36, 46, 10, 150 } },
                    { "input marks", e.meters.getInputMarks(), { 48, 36, 25, 170 } },
                    { "output meter", e.meters.outputMeters[0], { 568, 46, 10, 150 } },
                    { "output marks", e.meters.getOutputMarks(), { 541, 36, 25, 170 } } });
    EXPECT_EQ (e.meters.outputMeters.size(), 1);

    // Exactly one mode shows on: the one whose value Mode holds.
    const std::pair<float, int> modes[] = { { 2.0f, 2 }, { 1.0f, 0 }, { 0.0f, 1 } };

    // The mode's value is not the button's index: 1 is L at button 0, 0 is L+R at button 1, and 2
    // is R at button 2. Indexing the buttons by mode would therefore check the wrong one.
    for (auto [mode, button] : modes)
    {
        setValue (p, "mode", mode);
        EXPECT_EQ (countOn (e.modeButtons), 1) << mode;
        EXPECT_TRUE (e.modeButtons[button]->getToggleState()) << mode;
        EXPECT_EQ (countDrawnOn (e, e.modeButtons), 1) << mode;
    }
}

TEST_F (SmallEffectEditors, MonoStereoLaysOutItsKnobAndReadsMinusInfAsSilence)
{
    MonoStereoAudioProcessor p;
    MonoStereoAudioProcessorEditor e (p);
    ASSERT_EQ (e.getBounds(), R (0, 0, 600, 206));
    auto* knob = e.getParameterComponent (0);

    expectBounds ({ { "gain knob", knob, { 258, 86, 70, 70 } },
                    { "gain read-out", e.getReadoutForControl (knob), { 243, 156, 100, 20 } },
                    { "input meter", e.meters.inputMeters[0], { 22, 46, 10, 150 } },
                    { "output meter 1", e.meters.outputMeters[0], { 554, 46, 10, 150 } },
                    { "output meter 2", e.meters.outputMeters[1], { 568, 46, 10, 150 } },
                    { "input marks (right)", e.meters.getInputMarks(), { 527, 36, 25, 170 } },
                    { "output marks (left)", e.meters.getOutputMarks(), { 34, 36, 25, 170 } } });

    auto* readout = dynamic_cast<ParamReadout*> (e.getReadoutForControl (knob));
    ASSERT_NE (readout, nullptr);
    // The point lies in the middle of the 100 by 20 read-out. The second click carries a click
    // count of 2, which makes the pair a double click and opens the value editor.
    MouseDriver mouse (*readout);
    mouse.click ({ 50.0f, 10.0f });
    mouse.click ({ 50.0f, 10.0f }, {}, 2);
    auto* typing = readout->getValueEditor();
    ASSERT_NE (typing, nullptr);
    // The editor opens on the current value; selecting it makes the typed text replace it rather
    // than join it.
    typing->selectAll();
    typing->insertTextAtCaret ("-inf");
    typing->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // The typed value is read only after the queue has run. From here on the text editor is not
    // used again, as return ends the typing.
    ASSERT_TRUE (deliverPendingMessages());

    // Typed minus infinity is stored as -100 dB, the gain's floor, and that floor is then shown as
    // -INF.
    EXPECT_EQ (p.getParameterState().getRawParameterValue ("gain")->load(), -100.0f);
    EXPECT_EQ (readout->getValueText(), "-INF dB");
}

//==============================================================================
TEST_F (SmallEffectEditors, CrusherLaysOutItsThirds)
{
    BitCrusherAudioProcessor p;
    BitCrusherAudioProcessorEditor e (p);
    // In an editor 1000 px wide the graph sits in the middle: it starts at 388 and is 224 wide, so
    // its centre is 388 + 112 = 500.
    ASSERT_EQ (e.getBounds(), R (0, 0, 1000, 206));
    auto* clip = e.getParameterComponent (3);

    // Columns of (middle width) / 3 = 111: at this width also a third of the left third.
    expectBounds ({ { "drive", e.getParameterComponent (0), { 20, 86, 70, 70 } },
                    { "resolution", e.getParameterComponent (1), { 131, 86, 70, 70 } },
                    { "downsampling", e.getParameterComponent (2), { 242, 86, 70, 70 } },
                    { "clip slider", clip, { 675, 81, 317, 37 } },
                    { "clip label", e.getLabelForControl (clip), { 680, 56, 153, 20 } },
                    { "clip read-out", e.getReadoutForControl (clip), { 833, 56, 153, 20 } },
                    { "Clip", e.clipModeButtons[0], { 702, 140, 46, 46 } },
                    { "Fold", e.clipModeButtons[1], { 809, 140, 46, 46 } },
                    { "Wrap", e.clipModeButtons[2], { 916, 140, 46, 46 } },
                    { "input meter 1", e.meters.inputMeters[0], { 335, 46, 10, 150 } },
                    { "output meter 2", e.meters.outputMeters[1], { 655, 46, 10, 150 } },
                    { "graph", &e.graph, { 388, 46, 224, 150 } } });

    // Bounds alone would not tell a bar from a knob, so the style is checked as well. The cast
    // gives null if the control is no longer a slider.
    EXPECT_EQ (dynamic_cast<juce::Slider*> (clip)->getSliderStyle(), juce::Slider::LinearHorizontal);

    for (float mode : { 0.0f, 2.0f, 1.0f })
    {
        // Here the mode's value is the button's index, unlike in the Stereo Mono editor.
        setValue (p, "clipMode", mode);
        EXPECT_EQ (countOn (e.clipModeButtons), 1) << mode;
        EXPECT_EQ (countDrawnOn (e, e.clipModeButtons), 1) << mode;
        EXPECT_TRUE (e.clipModeButtons[(int) mode]->getToggleState()) << mode;
    }
}

TEST_F (SmallEffectEditors, CrusherGraphRedrawsLaterInStepsOfTheDownsampling)
{
    BitCrusherAudioProcessor p;
    // Set before the editor opens, so that its first curve already uses them. No drive, the finest
    // resolution and a clip level of 0 dB leave a smooth curve, in which repeated values come from
    // the downsampling.
    setValue (p, "drive", 0.0f);
    setValue (p, "resolution", 24.0f);
    setValue (p, "clip", 0.0f);
    BitCrusherAudioProcessorEditor e (p);
    auto& graph = e.graph;

    // Compares each column with the one before it. The first count is of columns inside a step of
    // d that repeat their neighbour, the second of step starts that differ from it. With d = 1
    // every column is a step start, so all of them fall into the second count.
    auto stepsOf = [&graph] (int d)
    {
        // Fetched anew on every call, because a redraw may replace the curve's buffer. The curve
        // must have been painted before, or there is nothing to count.
        const auto* y = graph.getCurve().getReadPointer (0);
        int flatWithin = 0, movedAtStart = 0;

        for (int x = 1; x < graph.getCurve().getNumSamples(); ++x)
        {
            if (x % d != 0)
                flatWithin += y[x] == y[x - 1] ? 1 : 0;
            else
                movedAtStart += y[x] != y[x - 1] ? 1 : 0;
        }

        return std::make_pair (flatWithin, movedAtStart);
    };

    (void) graph.createComponentSnapshot (graph.getLocalBounds());
    // Taking the snapshot paints the graph, and painting fills the curve with one sample for each
    // pixel column.
    ASSERT_EQ (graph.getCurve().getNumSamples(), graph.getWidth());
    EXPECT_GE (stepsOf (1).second, graph.getWidth() - 1 - 2);   // at most the turning points repeat

    setValue (p, "downsample", 7.0f);
    // Setting the parameter leaves the old curve in place; the delivered message then empties it,
    // and the next paint fills it again. The three sizes checked around here follow that order.
    EXPECT_EQ (graph.getCurve().getNumSamples(), graph.getWidth()) << "redrawn at once, not later";
    ASSERT_TRUE (deliverPendingMessages());
    EXPECT_EQ (graph.getCurve().getNumSamples(), 0) << "the change did not reach the graph";

    (void) graph.createComponentSnapshot (graph.getLocalBounds());
    const int w = graph.getWidth();
    const auto [flat, moved] = stepsOf (7);
    // At a width of 224 there are 223 comparisons, of which 223 / 7 = 31 are step starts, so 192
    // columns must repeat. Of the 31 starts, two may fail to move, where the curve turns and
    // neighbouring steps can be equal.
    EXPECT_EQ (flat, (w - 1) - (w - 1) / 7);   // every column inside a step repeats the last
    EXPECT_GE (moved, (w - 1) / 7 - 2);
}

//==============================================================================
TEST_F (SmallEffectEditors, ChorusAndFlangerLayOutTheirColumns)
{
    ChorusAudioProcessor chorus;
    ChorusAudioProcessorEditor c (chorus);
    ASSERT_EQ (c.getBounds(), R (0, 0, 650, 206));

    // The knobs stand 104 px apart: 80, 184, 288, 392. The marks of the input meters are on the
    // right and those of the output meters on the left, each away from its own meters.
    expectBounds ({ { "delay", c.getParameterComponent (0), { 80, 86, 70, 70 } },
                    { "depth", c.getParameterComponent (1), { 184, 86, 70, 70 } },
                    { "rate", c.getParameterComponent (2), { 288, 86, 70, 70 } },
                    { "mix", c.getParameterComponent (3), { 392, 86, 70, 70 } },
                    { "Sine", c.shapeButtons[0], { 498, 55, 70, 46 } },
                    { "Triangle", c.shapeButtons[1], { 498, 140, 70, 46 } },
                    { "input meter 1", c.meters.inputMeters[0], { 7, 46, 10, 150 } },
                    { "output meter 2", c.meters.outputMeters[1], { 633, 46, 10, 150 } },
                    { "input marks", c.meters.getInputMarks(), { 592, 36, 25, 170 } },
                    { "output marks", c.meters.getOutputMarks(), { 33, 36, 25, 170 } } });

    for (float shape : { 1.0f, 0.0f })
    {
        // The value is the button's index: 0 is Sine and 1 is Triangle.
        setValue (chorus, "shape", shape);
        EXPECT_EQ (countOn (c.shapeButtons), 1) << shape;
        EXPECT_EQ (countDrawnOn (c, c.shapeButtons), 1) << shape;
        EXPECT_TRUE (c.shapeButtons[(int) shape]->getToggleState()) << shape;
    }

    FlangerAudioProcessor flanger;
    FlangerAudioProcessorEditor f (flanger);
    // Knob positions follow from a column of 85 px and the two gaps of 30: 71 + 85 + 30 = 186 for
    // Delay, then 271 and 356, then 356 + 85 + 30 = 471 for Mix and 556 for Feedback.
    ASSERT_EQ (f.getBounds(), R (0, 0, 700, 206));

    // Columns of (574 - 60) / 6 = 85, a 30 px gap before Delay and before Mix.
    expectBounds ({ { "gain", f.getParameterComponent (0), { 71, 87, 68, 68 } },
                    { "delay", f.getParameterComponent (1), { 186, 87, 68, 68 } },
                    { "depth", f.getParameterComponent (2), { 271, 87, 68, 68 } },
                    { "rate", f.getParameterComponent (3), { 356, 87, 68, 68 } },
                    { "mix", f.getParameterComponent (4), { 471, 87, 68, 68 } },
                    { "feedback", f.getParameterComponent (5), { 556, 87, 68, 68 } },
                    { "output meter 2", f.meters.outputMeters[1], { 683, 46, 10, 150 } } });
}

} // namespace fervaline_test
