#pragma once

#include "fervaline_ProjectItemID.h"

namespace fervaline_engine
{

//==============================================================================
/**
    Something in an Edit that uses project items (media files, renders): exporting or
    archiving an Edit asks each such object which items it uses and, when the items are copied,
    points each use at its copy.

    Implemented by the model objects that refer to items (clips, plug-ins, and later rack types);
    message thread.
*/
class Exportable
{
public:
    virtual ~Exportable() = default;

    /** Fills three parallel arrays, one entry per use: the item used, where the used part starts
        in it and how long it is (seconds). */
    virtual void getReferencedItems (juce::Array<ProjectItemID>& items, juce::Array<double>& startTimes,
                                     juce::Array<double>& lengths) const = 0;

    /** Points the use at the index (in the order getReferencedItems lists them) at another item,
        or at none, whose material starts offsetSeconds later than the old one's: the use's
        offset into the item moves back by as much. */
    virtual void reassignReferencedItem (int referenceIndex, ProjectItemID newItemID, double offsetSeconds) = 0;
};

} // namespace fervaline_engine
