/*
 * Builds, loads, serves and takes down one open Edit. Much of the interface is handed on to helper
 * objects (saver, trackEditor, itemFinder, playSettings), while track queries walk the track list
 * through forEachTrack. Loading may run on another thread, so construct makes the helpers and
 * loads the state, and handleLoadFinishedOnMessageThread later does what belongs to the message
 * thread. isLoadInProgress and constructorFinished hold back work that would come too early. Graph
 * rebuilds are flagged first and run from the timer, and the destructor lets go of things in a
 * fixed order.
 */
#include "fervaline_Edit.h"
#include "../tracks/fervaline_AudioTrackNumbers.h"
#include "../view/fervaline_EditViewState.h"
#include "fervaline_MarkerManager.h"
#include "../tempo/fervaline_EditTempoHost.h"
#include "fervaline_UndoTransactionTimer.h"
#include "fervaline_EditTreeWatcher.h"
#include "fervaline_EditChangeResetterTimer.h"
#include "fervaline_PluginChangeTimer.h"
#include "fervaline_MirroredPluginUpdateTimer.h"
#include "fervaline_FrozenTrackCallback.h"
#include "fervaline_EditLoadFinishedCallback.h"
#include "fervaline_EditSaver.h"
#include "fervaline_EditTrackEditor.h"
#include "fervaline_EditLoader.h"
#include "fervaline_EditItemFinder.h"
#include "fervaline_EditPlaySettings.h"
#include "../tracks/fervaline_TrackList.h"
#include "../tracks/fervaline_AudioTrack.h"
#include "../tracks/fervaline_TrackOutput.h"
#include "../tracks/fervaline_FolderTrack.h"
#include "../tracks/fervaline_MarkerTrack.h"
#include "../tracks/fervaline_TempoTrack.h"
#include "../tracks/fervaline_AutomationTrack.h"
#include "../tracks/fervaline_TrackCompManager.h"
#include "../clips/fervaline_AudioClipBase.h"
#include "../clips/fervaline_MidiClip.h"
#include "../clips/fervaline_WaveAudioClip.h"
#include "../../audio_files/fervaline_AudioFileManager.h"
#include "../automation/fervaline_AutomationRecordManager.h"
#include "../automation/fervaline_ParameterControlMappings.h"
#include "../automation/fervaline_ParameterChangeHandler.h"
#include "fervaline_LFOList.h"
#include "../../plugins/fervaline_AudioFilterCache.h"
#include "../../plugins/fervaline_AudioFilterComponent.h"
#include "../../plugins/fervaline_AudioFilterList.h"
#include "../../plugins/fervaline_VolumeAndPanFilter.h"
#include "../../plugins/fervaline_RackFilterTypeList.h"
#include "../../plugins/racks/fervaline_RackFilter.h"
#include "../../plugins/ARA/fervaline_ARADocumentHolder.h"
#include "../../playback/fervaline_TransportControl.h"
#include "../../playback/fervaline_SharedLevelMeasurer.h"
#include "../../control_surfaces/fervaline_ExternalControllerManager.h"
#include "../../utilities/fervaline_CrashTracer.h"
#include "../../playback/devices/fervaline_DeviceManager.h"
#include "../../project/fervaline_ProjectManager.h"
#include "../../selection/fervaline_SelectionManager.h"

namespace fervaline_engine
{

// One value for the whole process, shared by the Edits in it.
juce::String Edit::applicationVersion { "Fervaline" };

// Atomic because Edits can be constructed on loading threads, and two made at once must not get
// the same serial.
static std::atomic<int> nextEditInstanceSerial { 1 };

// Also false when there is no message manager at all, and asking does not create one.
static bool isThisTheMessageThread()
{
    return juce::MessageManager::existsAndIsCurrentThread();
}

//==============================================================================
/** What the tempo and pitch sequences ask of their Edit. */
struct Edit::TempoHost  : public EditTempoHost
{
    // Keeps a plain reference, so the host must not outlive its Edit; construct passes *this and
    // the Edit owns the result.
    explicit TempoHost (Edit& e) : edit (e) {}

    juce::UndoManager* getUndoManager() override        { return &edit.undoManager; }
    bool isLoading() const override                     { return edit.isLoadInProgress; }
    TempoSequence& getTempoSequence() override          { return edit.tempoSequence; }
    Edit* getEdit() override                            { return &edit; }
    Edit& getItemEdit() override                        { return edit; }

    juce::CriticalSection& getProcessingLock() override
    {
        // Without a device manager no audio thread renders, so the Edit's own lock will do.
        if (auto* dm = DeviceManager::getInstanceWithoutCreating())
            return dm->getProcessingLock();

        // This lock belongs to one Edit only, so it does not keep two Edits apart, as the device
        // manager's lock does.
        return fallbackLock;
    }

    void invalidateAllLoopData() override
    {
        // Each audio clip builds its blocks again from the new map when next asked.
        for (auto* ct : edit.getClipTracks())
            for (auto* c : ct->getClips())
                if (auto* audioClip = dynamic_cast<AudioClipBase*> (c))
                    audioClip->invalidateLoopData();
    }

