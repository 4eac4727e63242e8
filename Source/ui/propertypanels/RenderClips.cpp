/*
 * Turns selected clips into a rendered clip: it builds the menu, runs the choice, sets up the
 * render options, opens the export dialog and puts the result into the Edit. showMenu leads to
 * render, or to mergeClipsOnEachTrack, which calls render once per track; render hands the
 * finished file to applyRender. The menu is modal and a render can replace clips, so listed
 * objects are tested with isSelectableValid before they are used. Failures travel back as texts,
 * and an empty text means success or a cancelled dialog.
 */
#include "RenderClips.h"
#include "../edit/GeneralExporter.h"
#include "../edit/RenderRequest.h"
#include "../edit/trackitems/AudioCompFromClips.h"

#include <fervaline_engine/model/clips/fervaline_ClipEditOperations.h>
#include <fervaline_engine/model/clips/fervaline_MidiClip.h>
#include <fervaline_engine/model/clips/fervaline_WaveAudioClip.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/export/fervaline_RenderOptions.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/tracks/fervaline_TrackOutput.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>
#include <fervaline_engine/plugins/fervaline_TrackRenderIsolation.h>
#include <fervaline_engine/selection/fervaline_SelectableClass.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_CrashTracer.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

using namespace fervaline_engine;

namespace
{
    // Assigning to a CachedValue writes the property even when it stands at its default and the
    // new value is the same; the check leaves the property tree untouched in that case.
    template <typename Type>
    void setIfDifferent (juce::CachedValue<Type>& value, Type newValue)
    {
        if (value.get() != newValue)
            value = newValue;
    }

    // Used both for the stored option and for cutting the range in render, so the two agree on
    // which types are bound to the marks.
    bool isMarked (int type)        { return type == RenderClips::renderMarkedIntoTrack || type == RenderClips::renderMarkedAndReplace; }

    /** What one render covers: the clips in list order, their tracks and the tracks they feed. */
    struct ClipsToRender
    {
        juce::Array<Clip*> clips;
        juce::Array<Track*> tracks;
        // From the earliest start to the latest end, gaps included: clips at 2..4 and 7..9 give
        // 2..9.
        juce::Range<double> range;

        /** The objects must all be alive. */
        explicit ClipsToRender (const SelectableList& objects)
        {
            for (auto* object : objects)
            {
                auto* clip = dynamic_cast<Clip*> (object);

                // Objects that are no clips, and clips without a track, are passed over, so the
                // lists can end up empty; render tests for that.
                if (clip == nullptr || clip->getTrack() == nullptr)
                    continue;

                // The first clip sets the range, because a union with the default range 0..0 would
                // pull the start to 0. The test relies on the clip being added after it.
                range = clips.isEmpty() ? clip->getEditTimeRange() : range.getUnionWith (clip->getEditTimeRange());
                clips.add (clip);
                tracks.addIfNotAlreadyThere (clip->getTrack());

                // Adds the track that the clip's track feeds directly; that track's own
                // destination is not followed.
                if (auto* audioTrack = dynamic_cast<AudioTrack*> (clip->getTrack()))
                    if (auto* destination = audioTrack->getOutput().getDestinationTrack())
                        tracks.addIfNotAlreadyThere (destination);
            }
        }

        /** The first clip's name when every clip has it, else empty. */
        juce::String getCommonName() const
        {
            // Compares from the last clip down to index 1, with clip 0 as the reference. A single
            // clip skips the loop and yields its own name; the list must not be empty.
            for (int i = clips.size(); --i > 0;)
                if (clips[i]->getName() != clips.getFirst()->getName())
                    return {};

            return clips.getFirst()->getName();
        }
    };

    bool isAudioSelection (const SelectableList& selection)
    {
        // The first object's type can stand for the whole selection because the objects are known
        // to share one type by then.
        return allItemsShareType (selection) && dynamic_cast<WaveAudioClip*> (selection.getFirst()) != nullptr;
    }

    bool spansSeveralTracks (const SelectableList& selection)
    {
        // The first track found, not necessarily that of the first object: objects without a track
        // are passed over.
        Track* first = nullptr;

        for (auto* object : selection)
        {
            auto* clip = dynamic_cast<Clip*> (object);
            auto* track = clip != nullptr ? clip->getTrack() : nullptr;

            if (track == nullptr)
                continue;

            if (first == nullptr)
                first = track;
            else if (track != first)
                return true;
        }

        return false;
    }

