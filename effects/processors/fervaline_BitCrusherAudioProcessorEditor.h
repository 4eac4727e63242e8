#pragma once

#include "fervaline_BitCrusherAudioProcessor.h"
#include "fervaline_EffectMeterStrips.h"

#include <effects/editor/fervaline_FervalineAudioProcessorEditor.h>

namespace fervaline
{

//==============================================================================
/**
    The Crusher's 1000 × 206 editor: Drive, Resolution and Downsampling knobs, the horizontal clip
    level slider, the Clip, Fold and Wrap buttons, the meters and a drawing of one sine period
    through the Crusher's present settings.
*/
class BitCrusherAudioProcessorEditor  : public FervalineAudioProcessorEditor
{
public:
    explicit BitCrusherAudioProcessorEditor (BitCrusherAudioProcessor&);
    ~BitCrusherAudioProcessorEditor() override;

    void resized() override;

    //==============================================================================
    /** One sine period run through a private engine with the processor's settings, redrawn (on
        the message thread, coalesced) whenever one of the five parameters changes. */
    class BitCrusherGraph  : public juce::Component,
                             private juce::Value::Listener,
                             private juce::AsyncUpdater
    {
    public:
        explicit BitCrusherGraph (BitCrusherAudioProcessor&);
        ~BitCrusherGraph() override;

        void paint (juce::Graphics&) override;
        void resized() override;

        /** The curve as drawn: one value per pixel column (empty until painted). */
        const juce::AudioBuffer<float>& getCurve() const noexcept    { return curve; }

        /** The curve for the present width, made now. */
        void renderCurve();

    private:
        BitCrusherAudioProcessor& processor;
        juce::Value values[5];
        juce::AudioBuffer<float> curve;

        void invalidateCurve();
        void valueChanged (juce::Value&) override;
        void handleAsyncUpdate() override;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BitCrusherGraph)
    };

    EffectMeterStrips meters;
    BitCrusherGraph graph;

    /** The clip-mode buttons in their order on screen: Clip, Fold, Wrap. */
    juce::Array<juce::Button*> clipModeButtons;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BitCrusherAudioProcessorEditor)
};

} // namespace fervaline