    Edit& edit;
    juce::CriticalSection fallbackLock;
};

// Must not be called before construct has made the host, as the pointer is used unchecked.
EditTempoHost& Edit::getTempoHost() const noexcept
{
    return *tempoHost;
}

//==============================================================================
Edit::Edit (int flags, LoadProgress* progress, int numUndoLevels, ProjectItemID id)
    : Edit (flags, progress, numUndoLevels, id, juce::File())
{
}

// Takes its serial and identity in the initialiser list, so both are set before construct builds
// helpers that receive *this.
Edit::Edit (int flags, LoadProgress* progress, int numUndoLevels, ProjectItemID id, const juce::File& file)
    : instanceSerial (nextEditInstanceSerial++),
      projectItemID (id),
      openFlags (flags),
      editFile (file),
      loadProgress (progress)
{
    construct (numUndoLevels);
}

// For a caller that has read the file beforehand. The result is parked in fileAlreadyRead, where
// construct picks it up instead of reading the file again.
Edit::Edit (int flags, LoadProgress* progress, int numUndoLevels, ProjectItemID id, const juce::File& file,
            EditFileReader::Result alreadyRead)
    : instanceSerial (nextEditInstanceSerial++),
      projectItemID (id),
      openFlags (flags),
      editFile (file),
      loadProgress (progress),
      fileAlreadyRead (std::make_unique<EditFileReader::Result> (std::move (alreadyRead)))
{
    construct (numUndoLevels);
}

// Makes the helpers first and loads last, because the loader works on this Edit and may call
// methods that use them. The constructors shown share it, so a new helper needs adding only here.
void Edit::construct (int numUndoLevels)
{
    FERVALINE_CRASH_TRACER

    audioTrackNumbers = std::make_unique<AudioTrackNumbers>();
    tempoHost = std::make_unique<TempoHost> (*this);
    viewState = std::make_unique<EditViewState> (*this);
    pluginCache = std::make_unique<AudioFilterCache> (*this);
    mirroredPluginUpdateTimer = std::make_unique<MirroredPluginUpdateTimer> (*this);
    // Is given *viewState, so the view state has to exist by now.
    transportControl = std::make_unique<TransportControl> (*this, *viewState);
    automationRecordManager = std::make_unique<AutomationRecordManager> (*this);
    markerManager = std::make_unique<MarkerManager> (*this);
    pluginChangeTimer = std::make_unique<PluginChangeTimer> (*this);
    frozenTrackCallback = std::make_unique<FrozenTrackCallback> (*this);
    masterPluginList = std::make_unique<AudioFilterList> (*this);
    parameterChangeHandler = std::make_unique<ParameterChangeHandler> (*this);
    parameterControlMappings = std::make_unique<ParameterControlMappings> (*this);
    rackTypes = std::make_unique<RackFilterTypeList> (*this);
    trackCompManager = std::make_unique<TrackCompManager> (*this);

    saver = std::make_unique<Saver> (*this);
    trackEditor = std::make_unique<TrackEditor> (*this);
    itemFinder = std::make_unique<ItemFinder> (*this);
    playSettings = std::make_unique<PlaySettings> (*this);
    // Limits the history by size but keeps a minimum number of steps: 30 levels give 30000 units
    // and at least 30 transactions. With 0 levels both fall back to 1. Set before loading, so it
    // holds from the first recorded change.
    undoManager.setMaxNumberOfStoredUnits (juce::jmax (1, numUndoLevels * 1000), juce::jmax (1, numUndoLevels));

    // exchange empties the member while the moved-out pointer lives until the call ends, so the
    // parsed file is handed over once and not kept in memory by the Edit.
    if (fileAlreadyRead != nullptr)
        Loader (*this).loadFromReadFile (getFile(), std::move (*std::exchange (fileAlreadyRead, nullptr)));
    else
        loadFromFile (getFile());

    if (loadProgress != nullptr)
    {
        // A load whose job was told to stop is not reported as completed; without a job it always
        // is.
        if (loadProgress->job == nullptr || ! loadProgress->job->shouldExit())
            loadProgress->completed = true;

        // The progress object belongs to the caller and is needed only during construction, so the
        // pointer is dropped here.
        loadProgress = nullptr;
    }

    if (projectItemID.getProjectNumber() != 0)
        juce::Logger::writeToLog ("Loaded edit: " + getName());

    // Set as the very last step: until then timerCallback returns at once and leaves its timer
    // running.
    constructorFinished = true;
}

// The order matters. Proxy jobs end while the clips can still be walked, then timers and watchers
// stop, others are told, playback is freed, and only then do plug-ins, tracks and caches go.
Edit::~Edit()
{
    FERVALINE_CRASH_TRACER

    endProxyJobs();
    stopTimer();
    // Callbacks, watcher and timers are destroyed before the objects they act on, so that none of
    // them fires into a half-dismantled Edit.
    loadFinishedCallback.reset();
    treeWatcher.reset();
    changeResetterTimer.reset();
    undoTransactionTimer.reset();
    notifyListenersOfDeletion();

    if (auto* ecm = ExternalControllerManager::getInstanceWithoutCreating())
        ecm->editAboutToBeDeleted (this);

    pluginChangeTimer.reset();

    // The saver is told while the tracks and plug-ins are still there.
    saver->editClosing();

    // Playback is let go before the plug-in lists and tracks below, which it plays.
    transportControl->freePlaybackContext();
    // Stored undo actions hold on to state nodes; clearing them releases those nodes before the
    // objects built on them are destroyed.
    undoManager.clearUndoHistory();
    rackTypes->closeAllEditors();

    // Objects below may still look things up while they go: keep "loading" set so that
    // nothing schedules new work on a half-destroyed Edit.
    isLoadInProgress = true;

    // Mapped and pending parameters are let go before their plug-ins.
    parameterControlMappings->loadFrom ({});
    parameterChangeHandler->getPendingParam (true);

    // This reference is dropped before the master list, so the Edit itself no longer keeps the
    // filter alive when the list goes.
    masterVolumeFilter = nullptr;
    masterPluginList.reset();
    trackList.reset();
    mirroredPluginUpdateTimer.reset();
    rackTypes.reset();
    markerManager.reset();
    araDocument.reset();
    frozenTrackCallback.reset();
    pluginCache->clear();
    pluginCache.reset();

    // From here weak references to this Edit read as null, even though its remaining members are
    // still to be destroyed.
    masterReference.clear();
}

// Walks the clips of the clip tracks and deletes a proxy only while a job is still working on it;
// finished proxies stay on disk. It needs the track list, which is why the destructor calls it
// first.
void Edit::endProxyJobs()
{
    // Proxies of a closing Edit are not wanted: a job still writing one would only leave a file
    // nobody asked for.
    auto* files = AudioFileManager::getInstanceWithoutCreating();

    // Without a file manager there can be no proxy jobs, and closing an Edit should not create
    // one.
    if (files == nullptr)
        return;

    auto& generator = files->getAudioProxyGenerator();

    for (auto* ct : getClipTracks())
    {
        auto& clips = ct->getClips();

        for (int i = clips.size(); --i >= 0;)
            if (auto* audioClip = dynamic_cast<AudioClipBase*> (clips.getUnchecked (i)))
                if (auto proxy = audioClip->getPlaybackFile(); generator.hasActiveJobFor (proxy))
                    generator.deleteProxy (proxy);
    }
}

//==============================================================================
void Edit::loadFromFile (const juce::File& file)
{
    Loader (*this).loadFromFile (file);
}

// Brings plug-ins, the master volume included, and then LFOs to the values of their curves at once
// rather than at some later update.
void Edit::updateCurvePointsOfAllElements()
{
    for (auto* f : getAllFilters (true))
        f->updateCurvePointsNow();

    for (auto* lfo : getAllLFOs())
        lfo->updateCurvePointsNow();
}

namespace
{
    // Comp managers live on the message thread; clips loaded elsewhere left them to this step.
    void createCompManagersOfClips (Edit& edit)
    {
        edit.forEachTrack ([] (Track& t)
        {
            if (auto* ct = dynamic_cast<ClipTrack*> (&t))
            {
                for (auto* c : ct->getClips())
                {
                    // Only clips with something to comp are touched: MIDI clips with a COMPS node
                    // and wave clips with takes. The result is dropped, as the call is made just
                    // so that the manager exists.
                    if (auto* midi = dynamic_cast<MidiClip*> (c); midi != nullptr && midi->state.getChildWithName (IDs::COMPS).isValid())
                        midi->getCompManager();
                    else if (auto* wave = dynamic_cast<WaveAudioClip*> (c); wave != nullptr && wave->hasAnyTakes())
                        wave->getCompManager();
                }
            }

            return true;
        });
    }
}

// Second half of loading, for what must not happen on a loading thread. Curve values and comp
// managers come first, then the control surfaces, so that these are told about a finished Edit.
void Edit::handleLoadFinishedOnMessageThread()
{
    JUCE_ASSERT_MESSAGE_THREAD

    // Values that follow a curve write their saved value later on the message thread: from
    // the loading thread that write could come while the constructor still runs there.
    updateCurvePointsOfAllElements();
    createCompManagersOfClips (*this);

    if (auto* ecm = ExternalControllerManager::getInstanceWithoutCreating())
    {
        // Surfaces show one Edit at a time, so an Edit loaded in the background must not overwrite
        // the states of the current one.
        if (ecm->getCurrentEdit() == this)
            ecm->sendSoloAndMuteStates();

        // An Edit opened without playback leaves the controller mapping alone.
        if (auto* mapping = ecm->getParameterChangeSurface(); mapping != nullptr && (getOpenFlags() & noPlayback) == 0)
            mapping->load (*this);
    }

    changeResetterTimer = std::make_unique<EditChangeResetterTimer> (*this);
    saver->handOverLoadedParse();

    // Requests made while loading wait for the message thread to start the rebuild timer.
    if (graphRebuildPending)
        startTimer (1);

    // Set last, so whoever sees the flag can count on the steps above being done.
    messageThreadLoadFinished = true;
}

//==============================================================================
void Edit::startUndoTransactionTimer()
{
    // Made on first use, since undoOrRedo and the destructor throw it away; restart then begins
    // the wait afresh for every call.
    if (undoTransactionTimer == nullptr)
        undoTransactionTimer = std::make_unique<UndoTransactionTimer> (*this);

    undoTransactionTimer->restart();
}

// Stops a recording first, so that the state is not changed back under a running take. The views
// of this Edit are refreshed even when there was nothing to undo or redo.
void Edit::undoOrRedo (bool isUndo)
{
    FERVALINE_CRASH_TRACER

    if (transportControl->isRecording())
        transportControl->stop ({ .canSendMMCStop = true });

    // The step just undone or redone is closed: nothing is left for the timer to close.
    if (isUndo ? undoManager.undo() : undoManager.redo())
        undoTransactionTimer.reset();

    // Goes through the selection managers of the whole application, so those that show another
    // Edit have to be filtered out.
    for (SelectionManager::Iterator i; i.next();)
    {
        if (auto* sm = i.get(); sm != nullptr && sm->isForEdit (this))
        {
            sm->revealSelection();
            sm->changed();
        }
    }
}

// Names the properties that a save itself stamps on the Edit, so callers can tell such a change
// from one made by the user.
bool Edit::isSaveStampProperty (const juce::Identifier& property) noexcept
{
    // The Edit's own id counts too: a file of an older version gets it with its first save.
    return property == IDs::lastSignificantChange || property == IDs::appVersion
            || property == IDs::modifiedBy || property == IDs::mediaId;
}

//==============================================================================
void Edit::requestGraphRebuild()
{
    // The flag is set whatever the thread or load state, so a request made during loading is
    // remembered until handleLoadFinishedOnMessageThread looks at it. Several requests before the
    // timer fires lead to one rebuild.
    graphRebuildPending = true;

    // While loading (perhaps on a pool thread) the timer is started once loading has finished.
    if (! isLoadInProgress && isThisTheMessageThread() && ! isTimerRunning())
        startTimer (1);
}

// Runs a waiting rebuild now instead of after the timer's delay, for callers that need the new
// graph straight away. It does nothing when the timer is not running, and timerCallback may still
// put the work off.
void Edit::performPendingGraphRebuild()
{
    if (isTimerRunning())
        timerCallback();
}

void Edit::timerCallback()
{
    // The constructor (perhaps on a loading thread) is not done with the Edit yet: try again.
    if (! constructorFinished)
        return;

    // Stopped first, so that a request made by the rebuild itself starts it again.
    stopTimer();

    if (graphRebuildPending)
    {
        // Plug-ins may have come or gone: mapped controllers find their parameters again.
        parameterControlMappings->checkForDeletedParams();

        // With noPlayback the mappings are checked but no graph is built.
        if ((openFlags & noPlayback) == 0)
        {
            // Cleared before the rebuild, not after: a request that arrives while the graph is
            // being built would otherwise be wiped out.
            graphRebuildPending = false;
            transportControl->rebuildGraphIfPossible();
        }
    }
}

// Ignored while loading and after the destructor has dropped the callback. Repeated triggers
// before delivery are merged into one asynchronous call.
void Edit::triggerFrozenTrackUpdate()
{
    if (! isLoadInProgress && frozenTrackCallback != nullptr)
        frozenTrackCallback->triggerAsyncUpdate();
}

bool Edit::isFrozenTrackUpdatePending() const
{
    return frozenTrackCallback != nullptr && frozenTrackCallback->isUpdatePending();
}

//==============================================================================
void Edit::pluginChanged (AudioFilter& f)
{
    // Changes are collected in the timer rather than passed on at once. The null check covers the
    // end of the destructor, where plug-ins can still report changes after the timer has gone.
    if (mirroredPluginUpdateTimer != nullptr)
        mirroredPluginUpdateTimer->addChangedPlugin (f);
}

void Edit::restartPluginChangeTimer()
{
    if (! isLoadInProgress && pluginChangeTimer != nullptr)
        pluginChangeTimer->restart();
}

// Offers the change to plug-ins on tracks, in racks and in the master list; each one decides for
// itself whether it mirrors the changed plug-in. The changed plug-in can be among those called.
void Edit::sendMirrorUpdateToAllPlugins (AudioFilter& changed)
{
    forEachTrack ([&changed] (Track& t)
    {
        juce::Array<AudioFilter*> plugins;
        t.getAllPlugins (plugins);

        for (auto* f : plugins)
            f->updateFromMirroredPlugin (changed);

        return true;
    });

    for (auto* f : rackTypes->getAllPlugins())
        f->updateFromMirroredPlugin (changed);

    for (auto* f : masterPluginList->getFilters())
        f->updateFromMirroredPlugin (changed);
}

// Initialises the plug-ins, the master volume included, before raising the flag, so a set flag
// means the whole pass has run.
void Edit::prepareFiltersToPlay()
{
    for (auto* f : getAllFilters (true))
        f->initialiseFully();

    filtersPreparedToPlay = true;
}

// Gives each automatable parameter a fresh recording status, so that nothing carries over from one
// run of the transport to the next.
void Edit::sendStartStopMessageToFilters()
{
    for (auto* f : getAllFilters (true))
        for (auto* p : f->getAutomatableParameters())
            p->resetRecordingStatus();
}

// Stops at the first missing plug-in; the master volume is left out of the search.
bool Edit::areAnyPluginsMissing() const
{
    for (auto* f : getAllFilters (false))
        if (f->isMissing())
            return true;

    return false;
}

//==============================================================================
static ProjectItem::Ptr findItem (ProjectItemID id)
{
    // Looks up without creating a project manager, so asking for a name or file stays free of side
    // effects. An invalid id or an absent manager gives a null item.
    if (id.isValid())
        if (auto* pm = ProjectManager::getInstanceWithoutCreating())
            return pm->getProjectItem (id);

    return {};
}

ProjectItem::Ptr Edit::findProjectItem() const
{
    return findItem (projectItemID);
}

Project::Ptr Edit::findOwningProject() const
{
    // Project number 0 means that the Edit belongs to no project, so there is nothing to look up.
    if (projectItemID.getProjectNumber() != 0)
        if (auto* pm = ProjectManager::getInstanceWithoutCreating())
            return pm->getProject (projectItemID.getProjectNumber());

    return {};
}

// The name lives in the project item and not in the Edit, so an Edit without an item has an empty
// name.
juce::String Edit::getName() const
{
    if (auto item = findItem (projectItemID))
        return item->getName();

    return {};
}

// The file given at construction wins while it exists. If it has gone and the item points to an
// existing file, that one is returned; otherwise the old path comes back even though nothing is
// there. Without a given file the item's is used.
juce::File Edit::getFile() const
{
    if (editFile != juce::File())
    {
        // Renaming the Edit's item can move its file under the open Edit: the file is then where
        // the item says, and a save to the old place would be lost to the item.
        if (! editFile.exists())
            if (auto item = findItem (projectItemID))
                if (auto moved = item->getSourceFile(); moved.existsAsFile())
                    return moved;

        return editFile;
    }

    if (auto item = findItem (projectItemID))
        return item->getSourceFile();

    return {};
}

juce::String Edit::getDescription()
{
    return TRANS ("Edit") + " - \"" + getName() + "\"";
}

// The new id carries this Edit's project number, so what it names belongs to the same project.
ProjectItemID Edit::createNewProjectItemID() const
{
    return ProjectItemID::createNewID (projectItemID.getProjectNumber());
}

ID3VorbisMetadata Edit::getID3VorbisMetadata() const
{
    // May be an invalid tree when the Edit has no such node. Reading from it is harmless: the
    // fields come out empty, except for the date, which becomes the current year, and the track
    // number, which becomes "1".
    auto meta = state.getChildWithName (IDs::ID3VORBISMETADATA);

    ID3VorbisMetadata m;
    m.artist        = meta[IDs::artist].toString();
    m.title         = meta[IDs::title].toString();
    m.album         = meta[IDs::album].toString();
    m.date          = meta.getProperty (IDs::date, juce::String (juce::Time::getCurrentTime().getYear())).toString();
    m.genre         = meta[IDs::genre].toString();
    m.comment       = meta[IDs::comment].toString();
    m.trackNumber   = meta.getProperty (IDs::trackNumber, "1").toString();
    return m;
}

void Edit::setID3VorbisMetadata (const ID3VorbisMetadata& m)
{
    auto meta = state.getChildWithName (IDs::ID3VORBISMETADATA);

    // Values are stored only in an existing node; without one the call changes nothing.
    if (! meta.isValid())
        return;

    // Passing no undo manager keeps tag edits out of the undo history.
    meta.setProperty (IDs::album, m.album, nullptr);
    meta.setProperty (IDs::artist, m.artist, nullptr);
    meta.setProperty (IDs::comment, m.comment, nullptr);
    meta.setProperty (IDs::date, m.date, nullptr);
    meta.setProperty (IDs::genre, m.genre, nullptr);
    meta.setProperty (IDs::title, m.title, nullptr);
    meta.setProperty (IDs::trackNumber, m.trackNumber, nullptr);
}

// An empty result means that the bus has no name of its own.
juce::String Edit::getAuxBusName (int bus) const
{
    for (auto n : auxBusNames)
        if (n.hasType (IDs::NAME) && static_cast<int> (n[IDs::bus]) == bus)
            return n[IDs::name].toString();

    return {};
}

// Names are cut to 20 characters before the comparison, so a longer name whose first 20 characters
// match the current one counts as no change. An empty name removes the entry, which keeps unnamed
// buses out of the state.
void Edit::setAuxBusName (int bus, const juce::String& newName)
{
    auto n = newName.substring (0, 20);

    if (n == getAuxBusName (bus))
        return;

    juce::ValueTree node;

    for (auto child : auxBusNames)
        if (child.hasType (IDs::NAME) && static_cast<int> (child[IDs::bus]) == bus)
            node = child;

    if (n.isEmpty())
    {
        if (node.isValid())
            auxBusNames.removeChild (node, nullptr);

        return;
    }

    if (! node.isValid())
    {
        // The bus number is set before the node is attached, so listeners on the tree never see an
        // entry without one.
        node = juce::ValueTree (IDs::NAME);
        node.setProperty (IDs::bus, bus, nullptr);
        auxBusNames.appendChild (node, nullptr);
    }

    node.setProperty (IDs::name, n, nullptr);
}

// Can be null, for instance once the destructor has let the filter go, so callers have to check.
VolumeAndPanFilter* Edit::getMasterVolumeFilter() const noexcept
{
    return masterVolumeFilter.get();
}

//==============================================================================
void Edit::forEachTrack (const std::function<bool (Track&)>& f) const
{
    // Before the track list is made and after it is destroyed, a walk simply visits nothing. The
    // searches below rely on this and on the callback's result: true goes on, false stops.
    if (trackList != nullptr)
        trackList->forEachTrack (f);
}

// Appends to the result without clearing it, so several calls can gather into one array.
void Edit::collectTracks (juce::Array<Track*>& result, bool recursive) const
{
    if (! recursive)
    {
        result.addArray (getTopLevelTracks());
        return;
    }

    forEachTrack ([&] (Track& t) { result.add (&t); return true; });
}

juce::Array<Track*> collectAllTracks (const Edit& edit)
{
    juce::Array<Track*> result;
    edit.collectTracks (result, true);
    return result;
}

juce::Array<Track*> Edit::getTopLevelTracks() const
{
    if (trackList == nullptr)
        return {};

    return trackList->objects;
}

int Edit::getTotalNumTracks() const
{
    int count = 0;
    forEachTrack ([&] (Track&) { ++count; return true; });
    return count;
}

// True only when an unbroken chain of lists leads from the Edit's top level to the track. For a
// track in a folder, the folder's list must hold the track and the top list must hold the folder.
// This tells a track in use from one that is alive only because something still refers to it.
bool Edit::isHeldByTrackLists (const Track& t) const
{
    if (&t.edit != this)
        return false;

    // A track without a parent must be in the Edit's own list; any other must be in its parent's.
    auto* parent = t.getParentTrack();
    auto* list = parent != nullptr ? parent->getSubTrackList() : trackList.get();

    if (list == nullptr || ! list->objects.contains (const_cast<Track*> (&t)))
        return false;

    return parent == nullptr || isHeldByTrackLists (*parent);
}

Track* Edit::findTrackForID (ProjectItemID id) const
{
    // Every live track is registered under its own id (a copy is given a fresh one), so the
    // register answers without a walk over every track; routing and solo queries ask this for
    // each track and each step along a chain of destinations.
    if (auto* t = dynamic_cast<Track*> (findElementForID (id)))
        if (isHeldByTrackLists (*t))
            return t;

    // Reached when the register has no held track for the id. The walk can still find one, for
    // example when the element registered under the id is not in the lists.
    if (! id.isValid())
        return nullptr;

    Track* found = nullptr;
    forEachTrack ([&] (Track& t) { if (t.itemID == id) { found = &t; return false; } return true; });
    return found;
}

// Compares node identity, not content: two ValueTree objects are equal when they refer to the same
// underlying node, so a copy with the same properties does not match.
Track* Edit::findTrackForState (const juce::ValueTree& v) const
{
    Track* found = nullptr;
    forEachTrack ([&] (Track& t) { if (t.state == v) { found = &t; return false; } return true; });
    return found;
}

// Asks each track in turn and gives null for a plug-in that no track claims, such as one in the
// master list.
Track* Edit::findTrackFor (const AudioFilter* f) const
{
    Track* found = nullptr;
    forEachTrack ([&] (Track& t) { if (t.containsPlugin (f)) { found = &t; return false; } return true; });
    return found;
}

TempoTrack* Edit::getTempoTrack() const
{
    TempoTrack* found = nullptr;

    forEachTrack ([&] (Track& t)
    {
        // Overwritten at every step, but the walk ends as soon as the cast succeeds, so a found
        // track is not lost.
        found = dynamic_cast<TempoTrack*> (&t);
        return found == nullptr;
    });

    return found;
}

// Returns the first marker track of the given kind; marker tracks of other kinds are passed over
// and the walk goes on.
MarkerTrack* Edit::findMarkerTrack (int kind) const
{
    MarkerTrack* found = nullptr;

    forEachTrack ([&] (Track& t)
    {
        if (auto* mt = dynamic_cast<MarkerTrack*> (&t))
            if (mt->getKind() == kind)
                found = mt;

        return found == nullptr;
    });

    return found;
}

juce::ReferenceCountedArray<Clip> Edit::getClipsInLinkGroup (ProjectItemID linkID) const
{
    // Until the tree watcher exists, and again while the Edit is closing, no group can be looked
    // up and the result is empty.
    if (! linkID.isValid() || treeWatcher == nullptr)
        return {};

    return treeWatcher->getClipsInLinkGroup (linkID);
}

// Ends at the first soloed track, so the last value written is the answer. It stays false for an
// Edit without tracks.
bool Edit::areAnyTracksSolo() const
{
    bool any = false;
    forEachTrack ([&] (Track& t) { any = t.isSolo (true); return ! any; });
    return any;
}

// Chooses the class by the node's type and returns null for a type it does not know. The track is
// not put into a list here; that is left to the caller.
juce::ReferenceCountedObjectPtr<Track> Edit::createTrack (const juce::ValueTree& v)
{
    FERVALINE_CRASH_TRACER
    juce::ReferenceCountedObjectPtr<Track> t;

    if (v.hasType (IDs::TRACK))                 t = new AudioTrack (*this, v);
    else if (v.hasType (IDs::FOLDERTRACK))      t = new FolderTrack (*this, v);
    else if (v.hasType (IDs::AUTOMATIONTRACK))  t = new AutomationTrack (*this, v);
    else if (v.hasType (IDs::MARKERTRACK))      t = new MarkerTrack (*this, v);
    else if (v.hasType (IDs::TEMPOTRACK))       t = new TempoTrack (*this, v);

    // A separate step after construction, so that virtual calls reach the finished class and the
    // track is already held by a counted pointer.
    if (t != nullptr)
        t->initialise();

    return t;
}

// Use this for nodes that may repeat an id already in use, such as pasted ones. The check must
// come before the track is created, because a new track would then be found under its own id.
juce::ReferenceCountedObjectPtr<Track> Edit::createTrackWithUniqueID (const juce::ValueTree& v)
{
    auto node = v;
    auto id = readMediaId (node);
    bool replaced = false;

    // Any live element under the id (a copied node, a file with duplicates) means a fresh one.
    if (id.isValid() && findElementForID (id) != nullptr)
    {
        // A ValueTree is a reference to shared data, so the fresh id also appears in the caller's
        // node. The change is not undoable.
        node.setProperty (IDs::mediaId, createNewProjectItemID().toString(), nullptr);
        replaced = true;
    }

    auto t = createTrack (node);

    // A default name can depend on the id, so it is worked out again once the id has been
    // replaced.
    if (t != nullptr && replaced)
        t->updateDefaultName();

    return t;
}

// Stops a running recording, so it is more than a refresh. Default names are renewed before the
// mute and solo states go out, and the panels are told last, when both are up to date.
void Edit::updateTrackStatuses()
{
    if (transportControl != nullptr && transportControl->isRecording())
        transportControl->stop ({ .canSendMMCStop = true });

    forEachTrack ([] (Track& t) { t.updateDefaultName(); return true; });
    updateMuteSoloStatuses();

    // Panels showing this Edit's selections refresh with the new names and states.
    if (! isLoadInProgress && isThisTheMessageThread())
        for (SelectionManager::Iterator i; i.next();)
            if (i.get()->isForEdit (this))
                i.get()->changed();
}

void Edit::refreshTrackAudibility()
{
    // Worked out once for the whole Edit: a solo anywhere affects every other track, and asking
    // again per track would repeat the walk each time.
    auto anySolo = areAnyTracksSolo();

    forEachTrack ([anySolo] (Track& t)
    {
        t.updateAudibility (anySolo);
        return true;
    });
}

// Updates the tracks in any case, but tells the control surfaces only on the message thread, after
// loading, and when this is the Edit they show.
void Edit::updateMuteSoloStatuses()
{
    refreshTrackAudibility();

    if (! isLoadInProgress && isThisTheMessageThread())
        if (auto* ecm = ExternalControllerManager::getInstanceWithoutCreating())
            if (ecm->getCurrentEdit() == this)
                ecm->sendSoloAndMuteStates();
}

// The deferred form of the update: the tree watcher carries it out, so callers in the middle of a
// change need not run the walk themselves.
void Edit::triggerTrackStatusUpdate()
{
    if (! isLoadInProgress && treeWatcher != nullptr)
        treeWatcher->triggerTrackStatusUpdate();
}

//==============================================================================
void Edit::findAllFilters (juce::ReferenceCountedArray<AudioFilter>& dest, bool includeMasterVolume) const
{
    itemFinder->findAllFilters (dest, includeMasterVolume);
}

juce::ReferenceCountedArray<AudioFilter> Edit::getAllFilters (bool includeMasterVolume) const
{
    return itemFinder->getAllFilters (includeMasterVolume);
}

void Edit::updateFilterComponentColours()
{
    for (auto* f : getAllFilters (true))
        AudioFilterComponent::updateColoursOf (f);
}

// Replaces a run of consecutive selected plug-ins by one rack that contains them. Playback is
// stopped and the undo timer started before anything changes, and the call leaves without a change
// when the plug-ins are in no list.
void Edit::wrapSelectedFiltersInRack (SelectionManager& sm)
{
    auto filters = AudioFilterList::getConsecutiveSelectedFilters (sm);

    if (filters.isEmpty())
        return;

    getTransport().stop (false, false, true, false);
    startUndoTransactionTimer();

    auto* list = filters.getFirst()->getContainingList();

    if (list == nullptr)
        return;

    // Read before the rack is made, because the plug-ins may have left the list by the time the
    // rack needs its place.
    const int index = list->getFilters().indexOf (filters.getFirst());

    if (auto rack = RackFilterType::createWrapperRack (filters, *this))
        list->insertFilter (RackFilter::createStateFor (rack.get()), index);
}

bool Edit::canWrapSelectedFiltersInRack (SelectionManager& sm) const
{
    return ! AudioFilterList::getConsecutiveSelectedFilters (sm).isEmpty();
}

juce::ReferenceCountedObjectPtr<AudioFilter> Edit::findPluginForState (const juce::ValueTree& node) const
{
    return itemFinder->findPluginForState (node);
}

juce::ReferenceCountedArray<LFO> Edit::getAllLFOs() const                     { return itemFinder->getAllLFOs(); }
Track* Edit::findTrackForLFO (const LFO* lfo) const                             { return itemFinder->findTrackForLFO (lfo); }

juce::Array<AutomatableEditElement*> Edit::getAllAutomatableEditElements() const
{
    return itemFinder->getAllAutomatableEditElements();
}

juce::Array<AutomatableParameter*> Edit::getAllAutomatableParameters (bool includeTrackParameters) const
{
    return itemFinder->getAllAutomatableParameters (includeTrackParameters);
}

void Edit::collectAllAutomatableParameters (juce::Array<AutomatableParameter*>& dest, bool includeTrackParameters) const
{
    itemFinder->collectAllAutomatableParameters (dest, includeTrackParameters);
}

void Edit::setMasterVolume (float faderPosition)
{
    // Does nothing when there is no master filter, so a fader can be moved at any time without a
    // check by the caller.
    if (masterVolumeFilter != nullptr)
        masterVolumeFilter->getVolumeParameter()->applyNewValue (faderPosition, false);
}

void Edit::setMasterPan (float pan)
{
    if (masterVolumeFilter != nullptr)
        masterVolumeFilter->getPanParameter()->applyNewValue (pan, false);
}

//==============================================================================
EditElement* Edit::findElementForID (ProjectItemID id) const
{
    return elementRegister.find (id);
}

void Edit::registerElement (EditElement& e)
{
    // The first live element keeps an id; a duplicate is given a fresh id by its maker.
    elementRegister.add (e);
}

// Takes the element itself rather than an id, since another element can be the one registered
// under the same id.
void Edit::unregisterElement (EditElement& e)
{
    elementRegister.remove (e);
}

void Edit::callListeners (int change, Selectable* object)
{
    editListeners.call ([&] (Listener& l) { l.editCallback (change, object); });
}

void Edit::callListeners (InputDevice& device, Track* track)
{
    editListeners.call ([&] (Listener& l)
    {
        // This message concerns only listeners that also implement WastedMidiMessagesListener; the
        // others are passed over.
        if (auto* wasted = dynamic_cast<WastedMidiMessagesListener*> (&l))
            wasted->warnOfWastedMidiMessages (&device, track);
    });
}

void Edit::WastedMidiMessagesListener::editCallback (int change, Selectable* object)
{
    // Lets the general callback serve as a warning too: change 0 with a track as its object is
    // passed on with no device. Other changes and other objects are ignored.
    if (change == 0)
        if (auto* track = dynamic_cast<Track*> (object))
            warnOfWastedMidiMessages (nullptr, track);
}

// Worked out on demand and then kept; a negative cachedLength means that it is not known. Clips
// ending at 4.0 and 9.5 give 9.5, and an Edit without clips gives 0.0, which is a valid cached
// value. After a change to clips the cache has to be made negative again, or the old length is
// returned.
double Edit::getLength() const
{
    if (cachedLength < 0.0)
    {
        double latestEnd = 0.0;

        for (auto* ct : getClipTracks())
            latestEnd = juce::jmax (latestEnd, ct->getLatestClipEnd());

        cachedLength = latestEnd;
    }

    return cachedLength;
}

void Edit::updateProjectItemLength()
{
    // Copies the length into the project item, which can be shown without opening the Edit. An
    // Edit without an item is left alone.
    if (auto item = findItem (projectItemID))
        item->setLength (getLength());
}

juce::File Edit::findSourceFileForItem (ProjectItemID id) const
{
    if (id.isValid())
        if (auto* pm = ProjectManager::getInstanceWithoutCreating())
            return pm->findSourceFile (id);

    return {};
}

juce::Array<double> Edit::getMarksForItem (ProjectItemID id) const
{
    if (auto item = findItem (id))
        return item->getMarks();

    return {};
}

//==============================================================================
// Saving and the files beside the Edit: Edit::Saver

bool Edit::save (bool showMessageOnError, bool writeInputDevices, bool saveEvenIfUnchanged, bool askBeforeClosing)
{
    // Packs the four flags into SaveOptions in the order of its fields, so that both overloads
    // take the same path through the saver. A change to the order of those fields has to be
    // matched here.
    return saver->save ({ showMessageOnError, writeInputDevices, saveEvenIfUnchanged, askBeforeClosing });
}

bool Edit::save (SaveOptions options)                               { return saver->save (options); }

bool Edit::saveAs()                                                 { return saver->saveAs(); }
bool Edit::saveAsFile (const juce::File& f)                         { return saver->saveAsFile (f); }
bool Edit::saveTempVersion (bool force)                             { return saver->saveTempVersion (force); }
bool Edit::writeToFile (const juce::File& f)                        { return saver->writeToFile (f); }
std::unique_ptr<juce::XmlElement> Edit::createXmlForSaving()        { return saver->createXmlForSaving(); }
juce::File Edit::getTempVersionFile() const                         { return saver->getTempVersionFile(); }
juce::File Edit::getTempVersionOfFile (const juce::File& f)         { return Saver::getTempVersionOfFile (f); }
juce::File Edit::getTempDirectory (bool createIfNeeded) const       { return saver->getTempDirectory (createIfNeeded); }
ProjectItemID Edit::itemIDFromFileName (const juce::String& name)   { return Saver::itemIDFromFileName (name); }
void Edit::purgeOrphanEditTempFolders()                             { Saver::purgeOrphanEditTempFolders(); }
void Edit::purgeOrphanFreezeAndProxyFiles()                         { saver->purgeOrphanFreezeAndProxyFiles(); }
bool Edit::hasSignificantChanges (const juce::File& a, const juce::File& b) { return Saver::hasSignificantChanges (a, b); }
void Edit::sendSourceFileUpdate()                                   { saver->sendSourceFileUpdate(); }
int Edit::importExternalMedia (bool reassign)                       { return saver->importExternalMedia (reassign); }
juce::Time Edit::getLastSaveTime() const noexcept                   { return saver->getLastSaveTime(); }
int Edit::getNumEditWritesInProgress() noexcept                     { return Saver::getNumEditWritesInProgress(); }

//==============================================================================
juce::ReferenceCountedObjectPtr<SharedLevelMeasurer> Edit::getSharedLevelMeasurer() const
{
    return sharedLevelMeasurer;
}

void Edit::setSharedLevelMeasurer (juce::ReferenceCountedObjectPtr<SharedLevelMeasurer> m)
{
    // The old measurer is released by the assignment and may be destroyed there if nothing else
    // refers to it.
    if (m != sharedLevelMeasurer)
        sharedLevelMeasurer = std::move (m);
}

//==============================================================================
// Playing settings: Edit::PlaySettings

int Edit::getNumCountInBeats() const                                { return playSettings->getNumCountInBeats(); }
void Edit::setClickTrackVolume (float level)                        { playSettings->setClickTrackVolume (level); }
void Edit::setClickTrackOutput (const juce::String& name)           { playSettings->setClickTrackOutput (name); }
juce::String Edit::getClickTrackOutputName() const                  { return playSettings->getClickTrackOutputName(); }
bool Edit::isClickTrackDevice (const OutputDevice& d) const         { return playSettings->isClickTrackDevice (d); }
TimeDisplayFormat Edit::getTimecodeFormat() const                   { return playSettings->getTimecodeFormat(); }
void Edit::setTimecodeFormat (TimeDisplayFormat f)                  { playSettings->setTimecodeFormat (f); }
void Edit::setMidiTimecodeEnabled (bool b)                          { playSettings->setMidiTimecodeEnabled (b); }
void Edit::setMidiTimecodeSourceDevice (const InputDevice* d)       { playSettings->setMidiTimecodeSourceDevice (d); }
void Edit::setMidiMachineControlSourceDevice (const InputDevice* d) { playSettings->setMidiMachineControlSourceDevice (d); }
void Edit::setMidiMachineControlDestDevice (const OutputDevice* d)  { playSettings->setMidiMachineControlDestDevice (d); }
void Edit::setMidiTimecodeIgnoringHours (bool b)                    { playSettings->setMidiTimecodeIgnoringHours (b); }
void Edit::setMidiTimecodeOffset (double seconds)                   { playSettings->setMidiTimecodeOffset (seconds); }
MidiInputDevice* Edit::getMidiTimecodeSourceDevice() const          { return playSettings->getMidiTimecodeSourceDevice(); }
MidiInputDevice* Edit::getMidiMachineControlSourceDevice() const    { return playSettings->getMidiMachineControlSourceDevice(); }
MidiOutputDevice* Edit::getMidiMachineControlDestDevice() const     { return playSettings->getMidiMachineControlDestDevice(); }
void Edit::updateMidiSyncDevices()                                  { playSettings->updateMidiSyncDevices(); }
EditPlaybackContext* Edit::getCurrentPlaybackContext() const        { return playSettings->getCurrentPlaybackContext(); }
juce::Array<InputDeviceInstance*> Edit::getAllInputDevices() const  { return playSettings->getAllInputDevices(); }
void Edit::writeInputDevicesToState()                               { playSettings->writeInputDevicesToState(); }
void Edit::updateInputDevicesFromEdit()                             { playSettings->updateInputDevicesFromEdit(); }
juce::File Edit::getVideoFile() const                               { return playSettings->getVideoFile(); }

void Edit::cycleTimecodeFormat()
{
    // Steps through the values 0 to 4 and wraps round: 3 becomes 4, and 4 becomes (4 + 1) % 5 = 0.
    // The 5 has to follow the number of formats.
    setTimecodeFormat (static_cast<TimeDisplayFormat> ((static_cast<int> (getTimecodeFormat()) + 1) % 5));
    refreshSelectionsForTimeFormat();
}

void Edit::refreshSelectionsForTimeFormat()
{
    // A hosted VST's panel would be rebuilt (and its editor reopened) by the refresh.
    for (SelectionManager::Iterator i; i.next();)
    {
        auto* sm = i.get();

        if (sm == nullptr || ! sm->isForEdit (this))
            continue;

        // One VST among the selected plug-ins is enough to leave that manager's panel as it is;
        // other managers of this Edit are still refreshed.
        bool holdsVST = false;

        for (auto* f : sm->getSelectedObjectsOf<AudioFilter>())
            holdsVST = holdsVST || f->getPluginType() == "vst";

        if (! holdsVST)
            sm->changed();
    }
}

InputDeviceInstance* Edit::getCurrentInstanceForInputDevice (const InputDevice* d) const
{
    return playSettings->getCurrentInstanceForInputDevice (d);
}

void Edit::setLowLatencyMonitoring (bool enabled, const juce::Array<ProjectItemID>& pluginsToDisable)
{
    playSettings->setLowLatencyMonitoring (enabled, pluginsToDisable);
}

void Edit::applyLowLatencyDisabledFilters (const juce::Array<ProjectItemID>& ids)
{
    playSettings->applyLowLatencyDisabledFilters (ids);
}

void Edit::setVideoFile (const juce::File& f, const juce::String& description)
{
    playSettings->setVideoFile (f, description);
}

//==============================================================================
juce::ValueTree copyValueTree (juce::ValueTree& dest, const juce::ValueTree& src, juce::UndoManager* um)
{
    // An invalid dest has no node to fill, so the reference is pointed at a deep copy, and this
    // does not go through the undo manager. A valid dest keeps its node, and with it its listeners
    // and its place in the parent tree.
    if (! dest.isValid())
    {
        dest = src.createCopy();
        return dest;
    }

    // An invalid src empties dest: its properties go here, its children below, and the copy loop
    // then has nothing to add.
    if (src.isValid())
        dest.copyPropertiesFrom (src, um);
    else
        dest.removeAllProperties (um);

    // Old children go before the new ones are added, so dest and src must not be the same node:
    // its children would be gone before the loop could copy them.
    dest.removeAllChildren (um);

    // Each child is copied because a ValueTree node can have only one parent; adding the original
    // would clash with its place in src.
    for (int i = 0; i < src.getNumChildren(); ++i)
        dest.addChild (src.getChild (i).createCopy(), i, um);

    return dest;
}

//==============================================================================
// Track editing: Edit::TrackEditor

Track* Edit::insertTrack (SelectionManager* sm, TrackInsertPoint ip, juce::ValueTree node)
{
    return trackEditor->insertTrack (sm, ip, node);
}

Track* Edit::insertNewTrack (const juce::Identifier& nodeType, SelectionManager* sm, TrackInsertPoint ip)
{
    return trackEditor->insertNewTrack (nodeType, sm, ip);
}

AudioTrack* Edit::insertNewAudioTrack (SelectionManager* sm, TrackInsertPoint ip)
{
    return trackEditor->insertNewAudioTrack (sm, ip);
}

FolderTrack* Edit::insertNewFolderTrack (TrackInsertPoint ip, SelectionManager* sm, bool submix)
{
    return trackEditor->insertNewFolderTrack (ip, sm, submix);
}

AutomationTrack* Edit::insertNewAutomationTrack (TrackInsertPoint ip, SelectionManager* sm)
{
    return trackEditor->insertNewAutomationTrack (ip, sm);
}

AudioTrack* Edit::getOrInsertAudioTrackAt (int flatIndex)         { return trackEditor->getOrInsertAudioTrackAt (flatIndex); }
void Edit::moveTrack (Track::Ptr track, TrackInsertPoint ip)        { trackEditor->moveTrack (track, ip); }
void Edit::deleteTrack (Track* track)                               { trackEditor->deleteTrack (track); }
void Edit::deleteRegionOfSelectedTracks (EditViewState& view, bool selectedTracksOnly, bool closeGap)
{
    trackEditor->deleteRegionOfSelectedTracks (view, selectedTracksOnly, closeGap);
}
void Edit::ensureTempoTrack()                                       { trackEditor->ensureTempoTrack(); }
void Edit::ensureMarkerTrack (int trackType)                        { trackEditor->ensureMarkerTrack (trackType); }

//==============================================================================
bool Edit::containsTrack (const Track* track) const
{
    // Compares addresses without looking into the given track, so the question can be asked about
    // a pointer whose track may already be gone.
    return track != nullptr && findTrack ([track] (Track& t) { return &t == track; }) != nullptr;
}

// Returns the first track the predicate accepts, in walk order, and null if none does. The
// predicate is not called again after a match, which the yes-or-no queries below use to stop
// early.
Track* Edit::findTrack (const std::function<bool (Track&)>& predicate) const
{
    Track* found = nullptr;

    forEachTrack ([&] (Track& t)
    {
        if (predicate (t))
            found = &t;

        return found == nullptr;
    });

    return found;
}

juce::Array<AudioTrack*> collectAudioTracks (const Edit& edit)   { return edit.getTracksOfType<AudioTrack>(); }
juce::Array<ClipTrack*> Edit::getClipTracks() const     { return getTracksOfType<ClipTrack>(); }

void Edit::collectExportables (juce::Array<Exportable*>& exportables) const
{
    // Appends the clips track by track and does not clear the array, so the caller can gather from
    // several sources.
    for (auto* ct : getClipTracks())
        for (auto* c : ct->getClips())
            exportables.add (c);
}

AudioTrack* Edit::getFirstAudioTrack() const
{
    return dynamic_cast<AudioTrack*> (findTrack ([] (Track& t) { return dynamic_cast<AudioTrack*> (&t) != nullptr; }));
}

bool Edit::containsTrackItem (const TrackItem* item) const
{
    // Each track is asked about its own items, so the answer covers every track the walk visits; a
    // null item is never contained.
    return item != nullptr && findTrack ([item] (Track& t) { return t.containsTrackItem (item); }) != nullptr;
}

bool Edit::areAnyTracksSoloIsolate() const
{
    return findTrack ([] (Track& t) { return t.isSoloIsolate (true); }) != nullptr;
}

bool Edit::areAnyTracksMuted() const
{
    return findTrack ([] (Track& t) { return t.isMuted (true); }) != nullptr;
}

void Edit::updateDefaultTrackNames()
{
    forEachTrack ([] (Track& t) { t.updateDefaultName(); return true; });
}

//==============================================================================

//==============================================================================
// Clips and other items across the tracks: Edit::ItemFinder

void Edit::visitAllTrackItems (const std::function<bool (TrackItem&)>& f) const   { itemFinder->visitAllTrackItems (f); }
Clip* Edit::findClipForState (const juce::ValueTree& v) const                       { return itemFinder->findClipForState (v); }
TrackItem* Edit::findTrackItemForID (ProjectItemID id) const                        { return itemFinder->findTrackItemForID (id); }
bool Edit::referencesProjectItem (ProjectItemID id) const                           { return itemFinder->referencesProjectItem (id); }
double Edit::getFirstClipStart() const                                              { return itemFinder->getFirstClipStart(); }
double Edit::getPreviousClipEdge (double time) const                                { return itemFinder->getPreviousClipEdge (time); }
double Edit::getNextClipEdge (double time) const                                    { return itemFinder->getNextClipEdge (time); }

//==============================================================================
bool isTrackFeedingAnyOf (const juce::Array<Track*>& tracks, const Track& track, const juce::BigInteger* onlyIndices)
{
    // Only audio tracks have an output that is followed here, so any other kind of track feeds
    // nothing.
    auto* source = dynamic_cast<const AudioTrack*> (&track);

    if (source == nullptr)
        return false;

    for (int i = tracks.size(); --i >= 0;)
    {
        // Bit i stands for tracks[i]: with bits 0 and 2 set for three tracks, the middle one is
        // not tested. Without a set, every entry is considered.
        if (onlyIndices != nullptr && ! (*onlyIndices)[i])
            continue;

        if (auto* target = dynamic_cast<AudioTrack*> (tracks.getUnchecked (i)))
            if (source->getOutput().feedsInto (target))
                return true;
    }

    return false;
}

} // namespace fervaline_engine
