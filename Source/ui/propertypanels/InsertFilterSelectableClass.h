#pragma once

#include "AudioFilterBaseSelectableClass.h"

#include <fervaline_engine/plugins/fervaline_InsertFilter.h>

//==============================================================================
/**
    The panel of hardware inserts: the name, "Refresh Devices", the send and the return device
    (each with a menu of the possible devices and a button that shows the device's own panel),
    "Time Adjust" with its automatic measurement ("Auto-Detect..."), and a warning while no send
    device is chosen, after the shared plug-in rows. A selection of several types shows the
    shared rows.

    Registered for InsertFilter; keeps no state; message thread.
*/
class InsertFilterSelectableClass  : public AudioFilterBaseSelectableClass
{
public:
    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    void setProperty (const SetPropertyRequest&) override;
    juce::var getProperty (const GetPropertyRequest&) override;

    /** "Time Adjust"'s text: "+3.00 ms (Late)", "-12.50 ms (Early)", "0.00 ms". */
    static juce::String getTimeAdjustText (double ms);

    /** Selects, in the manager, every device of that side whose name is the name (audio
        devices first, then MIDI ones), each replacing the selection; true when one was found. */
    static bool selectDevicesNamed (fervaline_engine::SelectionManager&, const juce::String& name, bool inputs);

    /** "Auto-Detect...": opens the latency test for the insert, or, when its return device is
        not an audio device, a warning box. The dialog is returned (null for the warning) and
        deletes itself when closed. */
    class AutoLatencyTester;
    static AutoLatencyTester* startLatencyTest (fervaline_engine::InsertFilter&);

    class DeviceComp;
};
