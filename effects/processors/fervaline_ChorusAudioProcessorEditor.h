#pragma once

#include "fervaline_ChorusAudioProcessor.h"
#include "fervaline_EffectMeterStrips.h"

#include <effects/editor/fervaline_FervalineAudioProcessorEditor.h>

namespace fervaline
{

/** The Chorus's 650 × 206 editor: Delay, Depth, Rate and Mix knobs, the Sine and Triangle
    buttons, the meters. */
class ChorusAudioProcessorEditor  : public FervalineAudioProcessorEditor
{
public:
    explicit ChorusAudioProcessorEditor (ChorusAudioProcessor&);
    ~ChorusAudioProcessorEditor() override;

    void resized() override;

    /** The area left between the meters of the small modulation editors (Chorus, Flanger): 5 px
        margins, the output meters and the input marks on the right, the input meters and the
        output marks on the left. */
    static juce::Rectangle<int> placeMeters (EffectMeterStrips&, juce::Rectangle<int> contentArea);

    EffectMeterStrips meters;

    /** The shape buttons: Sine, Triangle. */
    juce::Array<juce::Button*> shapeButtons;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChorusAudioProcessorEditor)
};

} // namespace fervaline
