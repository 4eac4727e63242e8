/*
 * Sets the transfer graph and its meters in the middle third, with three controls on either side.
 * Each parameter gets a knob except the soft knee, which gets a two-state button. The graph
 * follows Ceiling and the knee through shared values, and only Ceiling is bound for dragging.
 */
#include "fervaline_LimiterAudioProcessorEditor.h"

#include <effects/editor/fervaline_ParamButton.h>
#include <effects/editor/fervaline_PluginLookAndFeelInstances.h>

namespace fervaline
{

LimiterAudioProcessorEditor::LimiterAudioProcessorEditor (LimiterAudioProcessor& p)
    : FervalineAudioProcessorEditor (p),
      processor (p),
      meters (*this, EffectMeterStrips::firstOf (p.inputMeters, juce::jlimit (1, 2, p.getMainBusNumInputChannels())),
              EffectMeterStrips::firstOf (p.outputMeters, juce::jlimit (1, 2, p.getMainBusNumOutputChannels())),
              p.limiter.dynamics.gainMeter, nullptr)
{
    using P = LimiterAudioProcessor;
    createTitlebar();

    for (int i = 0; i < P::numParameters; ++i)
    {
        if (i == P::softKneeIndex)
        {
            const auto& icon = PluginLookAndFeelInstances::getInstance()->getIconSet().getShape (12);
            // The 5 is the value the button stands for, the top of the parameter's 0 to 5 range.
            addParameterControl (i, new ParamButton (juce::translate ("Softknee"), icon, true, p, i, 5.0f, true), false, false);
        }
        else
        {
            addRotarySlider (i);
        }
    }

    auto& state = p.getParameterState();
    // The fixed 20 in the ratio's place matches the ratio LimiterEngine sets. The two empty
    // bindings keep the places of ratio and knee, which the graph cannot change here.
    graph = std::make_unique<CompressorGraph> (
        juce::Array<juce::Value> { juce::Value (juce::var (0)), p.getParameterAsValue (P::ceilingIndex), juce::Value (juce::var (20)),
                                   p.getParameterAsValue (P::softKneeIndex), juce::Value (juce::var (1)) },
        juce::Array<ParameterBinding> { ParameterBinding (state, "ceiling"), ParameterBinding(), ParameterBinding() });
    graph->setLevelSources (&p.limiter.dynamics.inputMeter, &p.limiter.dynamics.outputMeter);
    addAndMakeVisible (*graph);

    setSize (900, 206);
}

LimiterAudioProcessorEditor::~LimiterAudioProcessorEditor()
{
    // Drops the graph while the meters and parameters it refers to are still there.
    graph.reset();
}

void LimiterAudioProcessorEditor::resized()
{
    FervalineAudioProcessorEditor::resized();

    if (graph == nullptr)   // a layout asked for while the editor is still being built
        return;

    auto area = getContentArea();
    // Both strips are measured from the full width before anything is cut off: 900 pixels would
    // give 300 on each side and columns of 100.
    const auto strip = juce::roundToInt ((float) area.getWidth() * 0.3333f);
    auto left = area.removeFromLeft (strip);
    auto right = area.removeFromRight (strip);
    graph->setBounds (meters.layOutAroundGraph (area, EffectMeterStrips::InputMarks::beforeMeters, false));

    using P = LimiterAudioProcessor;
    const auto leftColumn = left.getWidth() / 3, rightColumn = right.getWidth() / 3;

    for (int i : { (int) P::gainIndex, (int) P::ceilingIndex, (int) P::releaseIndex })
        setBoundsForParameterControl (getParameterComponent (i), leftColumn, left);

    // Listed by hand because the order on screen differs from the parameter order: Output stands
    // last, at the far right.
    for (int i : { (int) P::softKneeIndex, (int) P::lookaheadIndex, (int) P::outputLevelIndex })
        setBoundsForParameterControl (getParameterComponent (i), rightColumn, right);
}

} // namespace fervaline
