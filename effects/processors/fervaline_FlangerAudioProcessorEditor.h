#pragma once

#include "fervaline_EffectMeterStrips.h"
#include "fervaline_FlangerAudioProcessor.h"

#include <effects/editor/fervaline_FervalineAudioProcessorEditor.h>

namespace fervaline
{

/** The Flanger's 700 × 206 editor: six knobs in three groups (Gain; Delay, Depth, Rate; Mix,
    Feedback) and the meters. */
class FlangerAudioProcessorEditor  : public FervalineAudioProcessorEditor
{
public:
    explicit FlangerAudioProcessorEditor (FlangerAudioProcessor&);
    ~FlangerAudioProcessorEditor() override;

    void resized() override;

    EffectMeterStrips meters;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FlangerAudioProcessorEditor)
};

} // namespace fervaline
