#include "fervaline_ParameterControlMappings.h"
#include "../../utilities/fervaline_Identifiers.h"

namespace fervaline_engine
{

ParameterControlMappings::ParameterControlMappings (Edit& e) : edit (e)
{
    juce::ignoreUnused (edit);
}

ParameterControlMappings::~ParameterControlMappings() = default;

void ParameterControlMappings::loadFrom (const juce::ValueTree& v)
{
    mappings.clear();

    for (auto m : v)
        if (m.hasType (IDs::MAP))
            mappings.add (m.createCopy());
}

void ParameterControlMappings::saveTo (juce::ValueTree& v, juce::UndoManager* um) const
{
    // Rewriting equal nodes would count as a change of the Edit.
    juce::Array<juce::ValueTree> stored;

    for (auto m : v)
        if (m.hasType (IDs::MAP))
            stored.add (m);

    if (stored.size() == mappings.size()
         && std::equal (stored.begin(), stored.end(), mappings.begin(),
                        [] (const juce::ValueTree& a, const juce::ValueTree& b) { return a.isEquivalentTo (b); }))
        return;

    for (int i = v.getNumChildren(); --i >= 0;)
        if (v.getChild (i).hasType (IDs::MAP))
            v.removeChild (i, um);

    for (auto& m : mappings)
        v.appendChild (m.createCopy(), um);
}

void ParameterControlMappings::sendChange (int controllerID, int channel, float value)
{
    lastControllerID = controllerID;
    lastControllerChannel = channel;
    lastControllerValue = value;
}

} // namespace fervaline_engine
