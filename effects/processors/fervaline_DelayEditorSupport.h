#pragma once

#include "fervaline_EffectMeterStrips.h"

#include <effects/editor/fervaline_FervalineAudioProcessorEditor.h>
#include <effects/editor/fervaline_ParamButton.h>

namespace fervaline
{

/** What the two delay editors build alike. Message thread only. */
namespace DelayEditorSupport
{
    /** The editor's standard knob of a parameter, its label text replaced when one is given and
        the value drawn from the middle of the range when fromCentre. */
    juce::Slider* addKnob (FervalineAudioProcessorEditor&, int index, const juce::String& labelText = {}, bool fromCentre = false);

    /** The "Tempo Sync" toggle on the sync parameter (1), with the quarter-note icon. */
    ParamButton* addTempoSyncButton (FervalineAudioProcessorEditor&, FervalineAudioProcessor&);

    /** The sync button's box: at most 70 x 46, centred in the area. */
    void placeSyncButton (juce::Component* button, juce::Rectangle<int> area, juce::Rectangle<int> limits);

    /** The meters, marks and margins of both delays' layout; what is left between the groups.
        The left margin comes before the input meters, or after the input marks. */
    juce::Rectangle<int> placeMeters (EffectMeterStrips&, juce::Rectangle<int> contentArea, bool leftMarginFirst);
}

} // namespace fervaline
