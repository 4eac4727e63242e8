#pragma once

#include "AudioFilterBaseSelectableClass.h"

#include <fervaline_engine/plugins/fervaline_ChorusFilter.h>

//==============================================================================
/**
    The panel of choruses: depth, speed, width and amount sliders after the shared plug-in rows,
    each value held to its slider's range. A selection of several types shows the shared rows.

    Registered for ChorusFilter; keeps no state; message thread.
*/
class ChorusFilterSelectableClass  : public AudioFilterBaseSelectableClass
{
public:
    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    void setProperty (const SetPropertyRequest&) override;
    juce::var getProperty (const GetPropertyRequest&) override;
};
