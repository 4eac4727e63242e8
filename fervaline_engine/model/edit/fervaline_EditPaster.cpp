/*
 * Puts clipboard content into an Edit: clip sets, automation, tracks, plug-ins, LFOs, time
 * signatures and keys. Paster::paste walks the clipboard's entries, asks the view for an insert
 * point for each and chooses a method by the entry's tag; the Edit's own paste methods make a
 * Paster for one call and forward to it. Clips go from pasteClipSet, which settles the questions
 * to the user and the timing, to pasteTrackItem, which picks the track and inserts. What is pasted
 * gets fresh ids on a copy of the entry, and references between pasted items are mapped to the new
 * ids where they are kept.
 */
#include "fervaline_EditPaster.h"
#include "../view/fervaline_EditViewState.h"
#include "fervaline_MarkerManager.h"
#include "../tempo/fervaline_TempoSetting.h"
#include "../tempo/fervaline_TimeSigSetting.h"
#include "fervaline_LFO.h"
#include "fervaline_LFOList.h"
#include "../clips/fervaline_AudioClipBase.h"
#include "../clips/fervaline_CollectionClip.h"
#include "../clips/fervaline_EditClip.h"
#include "../clips/fervaline_MarkerClip.h"
#include "../tracks/fervaline_AudioTrack.h"
#include "../tracks/fervaline_FolderTrack.h"
#include "../tracks/fervaline_MarkerTrack.h"
#include "../tracks/fervaline_TrackOutput.h"
#include "../automation/fervaline_AutomatableParameter.h"
#include "../automation/fervaline_AutomationCurve.h"
#include "../../audio_files/fervaline_AudioFile.h"
#include "../../midi/fervaline_MidiList.h"
#include "../../plugins/fervaline_AudioFilter.h"
#include "../../plugins/fervaline_AudioFilterCache.h"
#include "../../plugins/fervaline_AudioFilterList.h"
#include "../../plugins/fervaline_FilterManager.h"
#include "../../playback/fervaline_TransportControl.h"
#include "../../project/fervaline_ProjectManager.h"
#include "../../selection/fervaline_Clipboard.h"
#include "../../selection/fervaline_SelectableClass.h"
#include "../../selection/fervaline_SelectionManager.h"
#include "../../utilities/fervaline_ApplicationServices.h"
#include "../../utilities/fervaline_CrashTracer.h"
#include "../../utilities/fervaline_OutsideXml.h"

#include <cmath>
#include "../../utilities/fervaline_ErrorLog.h"

namespace fervaline_engine
{

namespace
{
    // Ignores case, so entries whose tags differ just in capitals are recognised.
    bool isTag (const juce::XmlElement& e, const char* tag)     { return e.getTagName().equalsIgnoreCase (tag); }

    /** A number read from a clipboard or dropped clip set: missing or not finite reads as 0. */
    double readDouble (const juce::XmlElement& e, const char* name)
    {
        auto v = e.getDoubleAttribute (name, 0.0);
        return std::isfinite (v) ? v : 0.0;
    }

    // Gives null for an invalid id, for an id the manager does not know and when there is no
    // project manager, so callers need one check.
    ProjectItem::Ptr findItem (ProjectItemID id)
    {
        if (! id.isValid())
            return {};

        auto* pm = ProjectManager::getInstance();
        return pm != nullptr ? pm->getProjectItem (id) : nullptr;
    }

    /** Every element of the tag at any depth. */
    void collectElements (juce::XmlElement& parent, const juce::String& tag, juce::Array<juce::XmlElement*>& result)
    {
        // Tests the descendants but not the parent itself; pasteLFO therefore renumbers its own
        // top element separately. The pointers refer into the given element and last as long as it
        // does.
        for (auto* child : parent.getChildIterator())
        {
            if (child->hasTagName (tag))
                result.add (child);

            collectElements (*child, tag, result);
        }
    }

    void collectTrackElements (juce::XmlElement& e, juce::Array<juce::XmlElement*>& result)
    {
        // The element itself is included, unlike in collectElements, and a parent comes before its
        // children. The search goes down through track elements alone: a track inside a folder
        // track is found, and the content of other nodes is not searched.
        if (Track::isTrackNode (juce::ValueTree (e.getTagName())))
        {
            result.add (&e);

            for (auto* child : e.getChildIterator())
                collectTrackElements (*child, result);
        }
    }

