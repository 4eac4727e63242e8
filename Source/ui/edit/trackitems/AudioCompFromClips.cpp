/*
 * Turns several clips, or the takes of one MIDI clip, into a single wave clip whose takes are
 * rendered files. gatherSources first reduces the selection to the usable clips with their common
 * range and format. renderCompTake then renders those clips one after the other, while playback is
 * suspended and their tracks are isolated. The comp clip is inserted from the first render and
 * given the renders as takes, and the old clips are deleted last, so a failed render costs the
 * user nothing. The MIDI variant unpacks its takes to clips, runs the same path without the
 * question and clears up after it.
 */
#include "AudioCompFromClips.h"

#include <fervaline_engine/audio_files/fervaline_AudioFile.h>
#include <fervaline_engine/model/clips/fervaline_AudioClipBase.h>
#include <fervaline_engine/model/clips/fervaline_MidiClip.h>
#include <fervaline_engine/model/clips/fervaline_WaveAudioClip.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/export/fervaline_RenderOptions.h>
#include <fervaline_engine/model/export/fervaline_Renderer.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/plugins/fervaline_TrackRenderIsolation.h>
#include <fervaline_engine/selection/fervaline_SelectableClass.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_CrashTracer.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_MenuModel.h>

using namespace fervaline_engine;

namespace
{
    template <typename Type>
    void switchOff (juce::CachedValue<Type>& value)
    {
        // Assigning to a CachedValue that still stands on its default writes the property into the
        // state, even when the value is equal. The test leaves an option that is already off
        // unwritten.
        if (value.get())
            value = false;
    }

    /** What the clips of a comp have in common. */
    struct CompSources
    {
        juce::Array<Clip*> clips;
        juce::Array<Track*> tracks;
        // Position in collectAllTracks of the topmost track that holds one of the clips; -1 while
        // none was found there.
        int firstTrackIndex = -1;
        juce::Range<double> range;
        // Rate and depth start at their lower limits and are only ever raised. MIDI clips have no
        // file to read, so a selection of nothing but MIDI clips renders with these values.
        double sampleRate = 44100.0;
        int bitDepth = 16;
    };

    CompSources gatherSources (const juce::Array<Selectable*>& selection, Edit& edit)
    {
        CompSources s;
        const auto allTracks = collectAllTracks (edit);

        for (auto* object : selection)
        {
            // The question's menu is modal: what was deleted meanwhile is skipped.
            if (! Selectable::isSelectableValid (object))
                continue;

            auto* clip = dynamic_cast<Clip*> (object);

            if (clip == nullptr || clip->getTrack() == nullptr)
                continue;

            // The first clip has to set the range by itself. A union with the initial empty range
            // at 0 would drag the start to 0: a clip at 10 to 12 s would give 0 to 12 s.
            s.range = s.clips.isEmpty() ? clip->getEditTimeRange() : s.range.getUnionWith (clip->getEditTimeRange());
            s.clips.add (clip);
            s.tracks.addIfNotAlreadyThere (clip->getTrack());

            const int index = allTracks.indexOf (clip->getTrack());

            if (index >= 0 && (s.firstTrackIndex < 0 || index < s.firstTrackIndex))
                s.firstTrackIndex = index;

            if (auto* audio = dynamic_cast<AudioClipBase*> (clip))
            {
                const auto file = audio->getAudioFile();
                // The maxima are taken separately, so the pair need not exist in any one source:
                // 96 kHz at 16 bits and 48 kHz at 24 bits give 96 kHz at 24 bits.
                s.sampleRate = juce::jmax (s.sampleRate, file.getSampleRate());
                s.bitDepth = juce::jmax (s.bitDepth, file.getBitsPerSample());
            }
        }

        return s;
    }

    /** "name.ext" in the folder, or the first free "name (2).ext", "name (3).ext" ... (the
        toolkit's own numbering leaves out the space). */
    juce::File findFreeCompFile (const juce::File& folder, const juce::String& name, const juce::String& extension)
    {
        auto f = folder.getChildFile (name + extension);

        // Numbering starts at 2 because the plain name counts as the first. With "Kick.wav" and
        // "Kick (2).wav" in the folder the result is "Kick (3).wav". Nothing is created here, so
        // the name is free only until somebody else takes it.
        for (int n = 2; f.exists(); ++n)
            f = folder.getChildFile (name + " (" + juce::String (n) + ")" + extension);

        return f;
    }

    /** Renders one clip alone over the comp's range into a file named after it, in the folder
        of the first clip's default destination (so that one comp's files stay together even when
        the options' notion of the last render changes between the clips). */
    ProjectItem::Ptr renderCompTake (Clip& clip, const CompSources& sources, EditViewState& view, juce::File& folder)
    {
        auto options = RenderOptions::createForClipRender ({ &clip }, false);
        // Cleared before the parameters are built, so that the render is limited by the one clip
        // handed in and not by a marked region or by what is selected.
        switchOff (options->renderMarkedRegion);
        switchOff (options->renderSelectedTracks);
        switchOff (options->renderSelectedClips);

        auto p = options->buildRenderParameters (view, sources.range.getStart(), sources.range.getEnd());
        const auto destination = options->getDestinationFile();

        // The caller passes the same variable for each clip: the first destination fills it in and
        // later clips keep to it.
        if (folder == juce::File())
            folder = destination.getParentDirectory();

        // An empty destination stops the take even when an earlier clip has set the folder,
        // because the file extension is taken from it.
        if (destination == juce::File() || folder == juce::File())
        {
            logError ("No folder to render the comp of \"" + clip.getName() + "\" into");
            return {};
        }

        p.outputFile = findFreeCompFile (folder, makeCompFileName (clip.getName()), destination.getFileExtension());
        // These replace whatever the options chose. The takes of one comp must agree in format and
        // cover the same range, so that they line up when the comp switches between them.
        p.sampleRate = sources.sampleRate;
        p.bitDepth = sources.bitDepth;
        p.timeRange = sources.range;

        return Renderer::render (TRANS ("Creating comp file for \"XDVX\"").replace ("XDVX", clip.getName()) + "...", p);
    }

