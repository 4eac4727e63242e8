#pragma once

#include "AudioFilterBaseSelectableClass.h"

#include <fervaline_engine/plugins/fervaline_AuxSendFilter.h>

//==============================================================================
/**
    The panel of aux sends: the bus ("Bus #n (name)") and its name, the send level in dB with a
    mute button, and buttons that enable or disable the other sends on the same buses, after the
    shared plug-in rows. A selection of several types shows the shared rows.

    Registered for AuxSendFilter; keeps no state; message thread.
*/
class AuxSendFilterSelectableClass  : public AudioFilterBaseSelectableClass
{
public:
    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    void setProperty (const SetPropertyRequest&) override;
    juce::var getProperty (const GetPropertyRequest&) override;
};
