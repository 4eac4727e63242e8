/*
 * Carries out script calls on the Edit. Elements arrive as script objects that hold a state tree;
 * each call finds the track, clip or plug-in again through that tree, acts on it, and hands model
 * objects back as new script objects built by EditElementObjects. Nothing is kept between calls:
 * the Edit, tab, view state and selection are fetched from ActionContext each time. Track height,
 * scrolling and adding to the selection work on the active tab's Edit, the other lookups on the
 * current Edit.
 */
#include "EditElementActions.h"
#include "ActionContext.h"
#include "EditElementObjects.h"

#include "../mainwindow/EditTab.h"

#include <fervaline_engine/model/automation/fervaline_AutomatableParameter.h>
#include <fervaline_engine/model/automation/fervaline_AutomationCurve.h>
#include <fervaline_engine/model/clips/fervaline_Clip.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AutomationTrack.h>
#include <fervaline_engine/model/tracks/fervaline_ClipTrack.h>
#include <fervaline_engine/model/tracks/fervaline_Track.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/plugins/fervaline_AudioFilter.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>

using namespace fervaline_engine;
using namespace EditElementObjects;

namespace EditElementActions
{

namespace
{
    // Keeps the entries that are of the type, in list order; a null entry fails the cast and is
    // dropped.
    template <typename Type>
    juce::Array<Type*> ofType (const SelectableList& list)
    {
        juce::Array<Type*> result;

        for (auto* s : list)
            if (auto* typed = dynamic_cast<Type*> (s))
                result.add (typed);

        return result;
    }

    // Callers gather all three lists and the kind picks one. The match is exact, so "Track" gives
    // void. The array is forced, so a single clip still comes back as an array of one.
    juce::var makeElementsOfKind (const juce::String& kind, const juce::Array<Track*>& tracks,
                                  const juce::Array<Clip*>& clips, const juce::Array<AudioFilter*>& filters)
    {
        if (kind == "track")    return makeTrackElements (tracks, true);
        if (kind == "clip")     return makeClipElements (clips, true);
        if (kind == "plugin")   return makeFilterElements (filters, true);
        return {};
    }

    /** Calls the function with the current Edit's model objects for the elements. */
    template <typename Type, typename Function>
    void forEachFound (const juce::var& elements, Function&& f)
    {
        auto* edit = ActionContext::getCurrentEdit();

        if (edit == nullptr)
            return;

        // The matches are collected into an array before the first call, so the function may
        // change the model without upsetting the walk. Every type other than Track takes the clip
        // branch.
        if constexpr (std::is_same_v<Type, Track>)
            for (auto* t : findTracks (*edit, elements))
                f (*t);
        else
            for (auto* c : findClips (*edit, elements))
                f (*c);
    }

    // Elements that are no track are passed over: for [clip, track] this answers the track. Null
    // when none is found.
    Track* findFirstTrackInElements (const juce::var& elements)
    {
        if (auto* edit = ActionContext::getCurrentEdit())
            return findTracks (*edit, elements).getFirst();

        return nullptr;
    }

    // Unlike findFirstTrackInElements, this looks in the active tab's Edit and at the first
    // element alone: [clip, track] finds nothing, although a track follows.
    Track* findTrackInActiveTab (const juce::var& element)
    {
        if (auto* tab = ActionContext::getActiveEditTab())
            if (auto* edit = tab->getEdit())
                return edit->findTrackForState (getStateFromDynamicObjectVar (varToArray (element).getFirst()));

        return nullptr;
    }