    void applyTypeOptions (RenderOptions& options, int type)
    {
        if (type == RenderClips::flattenOrMerge)
        {
            // A merge fixes its format: 32-bit WAV at the device's sample rate, so 48000 when the
            // device runs at 48000. The device manager is not created just to ask; without one the
            // rate is 44100.
            options.setFormat (RenderOptions::wavFormat);
            auto* devices = DeviceManager::getInstanceWithoutCreating();
            options.setSampleRate (devices != nullptr ? juce::roundToInt (devices->getSampleRate()) : 44100);
            setIfDifferent (options.renderBitDepth, 32);
            setIfDifferent (options.renderRealTime, false);
            setIfDifferent (options.renderFilter, false);   // also leaves no plug-in tail to render
            setIfDifferent (options.renderMarkedRegion, false);
            setIfDifferent (options.renderOptions, (int) RenderOptions::replaceClips);
        }
        else
        {
            // Two independent choices are packed into the type: renderMarkedAndReplace sets the
            // marked region and replaceClips, renderIntoTrack clears the region and sets
            // thisTrack.
            const bool replace = type == RenderClips::renderAndReplace || type == RenderClips::renderMarkedAndReplace;
            setIfDifferent (options.renderMarkedRegion, isMarked (type));
            setIfDifferent (options.renderOptions, (int) (replace ? RenderOptions::replaceClips : RenderOptions::thisTrack));
        }

        // Comes after both branches, so that the hash is computed from the final values.
        options.recomputeHash();
    }
}

