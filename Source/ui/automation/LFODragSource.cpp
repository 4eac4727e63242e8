/*
 * Gets the drag source by casting the description's object, if any.
 */
#include "LFODragSource.h"

LFODragSource* getLFODragSource (const juce::var& description)
{
    return dynamic_cast<LFODragSource*> (description.getObject());
}
