#pragma once

#include "AudioFilterBaseSelectableClass.h"

#include <fervaline_engine/plugins/fervaline_LowPassFilter.h>

//==============================================================================
/**
    The panel of low-pass filters: the cut-off frequency and a radio pair of "Low-pass" and
    "High-pass" buttons on the filter's mode, after the shared plug-in rows. A selection of
    several types shows the shared rows.

    Registered for LowPassFilter; keeps no state; message thread.
*/
class LowPassFilterSelectableClass  : public AudioFilterBaseSelectableClass
{
public:
    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    void setProperty (const SetPropertyRequest&) override;
    juce::var getProperty (const GetPropertyRequest&) override;
};