namespace RenderClips
{

juce::String getRenderProblemText()     { return TRANS ("There was a problem rendering the selected clips"); }
juce::String getTooShortText()          { return TRANS ("The selected clips were not long enough to render"); }

MenuModel createMenu (const SelectableList& selection)
{
    const bool audio = isAudioSelection (selection);
    MenuModel m;

    // A single clip gets its own wording, and "flatten" instead of "merge" under the same id.
    if (selection.size() == 1)
    {
        if (audio)
        {
            m.addItem (flattenOrMerge, TRANS ("Flatten the selected clip"));
            m.addSeparator();
        }

        m.addItem (renderIntoTrack, TRANS ("Render the selected clip"));
        m.addItem (renderMarkedIntoTrack, TRANS ("Render the marked region of the selected clip"));
        m.addSeparator();
        m.addItem (renderAndReplace, TRANS ("Render the selected clip and replace it"));
        m.addItem (renderMarkedAndReplace, TRANS ("Render the marked region of the selected clip and replace it"));
        return m;
    }

    if (audio)
    {
        m.addItem (flattenOrMerge, TRANS ("Merge the selected clips"));

        // With all the clips on one track this would do the same as the merge above, so it needs
        // at least two tracks.
        if (spansSeveralTracks (selection))
            m.addItem (mergeOnEachTrack, TRANS ("Merge the selected clips from each track"));

        m.addSeparator();
    }

    // Reached for any count other than one; objects that are not all audio clips get just these
    // four items.
    m.addItem (renderIntoTrack, TRANS ("Render all the selected clips"));
    m.addItem (renderMarkedIntoTrack, TRANS ("Render the marked region of the selected clips"));
    m.addSeparator();
    m.addItem (renderAndReplace, TRANS ("Render the selected clips and replace them"));
    m.addItem (renderMarkedAndReplace, TRANS ("Render the marked region of the selected clips and replace them"));
    return m;
}

void showMenu (const SelectableList& selection, EditViewState& view)
{
    FERVALINE_CRASH_TRACER

    const auto objects = selection;
    // Works on a copy of the list, as the caller's selection can change while the menu is open.
    const auto choice = ApplicationServices::get().runMenu (createMenu (objects));

    juce::String error;

    // Has to be tested first: its id 2 lies inside the range 1..6 that goes to render. A choice
    // outside that range does nothing.
    if (choice == mergeOnEachTrack)
        error = mergeClipsOnEachTrack (objects, view);
    else if (choice >= flattenOrMerge && choice <= renderMarkedAndReplace)
        error = render (objects, view, choice);

    if (error.isNotEmpty())
        GlobalFunctions::showBubbleMessage (error);
}

juce::String render (const SelectableList& objects, EditViewState& view, int type)
{
    // The menu is modal: what went meanwhile (a clip, or its whole Edit) is skipped.
    SelectableList live;

    for (auto* object : objects)
        if (Selectable::isSelectableValid (object))
            live.add (object);

    // The result is put into the view's Edit, so clips that belong to another Edit are refused.
    auto* edit = getEditOfFirstClip (live);

    if (edit == nullptr || edit != &view.edit)
        return getRenderProblemText();

    ClipsToRender toRender (live);

    if (toRender.clips.isEmpty())
        return getRenderProblemText();

    auto range = toRender.range;

    // The marks may stand in either order: marks at 8 and 3 with clips over 2..6 leave 3..6. Marks
    // that miss the clips, say 10..12, leave an empty range, which the next test reports as too
    // short.
    if (isMarked (type))
        range = range.getIntersectionWith ({ juce::jmin (view.markIn.get(), view.markOut.get()),
                                             juce::jmax (view.markIn.get(), view.markOut.get()) });

    if (range.isEmpty())
        return getTooShortText();

    // Name and colour are read before the render, because a replacing render may remove the very
    // clips they come from.
    const auto commonName = toRender.getCommonName();
    const auto firstColour = toRender.clips.getFirst()->getColour();

    auto options = RenderOptions::createForClipRender (toRender.clips, false);

    if (options == nullptr)
        return getRenderProblemText();

    applyTypeOptions (*options, type);

    // The request takes over the options; from here on they are reached through request.options.
    RenderRequest request (std::move (options));

    // A merge's settings are its own: the dialog neither replaces them with the user's last
    // clip-render settings nor stores them as those.
    request.rememberSettings = type != flattenOrMerge;

    {
        // The isolation lasts for the dialog's block and ends before applyRender changes the Edit.
        const auto isolation = isolateTracksForRender (edit, toRender.tracks);
        GeneralExporter::showExportDialog (true, view, &request);
    }

    // The user said no in the dialog: nothing to apply, nothing to tell.
    if (request.cancelled)
        return {};

    auto newClip = applyRender (request, view, range);

    // Only a render asked to add nothing may end without a clip.
    if (newClip == nullptr)
        return request.options != nullptr && request.options->renderOptions.get() == (int) RenderOptions::none
                 ? juce::String() : getRenderProblemText();

    if (newClip->getColour() != firstColour)
        newClip->setColour (firstColour);

    // Merged clips that shared a name pass it on; with differing names the new clip keeps the name
    // the render gave it.
    if (type == flattenOrMerge && commonName.isNotEmpty())
        newClip->setName (commonName);

    return {};
}

juce::String mergeClipsOnEachTrack (const SelectableList& objects, EditViewState& view)
{
    // The tracks are gathered before the first render, in the order in which their clips are
    // listed, each once.
    juce::Array<Track*> tracks;

    for (auto* object : objects)
        if (auto* clip = Selectable::isSelectableValid (object) ? dynamic_cast<Clip*> (object) : nullptr;
             clip != nullptr && clip->getTrack() != nullptr)
            tracks.addIfNotAlreadyThere (clip->getTrack());

    // Shrinks as clips are handed to a render or found gone, so no clip is rendered twice.
    auto remaining = objects;
    juce::StringArray errors;

    for (auto* track : tracks)
    {
        SelectableList onTrack;

        // Runs backwards so that removing an entry leaves the lower indexes valid. onTrack is
        // therefore in reverse order, and the clip whose colour render takes over is the last
        // listed one of the track.
        for (int i = remaining.size(); --i >= 0;)
        {
            // A render before this one may have replaced clips of the list.
            if (! Selectable::isSelectableValid (remaining[i]))
            {
                remaining.remove (i);
                continue;
            }

            if (auto* clip = dynamic_cast<Clip*> (remaining[i]); clip != nullptr && clip->getTrack() == track)
            {
                onTrack.add (clip);
                remaining.remove (i);
            }
        }

        // The track's clips may have gone or moved during an earlier render.
        if (onTrack.isEmpty())
            continue;

        // Every track that failed is named, not only the last one.
        if (auto error = render (onTrack, view, flattenOrMerge); error.isNotEmpty())
            errors.add (track->getName() + ": " + error);
    }

    return errors.joinIntoString ("\n");
}

Clip::Ptr applyRender (RenderRequest& request, EditViewState& view, juce::Range<double> range)
{
    // The dialog has already offered the library the files it wrote.
    if (request.options == nullptr || request.resultItems.isEmpty())
        return {};

    // Places the first result item, from the start to the end of the range that render worked out.
    return request.options->applyRenderToEdit (view, request.resultItems.getFirst(), range.getStart(), range.getEnd());
}

} // namespace RenderClips

void showAudioCompClipMenu (EditViewState& view, MidiClip& clip)
{
    MenuModel m;
    m.addItem (1, TRANS ("Create a new audio comp clip"));
    m.addItem (2, TRANS ("Replace with a new audio comp clip"));

    const auto choice = ApplicationServices::get().runMenu (m);

    // The clip is tested after the menu closes, as it may have been deleted while the menu was
    // open. Item 2 becomes the "replace" flag.
    if ((choice == 1 || choice == 2) && Selectable::isSelectableValid (&clip))
        createAudioCompFromMidiTakes (choice == 2, view, clip);
}
