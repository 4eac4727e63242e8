/*
 * Turns the current comp into an audio file for the clip to play, and on request into a plain
 * clip. Control runs through a one-shot timer: its callback hashes the current take, derives the
 * file name from the hash, starts a job if that file cannot be read yet, and points the clip at
 * it. The callback leaves its result in compFile, lastCompHash and lastCompTakeIndex, which
 * progress, the current comp file and flattening rely on, so flattening waits until a callback has
 * run. Two more timers follow the job's end and retry a flatten that came too early.
 */
#include "fervaline_WaveCompManager.h"
#include "fervaline_CompGeneratorJob.h"
#include "fervaline_WaveAudioClip.h"
#include "../edit/fervaline_Edit.h"
#include "../loops/fervaline_LoopInfo.h"
#include "../tracks/fervaline_ClipTrack.h"
#include "../tracks/fervaline_CompGateRanges.h"
#include "../../audio_files/fervaline_AudioFileInfo.h"
#include "../../audio_files/fervaline_AudioFileManager.h"
#include "../../audio_files/fervaline_SmartThumbnail.h"
#include "../../project/fervaline_Project.h"
#include "../../project/fervaline_ProjectManager.h"
#include "../../selection/fervaline_SelectionManager.h"
#include "../../utilities/fervaline_ApplicationServices.h"

namespace fervaline_engine
{

namespace
{
    // Null when no ProjectManager exists, as asking does not create one; both callers test for
    // that.
    Project::Ptr getProjectOf (const Edit& edit)
    {
        if (auto* pm = ProjectManager::getInstanceWithoutCreating())
            return pm->getProject (edit.getProjectItemID().getProjectNumber());

        return {};
    }

    AudioProxyGenerator& getProxyGenerator()
    {
        return AudioFileManager::getInstance().getAudioProxyGenerator();
    }
}

//==============================================================================
/** Calls flattenTake again every 100 ms until the comp it waits for is rendered. */
struct WaveCompManager::FlattenRetrier  : private juce::Timer
{
    FlattenRetrier (WaveCompManager& m, EditViewState& v, int index, bool deleteFiles)
        : owner (m), view (v), takeIndex (index), deleteSourceFiles (deleteFiles)
    {
        startTimer (flattenRetryMs);
    }

    ~FlattenRetrier() override  { stopTimer(); }

    void timerCallback() override
    {
        // A flatten that runs deletes this retrier: nothing of it is touched afterwards.
        owner.flattenTake (view, takeIndex, deleteSourceFiles);
    }

