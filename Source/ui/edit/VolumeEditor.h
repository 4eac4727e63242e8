#pragma once

#include "CurveClipEffectEditor.h"

namespace fervaline_engine { class VolumeEffect; }

//==============================================================================
/** The row of a volume effect: the automation curve of its volume-and-pan plug-in's volume
    over the waveform. Message thread only. */
class VolumeEditor  : public CurveClipEffectEditor
{
public:
    VolumeEditor (fervaline_engine::EditViewState&, fervaline_engine::SelectionManager&, fervaline_engine::VolumeEffect&);

    class VolumeCurveEditor  : public AutomationCurveEditor
    {
    public:
        VolumeCurveEditor (VolumeEditor&, fervaline_engine::EditViewState&, fervaline_engine::SelectionManager&);
        fervaline_engine::AutomatableParameter* getParameterToShow() override;

    private:
        VolumeEditor& row;
    };

private:
    fervaline_engine::VolumeEffect& volumeEffect;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VolumeEditor)
};
