#pragma once

#include "AudioFilterBaseSelectableClass.h"

#include <fervaline_engine/plugins/fervaline_LevelMeterFilter.h>

//==============================================================================
/**
    The panel of level meters. One selected meter gets its own set: the meter mode, the MIDI
    activity switch, "Delete" and a wide meter on the plug-in's measurer; several selected
    objects get the shared plug-in rows only.

    Registered for LevelMeterFilter; keeps no state; message thread.
*/
class LevelMeterFilterSelectableClass  : public AudioFilterBaseSelectableClass
{
public:
    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    void setProperty (const SetPropertyRequest&) override;
    juce::var getProperty (const GetPropertyRequest&) override;
};
