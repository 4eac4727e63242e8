#pragma once

#include "CurveClipEffectEditor.h"

namespace fervaline_engine { class PitchShiftEffect; }

//==============================================================================
/** The row of a pitch-shift effect: the automation curve of its pitch shifter's pitch over the
    waveform. Message thread only. */
class PitchShiftEditor  : public CurveClipEffectEditor
{
public:
    PitchShiftEditor (fervaline_engine::EditViewState&, fervaline_engine::SelectionManager&, fervaline_engine::PitchShiftEffect&);

    class CurveEditor  : public AutomationCurveEditor
    {
    public:
        CurveEditor (PitchShiftEditor&, fervaline_engine::EditViewState&, fervaline_engine::SelectionManager&);
        fervaline_engine::AutomatableParameter* getParameterToShow() override;

    private:
        PitchShiftEditor& row;
    };

private:
    fervaline_engine::PitchShiftEffect& pitchEffect;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitchShiftEditor)
};
