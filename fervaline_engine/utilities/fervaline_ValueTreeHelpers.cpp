/*
 * Recognises track nodes and copies the contents of one state tree into another.
 */
#include "fervaline_ValueTreeHelpers.h"
#include "fervaline_Identifiers.h"

namespace fervaline_engine
{

bool isTrackStateTree (const juce::ValueTree& v)
{
    if (! v.isValid())
        return false;

    for (auto& type : { IDs::TRACK, IDs::FOLDERTRACK, IDs::AUTOMATIONTRACK, IDs::MARKERTRACK, IDs::TEMPOTRACK })
        if (v.hasType (type))
            return true;

    return false;
}

juce::ValueTree copyValueTreeContents (juce::ValueTree& destination, const juce::ValueTree& source,
                                       juce::UndoManager* um)
{
    // Assigning to a ValueTree only points the variable at another node, so a parent would keep
    // its old child; hence this path is for trees without one. It bypasses the undo manager.
    if (! destination.getParent().isValid())
    {
        destination = source.createCopy();
        return destination;
    }

    if (source.isValid())
        destination.copyPropertiesFrom (source, um);
    else
        destination.removeAllProperties (um);

    destination.removeAllChildren (um);

    // A node can have only one parent, so the source's children are copied, not moved.
    for (const auto& child : source)
        destination.appendChild (child.createCopy(), um);

    return destination;
}

} // namespace fervaline_engine
