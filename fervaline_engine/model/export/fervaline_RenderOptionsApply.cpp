// Putting a finished track, clip or note render back into the Edit, and the check that the
// chosen tracks can be rendered at all.

#include "fervaline_RenderOptions.h"

#include <fervaline_engine/model/clips/fervaline_AudioClipBase.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/tracks/fervaline_ClipTrack.h>
#include <fervaline_engine/model/tracks/fervaline_TrackOutput.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

namespace fervaline_engine
{

namespace
{
    /** The track that the render goes into, by the option; null when a new one is wanted. */
    AudioTrack* findDestinationTrack (int option, Track& last)
    {
        // A null result covers more than the default case: a cast that fails also returns null,
        // and applyRenderToEdit answers each of these by inserting a new audio track.
        switch (option)
        {
            case RenderOptions::nextTrack:
            {
                // The next track is taken in visit order. With the last rendered track at index 4
                // of 5, all[5] is out of range and juce::Array yields null; a next track that is
                // not an audio track gives null through the cast.
                auto all = collectAllTracks (last.edit);
                return dynamic_cast<AudioTrack*> (all[all.indexOf (&last) + 1]);
            }

            case RenderOptions::thisTrack:
            case RenderOptions::replaceClips:
                return dynamic_cast<AudioTrack*> (&last);

            default:
                return nullptr;
        }
    }

    /** A new audio track right after the last rendered one, sent where the first rendered
        audio track sends its signal. */
    AudioTrack* insertTrackForRender (const juce::Array<Track*>& renderedTracks, SelectionManager* selection)
    {
        // The list must not be empty, since its last element is dereferenced here;
        // applyRenderToEdit returns early for that case.
        auto& last = *renderedTracks.getLast();
        auto* track = last.edit.insertNewAudioTrack (selection, getTrackInsertPointNextTo (last, false));

        if (track == nullptr)
            return nullptr;

        // Only the first audio track in the list supplies the routing, hence the break. If the
        // list holds none, the new track keeps the output it was created with.
        for (auto* t : renderedTracks)
        {
            if (auto* model = dynamic_cast<AudioTrack*> (t))
            {
                if (auto* destination = model->getOutput().getDestinationTrack())
                    track->getOutput().setOutputToTrack (destination);
                else
                    track->getOutput().setOutputByName (model->getOutput().getOutputName());

                break;
            }
        }

        if (renderedTracks.size() > 1)
            track->setName (TRANS ("Rendered tracks"));

        return track;
    }

