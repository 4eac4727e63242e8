/*
 * Places the meters and the output waveform of a delay editor and joins the waveform to the
 * processor's output callback. addWaveform() must run before startWaveform() and before the
 * layout, since both use the display without checking for it.
 */
#include "fervaline_DelayEffectEditor.h"
#include "fervaline_DelayEditorSupport.h"

namespace fervaline
{

DelayEffectEditor::DelayEffectEditor (DelayEffectAudioProcessor& p)
    : FervalineAudioProcessorEditor (p),
      meters (*this, EffectMeterStrips::firstOf ({ &p.inputLeft, &p.inputRight }, p.getMainBusNumInputChannels()),
              EffectMeterStrips::firstOf ({ &p.outputLeft, &p.outputRight }, p.getMainBusNumOutputChannels())),
      delayProcessor (p)
{
}

DelayEffectEditor::~DelayEffectEditor()
{
    stopWaveform();
}

void DelayEffectEditor::addWaveform()
{
    waveform = std::make_unique<LiveAudioThumbnail> (delayProcessor.getOutputCallbackLock());
    addAndMakeVisible (*waveform);
}

void DelayEffectEditor::startWaveform()
{
    // The callback holds a bare pointer, so the waveform must stay alive until stopWaveform() has
    // replaced the callback.
    delayProcessor.setOutputCallback ([w = waveform.get()] (const juce::AudioBuffer<float>& block) { w->pushSamples (block); });
}

void DelayEffectEditor::stopWaveform()
{
    delayProcessor.setOutputCallback ({});
}

juce::Rectangle<int> DelayEffectEditor::layOutMetersAndWaveform (bool leftMarginFirst)
{
    auto r = DelayEditorSupport::placeMeters (meters, getContentArea(), leftMarginFirst);
    columnsArea = r;
    waveform->setBounds (r.removeFromBottom (100));
    return r;
}

juce::Rectangle<int> DelayEffectEditor::reduceColumn (juce::Rectangle<int> c)
{
    // A column 40 px high at y 10 becomes 24 px high at y 18; one under 16 px ends at height 0,
    // not below it.
    return { c.getX(), c.getY() + 8, juce::jmax (0, c.getWidth()), juce::jmax (0, c.getHeight() - 16) };
}

} // namespace fervaline
