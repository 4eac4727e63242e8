/*
 * Lays out the Crusher's controls and draws what its settings do to a sine. A parameter change
 * marks the curve as stale and asks for a repaint; the curve is then recomputed inside paint, so a
 * burst of changes costs one rendering. An empty curve buffer serves as the stale mark. The graph
 * runs the processor's own signal path on a separate engine, which leaves the audio engine's state
 * alone. Controls are made in the constructor and positioned in resized, which finds them by
 * parameter index.
 */
#include "fervaline_BitCrusherAudioProcessorEditor.h"

#include <effects/editor/fervaline_ParamButton.h>
#include <effects/editor/fervaline_ParamReadout.h>
#include <effects/editor/fervaline_PluginLookAndFeel.h>
#include <effects/editor/fervaline_PluginLookAndFeelInstances.h>

namespace fervaline
{

namespace
{
    juce::Path iconShape (int index)
    {
        auto* instances = PluginLookAndFeelInstances::getInstance();
        // Without the shared instance the buttons get an empty path and are still created.
        return instances != nullptr ? instances->getIconSet().getShape (index) : juce::Path();
    }
}

//==============================================================================
BitCrusherAudioProcessorEditor::BitCrusherGraph::BitCrusherGraph (BitCrusherAudioProcessor& p)
    : processor (p)
{
    for (int i = 0; i < 5; ++i)
    {
        // Each Value shares its source with the parameter, so the listener also hears changes made
        // by the host or a program. Index i is the processor's parameter index.
        values[i].referTo (p.getParameterAsValue (i));
        values[i].addListener (this);
    }
}

BitCrusherAudioProcessorEditor::BitCrusherGraph::~BitCrusherGraph()
{
    // An AsyncUpdater must not be destroyed with an update pending, as the message would reach a
    // dead object.
    cancelPendingUpdate();

    for (auto& v : values)
        v.removeListener (this);
}

// Merely posts a message: choosing a program can change all five values, and the triggers merge
// into one redraw.
void BitCrusherAudioProcessorEditor::BitCrusherGraph::valueChanged (juce::Value&)    { triggerAsyncUpdate(); }

void BitCrusherAudioProcessorEditor::BitCrusherGraph::handleAsyncUpdate()
{
    invalidateCurve();
    repaint();
}

void BitCrusherAudioProcessorEditor::BitCrusherGraph::resized()
{
    // The curve holds one value per pixel column, so a new width makes the old one useless.
    invalidateCurve();
    repaint();
}

void BitCrusherAudioProcessorEditor::BitCrusherGraph::invalidateCurve()
{
    // Zero samples is the mark that paint tests for; the one channel is kept.
    curve.setSize (1, 0);
}

void BitCrusherAudioProcessorEditor::BitCrusherGraph::renderCurve()
{
    const int width = getWidth();
    // At width 0 the buffer stays empty, which paint takes as nothing to draw.
    curve.setSize (1, juce::jmax (0, width));

    if (width <= 0)
        return;

    auto* y = curve.getWritePointer (0);

    // The phase runs from -2 pi up to just below 0, one full period starting at 0 and rising. At
    // width 200, column 50 has phase -1.5 pi and the value 1.
    for (int i = 0; i < width; ++i)
        y[i] = (float) std::sin (juce::MathConstants<double>::twoPi * ((double) i / width - 1.0));

    // A fresh engine for each rendering starts with an empty hold and empty sums, so the same
    // settings and width give the same curve.
    BitCrusherEngine engine;
    processor.updateCrusherParameters (engine);
    engine.prepareCrusher (44100.0);
    engine.processCrusher (curve.getArrayOfWritePointers(), 1, width);
}

void BitCrusherAudioProcessorEditor::BitCrusherGraph::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    // 3 px are kept free above and below, so that the 3 px stroke is not cut off at full scale.
    const float span = (float) (h - 6);

    g.setColour (findColour (PluginLookAndFeel::lineColourId));
    g.fillRect (0, (int) (3.0f + span * 0.5f), w, 1);
    g.setColour (findColour (PluginLookAndFeel::faintLineColourId));
    // A quarter and three quarters of the span are the levels +0.5 and -0.5; the line above marks
    // 0.
    g.fillRect (0, (int) (3.0f + span * 0.25f), w, 1);
    g.fillRect (0, (int) (3.0f + span * 0.75f), w, 1);

    if (curve.getNumSamples() == 0)
        renderCurve();

    // Still empty after rendering means there is no width, and y[0] below would read outside the
    // buffer.
    if (curve.getNumSamples() == 0)
        return;

    const auto* y = curve.getReadPointer (0);
    // Maps +1 to the top and -1 to the bottom: at height 106 the span is 100, so 1, 0 and -1 fall
    // on rows 3, 53 and 103.
    auto rowOf = [span] (float v) { return 3.0f + (1.0f - v) * 0.5f * span; };
    juce::Path path;
    path.startNewSubPath (0.0f, rowOf (y[0]));

    for (int x = 1; x < curve.getNumSamples(); ++x)
        path.lineTo ((float) x, rowOf (y[x]));

