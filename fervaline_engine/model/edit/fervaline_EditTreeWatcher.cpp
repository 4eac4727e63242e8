/*
 * Turns each change of the Edit's tree into a set of reaction bits and carries them out. The
 * listener callbacks first filter out changes inside the view settings, then mark the Edit as
 * changed, then get the bits from one of two static functions and pass them to apply. Those two
 * functions look only at the nodes and property they are given, so their result depends on the
 * order of their tests. Linked clips are refreshed lazily: apply sets a flag, and the next
 * getClipsInLinkGroup rebuilds the map. Track-status refreshes run beside this path, through an
 * updater that exists only while a refresh is pending.
 */
#include "fervaline_EditTreeWatcher.h"
#include "../tracks/fervaline_Track.h"
#include "../tracks/fervaline_ClipTrack.h"
#include "../clips/fervaline_Clip.h"
#include "../../playback/fervaline_TransportControl.h"
#include "../../control_surfaces/fervaline_ExternalControllerManager.h"
#include "../../midi/fervaline_MidiNote.h"

namespace fervaline_engine
{

namespace
{
    // Plain comparisons against the shared identifiers, without copying any of them.
    template <typename... Identifiers>
    bool isOneOf (const juce::Identifier& id, const Identifiers&... candidates) noexcept
    {
        // The fold stops at the first match, and gives false for an empty list.
        return ((id == candidates) || ...);
    }

    template <typename... Identifiers>
    bool hasTypeOneOf (const juce::ValueTree& v, const Identifiers&... types) noexcept
    {
        return isOneOf (v.getType(), types...);
    }

    bool isTrackNodeType (const juce::ValueTree& v)
    {
        return hasTypeOneOf (v, IDs::TRACK, IDs::FOLDERTRACK, IDs::AUTOMATIONTRACK, IDs::MARKERTRACK, IDs::TEMPOTRACK);
    }

    /** A change of a clip's position: the length, and the graph for the clip types that play. */
    int clipPositionReaction (const juce::ValueTree& clip)
    {
        auto type = clip[IDs::type].toString();

        // Moving a "wave" clip gives 2 | 1 = 3, so the graph is rebuilt as well; a type not listed
        // here gives 2 and leaves the graph alone.
        if (type == "wave" || type == "midi" || type == "edit" || type == "sequencer")
            return Edit::TreeWatcher::length | Edit::TreeWatcher::rebuild;

        return Edit::TreeWatcher::length;
    }

    ExternalControllerManager* getControllerManagerShowing (Edit& edit)
    {
        // A manager is looked up but not created, and one showing another Edit counts as none.
        // Callers must handle null, and changes in an Edit that isn't the current one stay away
        // from the surfaces.
        if (auto* ecm = ExternalControllerManager::getInstanceWithoutCreating())
            if (ecm->getCurrentEdit() == &edit)
                return ecm;

        return nullptr;
    }
}

//==============================================================================
struct Edit::TreeWatcher::TrackStatusUpdater  : public juce::AsyncUpdater
{
    explicit TrackStatusUpdater (TreeWatcher& w) : watcher (w) {}
    // A pending callback must not arrive once this object is gone.
    ~TrackStatusUpdater() override      { cancelPendingUpdate(); }

    void handleAsyncUpdate() override
    {
        // While the Edit loads, the refresh is skipped rather than postponed: the updater is still
        // released below, so another trigger is needed to get one.
        if (! watcher.edit.isLoading())
            watcher.edit.updateTrackStatuses();

        // Must stay the last statement, since no member may be touched after it. Emptying the
        // watcher's pointer is also what lets the next trigger schedule an update.
        watcher.trackStatusUpdateFinished();   // deletes this
    }

