#pragma once

#include <fervaline_engine/project/fervaline_ProjectItemID.h>
#include <juce_data_structures/juce_data_structures.h>

namespace fervaline_engine
{
    class RackFilter;
    class RackFilterType;
}

namespace RackEditorClasses
{

/** The routing of a track's rack plug-in to its rack's pins: "leftTo" and "rightTo" (the rack
    input pin the track's left or right signal enters by), "leftFrom" and "rightFrom" (the rack
    output pin that comes back). -1 is no pin. */

/** Channel 0 "leftTo" / "leftFrom", channel 1 "rightTo" / "rightFrom", else an empty name. */
juce::Identifier getRackChannelPropertyName (int channel, bool toRack);

/** The value of one of the four properties; -1 for any other name. */
int getRackChannel (const fervaline_engine::RackFilter&, const juce::Identifier& property);

/** Writes one of the four properties with the Edit's undo, only when it differs; any other
    name does nothing. */
void setRackChannel (int pin, fervaline_engine::RackFilter&, const juce::Identifier& property);

/** The rack plug-in of the rack's Edit with that id, or null. */
fervaline_engine::RackFilter* findRackFilterUsingRack (const fervaline_engine::RackFilterType&, fervaline_engine::ProjectItemID);

/** The pin that routing property of that rack plug-in names; -1 without the plug-in. */
int getRackFilterChannel (const fervaline_engine::RackFilterType&, fervaline_engine::ProjectItemID,
                          const juce::Identifier& property);

} // namespace RackEditorClasses