    g.setColour (findColour (PluginLookAndFeel::accentColourId));
    g.strokePath (path, juce::PathStrokeType (3.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

//==============================================================================
BitCrusherAudioProcessorEditor::BitCrusherAudioProcessorEditor (BitCrusherAudioProcessor& p)
    : FervalineAudioProcessorEditor (p),
      meters (*this, EffectMeterStrips::firstOf ({ &p.inputLeft, &p.inputRight }, p.getMainBusNumInputChannels()),
              EffectMeterStrips::firstOf ({ &p.outputLeft, &p.outputRight }, p.getMainBusNumOutputChannels())),
      graph (p)
{
    createTitlebar();

    // Parameters 0 to 2 are Drive, Resolution and Downsampling.
    for (int k = 0; k < 3; ++k)
        addRotarySlider (k);

    // The clip level: the knob's steps with a horizontal slider, its name left and value right.
    auto clip = p.createAttachedSlider (3);

    if (auto* slider = clip.first.get())
    {
        slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 60, 18);
        // The style is set and the pointer kept before the pair is moved into the editor on the
        // next line. The text box is off because the read-out shows the value.
        slider->setSliderStyle (juce::Slider::LinearHorizontal);
        addSliderControl (3, std::move (clip));

        if (auto* label = dynamic_cast<juce::Label*> (getLabelForControl (slider)))
            label->setJustificationType (juce::Justification::centredLeft);

        registerParameterComponent (new ParamReadout (p, 3, juce::Justification::centredRight), slider);
    }

    struct Mode { const char* text; int icon; float onValue; };
    // The values must match BitCrusherEngine::ClipMode, since the button writes its value to
    // parameter 4 and the engine rounds that to a mode. The order here is also the order on
    // screen.
    const Mode modes[] = { { "Clip", 8, 0.0f }, { "Fold", 9, 1.0f }, { "Wrap", 10, 2.0f } };

    for (auto& m : modes)
    {
        auto* button = new ParamButton (juce::translate (m.text), iconShape (m.icon), true, p, 4, m.onValue, false);
        addParameterControl (4, button, false, false);
        clipModeButtons.add (button);
    }

    addAndMakeVisible (graph);
    // Must stay last: setSize calls resized at once, and that places the knobs, buttons, meters
    // and graph made above.
    setSize (1000, 206);
}

BitCrusherAudioProcessorEditor::~BitCrusherAudioProcessorEditor() = default;

void BitCrusherAudioProcessorEditor::resized()
{
    FervalineAudioProcessorEditor::resized();
    auto middle = getContentArea();
    // The outer parts are each a rounded third and the middle keeps the rest: 990 px gives 330
    // three times.
    const int third = juce::roundToInt ((float) middle.getWidth() * 0.3333f);
    auto left = middle.removeFromLeft (third);
    auto right = middle.removeFromRight (third);

    // The knobs' columns follow the middle's width, which at the editor's fixed width is also a
    // third of the left third.
    const int column = middle.getWidth() / 3;

    // Each step cuts its strip from the edge of what the step before left, so changing the order
    // moves the strips. The knob column was measured first because middle shrinks from here on.
    meters.placeOutputMetersFromRight (middle);
    EffectMeterStrips::place (meters.getInputMarks(), middle.removeFromRight (25));
    meters.placeInputMetersFromLeft (middle);
    EffectMeterStrips::place (meters.getOutputMarks(), middle.removeFromLeft (25));
    graph.setBounds (middle.reduced (2, 10));

    for (int k = 0; k < 3; ++k)
        setBoundsForParameterControl (getParameterComponent (k), column, left);

    right = right.reduced (5, 0);
    auto top = right.removeFromTop (right.getHeight() / 2);
    // The slider takes the lower half of the upper half, leaving room for its texts. For a 160 px
    // high area it lies at 43 to 77, with the texts at 18 to 38.
    const auto sliderBounds = top.withTrimmedTop (top.getHeight() / 2).reduced (3);

    // There is no such component when the constructor got no slider for the clip level.
    if (auto* slider = getParameterComponent (3))
    {
        slider->setBounds (sliderBounds);
        const int x = sliderBounds.getX(), y = sliderBounds.getY(), w = sliderBounds.getWidth();

        if (auto* label = getLabelForControl (slider))
            label->setBounds (x + 5, y - 25, w / 2 - 5, 20);

        // Name and read-out split the slider's width in the middle, each 5 px in from its outer
        // end.
        if (auto* readout = getReadoutForControl (slider))
            readout->setBounds (x + w / 2, y - 25, w / 2 - 5, 20);
    }

    // What remains of right is its lower half, shared by the three mode buttons; each sits as a 46
    // px square in the centre of its column.
    const int buttonColumn = right.getWidth() / 3;

    for (auto* b : clipModeButtons)
        b->setBounds (right.removeFromLeft (buttonColumn).withSizeKeepingCentre (46, 46));
}

juce::AudioProcessorEditor* BitCrusherAudioProcessor::createEditor()
{
    // Defined here so that the processor's own source needs no editor header. The caller takes
    // ownership, as JUCE's createEditor requires.
    return new BitCrusherAudioProcessorEditor (*this);
}

} // namespace fervaline