    void deleteSelection (const juce::Array<Selectable*>& selection)
    {
        // The class of the first object stands for the whole list. Without one, the clips are
        // taken off their tracks one by one.
        if (auto* c = SelectableClass::findClassFor (selection.getFirst()))
        {
            c->deleteSelected (selection, false);
            return;
        }

        for (auto* object : selection)
            if (auto* clip = dynamic_cast<Clip*> (object))
                clip->removeFromParentTrack();
    }
}

juce::String makeCompFileName (const juce::String& clipName)
{
    // The name comes from the user (or an imported file): nothing in it may leave the folder.
    juce::String legal;

    for (auto c : juce::File::createLegalFileName (clipName))
        if (c >= 0x20 && c != 0x7f)
            legal << juce::String::charToString (c);

    // Spaces go first so that dots behind them are reached: " ..Kick " becomes "..Kick " and then
    // "Kick".
    legal = legal.trimStart().trimCharactersAtStart (".").trim();

    // The cut may fall just after a space, hence the second trim at the end.
    if (legal.length() > maxCompFileNameLength)
        legal = legal.substring (0, maxCompFileNameLength).trimEnd();

    return legal.isEmpty() ? TRANS ("Comp") : legal;
}

Clip::Ptr createAudioCompFromClips (bool askUser, const juce::Array<Selectable*>& selection, EditViewState& view)
{
    FERVALINE_CRASH_TRACER

    if (selection.size() < 2)
        return {};

    // Callers that don't ask get choice 1, so their source clips stay.
    // createAudioCompFromMidiTakes relies on this and removes its unpacked clips itself.
    int choice = 1;

    if (askUser)
    {
        MenuModel m;
        m.addItem (1, TRANS ("Leave existing clips"));
        m.addItem (2, TRANS ("Replace selected clips"));
        choice = ApplicationServices::get().runMenu (m);

        if (choice != 1 && choice != 2)
            return {};
    }

    auto& edit = view.edit;
    // Gathered after the menu has closed, because clips may have been deleted while it was open.
    const auto sources = gatherSources (selection, edit);

    if (sources.clips.isEmpty())
        return {};

    if (sources.range.isEmpty())
    {
        GlobalFunctions::showBubbleMessage (TRANS ("The selected clips were not long enough to render"));
        return {};
    }

    // Declared outside the block so that it outlives the two guards inside. They are destroyed in
    // reverse order, the isolation before the playback suspension, and both are gone before a
    // bubble is shown.
    Clip::Ptr compClip;

    {
        const Edit::ScopedPlaybackSuspension suspension (edit);
        const auto isolation = isolateTracksForRender (&edit, sources.tracks);
        juce::ReferenceCountedArray<ProjectItem> rendered;
        juce::File folder;

        // A clip whose render gives nothing is left out, and the comp is made from the remaining
        // renders.
        for (auto* clip : sources.clips)
            if (auto item = renderCompTake (*clip, sources, view, folder))
                rendered.add (item);

        auto* track = edit.getOrInsertAudioTrackAt (juce::jmax (0, sources.firstTrackIndex));

        if (track != nullptr && ! rendered.isEmpty())
        {
            compClip = track->insertNewClip (TRANS ("Comp") + " " + track->getName(), TrackItem::Type::wave, false, false,
                                             {}, edit.createNewProjectItemID(), sources.range.getStart(),
                                             sources.range.getLength(), 0.0, rendered.getFirst()->getID());

            if (compClip != nullptr)
            {
                edit.startUndoTransactionTimer();

                if (auto* wave = dynamic_cast<WaveAudioClip*> (compClip.get()))
                    for (auto* item : rendered)
                        wave->appendTake (item->getID());

                // Works on the gathered clips rather than on the selection, which may hold objects
                // that were skipped and never rendered.
                if (choice == 2)
                    deleteSelection (juce::Array<Selectable*> (sources.clips.begin(), sources.clips.size()));
            }
        }
    }

    if (compClip == nullptr)
        GlobalFunctions::showBubbleMessage (TRANS ("There was a problem rendering the selected clips"));

    return compClip;
}

Clip::Ptr createAudioCompFromMidiTakes (bool replaceClip, EditViewState& view, MidiClip& clip)
{
    // Removing the clip from its track below may drop the last other reference to it; this one
    // keeps the object valid until the method returns.
    Clip::Ptr keepAlive (&clip);
    auto& edit = clip.edit;
    // Taken before the unpacking, since comparing with this list is how the cleanup tells the
    // added tracks from the user's own.
    const auto tracksBefore = collectAllTracks (edit);
    auto unpacked = clip.unpackTakes (view, false);

    juce::Array<Selectable*> selection;

    for (auto* c : unpacked)
        selection.add (c);

    // Fewer than two unpacked takes give null here. The cleanup below runs all the same, so no
    // unpacked clip is left behind.
    auto compClip = createAudioCompFromClips (false, selection, view);

    for (auto* c : unpacked)
        c->removeFromParentTrack();

    // Tracks the unpacking added and nothing else uses are scaffolding: they go again.
    for (auto* t : collectAllTracks (edit))
        if (auto* ct = dynamic_cast<ClipTrack*> (t); ct != nullptr && ! tracksBefore.contains (t) && ct->getClips().isEmpty())
            edit.deleteTrack (t);

    if (replaceClip && compClip != nullptr)
        clip.removeFromParentTrack();

    return compClip;
}
