#pragma once

#include "SelectableClassWithPropertyPanel.h"

//==============================================================================
/**
    The panel of an audio output: channel pairing, dithering, left/right swap and alias.

    Splitting or joining a pair rebuilds the device list, which deletes the device shown: the
    device leaves every selection first, so no panel is left over a deleted device.

    Registered once for WaveOutputDevice; keeps no state. Message thread.
*/
class WaveOutputDeviceSelectableClass  : public SelectableClassWithPropertyPanel
{
public:
    static void registerWith (fervaline_engine::SelectableClass::Registrations&);

    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    juce::var getProperty (const GetPropertyRequest&) override;
    void setProperty (const SetPropertyRequest&) override;
};
