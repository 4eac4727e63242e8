/*
 * Connects a processor's parameters and level measurers to on-screen controls and divides the
 * window between them. The constructor calls setSize last, so the layout that it triggers finds
 * the controls, meters and graph in place. From then on resized gives the left half to the
 * parameter controls and the right half to the meters and the graph, and a change of the sidechain
 * value leads back into it.
 */
#include "fervaline_DuckerAudioProcessorEditor.h"

#include <effects/editor/fervaline_ParamButton.h>
#include <effects/editor/fervaline_PluginLookAndFeelInstances.h>

namespace fervaline
{

// The channel counts are held to 1 or 2, so a bus that reports no channels still gets one meter
// and the two-element meter arrays are never overrun.
DuckerAudioProcessorEditor::DuckerAudioProcessorEditor (DuckerAudioProcessor& p)
    : FervalineAudioProcessorEditor (p),
      processor (p),
      meters (*this, EffectMeterStrips::firstOf (p.inputMeters, juce::jlimit (1, 2, p.getMainBusNumInputChannels())),
              EffectMeterStrips::firstOf (p.outputMeters, juce::jlimit (1, 2, p.getMainBusNumOutputChannels())),
              p.dynamics.gainMeter, &p.sidechainMeter)
{
    using P = DuckerAudioProcessor;
    createTitlebar();

    const auto& icon = PluginLookAndFeelInstances::getInstance()->getIconSet().getShape (11);
    addParameterControl (P::sidechainIndex, new ParamButton (juce::translate ("Sidechain"), icon, false, p, P::sidechainIndex, 1.0f, true),
                         false, false);
    addRotarySlider (P::thresholdIndex);
    addRotarySlider (P::ratioIndex);

    auto& state = p.getParameterState();
    // The graph takes five values, of which the Ducker supplies the second and third; the others
    // are constant zeros tied to no parameter.
    graph = std::make_unique<CompressorGraph> (
        juce::Array<juce::Value> { juce::Value (juce::var (0)), p.getParameterAsValue (P::thresholdIndex), p.getParameterAsValue (P::ratioIndex),
                                   juce::Value (juce::var (0)), juce::Value (juce::var (0)) },
        juce::Array<ParameterBinding> { ParameterBinding (state, "threshold"), ParameterBinding (state, "ratio"), ParameterBinding() });
    graph->setLevelSources (&p.dynamics.inputMeter, &p.dynamics.outputMeter);
    addAndMakeVisible (*graph);

    // Sharing the parameter's own value source lets a toggle made elsewhere reach valueChanged
    // too.
    sidechainValue.referTo (p.getParameterAsValue (P::sidechainIndex));
    sidechainValue.addListener (this);

    setSize (666, 206);
}

DuckerAudioProcessorEditor::~DuckerAudioProcessorEditor()
{
    // The listener goes first, so no late change can start a layout while the editor is being
    // taken apart.
    sidechainValue.removeListener (this);
    graph.reset();
}

void DuckerAudioProcessorEditor::valueChanged (juce::Value&)
{
    resized();
}

void DuckerAudioProcessorEditor::resized()
{
    FervalineAudioProcessorEditor::resized();

    if (graph == nullptr)   // a layout asked for while the editor is still being built
        return;

    auto area = getContentArea();
    auto left = area.removeFromLeft (juce::roundToInt (0.5 * getWidth()));
    graph->setBounds (meters.layOutAroundGraph (area, EffectMeterStrips::InputMarks::afterMeters, (float) sidechainValue.getValue() > 0.5f));

    // One column for each of the three parameters: a window 666 wide leaves 333 on the left, hence
    // 111 per column.
    const auto column = left.getWidth() / 3;

    for (int i = 0; i < DuckerAudioProcessor::numParameters; ++i)
        layoutComponent (getParameterComponent (i), column, left);
}

} // namespace fervaline
