#pragma once

#include "AudioFilterBaseSelectableClass.h"

#include <fervaline_engine/plugins/fervaline_PhaserFilter.h>

//==============================================================================
/**
    The panel of phasers: speed, depth and feedback sliders after the shared plug-in rows, each
    value held to its slider's range, and a menu that sets the speed from a length in beats at
    the tempo under the edit cursor. A selection of several types shows the shared rows.

    Registered for PhaserFilter; keeps no state; message thread.
*/
class PhaserFilterSelectableClass  : public AudioFilterBaseSelectableClass
{
public:
    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    void setProperty (const SetPropertyRequest&) override;
    juce::var getProperty (const GetPropertyRequest&) override;
};