    TreeWatcher& watcher;
};

//==============================================================================
Edit::TreeWatcher::TreeWatcher (Edit& e, const juce::ValueTree& editState)
    : edit (e), state (editState)
{
    // A ValueTree listener belongs to this ValueTree object, not to the shared node, so the state
    // member has to stay in place for as long as callbacks are wanted.
    state.addListener (this);
}

Edit::TreeWatcher::~TreeWatcher()
{
    state.removeListener (this);
}

//==============================================================================
int Edit::TreeWatcher::getReactionToPropertyChange (const juce::ValueTree& v, const juce::Identifier& p)
{
    using namespace IDs;

    // Each node type returns inside its own block, so a property name shared by several types,
    // such as "mute" or "type", is judged only for the type at hand.
    if (isTrackNodeType (v))
    {
        if (isOneOf (p, frozenIndividually, compGroup, inputDevice, inputDevice1, inputDevice2, inputDevice3, process))
            return rebuild;

        if (p == frozen)
            return frozenTracks;

        if (isOneOf (p, mute, solo, soloIsolate))
            return muteSolo;

        // None means that nothing has to be refreshed; valueTreePropertyChanged has already marked
        // the Edit as changed by then.
        return none;
    }

    if (v.hasType (CLIP))
    {
        // IDs::length is qualified because the Reaction enumerator of the same name is a class
        // member, and so hides names brought in by the using directive.
        if (isOneOf (p, start, IDs::length, offset))
            return clipPositionReaction (v);

        if (p == linkId)
            return linkGroups;

        if (isOneOf (p, speed, source, maxNumChannels, fadeInType, fadeOutType, fadeInBehaviour, fadeOutBehaviour,
                     fadeIn, fadeOut, loopStart, loopLength, loopStartBeats, loopLengthBeats, transpose,
                     pitchChange, elastiqueMode, elastiqueOptions, autoPitch, autoTempo, channels, isReversed,
                     currentTake, sequence, repeatSequence))
            return rebuild;

        return none;
    }

    if (v.hasType (COMPSECTION))
        return rebuild;

    if (v.hasType (WARPMARKER))
        return isOneOf (p, sourceTime, warpTime) ? rebuild : none;

    if (v.hasType (QUANTISATION))
        return isOneOf (p, type, amount) ? rebuild : none;

    if (hasTypeOneOf (v, NOTE, CONTROL, SYSEX))
        return p != c ? rebuild : none;     // "c" is the note's colour

    if (v.hasType (CHANNEL))
        return isOneOf (p, pattern, channel, velocities, gates, note, velocity, groove) ? rebuild : none;

    if (v.hasType (PATTERN))
        return isOneOf (p, noteLength, numNotes) ? rebuild : none;

    // A bulk write of the notes' values is told on their sequence (MidiList::setNoteValues).
    if (v.hasType (MIDISEQUENCE))
        return p == channelNumber || (MidiNote::isBulkWritten (p) && p != c) ? rebuild : none;

    if (v.hasType (GROOVE))
        return p == current ? rebuild : none;

    if (v.hasType (TAKES))
        return p == currentTake ? rebuild : none;

    if (hasTypeOneOf (v, SIDECHAINCONNECTION, AUTOMATIONSOURCE))
        return rebuild;

    if (v.hasType (CLICKTRACK))
    {
        // Gives 32 | 1 = 33: apply tells the surfaces and also asks for a new graph.
        if (p == active)
            return click | rebuild;

        return p == onlyRecording ? rebuild : none;
    }

    if (hasTypeOneOf (v, TEMPO, TIMESIG))
        return rebuild | length;

    if (v.hasType (FILTER))
        return isOneOf (p, inputDevice, outputDevice, manualAdjustMs, sidechainSourceID, ignoreVca) ? rebuild : none;

    if (v.hasType (MASTERVOLUME))
        return isOneOf (p, fadeIn, fadeOut, fadeInType, fadeOutType) ? rebuild : none;

    return none;
}

int Edit::TreeWatcher::getReactionToChildAddedOrRemoved (const juce::ValueTree& parent, const juce::ValueTree& child)
{
    using namespace IDs;

    // The child's type is tested before the parent's, so a NOTE gives a rebuild whatever node it
    // sits in.
    if (hasTypeOneOf (child, NOTE, CONTROL, SYSEX, FILTER, RACKFILTER, FILTERINSTANCE, CHANNELS,
                      SIDECHAINCONNECTION, AUTOMATIONSOURCE))
        return rebuild;

    if (hasTypeOneOf (parent, LOOPINFO, PATTERN))
        return rebuild;

    // The child still has its properties when it is removed, so its type can be read in both
    // cases. A "midi" clip gives 3 | 16 = 19, and a type that doesn't play gives 2 | 16 = 18.
    if (child.hasType (CLIP))
        return clipPositionReaction (child) | linkGroups;

    // The clips of a track that comes or goes change the link groups too.
    if (isTrackNodeType (child))
        return rebuild | length | linkGroups;

    if (child.hasType (WARPMARKER) || parent.hasType (TRACKCOMP))
        return rebuild;

    if (parent.hasType (TEMPOSEQUENCE))
        return rebuild | length;

    return none;
}

bool Edit::TreeWatcher::isInViewState (const juce::ValueTree& node)
{
    // Climbs from the node itself, so VIEWSTATE counts as inside. The walk ends at the EDIT node
    // or, for a detached branch, at its root; both give false.
    for (auto v = node; v.isValid() && ! v.hasType (IDs::EDIT); v = v.getParent())
        if (v.hasType (IDs::VIEWSTATE))
            return true;

    return false;
}

//==============================================================================
void Edit::TreeWatcher::valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& p)
{
    // Only properties of the VIEWSTATE node itself can have an effect; those of nodes below it are
    // dropped by the next test.
    if (v.hasType (IDs::VIEWSTATE))
    {
        viewStatePropertyChanged (p);
        return;
    }

    if (isInViewState (v))
        return;

    // The exemption holds only for the root node, so a property of the same name elsewhere still
    // marks the Edit. The reaction is applied in either case.
    if (! (v == state && Edit::isSaveStampProperty (p)))
        edit.markAsChanged();

    apply (getReactionToPropertyChange (v, p));
}

