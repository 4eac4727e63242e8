/*
 * Translates between the four channel property names and the matching fields of a rack plug-in, so
 * that callers can read or write a routing by name. Reads and writes share one lookup that yields
 * the field or null, and a search by id walks the Edit's plug-ins on each call.
 */
#include "RackRouting.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/plugins/racks/fervaline_RackFilter.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

using namespace fervaline_engine;

namespace RackEditorClasses
{

namespace
{
    // The pointer leads into the plug-in itself, so it is valid only while that plug-in lives.
    juce::CachedValue<int>* routingValue (RackFilter& f, const juce::Identifier& property)
    {
        if (property == IDs::leftTo)     return &f.leftTo;
        if (property == IDs::rightTo)    return &f.rightTo;
        if (property == IDs::leftFrom)   return &f.leftFrom;
        if (property == IDs::rightFrom)  return &f.rightFrom;
        return nullptr;
    }
}

juce::Identifier getRackChannelPropertyName (int channel, bool toRack)
{
    if (channel == 0)  return toRack ? IDs::leftTo : IDs::leftFrom;
    if (channel == 1)  return toRack ? IDs::rightTo : IDs::rightFrom;
    return {};
}

int getRackChannel (const RackFilter& f, const juce::Identifier& property)
{
    // The cast only lets this reader share the lookup; nothing is written.
    if (auto* v = routingValue (const_cast<RackFilter&> (f), property))
        return v->get();

    return -1;
}

void setRackChannel (int pin, RackFilter& f, const juce::Identifier& property)
{
    if (auto* v = routingValue (f, property); v != nullptr && v->get() != pin)
        *v = pin;
}

// The rack only supplies the Edit to search; the match is on type and id.
RackFilter* findRackFilterUsingRack (const RackFilterType& rack, ProjectItemID id)
{
    if (id.isInvalid())
        return nullptr;

    for (auto* f : rack.edit.getAllFilters (true))
        if (auto* r = dynamic_cast<RackFilter*> (f); r != nullptr && r->getID() == id)
            return r;

    return nullptr;
}

int getRackFilterChannel (const RackFilterType& rack, ProjectItemID id, const juce::Identifier& property)
{
    if (auto* f = findRackFilterUsingRack (rack, id))
        return getRackChannel (*f, property);

    // Callers can't tell this -1 from that of a channel routed to no pin.
    return -1;
}

} // namespace RackEditorClasses