    WaveCompManager& owner;
    EditViewState& view;
    // Not fixed at construction: a later flattenTake call that still has to wait writes its index
    // here instead of making a second retrier.
    int takeIndex;
    bool deleteSourceFiles;
};

//==============================================================================
WaveCompManager::WaveCompManager (WaveAudioClip& c)
    : CompManager (c, c.state.getOrCreateChildWithName (IDs::TAKES, c.getUndoManager())),
      waveClip (c),
      compUpdater (c)
{
    auto* um = getUndoManager();

    // A comp is known by its "mediaId" (the hash and, once flattened, its item).
    for (int i = takesTree.getNumChildren(); --i >= 0;)
    {
        auto take = takesTree.getChild (i);

        // Only a comp without a valid ID gets a new one; replacing a valid ID would cut a
        // flattened comp off from its project item.
        if (isTakeComp (i) && ProjectItemID (take[IDs::mediaId].toString()).isInvalid())
            take.setProperty (IDs::mediaId, c.edit.createNewProjectItemID().toString(), um);
    }
}

WaveCompManager::~WaveCompManager()
{
    // The retrier refers to this manager and calls it from its timer, so it goes first.
    flattenRetrier.reset();

    if (auto* afm = AudioFileManager::getInstanceWithoutCreating())
        afm->releaseFile (compFile);

    stopTimer();
}

//==============================================================================
juce::int64 WaveCompManager::getBaseTakeHash (int takeIndex) const
{
    // Only the item number counts here, so a take keeps this hash even if its item is given
    // another file.
    return (juce::int64) getTakeID (takeIndex).getItemNumber();
}

// Seconds, from the file's own rate: 96000 samples at 48000 Hz give 2.0. A rate that is not
// positive gives 0.0 instead of a division by zero.
double WaveCompManager::getTakeLength (int takeIndex) const
{
    auto info = getTakeFile (takeIndex).getInfo();
    return info.sampleRate > 0.0 ? (double) info.lengthInSamples / info.sampleRate : 0.0;
}

double WaveCompManager::getOffset() const       { return waveClip.getOffset(); }
double WaveCompManager::getLoopLength() const   { return waveClip.getLoopLength(); }
bool WaveCompManager::isAutoTempo() const       { return waveClip.getAutoTempo(); }

// The first take stands for all of them. Beats per second times 60 gives beats per minute, so 2
// beats per second return 120.
double WaveCompManager::getSourceTempo() const
{
    auto info = getTakeFile (0).getInfo();
    return 60.0 * waveClip.getLoopInfo().getBeatsPerSecond (info.sampleRate, info.lengthInSamples);
}

juce::String WaveCompManager::getWarning() const
{
    juce::String warning;
    const bool reversed = waveClip.getIsReversed();

    if (tempoChangesInRange)
    {
        warning << TRANS ("When using multiple tempo changes comp editing will not be aligned with playback.");

        if (reversed)
            warning << "\n\n";
    }

    if (reversed)
        warning << TRANS ("Only the rendered comp will be reversed. It is best to edit your comp forwards and then reverse the clip.");

    return warning;
}

// Also 1.0 while no comp file has been chosen, so a caller that needs the audio must test
// isCompFileReady() too, as flattenTake does.
float WaveCompManager::getRenderProgress() const
{
    return compFile.isNull() ? 1.0f : getProxyGenerator().getJobProgressFor (compFile);
}

AudioFile WaveCompManager::getCurrentCompFile() const
{
    return lastCompHash != 0 ? AudioFile (waveClip.getCompFileFor (lastCompHash)) : AudioFile();
}

bool WaveCompManager::isCompFileReady() const
{
    return ! compFile.isNull() && compFile.getSampleRate() > 0.0;
}

//==============================================================================
ProjectItemID WaveCompManager::getTakeID (int takeIndex) const
{
    // juce::Array returns a default-constructed ID for an index outside the list, so a bad index
    // does not read out of bounds.
    return waveClip.getTakes()[takeIndex];
}

void WaveCompManager::setTakeID (int takeIndex, ProjectItemID id)
{
    // This index counts TAKE nodes, while getTakeID counts the IDs of takes that have a "mediaId";
    // the two agree only while no TAKE lacks one.
    auto take = takesTree.getChild (takeIndex);

    if (take.isValid())
        take.setProperty (IDs::mediaId, id.toString(), getUndoManager());
}

AudioFile WaveCompManager::getTakeFile (int takeIndex) const
{
    auto id = getTakeID (takeIndex);
    return id.isValid() ? AudioFile (waveClip.edit.findSourceFileForItem (id)) : AudioFile();
}

//==============================================================================
void WaveCompManager::triggerCompRender()
{
    if (! isTakeComp (waveClip.getCurrentTake()))
        return;

    trimActiveComp();
    // Starting a running timer restarts its countdown: requests at 0 ms and 300 ms lead to one
    // callback at about 800 ms.
    startTimer (renderDelayMs);
}

void WaveCompManager::timerCallback()
{
    // Makes the timer one-shot; otherwise the callback would repeat at each interval.
    stopTimer();

    if (! waveClip.hasAnyTakes())
    {
        lastCompHash = 0;
        return;
    }

    auto current = waveClip.getCurrentTake();
    auto hash = getTakeHash (current);

    // Must run before the two fields below are overwritten, as they name the previous comp's file.
    // Each change of hash gives a new file name, so the old file is dropped here. This also
    // happens when the current take changes from a comp to another take with a different hash.
    if (isTakeComp (lastCompTakeIndex) && lastCompHash != hash)
        getProxyGenerator().deleteProxy (AudioFile (waveClip.getCompFileFor (lastCompHash)));

    lastCompTakeIndex = current;
    lastCompHash = hash;
    compFile = AudioFile (waveClip.getCompFileFor (hash));

    // With a plain take current there is nothing to render; a zero hash makes getCurrentCompFile()
    // return an empty file.
    if (! isTakeComp (current))
    {
        lastCompHash = 0;
        return;
    }

    // The clip is pointed at the file below without waiting for the job. compUpdater has the graph
    // rebuilt after the job ends, when there is audio to play.
    if (! isCompFileReady())
    {
        beginCompGeneration (current);
        compUpdater.setFile (compFile);
    }

    // Paths compare exactly: on Linux two names that differ in case are two files.
    if (waveClip.getSourceFile().getFullPathName() != compFile.getFile().getFullPathName())
    {
        waveClip.setSourceFile (compFile.getFile(), false);
        waveClip.markChanged();
        SelectionManager::refreshAllSelectionManagers();
    }
}

// Gathers what the job needs while still on the message thread, so the job does not have to read
// the clip or its tree.
void WaveCompManager::beginCompGeneration (int takeIndex)
{
    auto context = std::make_unique<CompRenderContext>();
    context->takes = waveClip.getTakes();

    // Keeps takeFiles parallel to takes: entry i of both belongs to the same take, even when its
    // file is empty.
    for (int i = 0; i < context->takes.size(); ++i)
        context->takeFiles.add (getTakeFile (i).getFile());

    // A deep copy, so edits made during the render do not reach the job.
    context->comp = takesTree.getChild (takeIndex).createCopy();
    context->takeIndex = takeIndex;
    context->timeRatio = timeRatio;
    context->offset = waveClip.getOffset();
    context->maxTakeLength = maxTakeLength;
    context->crossfadeLength = CompGateRanges::getCrossfadeSeconds();

    // The name comes from the same hash the timer callback used, so this is the file that compFile
    // names and that progress is looked up by.
    AudioFile destination (waveClip.getCompFileFor (getTakeHash (takeIndex)));
    getProxyGenerator().beginJob (new CompGeneratorJob (waveClip.getName(), waveClip.itemID, destination,
                                                        std::move (context)));
}

void WaveCompManager::setComponentToUpdate (juce::Component* c)
{
    compUpdater.setComponent (c);
}

//==============================================================================
juce::ValueTree WaveCompManager::addNewComp()
{
    auto comp = createNewCompTree();
    // No undo manager for these two: the node is not in the tree yet, and appending it below is
    // the one step to undo.
    comp.setProperty (IDs::mediaId, waveClip.edit.createNewProjectItemID().toString(), nullptr);
    comp.setProperty (IDs::isComp, true, nullptr);
    takesTree.appendChild (comp, getUndoManager());
    waveClip.setCurrentTake (takesTree.getNumChildren() - 1);
    return comp;
}

juce::ValueTree WaveCompManager::pasteComp (const juce::ValueTree& tree)
{
    // Only a comp: a plain take pasted over a comp would leave a take without an item.
    if (! tree.hasType (IDs::TAKE) || ! (bool) tree.getProperty (IDs::isComp, false))
        return {};

    auto copy = tree.createCopy();
    auto destination = getActiveTakeTree();

    if (! (bool) destination.getProperty (IDs::isComp, false))
        destination = addNewComp();

    // The destination keeps its own ID. With the copied one, two takes could share a "mediaId",
    // and the current take is found by that text.
    copy.setProperty (IDs::mediaId, destination[IDs::mediaId], nullptr);
    destination.copyPropertiesAndChildrenFrom (copy, getUndoManager());
    return destination;
}

//==============================================================================
juce::File WaveCompManager::getDefaultCompFile (int takeIndex) const
{
    auto project = getProjectOf (waveClip.edit);

    if (project == nullptr || project->getProjectItemForID (getTakeID (0)) == nullptr)
        return {};

    auto* track = waveClip.getClipTrack();
    auto clipNumber = track != nullptr ? track->indexOfClip (&waveClip) + 1 : 0;
    // With three plain takes and the first comp at index 3, that comp gives 3 - 3 + 2 = 2. On a
    // track's first clip, "drums_take_1.wav" then leads to "drums_clip_1_comp_2.wav".
    auto compNumber = takeIndex - findIndexOfFirstComp() + 2;

    auto first = getTakeFile (0).getFile();
    auto name = first.getFileNameWithoutExtension();

    if (name.contains ("_take_"))
        name = name.upToFirstOccurrenceOf ("_take_", false, false);

    name << "_clip_" << clipNumber << "_comp_" << compNumber;

    if (first.existsAsFile())
    {
        auto file = first.getSiblingFile (name + first.getFileExtension());

        // Numbering starts at 2: "name.wav", then "name (2).wav", "name (3).wav", until a name is
        // free.
        for (int n = 2; file.exists(); ++n)
            file = first.getSiblingFile (name + " (" + juce::String (n) + ")" + first.getFileExtension());

        return file;
    }

    return project->getDefaultMediaFolder (2).getChildFile (name + ".wav");
}

ProjectItem::Ptr WaveCompManager::getOrCreateProjectItemForComp (const juce::ValueTree& take)
{
    auto project = getProjectOf (waveClip.edit);

    if (project == nullptr)
        return {};

    auto index = takesTree.indexOf (take);

    // A comp that was never flattened has an ID with no item behind it, so the lookup fails and an
    // item is made below.
    if (auto item = project->getProjectItemForID (getTakeID (index)))
        return item;

    auto file = getDefaultCompFile (index);

    if (file == juce::File())
        return {};

    auto item = project->createNewItem (file, "wave", file.getFileNameWithoutExtension(), {}, 2, false);

    if (item != nullptr)
        setTakeID (index, item->getID());

    return item;
}

// Starts no render itself; it waits for the file chosen by the timer callback. Order matters: the
// item is made, the audio moved, and only then are the other takes removed.
void WaveCompManager::flattenTake (EditViewState& view, int takeIndex, bool deleteSourceFiles)
{
    if (getRenderProgress() < 1.0f || ! isCompFileReady())
    {
        // The retrier's own early calls arrive here too and merely store the same index again.
        if (flattenRetrier != nullptr)
            flattenRetrier->takeIndex = takeIndex;
        else
            flattenRetrier = std::make_unique<FlattenRetrier> (*this, view, takeIndex, deleteSourceFiles);

        return;
    }

    // May delete the retrier whose callback is running. The index and the flag were passed by
    // value, so they remain usable.
    flattenRetrier.reset();

    auto item = getOrCreateProjectItemForComp (takesTree.getChild (takeIndex));

    if (item == nullptr)
        return;

    auto destination = getDefaultCompFile (takeIndex);

    if (! destination.existsAsFile() || destination == item->getSourceFile())
    {
        // Released before the move, because Windows can refuse to move a file that is open.
        AudioFileManager::getInstance().releaseFile (compFile);
        auto source = compFile.getFile();

        if (! source.moveFileTo (destination))
        {
            // A copy is the second attempt when the move fails; the source is deleted only after
            // the copy succeeds, so the audio is not lost.
            if (! source.copyFileTo (destination))
            {
                // The item must not point at a file that was not written. Returning here leaves
                // all takes in place.
                item->setSourceFile ({});
                ApplicationServices::get().showWarningMessage (TRANS ("Problem flattening comp"),
                    TRANS ("There was a problem creating the comp file at XYYX, please ensure you have write access to this directory and try again.")
                        .replace ("XYYX", destination.getFullPathName().quoted()));
                return;
            }

            source.deleteFile();
        }

        item->setSourceFile (destination);
    }

    // Dropping the takes drops the clip's reference to this manager.
    Ptr keepAlive (this);
    // The comp has to be the clip's current take before the unused ones are removed, or it could
    // count as unused itself.
    waveClip.setCurrentTake (takeIndex);
    waveClip.deleteAllUnusedTakes (view, false, deleteSourceFiles);
    waveClip.setSourceID (item->getID());

    // The source ID was the comp's already; the clip played the comp file, now the item's.
    waveClip.refreshSourceFilePath();
    waveClip.setShowingTakes (view, false);
}

//==============================================================================
void WaveCompManager::updateTakeThumbnails (juce::Component& owner, juce::OwnedArray<SmartThumbnail>& thumbnails)
{
    // Entry i has to stay the waveform of take i, so a take without a file still fills its place
    // with a null entry.
    for (int i = 0; i < findIndexOfFirstComp(); ++i)
    {
        auto file = getTakeFile (i);

        if (file.isNull())
        {
            if (i < thumbnails.size())
                thumbnails.set (i, nullptr);
            else
                thumbnails.add (nullptr);

            continue;
        }

        // OwnedArray returns null both for an empty entry and past the end; the size test then
        // decides between filling the place and appending.
        if (auto* thumbnail = thumbnails[i])
            thumbnail->setNewFile (file);
        else if (i < thumbnails.size())
            thumbnails.set (i, new SmartThumbnail (file, owner, &waveClip.edit));
        else
            thumbnails.add (new SmartThumbnail (file, owner, &waveClip.edit));
    }
}

//==============================================================================
WaveCompManager::CompUpdater::CompUpdater (WaveAudioClip& c)  : clip (c) {}

bool WaveCompManager::CompUpdater::setComponent (juce::Component* c)
{
    if (c == component.getComponent())
        return true;

    component = c;
    finished = false;
    startTimer (updateIntervalMs);
    return false;
}

void WaveCompManager::CompUpdater::setFile (const AudioFile& f)
{
    file = f;
    finished = false;
    startTimer (updateIntervalMs);
}

// Finishing takes two ticks, so the component is repainted once more after the job has gone. If
// the job ends just before the tick at 120 ms, that tick sets finished, and the one at 160 ms
// repaints, stops the timer and rebuilds the graph.
void WaveCompManager::CompUpdater::timerCallback()
{
    if (auto* c = component.getComponent())
        c->repaint();

    if (finished)
    {
        stopTimer();
        clip.markChanged();
        clip.edit.requestGraphRebuild();
        return;
    }

    // With no file set there is no job to wait for, so the first tick already counts as finished.
    if (! file.isNull() && getProxyGenerator().hasActiveJobFor (file))
        return;

    finished = true;
}

} // namespace fervaline_engine
