#pragma once

#include "SelectableClassWithPropertyPanel.h"

namespace fervaline_engine
{
    class Edit;
    class MidiInputDevice;
    class VirtualMidiInputDevice;
}

//==============================================================================
/**
    The panel of a MIDI input: its record action, channel filter, the channel and program
    stamped on what it records, quantising, velocity, time shift, alias, controller mapping and
    monitoring, and at the bottom an on-screen keyboard that plays into it.

    This class answers for ports of the system; VirtualMidiInputDeviceSelectableClass, for
    virtual inputs and the inputs each audio track owns, shares its rows and writes and adds the
    virtual inputs' own. A track's own input has no alias or source row (its name is the
    track's), so its left column starts at row 0.

    Registered once per device type for the whole process; keeps no state but the kind it was
    registered for. Message thread.
*/
class PhysicalMidiInputDeviceSelectableClass  : public SelectableClassWithPropertyPanel
{
public:
    static void registerWith (fervaline_engine::SelectableClass::Registrations&);

    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    juce::var getProperty (const GetPropertyRequest&) override;
    void setProperty (const SetPropertyRequest&) override;

    //==============================================================================
    /** The four texts of the "Action" row, translated: merge, overlay, replace, monitor only. */
    static juce::StringArray getMidiRecordActionNames();

    /** Stores the program (limited to 0 .. 128, without a change notice or a save) and sends it
        into the device's input when it is 1 or more; without a channel nothing can be sent and a
        bubble says why, at the panel's "Channel" row when one is shown. */
    static void setMidiInputProgram (fervaline_engine::MidiInputDevice&, int program);

    /** The "Program" row's value: "None" for no program, else the bank's and program's names
        from the device's target track in that Edit (General MIDI without one). */
    static juce::var getProgramValue (const fervaline_engine::MidiInputDevice&, const fervaline_engine::Edit* activeEdit);

    /** "+12.50 ms (Late)", "-3.00 ms (Early)", "0.00 ms". */
    static juce::String getAdjustmentText (double ms);

    /** The "Set Program<p>" menu: one sub-menu per shown bank (the user's "numberOfMidiBanks")
        of 128 programs, item 65536 + 256 x bank + program + 1, and the bank count (items 50-65). */
    static juce::PopupMenu createProgramMenu (const fervaline_engine::MidiInputDevice&, const fervaline_engine::Edit* activeEdit);

    /** Carries out a choice of the program menu; results it does not know do nothing. */
    static void applyProgramMenuChoice (fervaline_engine::MidiInputDevice&, int result);

    /** The "Select MIDI Inputs<p>" menu: every enabled port, by name, item index + 1, ticked
        when the virtual input takes from it. */
    static juce::PopupMenu createSourceMenu (const fervaline_engine::VirtualMidiInputDevice&);

    /** Adds the chosen port to the virtual input's sources, or takes it away. */
    static void applySourceMenuChoice (fervaline_engine::VirtualMidiInputDevice&, int result);

    /** The program menu's first program item. */
    static constexpr int programItemBase = 65536;

protected:
    /** False in the object registered for virtual inputs: the layout of the first row, and the
        Delete row. */
    bool isPhysical = true;

private:
    void setForEachDevice (const SetPropertyRequest&);
};

//==============================================================================
/**
    The panel of a virtual MIDI input (a user's merge input, or an audio track's own): the rows
    of the physical one, the source menu and, for a user's input, the Delete row.
*/
class VirtualMidiInputDeviceSelectableClass  : public PhysicalMidiInputDeviceSelectableClass
{
public:
    VirtualMidiInputDeviceSelectableClass()     { isPhysical = false; }

    juce::var getProperty (const GetPropertyRequest&) override;
};
