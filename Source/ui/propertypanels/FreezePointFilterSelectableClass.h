#pragma once

#include "AudioFilterBaseSelectableClass.h"

#include <fervaline_engine/plugins/fervaline_FreezePointFilter.h>

//==============================================================================
/**
    The panel of freeze points: a button that freezes or unfreezes the track holding the freeze
    point (for one selected freeze point) and its own "Delete"; no other shared rows.

    Registered for FreezePointFilter; keeps no state; message thread.
*/
class FreezePointFilterSelectableClass  : public AudioFilterBaseSelectableClass
{
public:
    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    void setProperty (const SetPropertyRequest&) override;
    juce::var getProperty (const GetPropertyRequest&) override;
};