    /** The track an automated parameter belongs to: its plug-in's or its LFO's. */
    Track* findOwnerTrack (const Edit& edit, const AutomatableParameter& p)
    {
        if (auto* filter = p.getOwnerFilter())
            return edit.findTrackFor (filter);

        if (auto* lfo = p.getOwnerLFO())
            return edit.findTrackForLFO (lfo);

        // Parameters owned by neither have no track, so changeActiveAutomationParameter leaves
        // them out.
        return nullptr;
    }
}

//==============================================================================
juce::var getEditElements (const juce::String& kind)
{
    auto* edit = ActionContext::getCurrentEdit();

    if (edit == nullptr)
        return {};

    juce::Array<Clip*> clips;

    for (auto* track : edit->getClipTracks())
        clips.addArray (track->getClips());

    juce::Array<AudioFilter*> filters;

    for (auto* f : edit->getAllFilters (false))
        filters.add (f);

    return makeElementsOfKind (kind, collectAllTracks (*edit), clips, filters);
}

juce::var getSelectedEditElements (const juce::String& kind)
{
    auto selected = ActionContext::getCurrentlySelectedObjects();
    return makeElementsOfKind (kind, ofType<Track> (selected), ofType<Clip> (selected), ofType<AudioFilter> (selected));
}

// Only the first selected object counts: if it is no track, clip or plug-in, the answer is void
// even when a track is selected after it.
juce::var getTrackFromSelectedObject()
{
    auto selected = ActionContext::getCurrentlySelectedObjects();
    auto* first = selected.getFirst();
    Track* track = nullptr;

    if (auto* t = dynamic_cast<Track*> (first))
        track = t;
    else if (auto* clip = dynamic_cast<Clip*> (first))
        track = clip->getTrack();
    else if (auto* filter = dynamic_cast<AudioFilter*> (first))
        if (auto* edit = ActionContext::getCurrentEdit())
            track = edit->findTrackFor (filter);

    // A null track is fine here: makeTrackElements skips null entries, and without trees the
    // result is void.
    return makeTrackElements ({ track }, false);
}

juce::var getClipsFromTracks (const juce::var& elements)
{
    juce::Array<Clip*> clips;

    forEachFound<Track> (elements, [&] (Track& t)
    {
        if (auto* clipTrack = dynamic_cast<ClipTrack*> (&t))
            clips.addArray (clipTrack->getClips());
    });

    return makeClipElements (clips, true);
}

//==============================================================================
juce::String getName (const juce::var& elements)
{
    // Answers for the first element that is a track or clip of this Edit; plug-ins and deleted
    // elements are passed over, so [plug-in, clip] gives the clip's name.
    if (auto* edit = ActionContext::getCurrentEdit())
    {
        for (auto& element : varToArray (elements))
        {
            auto tree = getStateFromDynamicObjectVar (element);

            if (! tree.isValid())
                continue;

            if (auto* track = edit->findTrackForState (tree))
                return track->getName();

            if (auto* clip = edit->findClipForState (tree))
                return clip->getName();
        }
    }

    return {};
}

void setName (const juce::var& elements, const juce::var& name)
{
    if (auto* edit = ActionContext::getCurrentEdit())
    {
        for (auto& element : varToArray (elements))
        {
            auto tree = getStateFromDynamicObjectVar (element);

            if (! tree.isValid())
                continue;

            if (auto* track = edit->findTrackForState (tree))
                track->setName (name.toString());
            else if (auto* clip = edit->findClipForState (tree))
                clip->setName (name.toString());
        }
    }
}

bool isSolo (const juce::var& elements)
{
    auto* track = findFirstTrackInElements (elements);
    return track != nullptr && track->isSolo (false);
}

bool isSoloIsolate (const juce::var& elements)
{
    auto* track = findFirstTrackInElements (elements);
    return track != nullptr && track->isSoloIsolate (false);
}

bool isMute (const juce::var& elements)
{
    // A track wins wherever it stands: [muted clip, unmuted track] answers false.
    if (auto* track = findFirstTrackInElements (elements))
        return track->isMuted (false);

    if (auto* edit = ActionContext::getCurrentEdit())
        if (auto* clip = findClips (*edit, elements).getFirst())
            return clip->isMuted();

    return false;
}

void setSolo (const juce::var& elements, const juce::var& state)
{
    forEachFound<Track> (elements, [&] (Track& t) { t.setSolo ((bool) state); });
}

void setSoloIsolate (const juce::var& elements, const juce::var& state)
{
    forEachFound<Track> (elements, [&] (Track& t) { t.setSoloIsolate ((bool) state); });
}

void setMute (const juce::var& elements, const juce::var& state)
{
    auto* edit = ActionContext::getCurrentEdit();

    if (edit == nullptr)
        return;

    // One pass handles both kinds, so a mixed list is worked through in its own order;
    // forEachFound looks for a single kind per call.
    for (auto& element : varToArray (elements))
    {
        auto tree = getStateFromDynamicObjectVar (element);

        if (! tree.isValid())
            continue;

        if (auto* track = edit->findTrackForState (tree))
            track->setMute ((bool) state);
        else if (auto* clip = edit->findClipForState (tree))
            clip->setMuted ((bool) state);
    }
}

//==============================================================================
void setTrackHeight (const juce::var& element, const juce::var& height)
{
    if (auto* track = findTrackInActiveTab (element))
        track->setHeight ((double) height);
}

void scrollToShowTrack (const juce::var& element)
{
    if (auto* track = findTrackInActiveTab (element))
        if (auto* vs = ActionContext::getActiveEditViewState())
            vs->scrollToShowTrack (track, ActionContext::getTrackAreaHeight());
}

void addObjectsToSelection (const juce::var& elements)
{
    auto* tab = ActionContext::getActiveEditTab();

    if (tab == nullptr || tab->getEdit() == nullptr || tab->getSelectionManager() == nullptr)
        return;

    auto& edit = *tab->getEdit();

    for (auto& element : varToArray (elements))
    {
        auto tree = getStateFromDynamicObjectVar (element);

        if (! tree.isValid())
            continue;

        // The tree is tried as a track, then a clip, then a plug-in, stopping at the first hit.
        // Plug-ins count here, unlike in getName or setMute.
        Selectable* found = edit.findTrackForState (tree);

        if (found == nullptr)
            found = edit.findClipForState (tree);

        if (found == nullptr)
            found = edit.findPluginForState (tree).get();

        if (found != nullptr)
            tab->getSelectionManager()->select (found, true);
    }
}

void hideAutomationOnTracks (const juce::var& elements)
{
    forEachFound<Track> (elements, [] (Track& t) { t.setCurrentAutomationParameter (nullptr); });
}

void changeActiveAutomationParameter (const juce::var& element, const juce::var& step)
{
    auto* edit = ActionContext::getCurrentEdit();
    auto* track = findFirstTrackInElements (element);

    if (edit == nullptr || track == nullptr)
        return;

    // For an automation track the parameters are those of its parent, but the choice is still set
    // on the automation track itself, further down. One without a parent has nothing to step
    // through.
    auto* owner = dynamic_cast<AutomationTrack*> (track) != nullptr ? track->getParentTrack() : track;

    if (owner == nullptr)
        return;

    juce::Array<AutomatableParameter*> params;
    edit->collectAllAutomatableParameters (params, true);

    // Walks backwards so that a removal does not shift entries still to be checked. The point
    // count is tested first, which spares the owner lookup for parameters without automation.
    for (int i = params.size(); --i >= 0;)
        if (params[i]->getCurve().getNumPoints() == 0 || findOwnerTrack (*edit, *params[i]) != owner)
            params.remove (i);

    // Must stay ahead of the modulo below, where a count of zero would divide by zero.
    if (params.isEmpty())
    {
        ActionContext::showTranslatedBubble ("No active automation parameters on this track");
        return;
    }

    const int n = params.size();
    // A remainder can be negative in C++, so n is added and the remainder taken again. With n = 3:
    // from index 2, step 1 gives 3 % 3 = 0; from index 0, step -1 gives -1, then 2. A shown
    // parameter that is not in the list has index -1, so step 1 picks the first.
    const int index = (((params.indexOf (track->getCurrentAutomationParameter()) + (int) step) % n) + n) % n;
    track->setCurrentAutomationParameter (params[index]);
}

}
