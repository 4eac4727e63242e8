/*
 * Keeps the comp groups as children of one tree node, while tracks point at them by index through
 * a property. Changes go into the tree with the undo manager, and lookups read the list built over
 * that tree, so initialise has to come first; until then lookups come back empty and addComp gives
 * -1. Because the link is a plain position, removing a group also renumbers the tracks of later
 * groups.
 */
#include "fervaline_TrackCompManager.h"
#include "fervaline_TrackCompList.h"
#include "fervaline_AudioTrack.h"
#include "../edit/fervaline_Edit.h"
#include "../../utilities/fervaline_Identifiers.h"

namespace fervaline_engine
{

TrackCompManager::TrackCompManager (Edit& e) : edit (e) {}
TrackCompManager::~TrackCompManager() = default;

void TrackCompManager::initialise (const juce::ValueTree& v)
{
    // The old list is destroyed before the new one is built, so two lists never follow a tree at
    // once.
    trackCompList.reset();
    state = v;
    trackCompList = std::make_unique<TrackCompList> (edit, state);
}

//==============================================================================
int TrackCompManager::getNumComps() const
{
    return trackCompList != nullptr ? trackCompList->objects.size() : 0;
}

juce::ValueTree TrackCompManager::getCompState (int index) const
{
    if (trackCompList != nullptr)
        if (auto* c = trackCompList->objects[index])
            return c->state;

    return {};
}

int TrackCompManager::addComp (const juce::String& name)
{
    if (! state.isValid())
        return -1;

    juce::ValueTree v (IDs::TRACKCOMP);
    // Set without the undo manager because the node is not in the tree yet: adding it is the one
    // undoable step, and undoing that takes the name along.
    v.setProperty (IDs::name, name, nullptr);
    state.addChild (v, -1, &edit.getUndoManager());
    return getNumComps() - 1;
}

void TrackCompManager::renameComp (int index, const juce::String& name)
{
    auto v = getCompState (index);

    if (v.isValid())
        v.setProperty (IDs::name, name, &edit.getUndoManager());
}

void TrackCompManager::removeComp (int index)
{
    auto v = getCompState (index);

    if (! v.isValid())
        return;

    auto* um = &edit.getUndoManager();

    // With groups 0 to 3, removing group 1 sets its tracks to -1, turns 2 into 1 and 3 into 2, and
    // leaves 0 alone. The same undo manager takes these changes and the removal.
    for (auto* t : collectAudioTracks (edit))
    {
        auto group = getCompGroupOf (*t);

        if (group == index)
            t->state.setProperty (IDs::compGroup, -1, um);
        else if (group > index)
            t->state.setProperty (IDs::compGroup, group - 1, um);
    }

    state.removeChild (v, um);
}

juce::StringArray TrackCompManager::getCompNames() const
{
    juce::StringArray names;

    for (int i = 0; i < getNumComps(); ++i)
    {
        auto name = getCompState (i)[IDs::name].toString();
        names.add (name.isNotEmpty() ? name : TRANS ("Comp Group") + " " + juce::String (i));
    }

    return names;
}

juce::String TrackCompManager::getCompName (int index) const
{
    if (index == -1)
        return "<" + TRANS ("None") + ">";

    auto name = getCompNames()[index];
    return name.isNotEmpty() ? name : TRANS ("Comp Group") + " " + juce::String (index);
}

juce::Array<AudioTrack*> TrackCompManager::getTracksInComp (int index) const
{
    juce::Array<AudioTrack*> result;

    for (auto* t : collectAudioTracks (edit))
        if (getCompGroupOf (*t) == index)
            result.add (t);

    return result;
}

juce::ReferenceCountedObjectPtr<TrackCompManager::TrackComp> TrackCompManager::getTrackCompForTrack (const Track* t) const
{
    if (t == nullptr || trackCompList == nullptr)
        return {};

    // The returned pointer holds its own reference, so the group survives leaving the list for as
    // long as the caller keeps it.
    return trackCompList->objects[getCompGroupOf (*t)];
}

int TrackCompManager::getCompGroupOf (const Track& t)
{
    return static_cast<int> (t.state.getProperty (IDs::compGroup, -1));
}

} // namespace fervaline_engine
