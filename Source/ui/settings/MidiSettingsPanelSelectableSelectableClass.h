#pragma once

#include "../propertypanels/SelectableClassWithPropertyPanel.h"

//==============================================================================
/**
    The MIDI preference rows of the "MIDI Devices" page, over its MidiSettingsPanelSelectable:
    the virtual input button, the middle-C naming, the pop-up keyboard's side, the device
    list's refresh and filter, the controllers-off message and the MIDI timing. Each row
    stores its setting and updates the process-wide value that the program reads. Registered
    at start-up (registerWith); keeps no state. Message thread.
*/
class MidiSettingsPanelSelectableSelectableClass  : public SelectableClassWithPropertyPanel
{
public:
    static void registerWith (fervaline_engine::SelectableClass::Registrations&);

    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    void setProperty (const SetPropertyRequest&) override;
    juce::var getProperty (const GetPropertyRequest&) override;

    /** Asks for a name ("Virtual MIDI device") and has the device manager make a virtual MIDI
        input of it; the manager's refusal is shown in an "Error" box. Cancel makes nothing. */
    static void createVirtualMidiDevice();
};
