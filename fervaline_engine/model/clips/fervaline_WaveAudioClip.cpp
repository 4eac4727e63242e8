/*
 * Implements a clip that plays a wave file, which may be one of several takes, a comp of them, or
 * a render made from the source. The TAKES child of the state tree lists the candidates, and the
 * clip's source ID decides which is current. Tree callbacks drop the cached take index, and
 * refreshSourceFilePath picks the file to play. For reversed, warped or effect-processed clips
 * that file is named by getHash, and getRenderJob supplies the job that writes it. The comp
 * manager is made on demand once there are takes.
 */
#include "fervaline_WaveAudioClip.h"
#include "fervaline_ReverseRenderJob.h"
#include "fervaline_CompFactory.h"
#include "fervaline_WaveCompManager.h"
#include "fervaline_ClipEffects.h"
#include "fervaline_ManagedSourceRenderJob.h"
#include "fervaline_WarpTimeManager.h"
#include "fervaline_WarpTimeRenderJob.h"
#include "../edit/fervaline_Edit.h"
#include "../tempo/fervaline_TempoSequence.h"
#include "../tracks/fervaline_AudioTrack.h"
#include "../tracks/fervaline_TrackInsertPoint.h"
#include "../../project/fervaline_ProjectManager.h"
#include "../../utilities/fervaline_ApplicationServices.h"

