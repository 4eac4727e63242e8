/*
 * Places five knobs on the left, two on the right, and the transfer graph with its meters between
 * them. The graph follows the parameters through shared values, changes them through its bindings,
 * and reads its levels from the engine's own meters.
 */
#include "fervaline_GateExpanderAudioProcessorEditor.h"

namespace fervaline
{

GateExpanderAudioProcessorEditor::GateExpanderAudioProcessorEditor (GateExpanderAudioProcessor& p)
    : FervalineAudioProcessorEditor (p),
      processor (p),
      meters (*this, EffectMeterStrips::firstOf (p.inputMeters, juce::jlimit (1, 2, p.getMainBusNumInputChannels())),
              EffectMeterStrips::firstOf (p.outputMeters, juce::jlimit (1, 2, p.getMainBusNumOutputChannels())),
              p.dynamics.gainMeter, nullptr)
{
    createTitlebar();

    for (int i = 0; i < GateExpanderAudioProcessor::numParameters; ++i)
        addRotarySlider (i);

    using P = GateExpanderAudioProcessor;
    auto& state = p.getParameterState();
    // The first and last values are constants, as no parameter of this effect drives them; the
    // three between follow Threshold, Ratio and Soft Knee, in the same order as the bindings.
    graph = std::make_unique<CompressorGraph> (
        juce::Array<juce::Value> { juce::Value (juce::var (1)), p.getParameterAsValue (P::thresholdIndex), p.getParameterAsValue (P::ratioIndex),
                                   p.getParameterAsValue (P::kneeIndex), juce::Value (juce::var (0)) },
        juce::Array<ParameterBinding> { ParameterBinding (state, "threshold"), ParameterBinding (state, "ratio"),
                                        ParameterBinding (state, "knee") });
    graph->setLevelSources (&p.dynamics.inputMeter, &p.dynamics.outputMeter);
    addAndMakeVisible (*graph);

    // This comes last because it triggers the layout, and resized does nothing while the graph is
    // null.
    setSize (1000, 206);
}

GateExpanderAudioProcessorEditor::~GateExpanderAudioProcessorEditor()
{
    // The graph refers to the processor's meters and parameters, so it goes first, while the rest
    // of the editor is still whole.
    graph.reset();
}

void GateExpanderAudioProcessorEditor::resized()
{
    FervalineAudioProcessorEditor::resized();

    if (graph == nullptr)   // a layout asked for while the editor is still being built
        return;

    auto area = getContentArea();
    const auto w = getWidth();
    auto left = area.removeFromLeft (juce::roundToInt (0.4 * w));
    auto right = area.removeFromRight (juce::roundToInt (0.2 * w));
    graph->setBounds (meters.layOutAroundGraph (area, EffectMeterStrips::InputMarks::beforeMeters, false));

    using P = GateExpanderAudioProcessor;
    // Taken before the loop, since each placed knob uses up part of the rectangle. At a width of
    // 1000 the left part is 400, so five columns of 80; the right part is 200, so two of 100.
    const auto leftColumn = left.getWidth() / 5;

    for (int i = P::thresholdIndex; i <= P::releaseIndex; ++i)
        setBoundsForParameterControl (getParameterComponent (i), leftColumn, left);

    const auto rightColumn = right.getWidth() / 2;
    setBoundsForParameterControl (getParameterComponent (P::kneeIndex), rightColumn, right);
    setBoundsForParameterControl (getParameterComponent (P::lookaheadIndex), rightColumn, right);
}

} // namespace fervaline
