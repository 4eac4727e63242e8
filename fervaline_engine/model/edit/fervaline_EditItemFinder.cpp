/*
 * Answers questions about an Edit by walking its tracks anew on each call; nothing is cached, and
 * the one thing held is a reference to the Edit. Most walks go through forEachTrack, whose
 * callback returns true to go on and false to stop, so searches end at the first track with a
 * match while collectors return true throughout. The plug-in queries build on findAllFilters,
 * which takes the tracks' plug-ins first and then those outside the tracks. Searches that find
 * nothing return null, and the collecting methods that take an array append to it without clearing
 * it.
 */
#include "fervaline_EditItemFinder.h"
#include "../tracks/fervaline_ClipTrack.h"
#include "../tracks/fervaline_AudioTrack.h"
#include "../clips/fervaline_Clip.h"
#include "fervaline_LFOList.h"
#include "../../plugins/fervaline_AudioFilterList.h"
#include "../../plugins/fervaline_VolumeAndPanFilter.h"
#include "../../plugins/fervaline_RackFilterTypeList.h"

namespace fervaline_engine
{

bool Edit::ItemFinder::referencesProjectItem (ProjectItemID id) const
{
    // An invalid ID names nothing, so the walk is spared.
    if (! id.isValid())
        return false;

    bool found = false;

    edit.forEachTrack ([&] (Track& t)
    {
        if (auto* ct = dynamic_cast<ClipTrack*> (&t))
            for (auto* c : ct->getClips())
                if (c->getReferencedItems().contains (id))
                    found = true;

        // A hit ends the walk after the current track, whose remaining clips are still looked at.
        return ! found;
    });

    return found;
}

juce::Array<Exportable*> Edit::ItemFinder::getAllExportables() const
{
    juce::Array<Exportable*> found;
    auto addFilters = [&found] (const AudioFilterList& list)
    {
        for (auto* f : list.getFilters())
            found.add (f);
    };

    for (auto* at : collectAudioTracks (edit))
    {
        for (auto* c : at->getClips())
        {
            found.add (c);

            // A clip may have no plug-in list, whereas a track's is taken by reference below and
            // needs no check.
            if (auto* list = c->getPluginList())
                addFilters (*list);
        }
    }

    edit.forEachTrack ([&] (Track& t)
    {
        addFilters (t.getPluginList());
        return true;
    });

    addFilters (edit.getMasterPluginList());
    // Callers can use the pointers without testing them for null.
    found.removeAllInstancesOf (nullptr);
    return found;
}

void Edit::ItemFinder::visitAllTrackItems (const std::function<bool (TrackItem&)>& f) const
{
    edit.forEachTrack ([&] (Track& t)
    {
        // A false from the visitor ends this loop and, passed on by the lambda, the walk over the
        // tracks too. Null items are skipped.
        for (int i = 0; i < t.getNumTrackItems(); ++i)
            if (auto* item = t.getTrackItem (i))
                if (! f (*item))
                    return false;

        return true;
    });
}

Clip* Edit::ItemFinder::findClipForState (const juce::ValueTree& v) const
{
    Clip* found = nullptr;

    visitAllTrackItems ([&] (TrackItem& item)
    {
        // Comparing ValueTrees with == asks whether both refer to the same underlying node, not
        // whether their contents match: a copy of a clip's state finds nothing.
        if (auto* c = dynamic_cast<Clip*> (&item))
            if (c->state == v)
                found = c;

        return found == nullptr;
    });

    return found;
}

TrackItem* Edit::ItemFinder::findTrackItemForID (ProjectItemID id) const
{
    TrackItem* found = nullptr;

    edit.forEachTrack ([&] (Track& t)
    {
        // An item with this ID that is no TrackItem casts to null, and the search goes on with the
        // next track.
        found = dynamic_cast<TrackItem*> (t.findItemForID (id));
        return found == nullptr;
    });

    return found;
}

double Edit::ItemFinder::getFirstClipStart() const
{
    auto first = edit.getLength();
    bool anyClip = false;

    for (auto* ct : edit.getClipTracks())
    {
        // Looks at one clip per track, so it relies on each track's clips being in order of their
        // start.
        if (auto* c = ct->getClips().getFirst())
        {
            first = juce::jmin (first, c->getStart());
            anyClip = true;
        }
    }

    // The flag tells an Edit without clips, which gives 0, from one whose clips start late. In an
    // Edit of 120 s, first clips at 8 s and 3.5 s give 3.5.
    return anyClip ? first : 0.0;
}

double Edit::ItemFinder::getPreviousClipEdge (double time) const
{
    if (time < 0.0)
        return 0.0;

    double edge = 0.0;

    // The latest of the tracks' answers is the nearest edge: from 10 s, answers of 4 and 7.5 give
    // 7.5. With nothing earlier the start of the Edit, 0, stands in.
    for (auto* ct : edit.getClipTracks())
        edge = juce::jmax (edge, ct->getPreviousEditPoint (time));

    return edge;
}

double Edit::ItemFinder::getNextClipEdge (double time) const
{
    if (time < 0.0)
        return 0.0;

    auto edge = edit.getLength();

    for (auto* ct : edit.getClipTracks())
    {
        auto next = ct->getNextEditPoint (time);

        // A track's answer counts only if it lies strictly after the given time, so that repeated
        // steps move on. From 10 s in an Edit of 60 s, answers of 10, 22 and 18 give 18; with no
        // such edge the Edit's length is the result.
        if (next < edge && next > time)
            edge = next;
    }

    return edge;
}

//==============================================================================
void Edit::ItemFinder::findAllFilters (juce::ReferenceCountedArray<AudioFilter>& dest, bool includeMasterVolume) const
{
    edit.forEachTrack ([&] (Track& t)
    {
        juce::Array<AudioFilter*> plugins;
        t.getAllPlugins (plugins);

        // The array takes a reference to each plug-in, so they outlive the walk even if the Edit
        // lets go of them.
        for (auto* f : plugins)
            dest.add (f);

        return true;
    });

    findFiltersOutsideTracks (dest, includeMasterVolume);
}

void Edit::ItemFinder::findFiltersOutsideTracks (juce::ReferenceCountedArray<AudioFilter>& dest, bool includeMasterVolume) const
{
    edit.masterPluginList->addFiltersTo (dest);

    for (auto* f : edit.rackTypes->getAllPlugins())
        dest.add (f);

    // The master volume is in neither of the lists above, so callers choose whether they want it.
    if (includeMasterVolume && edit.masterVolumeFilter != nullptr)
        dest.add (edit.masterVolumeFilter.get());
}

juce::ReferenceCountedArray<AudioFilter> Edit::ItemFinder::getAllFilters (bool includeMasterVolume) const
{
    juce::ReferenceCountedArray<AudioFilter> result;
    findAllFilters (result, includeMasterVolume);
    return result;
}

juce::ReferenceCountedObjectPtr<AudioFilter> Edit::ItemFinder::findPluginForState (const juce::ValueTree& node) const
{
    // Matches by node identity, as findClipForState does. The array is a temporary that drops its
    // references on return, which is why the result is a counted pointer.
    for (auto* f : getAllFilters (true))
        if (f->state == node)
            return f;

    return {};
}

juce::ReferenceCountedArray<LFO> Edit::ItemFinder::getAllLFOs() const
{
    juce::ReferenceCountedArray<LFO> result;

    edit.forEachTrack ([&] (Track& t)
    {
        // Tracks without an LFO list are passed over.
        if (auto* list = t.getLFOList())
            for (auto* lfo : list->getLFOs())
                result.add (lfo);

        return true;
    });

    return result;
}

Track* Edit::ItemFinder::findTrackForLFO (const LFO* lfo) const
{
    Track* found = nullptr;

    edit.forEachTrack ([&] (Track& t)
    {
        if (auto* list = t.getLFOList())
            if (list->contains (lfo))
                found = &t;

        return found == nullptr;
    });

    return found;
}

// Gives plain pointers, unlike getAllFilters: they hold no reference and are good only while the
// elements exist. Each track's plug-ins come before its LFOs; the master's, the racks' and the
// master volume follow the tracks.
juce::Array<AutomatableEditElement*> Edit::ItemFinder::getAllAutomatableEditElements() const
{
    juce::Array<AutomatableEditElement*> result;

    edit.forEachTrack ([&] (Track& t)
    {
        juce::Array<AudioFilter*> plugins;
        t.getAllPlugins (plugins);

        for (auto* f : plugins)
            result.add (f);

        if (auto* list = t.getLFOList())
            for (auto* lfo : list->getLFOs())
                result.add (lfo);

        return true;
    });

    for (auto* f : edit.masterPluginList->getFilters())
        result.add (f);

    for (auto* f : edit.rackTypes->getAllPlugins())
        result.add (f);

    if (edit.masterVolumeFilter != nullptr)
        result.add (edit.masterVolumeFilter.get());

    return result;
}

juce::Array<AutomatableParameter*> Edit::ItemFinder::getAllAutomatableParameters (bool includeTrackParameters) const
{
    juce::Array<AutomatableParameter*> result;
    collectAllAutomatableParameters (result, includeTrackParameters);
    return result;
}

void Edit::ItemFinder::collectAllAutomatableParameters (juce::Array<AutomatableParameter*>& dest, bool includeTrackParameters) const
{
    // The master volume and pan come first here, then the master plug-ins, the racks and, if asked
    // for, the tracks.
    if (edit.masterVolumeFilter != nullptr)
    {
        dest.add (edit.masterVolumeFilter->getVolumeParameter());
        dest.add (edit.masterVolumeFilter->getPanParameter());
    }

    for (auto* f : edit.masterPluginList->getFilters())
        dest.addArray (f->getAutomatableParameters());

    for (auto* f : edit.rackTypes->getAllPlugins())
        dest.addArray (f->getAutomatableParameters());

    if (includeTrackParameters)
        edit.forEachTrack ([&] (Track& t) { t.getAllAutomatableParams (dest); return true; });
}

} // namespace fervaline_engine
