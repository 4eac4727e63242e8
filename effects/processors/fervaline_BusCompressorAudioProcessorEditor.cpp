/*
 * Builds and lays out the bus compressor's window: a knob for each parameter, meters fed by the
 * processor's level measurers, and a transfer graph tied to threshold and ratio. The graph and
 * meters point into the processor, which must therefore outlive the editor.
 */
#include "fervaline_BusCompressorAudioProcessorEditor.h"

namespace fervaline
{

BusCompressorAudioProcessorEditor::BusCompressorAudioProcessorEditor (BusCompressorAudioProcessor& p)
    : FervalineAudioProcessorEditor (p),
      processor (p),
      meters (*this, EffectMeterStrips::firstOf (p.inputMeters, juce::jlimit (1, 2, p.getMainBusNumInputChannels())),
              EffectMeterStrips::firstOf (p.outputMeters, juce::jlimit (1, 2, p.getMainBusNumOutputChannels())),
              p.dynamics.gainMeter, nullptr)
{
    createTitlebar();

    for (int i = 0; i < BusCompressorAudioProcessor::numParameters; ++i)
        addRotarySlider (i);

    auto& state = p.getParameterState();
    // Threshold and ratio are the two live values here. The other three slots get standalone
    // values fixed at 0, and the last binding stays empty, so nothing done through them reaches a
    // parameter.
    graph = std::make_unique<CompressorGraph> (
        juce::Array<juce::Value> { juce::Value (juce::var (0)), p.getParameterAsValue (BusCompressorAudioProcessor::thresholdIndex),
                                   p.getParameterAsValue (BusCompressorAudioProcessor::ratioIndex), juce::Value (juce::var (0)), juce::Value (juce::var (0)) },
        juce::Array<ParameterBinding> { ParameterBinding (state, "threshold"), ParameterBinding (state, "ratio"), ParameterBinding() });
    graph->setLevelSources (&p.dynamics.inputMeter, &p.dynamics.outputMeter);
    addAndMakeVisible (*graph);

    // setSize calls resized, so it comes last, when the knobs and the graph exist to be placed.
    setSize (1000, 206);
}

BusCompressorAudioProcessorEditor::~BusCompressorAudioProcessorEditor()
{
    graph.reset();
}

void BusCompressorAudioProcessorEditor::resized()
{
    FervalineAudioProcessorEditor::resized();

    if (graph == nullptr)   // a layout asked for while the editor is still being built
        return;

    auto area = getContentArea();
    const auto w = getWidth();
    // Both shares are taken from the full window width, not from what remains: at 1000 px the
    // knobs get 400 and the make-up column 200, which makes each of the four knob columns 100 px
    // wide.
    auto left = area.removeFromLeft (juce::roundToInt (0.4 * w));
    auto right = area.removeFromRight (juce::roundToInt (0.2 * w));
    graph->setBounds (meters.layOutAroundGraph (area, EffectMeterStrips::InputMarks::beforeMeters, false));

    const auto column = left.getWidth() / 4;

    // This relies on threshold, ratio, attack and release having consecutive indices; make-up gain
    // is placed apart, on the right.
    for (int i = BusCompressorAudioProcessor::thresholdIndex; i <= BusCompressorAudioProcessor::releaseIndex; ++i)
        setBoundsForParameterControl (getParameterComponent (i), column, left);

    setBoundsForParameterControl (getParameterComponent (BusCompressorAudioProcessor::makeupGainIndex), right.getWidth(), right);
}

} // namespace fervaline