    /** Adds a track's clip count and the span of its clips. */
    void addClipSpan (const AudioTrack& track, int& numClips, double& earliest, double& latest)
    {
        auto& trackClips = track.getClips();
        numClips += trackClips.size();

        // The first clip in the list supplies the start, so the span is right only while a track
        // keeps its clips in start order. An empty track leaves both limits as they were.
        if (! trackClips.isEmpty())
        {
            earliest = juce::jmin (earliest, trackClips.getFirst()->getStart());
            latest = juce::jmax (latest, track.getLatestClipEnd());
        }
    }
}

//==============================================================================
Clip::Ptr RenderOptions::applyRenderToEdit (EditViewState& view, ProjectItem::Ptr item, double start, double end)
{
    const auto option = renderOptions.get();

    if (item == nullptr || option == none)
        return {};

    // The length must be refreshed before it is read, because it sets the new clip's length and,
    // for a reversed render, its start.
    item->updateLengthFromFile();
    const auto length = item->getLength();

    auto& edit = view.edit;
    auto allEditTracks = collectAllTracks (edit);
    auto indexes = getTrackIndexes (edit);
    juce::Array<Track*> renderedTracks;

    // Bit i stands for the track at index i, so both lists must come from the same visit order.
    // That order also makes getLast the furthest rendered track, next to which the result goes.
    for (int i = 0; i < allEditTracks.size(); ++i)
        if (indexes[i])
            renderedTracks.add (allEditTracks.getUnchecked (i));

    if (renderedTracks.isEmpty())
        return {};

    auto* selection = SelectionManager::findManagerForEdit (&view);
    auto* destination = findDestinationTrack (option, *renderedTracks.getLast());

    if (destination == nullptr)
        destination = insertTrackForRender (renderedTracks, selection);

    if (destination == nullptr)
        return {};

    // Reversed audio plays its tail first, so the clip is aligned by its end. With a range of 10
    // to 14 and a 6 second file, it starts at 8 and the reversed tail fills 8 to 10.
    if (reverseRender.get())
        start = end - length;

    const auto type = renderType.get();
    Clip::Ptr newClip = destination->insertNewClip (type == trackRender ? TRANS ("Rendered track") : TRANS ("Rendered clip"),
                                                    TrackItem::stringToType (item->getType()), false, false, {},
                                                    edit.createNewProjectItemID(), start, length, 0.0, item->getID());

    if (option == replaceTrack)
    {
        // For this option findDestinationTrack gives null, so the new clip sits on a freshly
        // inserted track that is not in this list and survives the deletion.
        for (auto* t : renderedTracks)
            edit.deleteTrack (t);
    }
    else if (option == replaceClips)
    {
        if (type == midiNotesRender)
        {
            // The counted pointer keeps the clip alive while its region is cut. Merely touching is
            // no overlap: a clip from 4 to 8 is left alone by a range starting at 8.
            if (Clip::Ptr first = getClips().getFirst())
                if (end > first->getStart() && first->getEnd() > start)
                    if (auto* clipTrack = first->getClipTrack())
                        clipTrack->deleteRegionOfClip (first, { start, end }, selection);
        }
        else if (renderMarkedRegion.get())
        {
            // The marks may be set in either order: in at 9 and out at 5 still gives 5 to 9.
            const juce::Range<double> marked (juce::jmin (view.markIn.get(), view.markOut.get()),
                                              juce::jmax (view.markIn.get(), view.markOut.get()));

            if (selection != nullptr)
                for (auto* c : selection->getSelectedObjectsOf<Clip>())
                    if (auto* clipTrack = c->getClipTrack())
                        clipTrack->deleteRegionOfClip (c, marked, selection);

            if (newClip != nullptr)
                newClip->setStart (marked.getStart(), false, true);
        }
        else
        {
            // getClips returns its own array, so removing clips from their track does not disturb
            // this loop.
            for (auto* c : getClips())
                c->removeFromParentTrack();
        }
    }

    // The selection changes only after the replacing is done, because the marked region branch
    // above still reads the selected clips from it.
    if (selection != nullptr)
    {
        if (type == trackRender)
            selection->selectOnly (destination);
        else if (newClip != nullptr)
            selection->selectOnly (newClip.get());
    }

    // The cast gives null for a missing clip or one that is not audio, which then stays as
    // inserted.
    if (reverseRender.get())
        if (auto* audioClip = dynamic_cast<AudioClipBase*> (newClip.get()))
            if (! audioClip->getIsReversed())
                audioClip->setIsReversed (true);

    return newClip;
}

//==============================================================================
bool checkTracksRenderable (const juce::Array<Track*>& tracks, double start, double end)
{
    if (tracks.isEmpty())
        return false;

    auto& services = ApplicationServices::get();
    // The limits start inverted so that the first clip sets both: a clip from 3 to 5 gives
    // earliest 3 and latest 5.
    double earliest = 172800.0, latest = 0.0;
    int numClips = 0;

    for (auto* t : tracks)
    {
        auto* track = dynamic_cast<AudioTrack*> (t);

        if (track == nullptr)
            continue;

        if (! track->shouldBeAudible (track->edit.areAnyTracksSolo()))
        {
            services.showBubbleMessage (TRANS ("This operation can only be performed on tracks that are not muted or soloed"));
            return false;
        }

        addClipSpan (*track, numClips, earliest, latest);

        // A track without clips can still sound through tracks that output straight into it, so
        // their clips count too. A feeder that is itself in the list is counted twice, which is
        // harmless as the count is only tested against zero.
        for (auto* other : collectAudioTracks (track->edit))
            if (other != track && other->getOutput().getDestinationTrack() == track)
                addClipSpan (*other, numClips, earliest, latest);
    }

    if (numClips > 0)
    {
        // This measures the whole span, not the sum of the clips: 3.0 to 3.1 is refused, while two
        // tiny clips a second apart pass.
        if (earliest + 0.2 >= latest)
        {
            services.showBubbleMessage (TRANS ("The material in the selected tracks is too short to render"));
            return false;
        }

        return true;
    }

    // The given range matters only when no clips were found; a range of 0.2 seconds or less is
    // refused without asking.
    if (end - start > 0.2)
        return services.showOkCancelBox (TRANS ("Render"),
                                         TRANS ("There aren't any clips in these tracks to render, render anyway?"),
                                         TRANS ("Render"), TRANS ("Cancel"));

    services.showBubbleMessage (TRANS ("There aren't any clips in these tracks to render"));
    return false;
}

Edit* getEditOfFirstElement (const SelectableList& objects)
{
    // Objects that are not Edit elements are skipped, and elements after the first match are not
    // compared with it, even if they belong to another Edit.
    for (auto* s : objects)
        if (auto* element = dynamic_cast<EditElement*> (s))
            return &element->edit;

    return nullptr;
}

} // namespace fervaline_engine