namespace fervaline_engine
{

WaveAudioClip::WaveAudioClip (const juce::ValueTree& v, ClipTrack& t, ProjectItemID id)
    : AudioClipBase (v, t, id, Type::wave)
{
}

WaveAudioClip::~WaveAudioClip()
{
    // Listeners are told first, while this is still a whole WaveAudioClip with its comp manager in
    // place.
    notifyListenersOfDeletion();
    compManager = nullptr;
}

// Made on the first request, and only on the message thread; elsewhere the caller gets the
// existing manager or null. Callers must therefore allow for null even when the clip has takes.
WaveCompManager* WaveAudioClip::getCompManager() const
{
    if (compManager == nullptr && ! makingCompManager && hasAnyTakes()
         && juce::MessageManager::existsAndIsCurrentThread())
    {
        // The steps below can lead back into this method; the flag makes such a nested call return
        // what is there instead of making a second manager.
        const juce::ScopedValueSetter<bool> making (makingCompManager, true);
        auto manager = CompFactory::getInstance()->getCompManager (const_cast<WaveAudioClip&> (*this));
        compManager = dynamic_cast<WaveCompManager*> (manager.get());

        if (compManager != nullptr)
        {
            compManager->initialise();

            // While compManager was null, refreshSourceFilePath could not choose the comp's file,
            // so the path is worked out again now.
            if (isCurrentTakeComp())
                const_cast<WaveAudioClip*> (this)->refreshSourceFilePath();
        }
    }

    return compManager.get();
}

void WaveAudioClip::initialise()
{
    AudioClipBase::initialise();

    if (hasAnyTakes())
        getCompManager();
}

juce::String WaveAudioClip::getDescription()
{
    return TRANS ("Audio Clip") + " - \"" + getName() + "\"";
}

//==============================================================================
void WaveAudioClip::appendTake (ProjectItemID id)
{
    auto* um = getUndoManager();
    auto takes = state.getOrCreateChildWithName (IDs::TAKES, um);

    juce::ValueTree take (IDs::TAKE);
    // Set while the take is still detached, so that listeners told of the new child find its ID
    // already there.
    take.setProperty (IDs::mediaId, id.toString(), um);
    takes.appendChild (take, um);
}

// Takes without a mediaId are left out. Other methods use a position in this list as an index into
// the tree too, so the two agree only while each take carries an ID.
juce::Array<ProjectItemID> WaveAudioClip::getTakes() const
{
    juce::Array<ProjectItemID> ids;

    for (const auto& take : getTakesTree())
        if (take.hasProperty (IDs::mediaId))
            ids.add (ProjectItemID (take[IDs::mediaId].toString()));

    return ids;
}

bool WaveAudioClip::hasAnyTakes() const
{
    return getTakesTree().getNumChildren() > 0;
}

bool WaveAudioClip::isTakeComp (int index) const
{
    // An index outside the list, such as the -1 of getCurrentTake, yields an invalid tree and so
    // false.
    return (bool) getTakesTree().getChild (index).getProperty (IDs::isComp, false);
}

// With three plain takes followed by two comps this gives 5 with comps and 3 without. The count
// stops at the first comp, so a plain take must not be placed after one.
int WaveAudioClip::getNumTakes (bool includeComps) const
{
    auto takes = getTakesTree();

    if (includeComps)
        return takes.getNumChildren();

    // Comps follow the plain takes: the plain ones are those before the first comp.
    for (int i = 0; i < takes.getNumChildren(); ++i)
        if (isTakeComp (i))
            return i;

    return takes.getNumChildren();
}

int WaveAudioClip::getCurrentTake() const
{
    // -2 marks the cache as stale, while -1 is a valid answer meaning that no take matches the
    // source. The tree callbacks at the end of the file set it back to -2.
    if (cachedCurrentTake != -2)
        return cachedCurrentTake;

    cachedCurrentTake = -1;
    auto source = getSourceID().toString();
    auto takes = getTakesTree();

    // Both sides are written by ProjectItemID::toString, so plain text comparison is exact.
    for (int i = takes.getNumChildren(); --i >= 0;)
    {
        if (takes.getChild (i)[IDs::mediaId].toString() == source)
        {
            cachedCurrentTake = i;
            break;
        }
    }

    return cachedCurrentTake;
}

void WaveAudioClip::setCurrentTake (int index)
{
    auto takes = getTakesTree();

    if (takes.getNumChildren() == 0)
        return;

    // Out-of-range requests go to the nearest take: with three takes, -1 selects 0 and 7 selects
    // 2.
    index = juce::jlimit (0, takes.getNumChildren() - 1, index);
    auto take = takes.getChild (index);
    ProjectItemID id (take[IDs::mediaId].toString());

    ProjectItem::Ptr item;

    if (auto* pm = ProjectManager::getInstanceWithoutCreating())
        item = pm->getProjectItem (id);

    // A comp has no item until it is flattened; a plain take without one has lost its file.
    if (item != nullptr || isTakeComp (index))
        setSourceID (id);
    else
        takes.removeChild (take, getUndoManager());

    // Two takes of one item leave the later one current: only a take that became current is
    // handed on, or the manager would hand it back here.
    if (auto* manager = getCompManager(); manager != nullptr && getCurrentTake() == index)
        manager->setActiveTakeIndex (index);

    edit.startUndoTransactionTimer();
}

// False as well when the source is not in the take list, as getCurrentTake then gives -1.
bool WaveAudioClip::isCurrentTakeComp() const
{
    return hasAnyTakes() && isTakeComp (getCurrentTake());
}

juce::StringArray WaveAudioClip::getTakeDescriptions() const
{
    juce::StringArray descriptions;
    auto* pm = ProjectManager::getInstanceWithoutCreating();
    auto takes = getTakes();
    int numPlain = 0;

    for (int i = 0; i < takes.size(); ++i)
    {
        auto number = juce::String (i + 1) + ". ";

        if (isTakeComp (i))
        {
            // Comps have their own numbering after the plain takes. With two plain takes, the comp
            // at index 2 becomes "3. Comp #1", from 2 + 1 - 2, and the next "4. Comp #2".
            descriptions.add (number + TRANS ("Comp") + " #" + juce::String (i + 1 - numPlain));
            continue;
        }

        ++numPlain;

        if (auto item = pm != nullptr ? pm->getProjectItem (takes.getReference (i)) : nullptr)
            descriptions.add (number + item->getName());
        else
            descriptions.add (number + "<" + TRANS ("Deleted") + ">");
    }

    return descriptions;
}

void WaveAudioClip::clearTakes()
{
    edit.startUndoTransactionTimer();

    if (getNumTakes (true) != 0)
    {
        // Goes through the undo manager, so an undo restores the takes; valueTreeChildAdded then
        // fetches a comp manager again.
        state.removeChild (getTakesTree(), getUndoManager());
        compManager = nullptr;
        markChanged();
    }
}

//==============================================================================
int WaveAudioClip::showDeleteTakesDialog (const juce::String& title, const juce::String& message, bool& deleteSourceFiles)
{
    // The result is 1 when the user agrees and 2 when not; callers compare with 1.
    deleteSourceFiles = false;
    return ApplicationServices::get().showOkCancelBoxWithToggle (title, message, TRANS ("Delete Source Files?"),
                                                                 TRANS ("(This will also delete these from any other Edits in this project)"),
                                                                 deleteSourceFiles) ? 1 : 2;
}

// Takes one of two ways: with a warning and a comp as current take, the clip is flattened to that
// comp; otherwise the take list is dropped and, if wanted, the project items nobody uses are
// deleted with it.
void WaveAudioClip::deleteAllUnusedTakes (EditViewState& view, bool showWarning, bool deleteSourceFiles)
{
    auto question = [] (const juce::String& text)
    {
        return TRANS (text) + "\n\n" + TRANS ("Are you sure you want to do this?");
    };

    if (showWarning && isCurrentTakeComp())
    {
        if (showDeleteTakesDialog (TRANS ("Flatten Takes"),
                                   question ("This will permanently remove all takes in this clip, replacing it with the current comp. This operation can not be undone."),
                                   deleteSourceFiles) == 1)
            if (auto* manager = getCompManager())
                manager->flattenTake (view, getCurrentTake(), deleteSourceFiles);

        // Leaves here whether or not the user agreed, so a refused flatten does not go on to the
        // deletion below.
        return;
    }

    // Without a warning the caller's deleteSourceFiles stands; with one, the dialog starts it from
    // false and the caller's value is lost.
    auto confirmed = ! showWarning
                      || showDeleteTakesDialog (TRANS ("Delete Unused Takes"),
                                                question ("This will permanently delete all wave files that are listed as takes in this clip, apart from the ones currently being used."),
                                                deleteSourceFiles) == 1;

    Project::Ptr project;

    if (auto* pm = ProjectManager::getInstanceWithoutCreating())
        project = pm->getProject (edit.getProjectItemID().getProjectNumber());

    // A project is required even if only the take list is to go, so without one the clip stays as
    // it was.
    if (! confirmed || project == nullptr)
        return;

    // An item is in use when a clip of this Edit, this one included, has it as its source, or when
    // another wave clip lists it as a take. This clip's own take list is left out of the test, as
    // otherwise each of its takes would count as used.
    auto isInUse = [this] (ProjectItemID id)
    {
        for (auto* track : edit.getClipTracks())
        {
            for (auto* clip : track->getClips())
            {
                if (clip->getSourceID() == id)
                    return true;

                if (auto* wave = dynamic_cast<WaveAudioClip*> (clip))
                    if (wave != this && wave->getTakes().contains (id))
                        return true;
            }
        }

        return false;
    };

    bool anyFailed = false, anyDeleted = false;
    auto takes = getTakes();

    for (int i = takes.size(); --i >= 0;)
    {
        auto id = takes.getReference (i);

        // Takes in use keep their items, and an item the project no longer knows is skipped rather
        // than counted as a failure.
        if (isInUse (id) || ! deleteSourceFiles || project->getProjectItemForID (id) == nullptr)
            continue;

        if (project->removeProjectItem (true, id))
            anyDeleted = true;
        else
            anyFailed = true;
    }

    if (anyDeleted)
    {
        // The files are gone for good: an undo must not bring back takes that point at nothing.
        edit.startUndoTransactionTimer();
        state.removeChild (getTakesTree(), nullptr);
        compManager = nullptr;
        markChanged();
    }
    else
    {
        // No item was removed, so the take list can go with undo: the restored takes would still
        // find what they pointed at.
        clearTakes();
    }

    if (anyFailed)
        ApplicationServices::get().showMessageBox (ApplicationServices::BoxType::warning, TRANS ("Delete Unused Takes"),
                                                   TRANS ("Some of the wave files couldn't be deleted"));
}

// Puts each plain take into a clip of its own on the tracks after this one, at the same start,
// length and offset. Comps are skipped and this clip keeps its takes. The returned array holds the
// clips that could be made.
juce::ReferenceCountedArray<Clip> WaveAudioClip::unpackTakes (EditViewState& view, bool toNewTracks)
{
    juce::ReferenceCountedArray<Clip> newClips;
    auto* ownTrack = getClipTrack();

    if (ownTrack == nullptr || ! state.isValid())
        return newClips;

    // The take display is switched off while tracks are looked up and inserted, and put back at
    // the end.
    auto wasShowingTakes = isShowingTakes();

    if (wasShowingTakes)
        setShowingTakes (view, false);

    auto stripped = state.createCopy();
    // The new clips must not carry the take list along. The copy belongs to no Edit yet, so no
    // undo is needed.
    stripped.removeChild (stripped.getChildWithName (IDs::TAKES), nullptr);

    // A snapshot taken before anything is inserted, so the indexes used in the loop do not shift
    // as new tracks appear.
    auto allTracks = collectAllTracks (edit);
    auto ownIndex = allTracks.indexOf (ownTrack);
    Track* previous = ownTrack;
    int k = 0;

    auto takes = getTakes();
    auto names = getTakeDescriptions();

    for (int i = 0; i < takes.size(); ++i)
    {
        if (isTakeComp (i))
            continue;

        // Counts plain takes only, so comps leave no gap. With this clip's track at index 4, the
        // first plain take looks at track 5 and the second at track 6.
        ++k;
        auto* target = dynamic_cast<AudioTrack*> (allTracks[ownIndex + k]);

        // An existing track serves only if it is an audio track; another kind of track, or the end
        // of the list, leads to a new one.
        if (toNewTracks || target == nullptr)
            target = edit.insertNewAudioTrack (nullptr, getTrackInsertPointNextTo (*previous, false));

        if (target == nullptr)
            continue;

        // Each clip gets its own copy, because a ValueTree refers to shared data and can have only
        // one parent.
        if (auto* c = target->insertNewClip (names[i], type, false, false, stripped.createCopy(),
                                             edit.createNewProjectItemID(), getStart(), getLength(),
                                             getOffset(), takes.getReference (i)))
            newClips.add (c);

        // The next inserted track goes after this one, which keeps the tracks in take order.
        previous = target;
    }

    if (wasShowingTakes)
        setShowingTakes (view, true);

    return newClips;
}

// The comp's file counts even when another take is current. The member is read directly, not
// through getCompManager, so that a mere query does not create a manager.
bool WaveAudioClip::isUsingFile (const AudioFile& f) const
{
    if (AudioClipBase::isUsingFile (f))
        return true;

    return hasAnyTakes() && compManager != nullptr
            && compManager->getCurrentCompFile().getFile().getFullPathName() == f.getFile().getFullPathName();
}

juce::File WaveAudioClip::getCompFileFor (juce::int64 takeHash) const
{
    // The clip's ID keeps the comps of different clips apart, and the hash gives a changed comp a
    // new file name.
    return edit.getTempDirectory (true).getChildFile ("comp_" + itemID.toFileNameString() + "_"
                                                      + juce::String::toHexString ((juce::int64) takeHash) + ".wav");
}

//==============================================================================
double WaveAudioClip::getSourceLength() const
{
    // The item's file: a render of it (reversed, say) has the same length, but may not be there yet.
    if (cachedSourceLength == 0.0)
        cachedSourceLength = AudioFile (edit.findSourceFileForItem (getSourceID())).getLengthInSeconds();

    // Zero doubles as the mark for not yet known, so a file that gives no length is asked again at
    // the next call.
    return cachedSourceLength;
}

// Names the render file, so whatever alters the rendered audio has to enter here; a setting left
// out would let an outdated render go on playing. Parts that don't apply count as 0, which leaves
// an XOR unchanged: a plain clip's hash is just that of its source file.
juce::int64 WaveAudioClip::getHash() const
{
    juce::int64 warpHash = 0;

    if (getWarpTime())
        if (auto* manager = getWarpTimeManager())
            warpHash = manager->getHash();

    auto* effects = getClipEffects();

    return (getIsReversed() ? reversedHashBits : 0)
            ^ warpHash
            ^ (effects != nullptr && canUseProxy() ? effects->getHash() : 0)
            ^ AudioFile (edit.findSourceFileForItem (getSourceID())).getHash();
}

// True when the clip is reversed, warped or has usable effects, and its source can be read.
// Melodyne clips are excluded first, whatever their other settings.
bool WaveAudioClip::needsRender() const
{
    if (isUsingMelodyne())
        return false;

    if (! (getIsReversed() || getWarpTime() || (getClipEffects() != nullptr && canUseProxy())))
        return false;

    AudioFile source (edit.findSourceFileForItem (getSourceID()));
    // Without a readable source there is nothing to render from, so a missing file does not start
    // a job.
    return source.getHash() != 0 && source.getSampleRate() > 0.0;
}

SourceRenderJob::Ptr WaveAudioClip::getRenderJob (const AudioFile& destination)
{
    // A job already working on this file is wrapped and shared, whatever its kind, so two jobs do
    // not write to the same destination.
    if (auto* manager = RenderManager::getInstance())
        if (auto running = manager->findJobForFile (destination))
            return new ManagedSourceRenderJob (running);

    auto source = edit.findSourceFileForItem (getSourceID());

    // A reversed or warped clip has no effect chain (canUseProxy): the chain has its own reverse and warp.
    if (auto* effects = getClipEffects(); effects != nullptr && canUseProxy())
    {
        auto job = effects->createRenderJob (destination, AudioFile (source));
        job->setName (TRANS ("Rendering Clip Effects") + ": " + getName());
        return new ManagedSourceRenderJob (job);
    }

    if (getIsReversed())
    {
        auto job = ReverseRenderJob::getOrCreateRenderJob (destination, source);
        job->setName (TRANS ("Reversing") + ": " + getName());
        return new ManagedSourceRenderJob (job.get());
    }

    if (getWarpTime() && getWarpTimeManager() != nullptr)
    {
        auto job = WarpTimeRenderJob::getOrCreateRenderJob (*this, AudioFile (source), destination);
        job->setName (TRANS ("Warping") + ": " + getName());
        return new ManagedSourceRenderJob (job.get());
    }

    // An empty pointer tells the caller that the clip has nothing to render.
    return {};
}

juce::String WaveAudioClip::getRenderMessage()
{
    auto* job = getCurrentRenderJob();

    // Once the playback file has a sample rate it can be read, so no message is shown even if a
    // job is still there.
    if (job == nullptr || getPlaybackFile().getSampleRate() > 0.0)
        return {};

    auto kind = getClipEffects() != nullptr ? TRANS ("Rendering effects")
                                            : getWarpTime() ? TRANS ("Warping") : TRANS ("Reversing");
    auto progress = job->getProgress();

    // A negative progress means there is no figure to show. Otherwise the fraction becomes a
    // percentage, so 0.42 gives "Warping: 42%" for a warped clip.
    if (progress < 0.0f)
        return kind + "...";

    return kind + ": " + juce::String (juce::roundToInt (progress * 100.0f)) + "%";
}

void WaveAudioClip::renderComplete()
{
    // Cleared before the base class runs, so that a length asked for from there is read afresh.
    cachedSourceLength = 0.0;
    AudioClipBase::renderComplete();
}

// Chooses the file in order of precedence: the comp's file for a current comp, the render named by
// getHash for a clip that needs one, and else the choice made by Clip. Before initialisation the
// render case is skipped.
void WaveAudioClip::refreshSourceFilePath()
{
    if (isCurrentTakeComp() && compManager != nullptr)
    {
        // Paths compare exactly: on Linux two names that differ in case are two files.
        auto compFile = compManager->getCurrentCompFile().getFile();

        // Acts only on a different path, so repeated refreshes neither start another comp render
        // nor mark the clip as changed.
        if (compFile.getFullPathName() != getSourceFile().getFullPathName())
        {
            setSourceFile (compFile, false);
            compManager->triggerCompRender();
            markChanged();
        }
    }
    else if (needsRender() && initialised)
    {
        // A rendered source is played from its render file; the update timer makes it when missing.
        auto renderFile = getRenderFileForHash (edit.getTempDirectory (false), getHash());

        if (renderFile != getSourceFile())
        {
            setSourceFile (renderFile, false);
            markChanged();
        }
    }
    else
    {
        Clip::refreshSourceFilePath();
    }

    // Done even when the path is the same, since the length follows the source item and not the
    // file being played.
    cachedSourceLength = 0.0;
    retryRender();
}

// Writes only values that are still zero, so whatever the loop info already holds is kept. The
// time signature and tempo are those at the clip's start.
void WaveAudioClip::fillMissingLoopInfo()
{
    auto& info = getLoopInfo();
    auto& tempo = edit.getTempoSequence();

    // The values come from the Edit and the file, not from the user: in an Edit just opened they
    // leave nothing to undo and nothing to save (a clip the user adds fills in within that step).
    auto& undoManager = edit.getUndoManager();
    // Both states are read before the first write, because the writes below may change them.
    const bool nothingToUndo = ! undoManager.canUndo();
    const bool wasChanged = edit.hasChangedSinceSaved();

    if (auto* timeSig = tempo.getTimeSigAt (getStart()))
    {
        if (info.getNumerator() == 0)
            info.setIntProperty (LoopInfo::numeratorID, timeSig->getNumerator());

        if (info.getDenominator() == 0)
            info.setIntProperty (LoopInfo::denominatorID, timeSig->getDenominator());
    }

    if (info.getNumBeats() == 0.0)
        if (auto* setting = tempo.getTempoAt (getStart()))
            info.setNumBeats (setting->getBpm() / 60.0 * getSourceLength());

    // Clears the history only if it was empty before and these writes alone filled it; otherwise
    // the user's own steps would be lost.
    if (nothingToUndo && undoManager.canUndo())
    {
        undoManager.clearUndoHistory();

        if (! wasChanged)
            edit.resetChangedStatus();
    }
}

void WaveAudioClip::copyPropertiesFrom (const Clip& other)
{
    auto* wave = dynamic_cast<const WaveAudioClip*> (&other);

    // Checked before the base class copies, so another kind of clip changes nothing at all here.
    if (wave == nullptr)
        return;

    AudioClipBase::copyPropertiesFrom (other);

    auto takes = getTakesTree();

    // The list is replaced only if this clip has a TAKES node already; a clip without one does not
    // gain the other's takes.
    if (takes.isValid())
    {
        auto otherTakes = wave->getTakesTree();
        takes.copyPropertiesFrom (otherTakes, nullptr);
        takes.removeAllChildren (nullptr);

        // Copies are needed because a child node can belong to only one parent. The old children
        // went first, so takes are not doubled.
        for (const auto& child : otherTakes)
            takes.appendChild (child.createCopy(), nullptr);
    }

    Selectable::markChanged();
}

// Points one take at another item. Without takes the base class handles the clip's single source,
// and takeIndex plays no part.
void WaveAudioClip::reassignReferencedItem (int takeIndex, ProjectItemID newID, double trimStart)
{
    if (! hasAnyTakes())
    {
        AudioClipBase::reassignReferencedItem (getSourceID(), newID, trimStart);
        return;
    }

    // Asked before the take's own ID changes, as getCurrentTake recognises the take by that ID.
    if (takeIndex == getCurrentTake())
        setSourceID (newID);

    auto take = getTakesTree().getChild (takeIndex);

    if (take.isValid())
        take.setProperty (IDs::mediaId, newID.toString(), getUndoManager());

    // Only the first take moves the clip's position; reassigning the others leaves loop and offset
    // alone.
    if (takeIndex == 0)
    {
        // The trim is in source seconds, so it is divided by the speed: 1.0 s at speed 2 shifts by
        // 0.5. A loop from 2.0 with length 4.0 then starts at 1.5 and keeps its length.
        auto shift = trimStart / getSpeedRatio();

        if (isLooping())
            setLoopRange ({ getLoopStart() - shift, getLoopStart() - shift + getLoopLength() });
        else
            setOffset (getOffset() - shift);
    }
}

//==============================================================================
void WaveAudioClip::valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& id)
{
    // The current take is found through the source ID, so a new source makes the cached index
    // stale. This precedes the base call, whose reactions may ask for the take.
    if (v == state && id == IDs::source)
        cachedCurrentTake = -2;

    AudioClipBase::valueTreePropertyChanged (v, id);
}

void WaveAudioClip::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    // Covers both a take added to the list and the whole list being put in place.
    if (parent.hasType (IDs::TAKES) || child.hasType (IDs::TAKES))
        cachedCurrentTake = -2;

    // An undo that brings the takes back brings their manager back.
    if (parent == state && child.hasType (IDs::TAKES) && initialised)
        getCompManager();

    AudioClipBase::valueTreeChildAdded (parent, child);
}

void WaveAudioClip::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index)
{
    // Removing a take shifts the ones behind it, so the cached index can't be kept.
    if (parent.hasType (IDs::TAKES) || child.hasType (IDs::TAKES))
        cachedCurrentTake = -2;

    AudioClipBase::valueTreeChildRemoved (parent, child, index);
}

void WaveAudioClip::valueTreeChildOrderChanged (juce::ValueTree& parent, int a, int b)
{
    // Reordering moves the current take to another index although the source stays the same.
    if (parent.hasType (IDs::TAKES))
        cachedCurrentTake = -2;

    AudioClipBase::valueTreeChildOrderChanged (parent, a, b);
}

} // namespace fervaline_engine
