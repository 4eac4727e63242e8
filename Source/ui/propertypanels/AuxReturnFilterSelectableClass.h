#pragma once

#include "AudioFilterBaseSelectableClass.h"

#include <fervaline_engine/plugins/fervaline_AuxReturnFilter.h>

//==============================================================================
/**
    The panel of aux returns: the bus ("Bus #n (name)") and its name, and buttons that enable or
    disable the other returns on the same buses, after the shared plug-in rows (no mappings tab).
    A selection of several types shows the shared rows.

    Registered for AuxReturnFilter; keeps no state; message thread.
*/
class AuxReturnFilterSelectableClass  : public AudioFilterBaseSelectableClass
{
public:
    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    void setProperty (const SetPropertyRequest&) override;
    juce::var getProperty (const GetPropertyRequest&) override;
};
