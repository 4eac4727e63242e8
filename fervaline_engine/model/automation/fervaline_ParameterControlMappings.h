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

private:
    Edit& edit;
    juce::Array<juce::ValueTree> mappings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterControlMappings)
};

} // namespace fervaline_engine
