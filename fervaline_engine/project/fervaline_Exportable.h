#pragma once

#include "fervaline_ProjectItemID.h"

namespace fervaline_engine
{

//==============================================================================
/**
    Something in an Edit that uses project items (media files, renders): exporting or
    archiving an Edit asks each such object which items it uses and, when the items are copied,
    points each use at its copy.

    Implemented by the model objects that refer to items (plug-ins, and later rack types and
    takes); message thread.
*/
class Exportable
{
public:
    virtual ~Exportable() = default;

    /** One use of an item: which item, and the part of it that is used (seconds). */
    struct ReferencedItem
    {
        ProjectItemID itemID;
        double firstTimeUsed = 0.0;
        double lengthUsed = 0.0;
    };

    /** The items the object uses, in a fixed order that reassignReferencedItem's index follows. */
    virtual juce::Array<ReferencedItem> getReferencedItems() = 0;

    /** Points the use at the index to another item, whose material starts the given number of
        seconds later than the old one's. */
    virtual void reassignReferencedItem (int referenceIndex, ProjectItemID newItemID, double offsetSeconds) = 0;
};

} // namespace fervaline_engine
