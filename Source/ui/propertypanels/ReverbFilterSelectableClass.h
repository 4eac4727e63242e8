#pragma once

#include "AudioFilterBaseSelectableClass.h"

#include <fervaline_engine/plugins/fervaline_ReverbFilter.h>

//==============================================================================
/**
    The panel of reverbs: six sliders bound to the reverb's parameters (room size, damping, wet
    and dry mix, width, mode), each value held to 0 .. 1, after the shared plug-in rows. A
    selection of several types shows the shared rows.

    Registered for ReverbFilter; keeps no state; message thread.
*/
class ReverbFilterSelectableClass  : public AudioFilterBaseSelectableClass
{
public:
    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    void setProperty (const SetPropertyRequest&) override;
    juce::var getProperty (const GetPropertyRequest&) override;
};
