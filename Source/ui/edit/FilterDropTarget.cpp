/*
 * Turns a dropped preset into plug-ins and puts them into a chain through one of two targets.
 * presetDropped reduces the accepted preset shapes to one parent tree, copies it and creates a
 * plug-in per FILTER child, which insertFilter hands to the target that is set. Inserting can
 * delete that target, hence the safe pointers.
 */
#include "FilterDropTarget.h"
#include "FilterChainHolderComponent.h"
#include "FilterConnectorComponent.h"
#include "projects/TrackPresets.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterCache.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

using namespace fervaline_engine;

FilterDropTarget::FilterDropTarget (Edit& e)  : edit (e)
{
}

void FilterDropTarget::setChainHolder (FilterChainHolderComponent* holder)
{
    chainHolder = holder;
    otherHolder = nullptr;
}

void FilterDropTarget::setOtherHolder (FilterConnectorComponent* connector)
{
    otherHolder = connector;
    chainHolder = nullptr;
}

juce::Component* FilterDropTarget::getTarget() const
{
    if (chainHolder != nullptr)
        return chainHolder.getComponent();

    return otherHolder.getComponent();
}

void FilterDropTarget::insertFilter (const AudioFilter::Ptr& filter)
{
    // Index 0 fits the backward walk in presetDropped: C, then B, then A, each put in front, ends
    // as A B C.
    if (chainHolder != nullptr)
        chainHolder->moveOrInsertFilter (filter, 0);
    else if (otherHolder != nullptr)
        otherHolder->insertFilter (filter, true);
}

void FilterDropTarget::presetDropped (const juce::ValueTree& preset)
{
    auto content = preset.getChild (0);
    juce::ValueTree source;

    // A track preset has its plug-ins one level down, so the track becomes the parent; a plug-in
    // preset holds them directly. A preset without children yields an invalid tree, which matches
    // no type and ends at the return.
    if (content.hasType (IDs::TRACK))
        source = content;
    else if (content.hasType (IDs::FILTER))
        source = preset;
    else if (content.hasType (IDs::RACKFILTER))
        source = TrackPresets::wrapRackInTrack (content);
    else
        return;

    auto copy = PresetLibrary::createPresetTree (source, TrackPresets::rackIDsUsedBy (edit));

    if (! copy.isValid())
        return;

    // Comes before the loop so that the rack types are in the Edit when plug-ins using them are
    // created.
    TrackPresets::registerRackTypes (copy, edit);
    juce::Component::SafePointer<juce::Component> target (getTarget());

    // From the last to the first, each at the front: the preset's order is kept.
    for (int i = copy.getNumChildren(); --i >= 0 && target != nullptr;)
    {
        auto child = copy.getChild (i);

        if (! child.hasType (IDs::FILTER))
            continue;

        if (auto filter = edit.getPluginCache().getOrCreateFilterFor (child))
        {
            filter->initialiseFully();
            insertFilter (filter);
        }
    }
}
