#pragma once

#include "AudioFilterBaseSelectableClass.h"

#include <fervaline_engine/plugins/rewire/fervaline_ReWireFilter.h>

//==============================================================================
/**
    The panel of ReWire plug-ins, after the shared plug-in rows: while ReWire is switched off, a
    note that says where to switch it on; otherwise, for one selected plug-in, its device's
    status, the device chooser, and a note when the chosen device did not open.

    The chooser offers the devices the ReWire system lists, and says so when it lists none;
    without an open system the status row gives the reason and nothing else is offered.

    Registered for ReWireFilter; keeps no state; message thread.
*/
class ReWireFilterSelectableClass  : public AudioFilterBaseSelectableClass
{
public:
    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    void setProperty (const SetPropertyRequest&) override;
    juce::var getProperty (const GetPropertyRequest&) override;
};
