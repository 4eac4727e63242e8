#pragma once

#include "SelectableClassWithPropertyPanel.h"

namespace fervaline_engine { class MidiOutputDevice; }

//==============================================================================
/**
    The panel of a MIDI output: its alias, timecode and clock sending, pre-delay, and the
    program-name set its synthesiser uses, with the means to add, edit and delete sets.

    Registered once for MidiOutputDevice; keeps no state. Message thread.
*/
class MidiOutputDeviceSelectableClass  : public SelectableClassWithPropertyPanel
{
public:
    static void registerWith (fervaline_engine::SelectableClass::Registrations&);

    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    juce::var getProperty (const GetPropertyRequest&) override;
    void setProperty (const SetPropertyRequest&) override;

    //==============================================================================
    /** "-20 ms (Early)", "15 ms (Late)", "0". */
    static juce::String getPreDelayText (int ms);

    /** Whether the device's set is one of the user's (General MIDI is not). */
    static bool isUsingUserProgramSet (const fervaline_engine::MidiOutputDevice&);

    /** Asks, then deletes the device's set and gives it the set before (General MIDI after the
        first). */
    static void deleteProgramSet (fervaline_engine::MidiOutputDevice&);

    //==============================================================================
    /**
        Fills the name field of the new-set dialog with a preset's name as the user picks one,
        until the user types a name of their own. Lives on the stack of the dialog code.
    */
    class ComboBoxListenerEx  : public juce::ComboBox::Listener
    {
    public:
        ComboBoxListenerEx (juce::ComboBox&, juce::AlertWindow&);

        void comboBoxChanged (juce::ComboBox*) override;

    private:
        juce::String lastFilledName;
        juce::ComboBox& box;
        juce::AlertWindow& window;
    };

    /** The new-set dialog's window: a "setName" field and the preset box ("<None>" first, ids
        from 1), with OK (1) and Cancel (0). The caller owns both and deletes the window first. */
    static std::unique_ptr<juce::AlertWindow> createNewProgramSetWindow (juce::ComboBox& presetBox);

    /** What OK in that window does: a set of the trimmed name ("<Unnamed>" for none), empty or
        read from the chosen preset, chosen on the device. A preset that does not parse makes an
        empty set and says so. */
    static void addProgramSetFromWindow (fervaline_engine::MidiOutputDevice&, juce::AlertWindow&, const juce::ComboBox& presetBox);

    /** The whole dialog, run modally. */
    static void runNewProgramSetDialog (fervaline_engine::MidiOutputDevice&);
};