    /** The edit clip's source, when it is this Edit or holds it: the user is told once. */
    bool refuseEditClipInto (Edit& edit, ProjectItemID source)
    {
        // An empty message means that the source is acceptable. Otherwise the box is posted to the
        // message thread with its own copy of the text, and true is returned before the user has
        // seen it, so the caller can abandon the paste right away.
        juce::String message;

        if (source == edit.getProjectItemID())
            message = TRANS ("You can't paste an edit clip into itself!");
        else
            message = EditClip::checkSourceForEdit (source, edit.getProjectItemID());

        if (message.isEmpty())
            return false;

        juce::MessageManager::callAsync ([message]
        {
            ApplicationServices::get().showMessageBox (ApplicationServices::BoxType::warning,
                                                       TRANS ("Can't Import Edit"), message);
        });

        return true;
    }
}

//==============================================================================
Edit::Paster::Paster (Edit& e)  : edit (e) {}

void Edit::Paster::paste (EditViewState& view, bool preferSelectedItems, bool noDialogs, bool ignoreSelectedTracks,
                          int separateTracksChoice, bool movePlayheadToEnd, bool linkToOriginals)
{
    auto* sm = view.findSelectionManager();
    auto* clipboard = Clipboard::getInstance();

    // Without a selection manager nothing is pasted at all, which is why the branches below can
    // pass *sm on without a check.
    if (sm == nullptr || clipboard == nullptr || clipboard->getNumEntries() == 0)
        return;

    FERVALINE_CRASH_TRACER

    double lastClipSetEnd = 0.0;
    bool anyClipSet = false;

    // Entries are read in place: nothing below changes the clipboard.
    for (int i = 0; i < clipboard->getNumEntries(); ++i)
    {
        auto& entry = *clipboard->getEntry (i);
        // Both are set afresh for each entry, because pasting the previous one may have moved the
        // insert point or changed the selection. The Ptr keeps the track alive while the entry is
        // pasted.
        Track::Ptr track;
        double time = 0.0;
        view.chooseInsertPoint (track, time, preferSelectedItems, ignoreSelectedTracks);

        if (isTag (entry, "CLIPSET"))
        {
            // Clip sets after the first follow one another: with sets that end at 4 s and 7 s, the
            // second starts at 4 s and the third at 7 s, whatever the insert point says.
            if (i > 0)
                time = anyClipSet ? lastClipSetEnd : 0.0;

            lastClipSetEnd = pasteClipSet (view, entry, track, true, noDialogs, separateTracksChoice,
                                           movePlayheadToEnd, linkToOriginals, time);
            anyClipSet = true;

            // Automation belongs to the clip set directly before it. It is given time, where that
            // set began, and not lastClipSetEnd, so points and clips keep their distance. On its
            // own turn in the loop an AUTOMATIONSET matches no branch, so it is not pasted twice.
            if (auto* next = clipboard->getEntry (i + 1); next != nullptr && isTag (*next, "AUTOMATIONSET"))
                pasteAutomationSet (*next, track.get(), time);
        }
        else if (isTag (entry, "TRACKSET"))
        {
            // A folder track at the insert point takes the pasted tracks inside it; after another
            // kind of track they follow as siblings.
            pasteTrackSet (entry, track, dynamic_cast<FolderTrack*> (track.get()) != nullptr, sm);
        }
        else if (isTag (entry, "FILTER"))
        {
            pastePlugin (entry, track.get(), *sm);
        }
        else if (isTag (entry, "TIMESIGSETTINGSECTION") || isTag (entry, "PITCHSECTION"))
        {
            pasteTimeSigsAndKeys (view, entry, time, *sm);
        }
        else if (isTag (entry, "LFO"))
        {
            pasteLFO (entry, track.get(), *sm);
        }
        // "MIDINOTES" belong to the MIDI editor's own paste; other tags are left alone.
    }
}

//==============================================================================
double Edit::Paster::pasteClipSet (EditViewState& view, const juce::XmlElement& clipSetIn, Track::Ptr track,
                                   bool selectPasted, bool noDialogs, int separateTracksChoice,
                                   bool movePlayheadToEnd, bool linkToOriginals, double time)
{
    FERVALINE_CRASH_TRACER

    if (! std::isfinite (time))
        time = 0.0;

    // Plug-ins get fresh ids in a copy, never in the clipboard's entry.
    juce::XmlElement clipSet (clipSetIn);
    int n = 0;
    bool hasBWAV = false, hasMidiTempo = false;

    for (auto* child : clipSet.getChildWithTagNameIterator ("CLIP"))
    {
        // This first pass looks at every clip before any is inserted. An edit clip that would hold
        // this Edit thus refuses the whole set, and the Edit is left without half of it. The
        // refusal returns the unchanged time as the set's end.
        ++n;
        FilterManager::assignNewIDsToFilters (*child);

        ProjectItemID source (child->getStringAttribute ("source"));
        auto type = TrackItem::stringToType (child->getStringAttribute ("type"));

        if (type == TrackItem::Type::edit && refuseEditClipInto (edit, source))
            return time;

        // The files are opened just to decide which questions to ask, so without dialogs that work
        // is skipped. The refusal above applies in both cases.
        if (noDialogs)
            continue;

        if (auto item = findItem (source))
        {
            if (! hasBWAV && type == TrackItem::Type::wave)
                hasBWAV = AudioFile (item->getSourceFile()).getMetadata()["bwav time reference"].isNotEmpty();

            if (! hasMidiTempo && type == TrackItem::Type::midi)
                hasMidiTempo = MidiList::midiFileHasTempoChanges (item->getSourceFile());
        }
    }

    bool separateTracks = false, snapToBWAV = true, importTempo = true;
    auto& services = ApplicationServices::get();

    if (noDialogs)
    {
        // separateTracksChoice counts only when no dialogs are allowed: 1 means separate tracks,
        // any other value one track. With dialogs the user's answer decides instead.
        separateTracks = separateTracksChoice == 1;
        snapToBWAV = false;
        importTempo = false;
    }
    else
    {
        const auto multipleMessage = TRANS ("Do you want to add multiple files to one track or to separate tracks?");

        // With two or more clips one box asks for the track layout, and a tick box for the
        // timestamp joins it if a wave file carries a time reference. A single clip needs no
        // layout question. The first button stands for one track, hence the negation.
        if (n >= 2 && hasBWAV)
        {
            bool tick = false;
            separateTracks = ! services.showQuestionWithTickBox (TRANS ("Add multiple files"), multipleMessage,
                                                                 TRANS ("Snap to BWAV"), TRANS ("One track"),
                                                                 TRANS ("Separate tracks"), tick);
            snapToBWAV = tick;
        }
        else if (n >= 2)
        {
            separateTracks = ! services.showOkCancelBox (TRANS ("Add multiple files"), multipleMessage,
                                                         TRANS ("One track"), TRANS ("Separate tracks"));
            snapToBWAV = false;
        }
        else if (n == 1 && hasBWAV)
        {
            snapToBWAV = services.showOkCancelBox (TRANS ("BWAV Clip"),
                                                   TRANS ("Do you want clip placed at BWAV timestamp or cursor position?"),
                                                   TRANS ("BWAV timestamp"), TRANS ("Cursor position"));
        }

        if (hasMidiTempo)
            importTempo = services.showOkCancelBox (TRANS ("MIDI Clip"),
                                                    TRANS ("Do you want to import tempo and time signature changes from the MIDI clip?"),
                                                    TRANS ("Import"), TRANS ("Ignore"));
    }

    // Holds the end of the clip pasted last and is the start for a clip without a start of its
    // own. An empty set leaves it at time, which is then the result.
    auto runningEnd = time;
    auto* first = clipSet.getFirstChildElement();

    if (first != nullptr && first->hasTagName ("CLIP"))
    {
        if (selectPasted)
            if (auto* sm = view.findSelectionManager())
                sm->deselectAll();

        // The index counts in the Edit's whole track list. Without a track the clips go one past
        // the index of the last top-level track, and getOrInsertAudioTrackAt is asked for a track
        // there.
        int trackIndex = 0;

        if (track != nullptr)
            trackIndex = juce::jmax (0, track->getIndexInEditTrackList());
        else if (auto* lastTop = edit.getTopLevelTracks().getLast())
            trackIndex = lastTop->getIndexInEditTrackList() + 1;

        // Lives for this one set: clips that were grouped together share a new group, while a
        // second paste of the same set gets another one.
        GroupMap groups;
        auto& tempo = edit.getTempoSequence();

        for (auto* child = first; child != nullptr && child->hasTagName ("CLIP"); child = child->getNextElement())
        {
            double start, length, offset;

            if (child->hasAttribute ("startBeats"))
            {
                // Beat positions go through the tempo sequence twice, once for each end, so a
                // tempo change inside the clip is respected. At a steady 120 bpm with time = 2 s,
                // b0 is 4; startBeats 2 and lengthBeats 4 give beats 6 and 10, so a start of 3 s
                // and a length of 2 s. An offsetBeats of 1 becomes 1 / 2 = 0.5 s, by the tempo at
                // the clip's start.
                auto b0 = tempo.timeToBeats (time);
                auto startBeats = readDouble (*child, "startBeats");
                start = tempo.beatsToTime (b0 + startBeats);
                auto end = tempo.beatsToTime (b0 + startBeats + readDouble (*child, "lengthBeats"));
                length = end - start;
                offset = readDouble (*child, "offsetBeats") / tempo.getBeatsPerSecondAt (start);
            }
            else
            {
                // A clip with a start keeps its distance from time. One without a start begins at
                // time if it gets a track to itself, and otherwise follows the clip before it:
                // lengths of 3 s and 2 s pasted at 10 s give starts of 10 s and 13 s.
                start = child->hasAttribute ("start") ? time + readDouble (*child, "start")
                                                      : (separateTracks ? time : runningEnd);
                length = readDouble (*child, "length");
                offset = readDouble (*child, "offset");
            }

            // Stays invalid when the CLIP element has no inner CLIP, as for a plain file.
            // pasteTrackItem then inserts without a saved state.
            juce::ValueTree state;

            if (auto* inner = child->getChildByName ("CLIP"))
                state = OutsideXml::treeFromElement (*inner);

            // A huge offset would only ask for tracks that cannot exist.
            auto trackOffset = juce::jlimit (0, Edit::maximumNumTracks, child->getIntAttribute ("trackOffset", 0));

            auto* clip = pasteTrackItem (view, child->getStringAttribute ("name"),
                                         TrackItem::stringToType (child->getStringAttribute ("type")),
                                         trackIndex + trackOffset, state, selectPasted, n == 1, snapToBWAV,
                                         importTempo, groups, start, length, offset,
                                         ProjectItemID (child->getStringAttribute ("source")));

            if (clip != nullptr)
            {
                // Read from the clip rather than from start and length, because pasteTrackItem may
                // have moved it to its BWAV time reference.
                runningEnd = clip->getEnd();

                if (auto* audio = dynamic_cast<AudioClipBase*> (clip))
                {
                    if (child->hasAttribute ("fadeIn"))     audio->setFadeIn (readDouble (*child, "fadeIn"));
                    if (child->hasAttribute ("fadeOut"))    audio->setFadeOut (readDouble (*child, "fadeOut"));
                }

                if (linkToOriginals)
                {
                    // The original is looked up in this Edit, so clips copied from elsewhere stay
                    // unlinked. An original without a link group is given one first, and all
                    // copies made from it later join the same group.
                    if (auto* original = dynamic_cast<Clip*> (edit.findTrackItemForID (ProjectItemID (child->getStringAttribute ("srcElementID")))))
                    {
                        if (! original->getLinkGroupID().isValid())
                            original->setLinkGroupID (edit.createNewProjectItemID());

                        clip->setLinkGroupID (original->getLinkGroupID());
                    }
                }
            }
            else
            {
                // A clip that could not be inserted still takes up its time, so clips after it
                // without a start keep their places. jmax stops the end from moving back.
                runningEnd = juce::jmax (runningEnd, start + length);
            }

            // Moves on even after a failed insertion. The clip's own trackOffset is added to this
            // index, so the two shifts combine.
            if (separateTracks)
                ++trackIndex;
        }
    }

    // While the transport is playing the position is left alone, so a paste does not make playback
    // jump.
    if (movePlayheadToEnd && ! edit.getTransport().isPlaying())
    {
        // The insert point stays after the pasted clips, so that the next paste follows them.
        ++view.insertPointLock;
        edit.getTransport().setCurrentPosition (runningEnd, false, false);
        --view.insertPointLock;
    }

    edit.startUndoTransactionTimer();
    return runningEnd;
}

//==============================================================================
Clip* Edit::Paster::pasteTrackItem (EditViewState& view, const juce::String& name, TrackItem::Type type, int trackIndex,
                                    const juce::ValueTree& state, bool selectPasted, bool singleClip, bool snapToBWAV,
                                    bool importTempo, GroupMap& groups, double start, double length, double offset,
                                    ProjectItemID source)
{
    FERVALINE_CRASH_TRACER

    Clip* clip = nullptr;

    // Hands over a copy of the state and a newly made item id, so the inserted clip shares neither
    // its tree nor its id with the source. An invalid state is passed on as an empty tree.
    auto insertInto = [&] (ClipTrack& t, bool alignToFirstMark) -> Clip*
    {
        return t.insertNewClip (name, type, false, alignToFirstMark, state.isValid() ? state.createCopy() : juce::ValueTree(),
                                edit.createNewProjectItemID(), start, length, offset, source);
    };

    switch (type)
    {
        case TrackItem::Type::wave:
        case TrackItem::Type::step:
            if (auto* t = edit.getOrInsertAudioTrackAt (trackIndex))
                clip = insertInto (*t, singleClip);
            break;

        case TrackItem::Type::midi:
            // A saved clip carries its notes as MIDISEQUENCE or TAKES and is inserted like other
            // clips. With neither, the notes have to come from the source file, which may give
            // several clips.
            if (state.getChildWithName (IDs::MIDISEQUENCE).isValid() || state.getChildWithName (IDs::TAKES).isValid())
            {
                if (auto* t = edit.getOrInsertAudioTrackAt (trackIndex))
                    clip = insertInto (*t, false);
            }
            else
            {
                clip = importMidiFile (view, name, trackIndex, state, importTempo, start, source);
            }
            break;

        case TrackItem::Type::edit:
            // Another project's Edit cannot be resolved from here; this Edit would hold itself.
            if (source != edit.getProjectItemID() && source.getProjectNumber() == edit.getProjectItemID().getProjectNumber())
                if (auto* t = edit.getOrInsertAudioTrackAt (trackIndex))
                    clip = insertInto (*t, singleClip);
            break;

        case TrackItem::Type::marker:
        {
            // In marker mode 0 all markers go to marker track 0. In other modes the clip's sync
            // property decides: 1 selects track 2, and a missing property or another value selects
            // track 1. Edit::Loader::initialiseTracks ensures these three.
            auto kind = view.markerMode.get() == 0 ? 0
                                                   : ((int) state.getProperty (IDs::sync, 0) == 1 ? 2 : 1);

            if (auto* t = edit.findMarkerTrack (kind))
            {
                clip = insertInto (*t, singleClip);

                if (auto* marker = dynamic_cast<MarkerClip*> (clip))
                    edit.getMarkerManager().checkForDuplicateMarkerNumbers (*marker, false);
            }
            break;
        }

        // These types have no clip to paste here; they leave clip null and the method returns null
        // just below.
        case TrackItem::Type::unknown:
        case TrackItem::Type::pitch:
        case TrackItem::Type::timeSig:
        case TrackItem::Type::collection:
        case TrackItem::Type::video:
        default:
            break;
    }

    if (clip == nullptr)
        return nullptr;

    auto oldGroup = clip->getGroupID();

    // Group ids are replaced so that a copy does not join the group of its original. The first
    // clip of an old group creates the new id and the map returns the same one for the rest: three
    // clips of group A end up together in one new group.
    if (oldGroup.isValid())
    {
        auto found = groups.find (oldGroup);

        if (found == groups.end())
            found = groups.emplace (oldGroup, edit.createNewProjectItemID()).first;

        clip->setGroupID (found->second);
    }

    // Follows the group change, because selectPastedClip asks for the clip's group and should find
    // the new one.
    if (selectPasted)
        selectPastedClip (view, *clip);

    if (snapToBWAV && clip->type == TrackItem::Type::wave)
        if (auto* audio = dynamic_cast<AudioClipBase*> (clip))
            audio->moveToBwavTimeReference();

    edit.startUndoTransactionTimer();
    return clip;
}

void Edit::Paster::selectPastedClip (EditViewState& view, Clip& clip)
{
    auto* sm = view.findSelectionManager();

    if (sm == nullptr)
        return;

    // For a grouped clip the group is added to the selection in its place, so the members are
    // selected together. If no group clip is found, the clip itself is used.
    Selectable* toSelect = &clip;

    if (clip.isGrouped())
        if (auto* group = clip.getGroupClip())
            toSelect = group;

    sm->addToSelection (toSelect);

    if (auto* c = sm->getClassForSelection())
        c->keepSelectedObjectOnScreen (SelectableList (sm->getSelectedObjects()));

    // Comes after the selection has grown, so the insert point is taken from the clips pasted so
    // far.
    view.setInsertAfterSelection();
}

Clip* Edit::Paster::importMidiFile (EditViewState& view, const juce::String& name, int trackIndex,
                                    const juce::ValueTree& state, bool importTempo, double start, ProjectItemID source)
{
    FERVALINE_CRASH_TRACER
    juce::ignoreUnused (view);

    auto item = findItem (source);

    // Null for an unknown item as well as for an unreadable file below; pasteClipSet then treats
    // the clip as not inserted. Both returns come before the tempo sequence is touched.
    if (item == nullptr)
        return nullptr;

    juce::OwnedArray<MidiList> lists;
    juce::Array<double> tempoBeats, bpms;
    juce::Array<int> numerators, denominators;
    double fileLengthBeats = 0.0;

    if (! MidiList::readMidiFileIntoLists (item->getSourceFile(), lists, tempoBeats, bpms, numerators,
                                           denominators, fileLengthBeats))
    {
        logError ("Can't read the MIDI file " + item->getSourceFile().getFullPathName());
        return nullptr;
    }

    auto& tempo = edit.getTempoSequence();
    // The file's beats are laid out from this beat, which is taken before any tempo is replaced.
    // All later positions are b0 plus a beat of the file.
    auto b0 = tempo.timeToBeats (start);
    double lengthBeats = 0.0;

    for (auto* list : lists)
        lengthBeats = juce::jmax (lengthBeats, list->getLastBeatNumber());

    // Rounded up to a whole beat, so a last note ending at beat 7.2 clears old tempos up to beat
    // 8.
    lengthBeats = std::ceil (lengthBeats);

    if (importTempo && ! tempoBeats.isEmpty())
    {
        // Old tempos in the file's range go first, or they would remain between the imported ones.
        // The range is worked out with the tempos still in force at the time of the call.
        tempo.removeTemposBetween (start, tempo.beatsToTime (b0 + lengthBeats));

        for (int i = 0; i < tempoBeats.size(); ++i)
        {
            // Converted anew on each pass, as the tempos inserted before change the time of a
            // later beat. With b0 = 0, 120 bpm at beat 0 and 60 bpm at beat 4, the second change
            // falls at 2 s because the first is already in place.
            auto t = tempo.beatsToTime (b0 + tempoBeats[i]);
            auto* inForce = tempo.getTempoAt (t);

            // A tempo is inserted only where it differs from the one in force by more than 0.001
            // bpm, and a time signature only where one of its numbers differs. Repeated entries in
            // the file therefore add no extra changes.
            if (inForce == nullptr || std::abs (inForce->bpm.get() - bpms[i]) > 0.001)
                if (auto* inserted = tempo.insertTempo (t))
                    inserted->setBpm (bpms[i]);

            auto* sig = tempo.getTimeSigAt (t);

            if (sig == nullptr || sig->getNumerator() != numerators[i] || sig->getDenominator() != denominators[i])
                if (auto* inserted = tempo.insertTimeSig (t))
                    inserted->setStringTimeSig (juce::String (numerators[i]) + "/" + juce::String (denominators[i]));
        }
    }

    Clip* firstClip = nullptr;
    // Starts one below the wanted track, so the first list moves it to trackIndex whatever its
    // first beat. After that it moves on for an overlap: lists at beats 0 to 4, 4 to 8 and 6 to 10
    // use trackIndex twice and then the next track.
    auto index = trackIndex - 1;
    double previousEnd = -1.0e10;

    for (auto* list : lists)
    {
        auto firstBeat = list->getFirstBeatNumber();
        // Keeps the end from lying before the start, for a list whose last beat is the smaller
        // number.
        auto lastBeat = juce::jmax (firstBeat, list->getLastBeatNumber());

        // Overlapping sequences go on successive tracks; those that follow share one.
        if (index < trackIndex || firstBeat < previousEnd)
            ++index;

        previousEnd = lastBeat;

        // Each list gets its own copy of the clip's saved state, with the channel set and any
        // sequence replaced by the list's. A ValueTree node can have one parent, which is why the
        // list's state is copied too.
        juce::ValueTree clipState (state.isValid() ? state.createCopy() : juce::ValueTree (IDs::CLIP));
        clipState.setProperty (IDs::channel, list->getMidiChannel(), nullptr);
        clipState.removeChild (clipState.getChildWithName (IDs::MIDISEQUENCE), nullptr);
        clipState.appendChild (list->state.createCopy(), nullptr);

        auto* track = edit.getOrInsertAudioTrackAt (index);

        if (track == nullptr)
            break;

        auto clipStart = tempo.beatsToTime (b0 + firstBeat);
        // The clip lasts at least one beat, so a list with a single very short note still gives a
        // clip that can be seen and edited.
        auto clipEnd = tempo.beatsToTime (b0 + juce::jmax (lastBeat, firstBeat + 1.0));

        // The sequence keeps its beats from the file's start: the clip starts into it.
        auto offset = firstBeat / tempo.getBeatsPerSecondAt (clipStart);

        if (auto* c = track->insertNewClip (name, TrackItem::Type::midi, false, false, clipState,
                                            edit.createNewProjectItemID(), clipStart, clipEnd - clipStart, offset, source))
            if (firstClip == nullptr)
                firstClip = c;
    }

    return firstClip;
}

//==============================================================================
void Edit::Paster::pasteTrackSet (const juce::XmlElement& trackSet, Track::Ptr track, bool intoFolder,
                                  SelectionManager* sm)
{
    FERVALINE_CRASH_TRACER

    auto isTrackChild = [] (const juce::XmlElement* e)
    {
        return e != nullptr && (e->hasTagName ("TRACK") || e->hasTagName ("FOLDERTRACK"));
    };

    // Checked before the selection is cleared, so a set that does not begin with a track changes
    // nothing. The loop below stops at the first element that is not a track.
    if (! isTrackChild (trackSet.getFirstChildElement()))
        return;

    if (sm != nullptr)
        sm->deselectAll();

    auto projectNumber = edit.getProjectItemID().getProjectNumber();

    // Copies first, so that ids among the pasted tracks (routing, LFO sources) can be mapped.
    juce::OwnedArray<juce::XmlElement> copies;
    std::map<juce::String, juce::String> trackIDs;
    std::map<ProjectItemID, ProjectItemID> lfoIDs;

    for (auto* child = trackSet.getFirstChildElement(); isTrackChild (child); child = child->getNextElement())
    {
        auto* copy = copies.add (new juce::XmlElement (*child));

        juce::Array<juce::XmlElement*> lfos;
        // The LFOs are renumbered here and each old id is remembered with its new one, so that
        // parameters driven by a pasted LFO can be pointed at its copy at the end.
        collectElements (*copy, "LFO", lfos);

        for (auto* lfo : lfos)
        {
            auto newID = ProjectItemID::createNewID (projectNumber);
            lfoIDs[ProjectItemID (lfo->getStringAttribute (IDs::mediaId))] = newID;
            lfo->setAttribute (IDs::mediaId, newID.toString());
        }

        FilterManager::assignNewIDsToFilters (*copy);

        juce::Array<juce::XmlElement*> tracks;
        collectTrackElements (*copy, tracks);
        juce::StringArray oldIDs;

        // The old ids are noted before giveNewIDsToTrackXml overwrites them in the same elements.
        // The pointers in tracks still refer to those elements, so position i gives the old and
        // the new id of one track.
        for (auto* t : tracks)
            oldIDs.add (t->getStringAttribute (IDs::mediaId));

        Track::giveNewIDsToTrackXml (*copy, projectNumber);

        for (int i = 0; i < tracks.size(); ++i)
            if (oldIDs[i].isNotEmpty())
                trackIDs[oldIDs[i]] = tracks.getUnchecked (i)->getStringAttribute (IDs::mediaId);
    }

    // Tracks that fed each other feed the copies.
    for (auto* copy : copies)
    {
        // Runs after every copy has its new ids, since a track may feed one further down the set.
        // If tracks 10 and 11 become 20 and 21, a device in the first that names 11 now names 21;
        // one that names a track outside the set is not in the map and keeps its target.
        juce::Array<juce::XmlElement*> devices;
        collectElements (*copy, IDs::DEVICE.toString(), devices);

        for (auto* d : devices)
            if (auto found = trackIDs.find (d->getStringAttribute (IDs::destTrackId)); found != trackIDs.end())
                d->setAttribute (IDs::destTrackId, found->second);
    }

    juce::Array<Track*> pasted;
    // Going into a folder, the first copy has that folder as parent and nothing before it.
    // Otherwise it follows the given track under the same parent, or has neither if there is no
    // track.
    Track* preceding = intoFolder ? nullptr : track.get();
    Track* parent = intoFolder ? track.get() : (track != nullptr ? track->getParentTrack() : nullptr);

    for (auto* copy : copies)
    {
        auto* newTrack = edit.insertTrack (sm, makeTrackInsertPoint (parent, preceding), OutsideXml::treeFromElement (*copy));

        if (newTrack == nullptr)
            break;      // the Edit is full

        // Each track follows the one pasted before it, at the top level and inside a folder alike.
        preceding = newTrack;
        pasted.add (newTrack);
    }

    for (auto* t : pasted)
    {
        // Waits until all tracks are inserted, because an LFO may sit in a later track than the
        // parameter it drives. Sub-tracks are added by hand so that tracks inside a pasted folder
        // are covered too. A parameter whose source was not pasted is not in the map and keeps it.
        juce::Array<AutomatableParameter*> params;
        t->getAllAutomatableParams (params);

        for (auto* sub : t->getAllSubTracks (true))
            sub->getAllAutomatableParams (params);

        for (auto* p : params)
            if (auto found = lfoIDs.find (p->getLFOSource()); found != lfoIDs.end())
                if (auto* lfo = dynamic_cast<LFO*> (edit.findElementForID (found->second)))
                    p->setLFOSource (lfo);
    }

    edit.startUndoTransactionTimer();
}

//==============================================================================
void Edit::Paster::pasteAutomationSet (const juce::XmlElement& automationSet, Track* firstTrack, double time)
{
    if (! edit.automationLocked.get())
        return;

    FERVALINE_CRASH_TRACER

    auto tracks = collectAllTracks (edit);
    auto firstIndex = tracks.indexOf (firstTrack);

    for (auto* child : automationSet.getChildIterator())
    {
        // A null track or one that is not in the list has index -1. Without this stop an offset of
        // 1 would reach track 0.
        if (firstIndex < 0)
            break;

        // juce::Array gives null for an index outside its range, so automation copied from further
        // down than this Edit reaches is skipped.
        auto* track = tracks[firstIndex + child->getIntAttribute ("trackOffset", 0)];

        if (track == nullptr)
            continue;

        AutomatableParameter* param = nullptr;
        auto pluginName = child->getStringAttribute ("plugin");

        for (auto* plugin : track->getPluginList().getFilters())
        {
            // The plug-in is found by name, since the pasted track has its own plug-in with
            // another id. The first one of that name decides: if it lacks the parameter, later
            // ones of the same name are not tried.
            if (plugin->getName() == pluginName)
            {
                param = plugin->getAutomatableParameterByID (child->getStringAttribute ("param"));
                break;
            }
        }

        if (param == nullptr)
            continue;

        struct Point { double time; float value, curve; };
        juce::Array<Point> points;

        if (auto* pointsElement = child->getChildByName ("POINTS"))
            for (auto* p : pointsElement->getChildIterator())
                points.add ({ time + readDouble (*p, "time"), (float) readDouble (*p, "value"), (float) readDouble (*p, "curve") });

        if (points.isEmpty())
            continue;

        auto& curve = param->getCurve();
        // The range is emptied before the points go in, so old and pasted automation do not mix,
        // and 0.0001 s on each side catches points that sit on the edges. For points at 1 s and 3
        // s pasted at 10 s, that clears 10.9999 s to 13.0001 s. The first and last points give the
        // range, so they have to be in time order.
        curve.removePointsInRange (points.getFirst().time - 0.0001, points.getLast().time + 0.0001);

        for (auto& p : points)
            curve.addPoint (p.time, p.value, p.curve);
    }

    edit.startUndoTransactionTimer();
}

//==============================================================================
void Edit::Paster::pastePlugin (const juce::XmlElement& entry, Track* track, SelectionManager& sm)
{
    // The entry is copied, since its ids are about to change and the clipboard must stay as it is
    // for the next paste. The cache is then asked with the new ids, not with those of the plug-in
    // that was copied.
    juce::XmlElement copy (entry);
    FilterManager::assignNewIDsToFilters (copy);

    auto plugin = edit.getPluginCache().getOrCreateFilterFor (OutsideXml::treeFromElement (copy));

    if (plugin == nullptr)
        return;

    // A selected clip is tried first. If there is none, or it does not accept the plug-in, the
    // track takes it at the head of its list, provided it can contain it; otherwise the plug-in is
    // not placed anywhere.
    auto placeOnClipOrTrack = [&]
    {
        if (auto* clip = sm.getFirstItemOfType<Clip>(); clip != nullptr && clip->addClipPlugin (plugin.get()))
            return;

        if (track != nullptr && track->canContainPlugin (plugin.get()))
            track->getPluginList().insertFilterAndSelect (plugin, 0, &sm);
    };

    auto* selected = sm.getFirstItemOfType<AudioFilter>();

    if (selected == nullptr)
    {
        placeOnClipOrTrack();
    }
    else if (auto* holder = edit.findTrackFor (selected))
    {
        // The new plug-in goes in at the index of the selected one. A selected plug-in that
        // belongs to the track but is not in its list, as on a clip, has index -1, and then the
        // clip or track is tried instead.
        auto filters = holder->getPluginList().getFilters();
        auto index = filters.indexOf (selected);

        if (index >= 0)
            holder->getPluginList().insertFilterAndSelect (plugin, index, &sm);
        else
            placeOnClipOrTrack();
    }
    else
    {
        // Plug-ins inside racks are pasted by the rack editor's own paste.
        placeOnClipOrTrack();
    }

    edit.startUndoTransactionTimer();
}

void Edit::Paster::pasteLFO (const juce::XmlElement& entry, Track* track, SelectionManager& sm)
{
    juce::XmlElement copy (entry);
    auto projectNumber = edit.getProjectItemID().getProjectNumber();

    // The top element is handled here because collectElements searches below it and would miss it.
    // LFOs nested inside are renumbered after it.
    if (copy.hasTagName ("LFO"))
        copy.setAttribute (IDs::mediaId, ProjectItemID::createNewID (projectNumber).toString());

    juce::Array<juce::XmlElement*> lfos;
    collectElements (copy, "LFO", lfos);

    for (auto* lfo : lfos)
        lfo->setAttribute (IDs::mediaId, ProjectItemID::createNewID (projectNumber).toString());

    auto node = OutsideXml::treeFromElement (copy);

    // A selected LFO gives the place, and the new one is inserted at its index. If its track, list
    // or index cannot be found, control falls through to the insert point's track, at index 0.
    if (auto* selected = sm.getFirstItemOfType<LFO>())
    {
        if (auto* holder = edit.findTrackForLFO (selected))
        {
            if (auto* list = holder->getLFOList())
            {
                auto index = list->getLFOs().indexOf (selected);

                if (index >= 0)
                {
                    holder->insertNewLFO (index, &sm, node);
                    edit.startUndoTransactionTimer();
                    return;
                }
            }
        }
    }

    // A marker track takes no LFO; in that case, or without a track, nothing is inserted.
    if (track != nullptr && dynamic_cast<MarkerTrack*> (track) == nullptr)
    {
        track->insertNewLFO (0, &sm, node);
        edit.startUndoTransactionTimer();
    }
}

void Edit::Paster::pasteTimeSigsAndKeys (EditViewState& view, const juce::XmlElement& entry, double time,
                                         SelectionManager& sm)
{
    sm.deselectAll();
    auto& tempo = edit.getTempoSequence();
    auto t = view.getSnappedTime (time, false);
    auto beat0 = tempo.timeToBeats (t);
    edit.startUndoTransactionTimer();

    // The first child's beat, whatever its tag, becomes the origin for both loops. With the insert
    // point at beat 8, entries copied from beats 16 and 20 land at 8 and 12, so signatures and
    // keys keep their distance from each other.
    auto* firstChild = entry.getFirstChildElement();
    auto first = firstChild != nullptr ? readDouble (*firstChild, "beat") : 0.0;

    for (auto* child : entry.getChildWithTagNameIterator ("TIMESIGSETTING"))
    {
        auto beat = beat0 + readDouble (*child, "beat") - first;

        if (auto* sig = tempo.insertTimeSig (tempo.beatsToTime (beat)))
        {
            auto* um = &edit.getUndoManager();
            // The way through time and back can leave a beat such as 8.9999, so the start is set
            // again to the nearest whole beat, here 9. With the usual rounding mode a half goes to
            // the even neighbour: 2.5 becomes 2.
            sig->state.setProperty (IDs::startBeat, (int) std::nearbyint (beat), um);

            // setStringTimeSig limits both numbers as typed text is limited.
            sig->setStringTimeSig (juce::String (child->getIntAttribute ("numerator", 0)) + "/"
                                     + juce::String (child->getIntAttribute ("denominator", 0)));
            sig->state.setProperty (IDs::triplets, child->getBoolAttribute ("triplets", false), um);
            sm.addToSelection (sig);
        }
    }

    for (auto* child : entry.getChildWithTagNameIterator ("PITCH"))
        if (auto* key = edit.getPitchSequence().insertPitch (beat0 + readDouble (*child, "beat") - first,
                                                             child->getIntAttribute ("pitch", 0)))
            sm.addToSelection (key);
}

//==============================================================================
void Edit::paste (EditViewState& view, bool preferSelectedItems, bool noDialogs, bool ignoreSelectedTracks,
                  int separateTracksChoice, bool movePlayheadToEnd, bool linkToOriginals)
{
    // The Paster exists for this one call and holds just a reference to the Edit; nothing is
    // carried over from one paste to the next.
    Paster (*this).paste (view, preferSelectedItems, noDialogs, ignoreSelectedTracks, separateTracksChoice,
                          movePlayheadToEnd, linkToOriginals);
}

void Edit::paste (EditViewState& view, PasteOptions o)
{
    // Unpacks the options into the longer overload, which does the work, so both ways of calling
    // behave alike.
    paste (view, o.preferSelectedItems, o.noDialogs, o.ignoreSelectedTracks, o.separateTracksChoice,
           o.movePlayheadToEnd, o.linkToOriginals);
}

double Edit::pasteClipSet (EditViewState& view, const juce::XmlElement& clipSet, Track::Ptr track, bool selectPasted,
                           bool noDialogs, int separateTracksChoice, bool movePlayheadToEnd, bool linkToOriginals,
                           double time)
{
    // The Ptr is moved through, which hands this reference to the Paster without another change of
    // the count.
    return Paster (*this).pasteClipSet (view, clipSet, std::move (track), selectPasted, noDialogs,
                                        separateTracksChoice, movePlayheadToEnd, linkToOriginals, time);
}

void Edit::pasteTrackSet (const juce::XmlElement& trackSet, Track::Ptr track, bool intoFolder, SelectionManager* sm)
{
    Paster (*this).pasteTrackSet (trackSet, std::move (track), intoFolder, sm);
}

void Edit::pasteAutomationSet (const juce::XmlElement& automationSet, Track* firstTrack, double time)
{
    Paster (*this).pasteAutomationSet (automationSet, firstTrack, time);
}

} // namespace fervaline_engine
