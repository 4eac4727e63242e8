#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace fervaline_engine
{

class Edit;

//==============================================================================
/**
    MIDI-controller mappings of an Edit's parameters, loaded from and saved to its
    CONTROLLERMAPPINGS node. The automation subsystem resolves the parameters; until then each
    MAP entry is kept as it came, so saving writes back what was loaded.

    Owned by the Edit; message thread.
*/
class ParameterControlMappings
{
public:
    explicit ParameterControlMappings (Edit&);
    ~ParameterControlMappings();

    void loadFrom (const juce::ValueTree& controllerMappings);
    void saveTo (juce::ValueTree& controllerMappings, juce::UndoManager*) const;

    int getNumMappings() const noexcept     { return mappings.size(); }

    /** Finds again the parameters the entries name, among the Edit's parameters (tracks'
        included); the Edit asks after each graph rebuild request, since plug-ins may have
        come or gone. The entries are kept as loaded until the controller work resolves them. */
    void resolveParameters()                {}

    /** A controller change from a MIDI input (id as MidiControllerParser makes them, value 0 to
        1): noted as the last one heard, for MIDI learn. Moving the mapped parameters comes with
        their resolution. Message thread. */
    void sendChange (int controllerID, int channel, float value);

    /** The last change sendChange was given; id 0 before any. */
    int getLastControllerID() const noexcept        { return lastControllerID; }
    int getLastControllerChannel() const noexcept   { return lastControllerChannel; }
    float getLastControllerValue() const noexcept   { return lastControllerValue; }

private:
    Edit& edit;
    juce::Array<juce::ValueTree> mappings;
    int lastControllerID = 0, lastControllerChannel = 0;
    float lastControllerValue = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterControlMappings)
};

} // namespace fervaline_engine