void Edit::TreeWatcher::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    if (isInViewState (parent))
        return;

    edit.markAsChanged();
    apply (getReactionToChildAddedOrRemoved (parent, child));
}

void Edit::TreeWatcher::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    // The parent is tested because a removed child has already lost its link upwards. Removing
    // VIEWSTATE itself therefore counts as a change, as its parent lies outside it.
    if (isInViewState (parent))
        return;

    edit.markAsChanged();
    apply (getReactionToChildAddedOrRemoved (parent, child));
}

void Edit::TreeWatcher::valueTreeChildOrderChanged (juce::ValueTree& parent, int, int)
{
    // A new order only marks the Edit as changed; no reaction is worked out for it.
    if (! isInViewState (parent))
        edit.markAsChanged();
}

void Edit::TreeWatcher::valueTreeParentChanged (juce::ValueTree& v)
{
    if (! isInViewState (v))
        edit.markAsChanged();
}

void Edit::TreeWatcher::viewStatePropertyChanged (const juce::Identifier& p)
{
    if (p == IDs::recordPunchInOut)
    {
        if (auto* ecm = getControllerManagerShowing (edit))
            ecm->punchInOutChanged();
    }
    else if (p == IDs::endToEnd)
    {
        // During playback this property change has no effect here; neither the context nor the
        // devices are updated.
        if (! edit.getTransport().isPlaying())
        {
            edit.getTransport().updatePlaybackContext (false);

            if (auto* ecm = getControllerManagerShowing (edit))
                ecm->updateAllDevices();
        }
    }
}

void Edit::TreeWatcher::apply (int reaction)
{
    if (reaction == none)
        return;

    if ((reaction & click) != 0)
        if (auto* ecm = getControllerManagerShowing (edit))
            ecm->clickChanged (edit.clickActive.get());

    // The bits are tested separately, so one change can have several effects: a tempo change gives
    // 3, which asks for a graph and drops the cached length.
    if ((reaction & rebuild) != 0)        edit.requestGraphRebuild();
    if ((reaction & length) != 0)         edit.invalidateCachedLength();
    if ((reaction & frozenTracks) != 0)   edit.triggerFrozenTrackUpdate();
    if ((reaction & muteSolo) != 0)       edit.updateMuteSoloStatuses();
    // Only the flag is set here, so adding a hundred clips costs one walk over the tracks, at the
    // next lookup.
    if ((reaction & linkGroups) != 0)    linkedClipsDirty = true;
}

//==============================================================================
void Edit::TreeWatcher::triggerTrackStatusUpdate()
{
    // The pointer doubles as the pending flag: while the updater exists, further triggers are
    // absorbed into its one callback.
    if (trackStatusUpdater == nullptr)
    {
        trackStatusUpdater = std::make_unique<TrackStatusUpdater> (*this);
        trackStatusUpdater->triggerAsyncUpdate();
    }
}

void Edit::TreeWatcher::trackStatusUpdateFinished()
{
    trackStatusUpdater.reset();
}

juce::ReferenceCountedArray<Clip> Edit::TreeWatcher::getClipsInLinkGroup (ProjectItemID linkID)
{
    // Has to come before the lookup, or clips added or relinked since the last walk would be
    // missed.
    if (linkedClipsDirty)
        rebuildLinkedClips();

    juce::ReferenceCountedArray<Clip> result;
    // Using find rather than operator[] keeps lookups of unknown ids from adding empty groups to
    // the map.
    auto found = linkedClips.find (linkID);

    // Entries that no longer give a clip are skipped. The result holds references, so the clips in
    // it stay alive while the caller uses them.
    if (found != linkedClips.end())
        for (auto& c : found->second)
            if (auto* clip = c.get())
                result.add (clip);

    return result;
}

void Edit::TreeWatcher::rebuildLinkedClips()
{
    linkedClips.clear();

    edit.forEachTrack ([this] (Track& t)
    {
        // Clips without a valid group id are left out. With two clips of one id and a third
        // without, the map gets a single group of two entries, and asking for an invalid id finds
        // nothing.
        if (auto* ct = dynamic_cast<ClipTrack*> (&t))
            for (auto* c : ct->getClips())
                if (auto id = c->getLinkGroupID(); id.isValid())
                    linkedClips[id].add (c);

        return true;
    });

    linkedClipsDirty = false;
}

} // namespace fervaline_engine
