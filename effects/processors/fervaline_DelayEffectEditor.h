#pragma once

#include "fervaline_DelayEffectAudioProcessor.h"
#include "fervaline_EffectMeterStrips.h"

#include <effects/editor/fervaline_FervalineAudioProcessorEditor.h>
#include <effects/editor/fervaline_LiveAudioThumbnail.h>

namespace fervaline
{

//==============================================================================
/**
    What the two delay editors are built on: the meters at both sides and the processed output's
    waveform along the bottom, fed from the audio thread through the processor's output callback
    from startWaveform() (the end of the subclass's construction) to stopWaveform() (the start
    of its destruction; the base stops it again, for a subclass that did not).
    Message thread only.
*/
class DelayEffectEditor  : public FervalineAudioProcessorEditor
{
public:
    ~DelayEffectEditor() override;

    EffectMeterStrips meters;
    juce::Rectangle<int> columnsArea;
    std::unique_ptr<LiveAudioThumbnail> waveform;

protected:
    explicit DelayEffectEditor (DelayEffectAudioProcessor&);

    /** Adds the waveform display, not yet fed. */
    void addWaveform();
    /** Last in the subclass's constructor, so that the audio thread never reaches a display
        still being built. */
    void startWaveform();
    /** First in the subclass's destructor: once this returns, no block reaches the waveform. */
    void stopWaveform();

    /** The meters, then the waveform along the bottom of what they leave; returns the columns'
        area (also kept in columnsArea). */
    juce::Rectangle<int> layOutMetersAndWaveform (bool leftMarginFirst);

    /** A column's controls below its heading: 8 px off the top and the bottom. */
    static juce::Rectangle<int> reduceColumn (juce::Rectangle<int>);

private:
    DelayEffectAudioProcessor& delayProcessor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DelayEffectEditor)
};

} // namespace fervaline
