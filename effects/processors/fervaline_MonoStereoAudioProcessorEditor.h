/*
 * Declares an editor that takes the concrete processor type, since its meters read that
 * processor's own level measurers, and overrides resized to lay them out on both sides of the
 * knob.
 */
#pragma once

#include "fervaline_EffectMeterStrips.h"
#include "fervaline_MonoStereoAudioProcessor.h"

#include <effects/editor/fervaline_FervalineAudioProcessorEditor.h>

namespace fervaline
{

/** Mono Stereo's 600 × 206 editor: the Gain knob and the meters. */
class MonoStereoAudioProcessorEditor  : public FervalineAudioProcessorEditor
{
public:
    explicit MonoStereoAudioProcessorEditor (MonoStereoAudioProcessor&);
    ~MonoStereoAudioProcessorEditor() override;

    void resized() override;

    EffectMeterStrips meters;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MonoStereoAudioProcessorEditor)
};

} // namespace fervaline
