#pragma once

#include "AudioFilterBaseSelectableClass.h"

#include <fervaline_engine/plugins/fervaline_PitchShiftFilter.h>

//==============================================================================
/**
    The panel of pitch shifters: the shift in semitones, a menu of musical steps and, when more
    than one stretcher is on offer, the stretch mode (with the Pro mode's options menu), after
    the shared plug-in rows. A selection of several types shows the shared rows.

    Registered for PitchShiftFilter; keeps no state; message thread.
*/
class PitchShiftFilterSelectableClass  : public AudioFilterBaseSelectableClass
{
public:
    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    void setProperty (const SetPropertyRequest&) override;
    juce::var getProperty (const GetPropertyRequest&) override;

    /** The Pro stretcher's options menu of the first shifter's options; what the choice makes of
        them is stored in every shifter that differs. Nothing for an empty list. */
    static void showPitchShifterElastiqueOptionsMenu (const juce::Array<fervaline_engine::PitchShiftFilter*>&);
};
