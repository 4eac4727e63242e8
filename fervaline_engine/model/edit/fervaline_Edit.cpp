#include "fervaline_Edit.h"
#include "fervaline_EditViewState.h"
#include "fervaline_MarkerManager.h"
#include "fervaline_EditTempoHost.h"
#include "fervaline_EditFileReader.h"
#include "fervaline_EditFileWriter.h"
#include "fervaline_EditFileComparison.h"
#include "fervaline_EditTempFiles.h"
#include "fervaline_OldEditConversion.h"
#include "fervaline_XmlEdit.h"
#include "fervaline_UndoTransactionTimer.h"
#include "fervaline_EditTreeWatcher.h"
#include "fervaline_EditChangeResetterTimer.h"
#include "fervaline_PluginChangeTimer.h"
#include "fervaline_MirroredPluginUpdateTimer.h"
#include "fervaline_FrozenTrackCallback.h"
#include "fervaline_EditLoadFinishedCallback.h"
#include "../tracks/fervaline_TrackList.h"
#include "../tracks/fervaline_AudioTrack.h"
#include "../tracks/fervaline_TrackOutput.h"
#include "../tracks/fervaline_FolderTrack.h"
#include "../tracks/fervaline_MarkerTrack.h"
#include "../tracks/fervaline_TempoTrack.h"
#include "../tracks/fervaline_AutomationTrack.h"
#include "../tracks/fervaline_TrackCompManager.h"
#include "../clips/fervaline_Clip.h"
#include "../clips/fervaline_AudioClipBase.h"
#include "../automation/fervaline_AutomationRecordManager.h"
#include "../automation/fervaline_ParameterControlMappings.h"
#include "../automation/fervaline_ParameterChangeHandler.h"
#include "../automation/fervaline_LFOList.h"
#include "fervaline_TempoSetting.h"
#include "fervaline_TimeSigSetting.h"
#include "fervaline_TempoLimits.h"
#include "../../plugins/fervaline_AudioFilterCache.h"
#include "../../plugins/fervaline_AudioFilterList.h"
#include "../../plugins/fervaline_VolumeAndPanFilter.h"
#include "../../plugins/fervaline_RackFilterTypeList.h"
#include "../../plugins/ARA/fervaline_ARADocumentHolder.h"
#include "../../playback/fervaline_TransportControl.h"
#include "../../control_surfaces/fervaline_ExternalControllerManager.h"
#include "../../utilities/fervaline_CrashTracer.h"
#include "../../utilities/fervaline_GlobalFunctions.h"
#include "../../playback/devices/fervaline_DeviceManager.h"
#include "../../playback/devices/fervaline_WaveInputDevice.h"
#include "../../playback/devices/fervaline_VirtualMidiInputDevice.h"
#include "../../project/fervaline_ProjectManager.h"
#include "../../audio_files/fervaline_AudioFile.h"
#include "../../audio_files/fervaline_SharedFileManager.h"
#include "../../utilities/fervaline_ApplicationServices.h"
#include "../../utilities/fervaline_FileHelpers.h"
#include "../../utilities/fervaline_TempFolderHolder.h"
#include "../../selection/fervaline_SelectionManager.h"

namespace fervaline_engine
{

juce::String Edit::applicationVersion { "Fervaline" };

static std::atomic<int> nextEditInstanceSerial { 1 };

namespace OldEditIDs
{
    // Layouts of older files that loading converts and drops.
    static const juce::Identifier TIMECODETYPE { "TIMECODETYPE" }, SECTION { "SECTION" },
                                  timeSignature { "timeSignature" }, videoFile { "videoFile" };
}

/** The engine setting "lastClickTrackLevel" (0.6 when unset), limited to the click's 0 .. 1. */
static float getLastClickTrackLevel()
{
    auto level = (double) GlobalFunctions::getSettingValue ("lastClickTrackLevel", 0.6);
    return (float) juce::jlimit (0.0, 1.0, std::isfinite (level) ? level : 0.6);
}

static bool isThisTheMessageThread()
{
    return juce::MessageManager::existsAndIsCurrentThread();
}

//==============================================================================
/** What the tempo and pitch sequences ask of their Edit. */
struct Edit::TempoHost  : public EditTempoHost
{
    explicit TempoHost (Edit& e) : edit (e) {}

    juce::UndoManager* getUndoManager() override        { return &edit.undoManager; }
    bool isLoading() const override                     { return edit.isLoadInProgress; }
    TempoSequence& getTempoSequence() override          { return edit.tempoSequence; }

    juce::CriticalSection& getProcessingLock() override
    {
        // Without a device manager no audio thread renders, so the Edit's own lock will do.
        if (auto* dm = DeviceManager::getInstanceWithoutCreating())
            return dm->getProcessingLock();

        return fallbackLock;
    }

    void invalidateAllLoopData() override
    {
        // Audio clips derive loop data from the tempo map once they build it.
    }

    Edit& edit;
    juce::CriticalSection fallbackLock;
};

//==============================================================================
Edit::Edit (int flags, LoadProgress* progress, int numUndoLevels, ProjectItemID id)
    : Edit (flags, progress, numUndoLevels, id, juce::File())
{
}

Edit::Edit (int flags, LoadProgress* progress, int numUndoLevels, ProjectItemID id, const juce::File& file)
    : instanceSerial (nextEditInstanceSerial++),
      projectItemID (id),
      openFlags (flags),
      editFile (file),
      loadProgress (progress)
{
    construct (numUndoLevels);
}

void Edit::construct (int numUndoLevels)
{
    FERVALINE_CRASH_TRACER

    tempoHost = std::make_unique<TempoHost> (*this);
    viewState = std::make_unique<EditViewState> (*this);
    pluginCache = std::make_unique<AudioFilterCache> (*this);
    mirroredPluginUpdateTimer = std::make_unique<MirroredPluginUpdateTimer> (*this);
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

    lastSaveTime = juce::Time::getCurrentTime();
    undoManager.setMaxNumberOfStoredUnits (juce::jmax (1, numUndoLevels * 1000), juce::jmax (1, numUndoLevels));

    loadFromFile (getFile());

    if (loadProgress != nullptr)
    {
        if (loadProgress->job == nullptr || ! loadProgress->job->shouldExit())
            loadProgress->completed = true;

        loadProgress = nullptr;
    }

    if (projectItemID.getProjectNumber() != 0)
        juce::Logger::writeToLog ("Loaded edit: " + getName());

    constructorFinished = true;
}

Edit::~Edit()
{
    FERVALINE_CRASH_TRACER

    stopTimer();
    loadFinishedCallback.reset();
    treeWatcher.reset();
    changeResetterTimer.reset();
    undoTransactionTimer.reset();
    notifyListenersOfDeletion();

    if (auto* ecm = ExternalControllerManager::getInstanceWithoutCreating())
        if (ecm->getCurrentEdit() == this)
            ecm->setCurrentEdit (nullptr);

    pluginChangeTimer.reset();

    // After a failed save the temporary version may be the only copy of the user's work; one
    // this Edit did not write (left by a crash, or by another Edit of the file) is not its own.
    if (! lastSaveFailed)
        deleteOwnTempVersion();

    transportControl->freePlaybackContext();
    undoManager.clearUndoHistory();
    rackTypes->closeAllEditors();

    // Objects below may still look things up while they go: keep "loading" set so that
    // nothing schedules new work on a half-destroyed Edit.
    isLoadInProgress = true;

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

    masterReference.clear();
}

//==============================================================================
void Edit::loadFromFile (const juce::File& file)
{
    FERVALINE_CRASH_TRACER
    auto read = EditFileReader::read (file);
    auto xml = std::move (read.xml);

    if (read.outcome == EditFileReader::Outcome::unreadable || read.outcome == EditFileReader::Outcome::notAFile)
    {
        juce::Logger::writeToLog ("*** ERROR: Edit file is not a readable Edit (" + read.error
                                    + "), starting a new one: " + file.getFullPathName());

        if (read.outcome == EditFileReader::Outcome::unreadable)
            unreadableFileToKeep = file;
    }

    if (xml == nullptr)
    {
        xml = std::make_unique<juce::XmlElement> (IDs::EDIT.toString());
        xml->setAttribute (IDs::appVersion, applicationVersion);
    }

    OldEditConversion::convert (*xml);
    initialise (*xml);

    // Whoever already holds a summary of this file takes the parse instead of making another.
    // Its readers are on the message thread, so a loading thread leaves that step to it.
    if (isThisTheMessageThread())
        handOverToXmlEdit (std::move (xml), false);
    else if (findXmlEdit() != nullptr)
        xmlForSummary = std::move (xml);
}

void Edit::initialise (const juce::XmlElement& xml)
{
    FERVALINE_CRASH_TRACER

    if (loadProgress != nullptr)
        loadProgress->progress = 0.0f;

    isLoadInProgress = true;
    tempDirectory = juce::File();

    state = juce::ValueTree::fromXml (xml);

    if (! state.isValid() || ! state.hasType (IDs::EDIT))
        state = juce::ValueTree (IDs::EDIT);

    treeWatcher = std::make_unique<TreeWatcher> (*this, state);

    lastSignificantChange.referTo (state, IDs::lastSignificantChange, nullptr,
                                   juce::String (juce::Time::currentTimeMillis()));

    initialiseTempoAndPitchSequence (xml);
    initialiseAutomationState (xml);
    automapState = state.getOrCreateChildWithName (IDs::AUTOMAPXML, nullptr);
    initialiseClickTrack();
    initialiseMetadata();
    initialiseMasterVolume();
    rackTypes->initialise (state.getOrCreateChildWithName (IDs::RACKFILTERS, nullptr));
    masterPluginList->initialise (state.getOrCreateChildWithName (IDs::MASTERFILTERS, nullptr));
    auxBusNames = state.getOrCreateChildWithName (IDs::AUXBUSNAMES, nullptr);

    // Made before the tracks are put in order below, so that the first load of a file places
    // them where every later load finds them (else a save of the reloaded file differs).
    inputDeviceState = state.getOrCreateChildWithName (IDs::DEVICESEX, nullptr);
    auto araState = state.getOrCreateChildWithName (IDs::ARADOCUMENT, nullptr);
    controllerMappingsState = state.getOrCreateChildWithName (IDs::CONTROLLERMAPPINGS, nullptr);

    initialiseTrackComps();

    if (loadProgress != nullptr)
        loadProgress->progress = 1.0f;

    initialiseTracks();
    AudioTrack::connectTracksAfterLoading (*this);

    araDocument = std::make_unique<ARADocumentHolder> (*this, araState);

    refreshTrackAudibility();

    undoManager.clearUndoHistory();

    cachedLength = getLength();

    forEachTrack ([] (Track& t)
    {
        t.clearChangedFlag();
        t.cancelAnyPendingUpdates();
        return true;
    });

    lastSaveTime = juce::Time::getCurrentTime();

    parameterControlMappings->loadFrom (controllerMappingsState);

    purgeOrphanFreezeAndProxyFiles();

    isLoadInProgress = false;
    resolveAutomationSources();

    changed = false;
    cancelAnyPendingUpdates();

    // Surfaces, selection managers and other message-thread structures hear of the Edit only
    // once it is there; from a pool thread that waits for the message loop.
    if (isThisTheMessageThread())
        handleLoadFinishedOnMessageThread();
    else
        loadFinishedCallback = std::make_unique<LoadFinishedCallback<Edit>> (*this, *this);
}

void Edit::initialiseTempoAndPitchSequence (const juce::XmlElement& xml)
{
    if (! state.hasProperty (IDs::creationTime))
        state.setProperty (IDs::creationTime, juce::Time::currentTimeMillis(), nullptr);

    auto hadTempoSequence = state.getChildWithName (IDs::TEMPOSEQUENCE).isValid();
    tempoSequence.setState (*tempoHost, state.getOrCreateChildWithName (IDs::TEMPOSEQUENCE, nullptr));

    if (! hadTempoSequence)
        loadOldTimeSigInfo (xml);

    pitchSequence.setState (*tempoHost, state.getOrCreateChildWithName (IDs::PITCHSEQUENCE, nullptr));
}

void Edit::loadOldTimeSigInfo (const juce::XmlElement& xml)
{
    auto* timecode = xml.getChildByName (OldEditIDs::TIMECODETYPE);

    if (timecode == nullptr)
        return;

    auto* source = timecode;

    if (auto* first = timecode->getFirstChildElement())
        if (first->hasTagName (OldEditIDs::SECTION))
            source = first;

    // The setters' limits: an old file may hold a tempo of 0 or "0/0".
    if (auto* tempo = tempoSequence.getTempo (0))
    {
        tempo->startBeat = 0;
        tempo->bpm = TempoLimits::limitBpm (source->getDoubleAttribute (IDs::bpm, TempoLimits::defaultBpm));
        tempo->curve = 0.0f;
    }

    if (auto* timeSig = tempoSequence.getTimeSig (0))
    {
        timeSig->setStringTimeSig (source->getStringAttribute (OldEditIDs::timeSignature, "4/4"));
        timeSig->triplets = source->getBoolAttribute (IDs::triplets, false);
    }

    state.removeChild (state.getChildWithName (OldEditIDs::TIMECODETYPE), nullptr);
    tempoSequence.rebuildSections();
}

void Edit::loadOldVideoInfo (const juce::XmlElement& xml)
{
    auto* view = xml.getChildByName (IDs::VIEWSTATE);

    if (view == nullptr)
        return;

    // Only a whole path names a file; a relative one would depend on the working folder.
    auto path = view->getStringAttribute (OldEditIDs::videoFile).trim();

    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return;

    juce::File file (path);

    if (file.isDirectory())
        return;

    if (auto project = findOwningProject())
        if (auto item = project->createNewItem (file, "video", file.getFileNameWithoutExtension(), {}, 8, false))
            videoFileId = item->getID();
}

void Edit::resolveAutomationSources()
{
    // Every LFO exists now, wherever it stood in the file.
    for (auto* p : getAllAutomatableParameters (true))
        p->updateFromAutomationSources();
}

void Edit::updateCurvePointsOfAllElements()
{
    for (auto* f : getAllFilters (true))
        f->updateCurvePointsNow();

    for (auto* lfo : getAllLFOs())
        lfo->updateCurvePointsNow();
}

void Edit::initialiseAutomationState (const juce::XmlElement& xml)
{
    auto* um = &undoManager;
    auto view = state.getOrCreateChildWithName (IDs::VIEWSTATE, nullptr);
    viewState->initialise (view);

    automationRecordManager->readingAutomation.referTo (view, IDs::automationRead, nullptr, true);
    automationLocked.referTo (view, IDs::automationLocked, um, false);

    fps.referTo (state, IDs::fps, um, 0);
    timecodeFormat.referTo (state, IDs::timecodeFormat, um);
    midiTimecodeOffset.referTo (view, IDs::midiTimecodeOffset, um, 0.0);
    recordPunchInOut.referTo (view, IDs::recordPunchInOut, nullptr, false);
    endToEnd.referTo (view, IDs::endToEnd, nullptr, true);
    midiTimecodeEnabled.referTo (view, IDs::midiTimecodeEnabled, nullptr, false);
    midiTimecodeIgnoringHours.referTo (view, IDs::midiTimecodeIgnoringHours, nullptr, false);
    midiTimecodeSourceDevice.referTo (view, IDs::midiTimecodeSourceDevice, nullptr);
    midiMachineControlSourceDevice.referTo (view, IDs::midiMachineControlSourceDevice, nullptr);
    midiMachineControlDestDevice.referTo (view, IDs::midiMachineControlDestDevice, nullptr);

    videoOffset.referTo (view, IDs::videoOffset, um, 0.0);
    videoMuted.referTo (view, IDs::videoMuted, nullptr, false);
    videoFileId.referTo (view, IDs::videoFileId, nullptr);

    if (! view.hasProperty (IDs::videoFileId))
        loadOldVideoInfo (xml);
}

void Edit::initialiseClickTrack()
{
    auto click = state.getOrCreateChildWithName (IDs::CLICKTRACK, nullptr);
    clickLevel.referTo (click, IDs::level, nullptr, 0.0f);

    if (! click.hasProperty (IDs::level))
        clickLevel.setValue (getLastClickTrackLevel(), nullptr);

    clickActive.referTo (click, IDs::active, nullptr, false);
    clickEmphasiseBars.referTo (click, IDs::emphasiseBars, nullptr, false);
    clickOnlyRecording.referTo (click, IDs::onlyRecording, nullptr, false);
    clickOutputDevice.referTo (click, IDs::outputDevice, nullptr);
}

void Edit::initialiseMetadata()
{
    auto meta = state.getOrCreateChildWithName (IDs::ID3VORBISMETADATA, nullptr);

    if (meta.getNumProperties() == 0)
    {
        meta.setProperty (IDs::trackNumber, 1, nullptr);
        meta.setProperty (IDs::date, juce::Time::getCurrentTime().getYear(), nullptr);
    }
}

void Edit::initialiseMasterVolume()
{
    auto mv = state.getOrCreateChildWithName (IDs::MASTERVOLUME, nullptr);
    auto masterFilter = mv.getChildWithName (IDs::FILTER);
    auto oldFilter = state.getChildWithName (IDs::FILTER);

    if (oldFilter.isValid())
    {
        copyValueTree (masterFilter, oldFilter, nullptr);
        state.removeChild (oldFilter, nullptr);

        if (! masterFilter.getParent().isValid())
            mv.appendChild (masterFilter, nullptr);
    }

    if (! mv.getChildWithName (IDs::FILTER).isValid())
    {
        auto f = VolumeAndPanFilter::createState();
        f.setProperty (IDs::volume, std::exp (-0.45), nullptr);
        mv.appendChild (f, nullptr);
    }

    masterVolumeFilter = new VolumeAndPanFilter (*this, mv.getChildWithName (IDs::FILTER), true);

    masterFadeIn.referTo (mv, IDs::fadeIn, &undoManager, 0.0);
    masterFadeOut.referTo (mv, IDs::fadeOut, &undoManager, 0.0);
    masterFadeInType.referTo (mv, IDs::fadeInType, &undoManager, 3);
    masterFadeOutType.referTo (mv, IDs::fadeOutType, &undoManager, 3);

    if (mv.hasProperty (IDs::left))
    {
        auto zeroDb = std::exp (-0.3);
        auto toGain = [] (double p) { return p > 0.0 ? std::pow (10.0, (20.0 * std::log (p) + 6.0) * 0.05) : 0.0; };

        auto leftGain = toGain (mv.getProperty (IDs::left, zeroDb));
        auto rightGain = toGain (mv.getProperty (IDs::right, zeroDb));
        auto average = (leftGain + rightGain) / 2.0;

        auto volume = average > 0.0 ? std::exp ((20.0 * std::log10 (average) - 6.0) * 0.05) : 0.0;
        auto pan = average > 0.0 ? (rightGain - average) / average : 0.0;

        for (auto* p : { masterVolumeFilter->getVolumeParameter(), masterVolumeFilter->getPanParameter() })
            p->getCurve().clear();

        masterVolumeFilter->getVolumeParameter()->applyNewValue ((float) volume, false);
        masterVolumeFilter->getPanParameter()->applyNewValue ((float) pan, false);
    }
}

void Edit::initialiseTrackComps()
{
    trackCompManager->initialise (state.getOrCreateChildWithName (IDs::TRACKCOMPS, nullptr));
    TrackList::sortEditChildren (state, nullptr);
    trackList = std::make_unique<TrackList> (*this, state);
    updateTrackStatuses();
}

void Edit::initialiseTracks()
{
    if (getAudioTracks().isEmpty())
    {
        auto wanted = projectItemID.getProjectNumber() != 0 ? 8 : 1;

        while (getAudioTracks().size() < wanted)
            if (insertNewAudioTrack (nullptr, makeTrackInsertPoint (nullptr, getTopLevelTracks().getLast())) == nullptr)
                break;

        updateTrackStatuses();
    }

    ensureTempoTrack();

    for (int type = 0; type < 3; ++type)
        ensureMarkerTrack (type);

    TrackList::sortEditChildren (state, nullptr);
    removeZeroLengthClips();

    auto allParameters = getAllAutomatableParameters (true);

    forEachTrack ([&allParameters] (Track& t)
    {
        t.updateCurrentAutomationParameter (allParameters);
        return true;
    });
}

void Edit::removeZeroLengthClips()
{
    forEachTrack ([] (Track& t)
    {
        if (auto* ct = dynamic_cast<ClipTrack*> (&t))
            ct->removeZeroLengthClips();

        return true;
    });
}

void Edit::refreshTrackAudibility()
{
    auto anySolo = areAnyTracksSolo();

    forEachTrack ([anySolo] (Track& t)
    {
        t.updateAudibility (anySolo);
        return true;
    });
}

void Edit::handleLoadFinishedOnMessageThread()
{
    JUCE_ASSERT_MESSAGE_THREAD

    // Values that follow a curve write their saved value later on the message thread: from
    // the loading thread that write could come while the constructor still runs there.
    updateCurvePointsOfAllElements();

    if (auto* ecm = ExternalControllerManager::getInstanceWithoutCreating())
        if (ecm->getCurrentEdit() == this)
            ecm->sendSoloAndMuteStates();

    changeResetterTimer = std::make_unique<EditChangeResetterTimer> (*this);
    handOverToXmlEdit (std::move (xmlForSummary), false);

    // Requests made while loading wait for the message thread to start the rebuild timer.
    if (graphRebuildPending)
        startTimer (1);

    messageThreadLoadFinished = true;
}

//==============================================================================
void Edit::startUndoTransactionTimer()
{
    if (undoTransactionTimer == nullptr)
        undoTransactionTimer = std::make_unique<UndoTransactionTimer> (*this);

    undoTransactionTimer->restart();
}

void Edit::undoOrRedo (bool isUndo)
{
    FERVALINE_CRASH_TRACER

    if (transportControl->isRecording())
        transportControl->stop (false, false, true, false);

    // The step just undone or redone is closed: nothing is left for the timer to close.
    if (isUndo ? undoManager.undo() : undoManager.redo())
        undoTransactionTimer.reset();

    for (SelectionManager::Iterator i; i.next();)
    {
        if (auto* sm = i.get(); sm != nullptr && sm->isForEdit (this))
        {
            sm->revealSelection();
            sm->changed();
        }
    }
}

bool Edit::isSaveStampProperty (const juce::Identifier& property) noexcept
{
    // The Edit's own id counts too: a file of an older version gets it with its first save.
    return property == IDs::lastSignificantChange || property == IDs::appVersion
            || property == IDs::modifiedBy || property == IDs::mediaId;
}

//==============================================================================
void Edit::requestGraphRebuild()
{
    graphRebuildPending = true;

    // While loading (perhaps on a pool thread) the timer is started once loading has finished.
    if (! isLoadInProgress && isThisTheMessageThread() && ! isTimerRunning())
        startTimer (1);
}

void Edit::timerCallback()
{
    stopTimer();

    if (graphRebuildPending && (openFlags & noPlayback) == 0)
    {
        graphRebuildPending = false;
        transportControl->rebuildGraphIfPossible();
    }
}

void Edit::triggerFrozenTrackUpdate()
{
    if (! isLoadInProgress && frozenTrackCallback != nullptr)
        frozenTrackCallback->triggerAsyncUpdate();
}

bool Edit::isFrozenTrackUpdatePending() const
{
    return frozenTrackCallback != nullptr && frozenTrackCallback->isUpdatePending();
}

void Edit::updateFrozenTracks()
{
    // Freeze files are rendered by the track-freezing work once the playback graph exists.
}

//==============================================================================
void Edit::pluginChanged (AudioFilter& f)
{
    if (mirroredPluginUpdateTimer != nullptr)
        mirroredPluginUpdateTimer->addChangedPlugin (f);
}

void Edit::restartPluginChangeTimer()
{
    if (! isLoadInProgress && pluginChangeTimer != nullptr)
        pluginChangeTimer->restart();
}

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

    // Rack types hold no plug-in objects yet; their plug-ins join here when they do.
    for (auto* f : masterPluginList->getFilters())
        f->updateFromMirroredPlugin (changed);
}

//==============================================================================
static ProjectItem::Ptr findItem (ProjectItemID id)
{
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
    if (projectItemID.getProjectNumber() != 0)
        if (auto* pm = ProjectManager::getInstanceWithoutCreating())
            return pm->getProject (projectItemID.getProjectNumber());

    return {};
}

juce::String Edit::getName() const
{
    if (auto item = findItem (projectItemID))
        return item->getName();

    return {};
}

juce::File Edit::getFile() const
{
    if (editFile != juce::File())
        return editFile;

    if (auto item = findItem (projectItemID))
        return item->getSourceFile();

    return {};
}

juce::String Edit::getDescription()
{
    return TRANS ("Edit") + " - \"" + getName() + "\"";
}

ProjectItemID Edit::createNewProjectItemID() const
{
    return ProjectItemID::createNewID (projectItemID.getProjectNumber());
}

Edit::Metadata Edit::getMetadata() const
{
    auto meta = state.getChildWithName (IDs::ID3VORBISMETADATA);

    Metadata m;
    m.artist        = meta[IDs::artist].toString();
    m.title         = meta[IDs::title].toString();
    m.album         = meta[IDs::album].toString();
    m.date          = meta.getProperty (IDs::date, juce::String (juce::Time::getCurrentTime().getYear())).toString();
    m.genre         = meta[IDs::genre].toString();
    m.comment       = meta[IDs::comment].toString();
    m.trackNumber   = meta.getProperty (IDs::trackNumber, "1").toString();
    return m;
}

void Edit::setMetadata (const Metadata& m)
{
    auto meta = state.getChildWithName (IDs::ID3VORBISMETADATA);

    if (! meta.isValid())
        return;

    meta.setProperty (IDs::album, m.album, nullptr);
    meta.setProperty (IDs::artist, m.artist, nullptr);
    meta.setProperty (IDs::comment, m.comment, nullptr);
    meta.setProperty (IDs::date, m.date, nullptr);
    meta.setProperty (IDs::genre, m.genre, nullptr);
    meta.setProperty (IDs::title, m.title, nullptr);
    meta.setProperty (IDs::trackNumber, m.trackNumber, nullptr);
}

juce::String Edit::getAuxBusName (int bus) const
{
    for (auto n : auxBusNames)
        if (n.hasType (IDs::NAME) && static_cast<int> (n[IDs::bus]) == bus)
            return n[IDs::name].toString();

    return {};
}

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
        node = juce::ValueTree (IDs::NAME);
        node.setProperty (IDs::bus, bus, nullptr);
        auxBusNames.appendChild (node, nullptr);
    }

    node.setProperty (IDs::name, n, nullptr);
}

VolumeAndPanFilter* Edit::getMasterVolumeFilter() const noexcept
{
    return masterVolumeFilter.get();
}

//==============================================================================
void Edit::forEachTrack (const std::function<bool (Track&)>& f) const
{
    if (trackList != nullptr)
        trackList->forEachTrack (f);
}

juce::Array<Track*> Edit::getAllTracks() const
{
    juce::Array<Track*> result;
    forEachTrack ([&] (Track& t) { result.add (&t); return true; });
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
    return getAllTracks().size();
}

bool Edit::isHeldByTrackLists (const Track& t) const
{
    if (&t.edit != this)
        return false;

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

    if (! id.isValid())
        return nullptr;

    Track* found = nullptr;
    forEachTrack ([&] (Track& t) { if (t.itemID == id) { found = &t; return false; } return true; });
    return found;
}

Track* Edit::findTrackForState (const juce::ValueTree& v) const
{
    Track* found = nullptr;
    forEachTrack ([&] (Track& t) { if (t.state == v) { found = &t; return false; } return true; });
    return found;
}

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
        found = dynamic_cast<TempoTrack*> (&t);
        return found == nullptr;
    });

    return found;
}

MarkerTrack* Edit::getMarkerTrack (int kind) const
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
    if (! linkID.isValid() || treeWatcher == nullptr)
        return {};

    return treeWatcher->getClipsInLinkGroup (linkID);
}

bool Edit::areAnyTracksSolo() const
{
    bool any = false;
    forEachTrack ([&] (Track& t) { any = t.isSolo (true); return ! any; });
    return any;
}

juce::ReferenceCountedObjectPtr<Track> Edit::createTrack (const juce::ValueTree& v)
{
    FERVALINE_CRASH_TRACER
    juce::ReferenceCountedObjectPtr<Track> t;

    if (v.hasType (IDs::TRACK))                 t = new AudioTrack (*this, v);
    else if (v.hasType (IDs::FOLDERTRACK))      t = new FolderTrack (*this, v);
    else if (v.hasType (IDs::AUTOMATIONTRACK))  t = new AutomationTrack (*this, v);
    else if (v.hasType (IDs::MARKERTRACK))      t = new MarkerTrack (*this, v);
    else if (v.hasType (IDs::TEMPOTRACK))       t = new TempoTrack (*this, v);

    if (t != nullptr)
        t->initialise();

    return t;
}

juce::ReferenceCountedObjectPtr<Track> Edit::createTrackWithUniqueID (const juce::ValueTree& v)
{
    auto node = v;
    auto id = readMediaId (node);
    bool replaced = false;

    // Any live element under the id (a copied node, a file with duplicates) means a fresh one.
    if (id.isValid() && findElementForID (id) != nullptr)
    {
        node.setProperty (IDs::mediaId, createNewProjectItemID().toString(), nullptr);
        replaced = true;
    }

    auto t = createTrack (node);

    if (t != nullptr && replaced)
        t->updateDefaultName();

    return t;
}

void Edit::ensureTempoTrack()
{
    if (getTempoTrack() != nullptr)
        return;

    juce::ValueTree node (IDs::TEMPOTRACK);
    node.setProperty (IDs::name, TRANS ("Global"), nullptr);
    state.addChild (node, 0, &undoManager);
}

void Edit::ensureMarkerTrack (int trackType)
{
    if (getMarkerTrack (trackType) != nullptr)
        return;

    juce::ValueTree node (IDs::MARKERTRACK);
    node.setProperty (IDs::name, TRANS ("Marker"), nullptr);
    node.setProperty (IDs::trackType, trackType, nullptr);
    state.addChild (node, 0, &undoManager);
}

void Edit::updateTrackStatuses()
{
    if (transportControl != nullptr && transportControl->isRecording())
        transportControl->stop (false, false, true, false);

    forEachTrack ([] (Track& t) { t.updateDefaultName(); return true; });
    updateMuteSoloStatuses();

    // Panels showing this Edit's selections refresh with the new names and states.
    if (! isLoadInProgress && isThisTheMessageThread())
        for (SelectionManager::Iterator i; i.next();)
            if (i.get()->isForEdit (this))
                i.get()->changed();
}

void Edit::updateMuteSoloStatuses()
{
    refreshTrackAudibility();

    if (! isLoadInProgress && isThisTheMessageThread())
        if (auto* ecm = ExternalControllerManager::getInstanceWithoutCreating())
            if (ecm->getCurrentEdit() == this)
                ecm->sendSoloAndMuteStates();
}

void Edit::triggerTrackStatusUpdate()
{
    if (! isLoadInProgress && treeWatcher != nullptr)
        treeWatcher->triggerTrackStatusUpdate();
}

//==============================================================================
void Edit::findAllFilters (juce::ReferenceCountedArray<AudioFilter>& dest, bool includeMasterVolume) const
{
    forEachTrack ([&] (Track& t)
    {
        juce::Array<AudioFilter*> plugins;
        t.getAllPlugins (plugins);

        for (auto* f : plugins)
            dest.add (f);

        return true;
    });

    masterPluginList->addFiltersTo (dest);

    for (auto* f : rackTypes->getAllPlugins())
        dest.add (f);

    if (includeMasterVolume && masterVolumeFilter != nullptr)
        dest.add (masterVolumeFilter.get());
}

juce::ReferenceCountedArray<AudioFilter> Edit::getAllFilters (bool includeMasterVolume) const
{
    juce::ReferenceCountedArray<AudioFilter> result;
    findAllFilters (result, includeMasterVolume);
    return result;
}

juce::ReferenceCountedArray<LFO> Edit::getAllLFOs() const
{
    juce::ReferenceCountedArray<LFO> result;

    forEachTrack ([&] (Track& t)
    {
        if (auto* list = t.getLFOList())
            for (auto* lfo : list->getLFOs())
                result.add (lfo);

        return true;
    });

    return result;
}

Track* Edit::findTrackForLFO (const LFO* lfo) const
{
    Track* found = nullptr;

    forEachTrack ([&] (Track& t)
    {
        if (auto* list = t.getLFOList())
            if (list->contains (lfo))
                found = &t;

        return found == nullptr;
    });

    return found;
}

juce::Array<AutomatableEditElement*> Edit::getAllAutomatableEditElements() const
{
    juce::Array<AutomatableEditElement*> result;

    forEachTrack ([&] (Track& t)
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

    for (auto* f : masterPluginList->getFilters())
        result.add (f);

    for (auto* f : rackTypes->getAllPlugins())
        result.add (f);

    if (masterVolumeFilter != nullptr)
        result.add (masterVolumeFilter.get());

    return result;
}

juce::Array<AutomatableParameter*> Edit::getAllAutomatableParameters (bool includeTrackParameters) const
{
    juce::Array<AutomatableParameter*> result;
    collectAllAutomatableParameters (result, includeTrackParameters);
    return result;
}

void Edit::collectAllAutomatableParameters (juce::Array<AutomatableParameter*>& dest, bool includeTrackParameters) const
{
    if (masterVolumeFilter != nullptr)
    {
        dest.add (masterVolumeFilter->getVolumeParameter());
        dest.add (masterVolumeFilter->getPanParameter());
    }

    for (auto* f : masterPluginList->getFilters())
        dest.addArray (f->getAutomatableParameters());

    for (auto* f : rackTypes->getAllPlugins())
        dest.addArray (f->getAutomatableParameters());

    if (includeTrackParameters)
        forEachTrack ([&] (Track& t) { t.getAllAutomatableParams (dest); return true; });
}

void Edit::setMasterVolume (float faderPosition)
{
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
    auto i = elementRegister.find (id);
    return i != elementRegister.end() ? i->second : nullptr;
}

void Edit::registerElement (EditElement& e)
{
    // The first live element keeps an id; a duplicate is given a fresh id by its maker.
    if (e.itemID.isValid())
        elementRegister.emplace (e.itemID, &e);
}

void Edit::unregisterElement (EditElement& e)
{
    if (! e.itemID.isValid())
        return;

    auto i = elementRegister.find (e.itemID);

    if (i != elementRegister.end() && i->second == &e)
        elementRegister.erase (i);
}

void Edit::callListeners (int code, void* object)
{
    editListeners.call ([&] (Listener& l) { l.editCallback (code, object); });
}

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

bool Edit::referencesProjectItem (ProjectItemID id) const
{
    if (! id.isValid())
        return false;

    bool found = false;

    forEachTrack ([&] (Track& t)
    {
        if (auto* ct = dynamic_cast<ClipTrack*> (&t))
            for (auto* c : ct->getClips())
                if (c->getReferencedItems().contains (id))
                    found = true;

        return ! found;
    });

    return found;
}

void Edit::updateProjectItemLength()
{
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
// Saving and the files beside the Edit

/** The format every Edit file is written in: the toolkit writer's defaults, UTF-8. */
static void writeEditXml (const juce::XmlElement& xml, juce::MemoryOutputStream& out)
{
    xml.writeTo (out, juce::XmlElement::TextFormat());
}

/** Counts the Edit writes going on while it lives (the process priority may follow it). */
struct ScopedEditWrite
{
    explicit ScopedEditWrite (std::atomic<int>& c) : count (c)  { ++count; }
    ~ScopedEditWrite()                                          { --count; }

    std::atomic<int>& count;
};

void Edit::writeSaveStamps()
{
    // What the save writes itself. The tree watcher ignores the stamps; the id and the mappings
    // are rewritten only when they differ, so an unchanged Edit stays unchanged.
    state.setProperty (IDs::appVersion, applicationVersion, nullptr);
    state.setProperty (IDs::modifiedBy, GlobalFunctions::getSettingValue ("userName").toString(), nullptr);
    state.setProperty (IDs::mediaId, projectItemID.toString(), nullptr);

    parameterControlMappings->saveTo (controllerMappingsState, nullptr);
}

void Edit::stampSignificantChange()
{
    lastSignificantChange = juce::String (juce::Time::currentTimeMillis());
}

std::unique_ptr<juce::XmlElement> Edit::createXmlForSaving()
{
    FERVALINE_CRASH_TRACER

    // The Automap client stores its state here once it exists (not for noPlayback Edits).
    writeSaveStamps();

    juce::ReferenceCountedArray<AudioFilter> plugins;
    findAllFilters (plugins, true);

    for (auto* p : plugins)
        p->flushStateToValueTree();

    // An audio track writes its own plug-ins, then each clip its plug-ins.
    for (auto* at : getAudioTracks())
    {
        at->flushPluginStateToValueTree();

        for (auto* c : at->getClips())
            c->flushPluginStateToValueTree();
    }

    if (araDocument != nullptr)
        araDocument->flushStateToValueTree();

    return state.createXml();
}

bool Edit::writeXmlToFile (const juce::XmlElement& xml, const juce::File& file)
{
    juce::MemoryOutputStream text;
    writeEditXml (xml, text);
    return writeTextToFile (text, file);
}

bool Edit::writeTextToFile (const juce::MemoryOutputStream& text, const juce::File& file)
{
    ScopedEditWrite scopedWrite (numEditWritesInProgress);
    auto result = EditFileWriter::writeAtomically (file, text.getData(), text.getDataSize());

    if (result.failed())
    {
        juce::Logger::writeToLog (result.getErrorMessage());
        return false;
    }

    lastSaveTime = juce::Time::getCurrentTime();
    return true;
}

bool Edit::writeToFile (const juce::File& file)
{
    FERVALINE_CRASH_TRACER

    if (EditFileWriter::checkCanReplace (file).failed())
        return false;

    if (! keepUnreadableFileBeforeReplacing (file))
        return false;

    auto xml = createXmlForSaving();

    if (! writeXmlToFile (*xml, file))
        return false;

    if (file == getTempVersionFile())
        ownTempVersion = file;

    if (file == getFile())
        handOverToXmlEdit (std::move (xml), true);

    return true;
}

juce::ReferenceCountedObjectPtr<XmlEdit> Edit::findXmlEdit() const
{
    // Only an existing summary: finding one never parses the file, making one would.
    auto* sharedFiles = SharedFileManager::getInstanceWithoutCreating();
    auto file = getFile();

    if ((openFlags & noPlayback) != 0 || sharedFiles == nullptr || file == juce::File())
        return {};

    return dynamic_cast<XmlEdit*> (sharedFiles->getSharedFile (file).get());
}

void Edit::handOverToXmlEdit (std::unique_ptr<juce::XmlElement> xml, bool refresh)
{
    if (xml == nullptr)
        return;

    if (auto xmlEdit = findXmlEdit())
    {
        xmlEdit->setXml (getLength(), std::move (xml));

        if (refresh)
            xmlEdit->refresh();
    }
}

bool Edit::saveTempVersion (bool force)
{
    if (! force && ! hasChangedSinceSaved())
        return true;

    return writeToFile (getTempVersionFile());
}

/** Whether the new version differs from the saved file in anything that counts; the file is
    parsed only when its bytes differ. */
static bool differsSignificantly (const juce::XmlElement& newXml, const juce::MemoryOutputStream& newText,
                                  const juce::File& savedFile)
{
    juce::MemoryBlock saved;

    if (! savedFile.existsAsFile() || ! savedFile.loadFileAsData (saved))
        return true;

    if (saved.getSize() == newText.getDataSize()
         && std::memcmp (saved.getData(), newText.getData(), saved.getSize()) == 0)
        return false;

    juce::String error;
    auto savedXml = EditFileReader::parse (saved, error);

    return savedXml == nullptr || EditFileComparison::hasSignificantChanges (newXml, *savedXml);
}

bool Edit::save (bool showMessageOnError, bool writeInputDevices, bool saveEvenIfUnchanged, bool askBeforeClosing)
{
    FERVALINE_CRASH_TRACER
    auto file = getFile();

    if (file == juce::File())
        return false;

    // Control-surface settings are saved here, and DEVICESEX rewritten from the current input
    // devices, once those subsystems exist; until then the loaded nodes are written back.
    juce::ignoreUnused (writeInputDevices);

    auto canReplace = EditFileWriter::checkCanReplace (file);

    if (canReplace.failed())
    {
        juce::Logger::writeToLog (canReplace.getErrorMessage());
        lastSaveFailed = true;
        return reportSaveFailure (file, showMessageOnError);
    }

    auto tempVersion = getTempVersionFile();
    auto xml = createXmlForSaving();

    juce::MemoryOutputStream text;
    writeEditXml (*xml, text);
    bool significant = differsSignificantly (*xml, text, file);

    if (significant || saveEvenIfUnchanged)
    {
        if (auto project = findOwningProject())
            project->markChanged();

        // Asked before anything is written: a discarded or cancelled close leaves every file
        // beside the Edit as it was.
        if (askBeforeClosing)
        {
            auto answer = ApplicationServices::get().showYesNoCancelBox (TRANS ("Closing Edit"),
                                                                          TRANS ("Do you want to save your changes to \"XNMX\" before closing it?")
                                                                              .replace ("XNMX", getName()),
                                                                          TRANS ("Save"), TRANS ("Discard changes"), TRANS ("Cancel"));
            if (answer != 1)
            {
                deleteOwnTempVersion();
                return answer == 2;
            }
        }

        // Written again only when the stamp changes it.
        if (significant)
        {
            stampSignificantChange();
            xml->setAttribute (IDs::lastSignificantChange, lastSignificantChange.get());
            text.reset();
            writeEditXml (*xml, text);
        }

        if (! writeTextToFile (text, tempVersion))
        {
            lastSaveFailed = true;
            return reportSaveFailure (tempVersion, showMessageOnError);
        }

        ownTempVersion = tempVersion;

        if (! moveTempVersionOver (tempVersion, file))
        {
            lastSaveFailed = true;
            return reportSaveFailure (file, showMessageOnError);
        }

        ownTempVersion = juce::File();

        // The summary follows the file only once the file holds this version.
        handOverToXmlEdit (std::move (xml), true);
    }

    // An autosave of this Edit is out of date now; one left by a crash may hold work the
    // user has not seen yet, and stays.
    deleteOwnTempVersion();
    updateProjectItemLength();
    resetChangedStatus();
    lastSaveFailed = false;
    return true;
}

bool Edit::keepUnreadableFileAside (const juce::File& file)
{
    auto kept = file.getSiblingFile (file.getFileNameWithoutExtension() + " (unreadable)" + file.getFileExtension());

    if (kept.exists())
        kept = kept.getNonexistentSibling (true);

    if (! file.copyFileTo (kept))
    {
        juce::Logger::writeToLog ("*** ERROR: Can't keep a copy of the unreadable edit file: " + kept.getFullPathName());
        return false;
    }

    juce::Logger::writeToLog ("Kept the unreadable edit file as " + kept.getFullPathName());
    return true;
}

bool Edit::keepUnreadableFileBeforeReplacing (const juce::File& file)
{
    if (unreadableFileToKeep != file || ! file.existsAsFile())
        return true;

    if (! keepUnreadableFileAside (file))
        return false;

    unreadableFileToKeep = juce::File();
    return true;
}

bool Edit::moveTempVersionOver (const juce::File& tempVersion, const juce::File& file)
{
    if (! keepUnreadableFileBeforeReplacing (file))
        return false;

    auto moved = EditFileWriter::moveOver (tempVersion, file);

    if (moved.failed())
    {
        juce::Logger::writeToLog (moved.getErrorMessage());
        return false;
    }

    return true;
}

void Edit::deleteOwnTempVersion()
{
    if (ownTempVersion != juce::File())
        ownTempVersion.deleteFile();

    ownTempVersion = juce::File();
}

bool Edit::reportSaveFailure (const juce::File& file, bool showMessage)
{
    juce::Logger::writeToLog ("*** ERROR: Can't write to edit file: " + file.getFullPathName());

    if (! showMessage)
        return false;

    auto text = TRANS ("Unable to save edit \"XEDTX\" to file: XFNX")
                    .replace ("XEDTX", getName())
                    .replace ("XFNX", file.getFullPathName());

    if (file.exists() && (EditFileWriter::isReadOnly (file) || EditFileWriter::isReadOnly (file.getParentDirectory())))
        text << "\n\n(" << TRANS ("File or directory is read-only") << ")";

    return ApplicationServices::get().showOkCancelBox (TRANS ("Save edit"), text,
                                                       TRANS ("Carry on anyway"), TRANS ("Cancel"));
}

bool Edit::saveAs()
{
    FERVALINE_CRASH_TRACER
    auto chosen = ApplicationServices::get().browseForFile (TRANS ("Save As") + "...", makeUniqueFilename (getFile()),
                                                            "*.fervalineedit", true);

    if (chosen == juce::File())
        return false;

    return saveAsFile (chosen.withFileExtension (".fervalineedit"));
}

bool Edit::saveAsFile (const juce::File& newFile)
{
    FERVALINE_CRASH_TRACER

    // Paths compare exactly: on this file system "song" and "Song" are two files.
    if (newFile == getFile())
        return save (true, true, false, false);

    // A target that can't be written is refused before the Edit moves to a new item, so that
    // a failed save-as changes nothing.
    auto canReplace = EditFileWriter::checkCanReplace (newFile);

    if (canReplace.failed())
    {
        juce::Logger::writeToLog (canReplace.getErrorMessage());
        reportSaveFailure (newFile, true);
        return false;
    }

    if (newFile.existsAsFile())
    {
        auto text = TRANS ("The file XFNX already exists. Do you want to overwrite it?")
                        .replace ("XFNX", "\n\n" + newFile.getFullPathName() + "\n\n");

        if (! ApplicationServices::get().showOkCancelBox (TRANS ("Save Edit") + "...", text,
                                                          TRANS ("Overwrite"), TRANS ("Cancel")))
            return false;
    }

    auto oldItem = findItem (projectItemID);
    auto project = oldItem != nullptr ? oldItem->findOwningProject() : nullptr;

    if (project == nullptr || newFile.getParentDirectory().getFullPathName().isEmpty())
        return false;

    auto newItem = project->createNewItem (newFile, oldItem->getType(), newFile.getFileNameWithoutExtension(),
                                           oldItem->getItemDescription(), oldItem->getCategory(), true);

    if (newItem == nullptr)
        return false;

    auto oldTempVersion = ownTempVersion;
    newItem->copyNameAndDescription (*oldItem);
    newItem->setName (newFile.getFileNameWithoutExtension(), ProjectItem::keepFileName);

    projectItemID = newItem->getID();
    editFile = newFile;     // the item finds its file only once it exists
    state.setProperty (IDs::mediaId, projectItemID.toString(), nullptr);

    auto saved = save (true, true, true, false);

    if (saved && oldTempVersion != juce::File() && oldTempVersion != getTempVersionFile())
        oldTempVersion.deleteFile();

    sendSourceFileUpdate();
    return saved;
}

juce::File Edit::getTempVersionFile() const
{
    return getTempVersionOfFile (getFile());
}

juce::File Edit::getTempVersionOfFile (const juce::File& f)
{
    return EditTempFiles::getTempVersionOfFile (f);
}

juce::File Edit::getTempDirectory (bool createIfNeeded) const
{
    if (tempDirectory == juce::File())
        tempDirectory = getTempFolderHolder().getTempFile (EditTempFiles::getTempFolderName (projectItemID));

    if (createIfNeeded && ! tempDirectory.isDirectory() && ! tempDirectory.createDirectory())
        juce::Logger::writeToLog ("*** ERROR: Failed to create edit temp folder: " + tempDirectory.getFullPathName());

    return tempDirectory;
}

ProjectItemID Edit::itemIDFromFileName (const juce::String& name)
{
    return EditTempFiles::itemIDFromFileName (name);
}

void Edit::purgeOrphanEditTempFolders()
{
    FERVALINE_CRASH_TRACER

    // Without a project manager no project is known, and a folder can't be told to be stale.
    if (auto* pm = ProjectManager::getInstanceWithoutCreating())
        EditTempFiles::purgeOrphanEditFolders (getTempFolderHolder().getTempFolder(), *pm);
}

void Edit::purgeOrphanFreezeAndProxyFiles()
{
    auto folder = getTempDirectory (false);

    if (! folder.isDirectory())
        return;

    juce::Array<juce::File> unused;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
    {
        auto file = entry.getFile();
        auto kind = EditTempFiles::getKind (file.getFileName());
        auto id = itemIDFromFileName (file.getFileName());

        if (! id.isValid())
            continue;   // renders with no id may be in use elsewhere, and are kept

        if (kind == EditTempFiles::Kind::clipRender || kind == EditTempFiles::Kind::compRender)
        {
            auto* clip = dynamic_cast<Clip*> (findElementForID (id));
            auto* audioClip = dynamic_cast<AudioClipBase*> (clip);

            if (clip == nullptr || (audioClip != nullptr && ! audioClip->isUsingFile (AudioFile (file))))
                unused.add (file);
        }
        else if (kind == EditTempFiles::Kind::trackFreeze)
        {
            if (auto* track = dynamic_cast<AudioTrack*> (findTrackForID (id)))
                if (! track->isFrozen (Track::individualFreeze))
                    unused.add (file);
        }
    }

    for (int i = unused.size(); --i >= 0;)
        AudioFile (unused.getReference (i)).deleteFile();
}

bool Edit::hasSignificantChanges (const juce::File& newFile, const juce::File& oldFile)
{
    return EditFileComparison::hasSignificantChanges (newFile, oldFile);
}

void Edit::sendSourceFileUpdate()
{
    FERVALINE_CRASH_TRACER

    for (auto* at : getAudioTracks())
    {
        auto& clips = at->getClips();

        for (int i = clips.size(); --i >= 0;)
            clips.getUnchecked (i)->refreshSourceFilePath();
    }

    // Plug-ins hear of moved files once they refer to any.
}

int Edit::importExternalMedia (bool reassign)
{
    FERVALINE_CRASH_TRACER
    juce::Array<Clip*> clips;

    for (auto* at : getAudioTracks())
        clips.addArray (at->getClips());

    juce::Array<ProjectItemID> external;

    for (auto* c : clips)
        for (auto id : c->getReferencedItems())
            if (id.getProjectNumber() != projectItemID.getProjectNumber())
                external.addIfNotAlreadyThere (id);

    auto* pm = ProjectManager::getInstanceWithoutCreating();
    auto project = findOwningProject();
    std::map<ProjectItemID, ProjectItemID> newIDs;

    for (auto id : external)
    {
        auto oldItem = pm != nullptr ? pm->getProjectItem (id) : nullptr;

        if (oldItem == nullptr || project == nullptr || oldItem->getSourceFile() == juce::File())
            continue;

        if (auto newItem = project->createNewItem (oldItem->getSourceFile(), oldItem->getType(), oldItem->getName(),
                                                   oldItem->getItemDescription(), oldItem->getCategory(), true))
        {
            newItem->copyNameAndDescription (*oldItem);
            newIDs[id] = newItem->getID();
        }
    }

    if (reassign)
    {
        for (auto* c : clips)
        {
            auto found = newIDs.find (c->getSourceID());

            if (found != newIDs.end())
                c->setSourceID (found->second);
        }
    }

    if ((int) newIDs.size() < external.size())
        ApplicationServices::get().showMessageBox (ApplicationServices::BoxType::warning, TRANS ("Warning"),
                                                   TRANS ("This edit referenced some external clips that didn't exist, so couldn't be imported"));

    return external.size();
}

//==============================================================================
juce::ValueTree copyValueTree (juce::ValueTree& dest, const juce::ValueTree& src, juce::UndoManager* um)
{
    if (! dest.isValid())
    {
        dest = src.createCopy();
        return dest;
    }

    if (src.isValid())
        dest.copyPropertiesFrom (src, um);
    else
        dest.removeAllProperties (um);

    dest.removeAllChildren (um);

    for (int i = 0; i < src.getNumChildren(); ++i)
        dest.addChild (src.getChild (i).createCopy(), i, um);

    return dest;
}

//==============================================================================
// Track editing: inserting, moving and deleting tracks (all through the undo manager), and
// the lookups and clip-edge queries over the track tree.

namespace
{
    /** A new FILTER node of a plug-in type that keeps no object of its own yet. */
    juce::ValueTree createFilterState (const juce::String& type)
    {
        juce::ValueTree f (IDs::FILTER);
        f.setProperty (IDs::type, type, nullptr);
        return f;
    }

    void addDefaultPlugins (juce::ValueTree& trackNode)
    {
        trackNode.appendChild (VolumeAndPanFilter::createState(), nullptr);
        trackNode.appendChild (createFilterState ("level"), nullptr);
    }

    int countTrackNodes (const juce::ValueTree& v)
    {
        int n = Track::isTrackNode (v) ? 1 : 0;

        for (auto child : v)
            n += countTrackNodes (child);

        return n;
    }

    /** Where the node goes among the parent's other children: right after the preceding node, or
        first among the parent's tracks when there is none (or it is not the parent's child). At
        the top level the tempo and marker tracks keep their place in front of the others, so the
        canonical re-sort finds nothing to move. */
    int findInsertIndex (const juce::ValueTree& parent, const juce::ValueTree& node, const juce::ValueTree& preceding)
    {
        juce::Array<juce::ValueTree> others;

        for (auto child : parent)
            if (child != node)
                others.add (child);

        auto precedingIndex = preceding.isValid() ? others.indexOf (preceding) : -1;
        auto index = precedingIndex + 1;

        if (parent.hasType (IDs::EDIT))
        {
            auto key = TrackList::getCanonicalOrderKey (node);
            auto keyAt = [&] (int i) { return TrackList::getCanonicalOrderKey (others.getReference (i)); };

            while (index < others.size() && keyAt (index) < key
                    && (precedingIndex < 0 || Track::isTrackNode (others.getReference (index))))
                ++index;

            while (index > 0 && keyAt (index - 1) > key)
                --index;
        }

        return index;
    }
}

juce::ValueTree Edit::getInsertParentNode (const TrackInsertPoint& ip, const juce::ValueTree& node) const
{
    // Tracks nest in folders; automation tracks also under the track they automate.
    if (auto* parent = findTrackForID (ip.parentTrackID))
        if (dynamic_cast<FolderTrack*> (parent) != nullptr || node.hasType (IDs::AUTOMATIONTRACK))
            return parent->state;

    return state;
}

static juce::ValueTree findChildWithID (const juce::ValueTree& parent, ProjectItemID id)
{
    if (id.isValid())
        for (auto child : parent)
            if (Track::isTrackNode (child) && readMediaId (child) == id)
                return child;

    return {};
}

Track* Edit::insertTrack (SelectionManager* sm, TrackInsertPoint ip, juce::ValueTree node)
{
    FERVALINE_CRASH_TRACER

    if (! Track::isTrackNode (node) || node.getParent().isValid())
        return nullptr;

    if (getTotalNumTracks() + countTrackNodes (node) > maximumNumTracks)
        return nullptr;

    auto parent = getInsertParentNode (ip, node);
    auto preceding = findChildWithID (parent, ip.precedingTrackID);

    parent.addChild (node, findInsertIndex (parent, node, preceding), &undoManager);

    // The default tracks of a loading Edit are not the user's step (loading may run on a pool thread).
    if (! isLoadInProgress)
        startUndoTransactionTimer();

    auto* track = findTrackForState (node);

    if (track != nullptr && sm != nullptr)
    {
        sm->select (track, true);
        sm->revealSelection();
    }

    return track;
}

Track* Edit::insertNewTrack (const juce::Identifier& nodeType, SelectionManager* sm, TrackInsertPoint ip)
{
    juce::ValueTree node (nodeType);
    node.setProperty (IDs::mediaId, createNewProjectItemID().toString(), nullptr);
    return insertTrack (sm, ip, node);
}

AudioTrack* Edit::insertNewAudioTrack (SelectionManager* sm, TrackInsertPoint ip)
{
    juce::ValueTree node (IDs::TRACK);
    node.setProperty (IDs::mediaId, createNewProjectItemID().toString(), nullptr);
    addDefaultPlugins (node);
    return dynamic_cast<AudioTrack*> (insertTrack (sm, ip, node));
}

FolderTrack* Edit::insertNewFolderTrack (TrackInsertPoint ip, SelectionManager* sm, bool submix)
{
    juce::ValueTree node (IDs::FOLDERTRACK);
    node.setProperty (IDs::mediaId, createNewProjectItemID().toString(), nullptr);

    if (submix)
        addDefaultPlugins (node);
    else
        node.appendChild (createFilterState ("vca"), nullptr);

    return dynamic_cast<FolderTrack*> (insertTrack (sm, ip, node));
}

AutomationTrack* Edit::insertNewAutomationTrack (TrackInsertPoint ip, SelectionManager* sm)
{
    return dynamic_cast<AutomationTrack*> (insertNewTrack (IDs::AUTOMATIONTRACK, sm, ip));
}

AudioTrack* Edit::getOrInsertAudioTrackAt (int flatIndex)
{
    auto tracks = getAllTracks();

    for (int i = juce::jmax (0, flatIndex); i < tracks.size(); ++i)
        if (auto* at = dynamic_cast<AudioTrack*> (tracks.getUnchecked (i)))
            return at;

    // After everything there is, also when the last track sits inside a folder.
    return insertNewAudioTrack (nullptr, makeTrackInsertPoint (nullptr, getTopLevelTracks().getLast()));
}

void Edit::moveTrack (Track::Ptr track, TrackInsertPoint ip)
{
    FERVALINE_CRASH_TRACER

    if (track == nullptr || ! containsTrack (track.get()))
        return;

    auto node = track->state;
    auto newParent = getInsertParentNode (ip, node);

    if (newParent == node || newParent.isAChildOf (node))
        return;

    auto preceding = findChildWithID (newParent, ip.precedingTrackID);

    if (preceding == node)
        return;

    auto oldParent = node.getParent();
    auto newIndex = findInsertIndex (newParent, node, preceding);

    if (oldParent == newParent)
    {
        auto oldIndex = oldParent.indexOf (node);

        if (oldIndex < 0)
            return;

        if (oldIndex != newIndex)
            oldParent.moveChild (oldIndex, newIndex, &undoManager);
    }
    else
    {
        if (oldParent.isValid())
            oldParent.removeChild (node, &undoManager);

        newParent.addChild (node, newIndex, &undoManager);
    }

    startUndoTransactionTimer();

    for (SelectionManager::Iterator i; i.next();)
        if (i.get()->isForEdit (this))
            i.get()->revealSelection();
}

void Edit::deleteTrack (Track* track)
{
    FERVALINE_CRASH_TRACER

    if (track == nullptr || ! containsTrack (track))
        return;

    Track::Ptr keepAlive (track);

    // The audio thread must not go on rendering a graph that holds the track.
    if (transportControl->isRecording())
        transportControl->stop (false, false, true, false);

    SelectionManager::deselectFromAllManagers (track);
    track->setFrozen (false, Track::groupFreeze);

    for (SelectionManager::Iterator i; i.next();)
        if (i.get()->isForEdit (this))
            i.get()->deselectAll();

    if (auto* deletedAudio = dynamic_cast<AudioTrack*> (track))
    {
        auto audioTracks = getAudioTracks();

        for (auto* at : audioTracks)
            at->setTrackToGhost (deletedAudio, false, &undoManager);

        // Other tracks recording what the deleted track plays lose that input, and their ghost
        // lists forget it, both with undo: an undone delete gives them back. The deleted track
        // keeps its own slots, so that it comes back as it was.
        juce::Array<InputDevice*> enabledInputs;

        if (deletedAudio->getWaveInputDevice().isEnabled())  enabledInputs.add (&deletedAudio->getWaveInputDevice());
        if (deletedAudio->getMidiInputDevice().isEnabled())  enabledInputs.add (&deletedAudio->getMidiInputDevice());

        if (! enabledInputs.isEmpty())
        {
            transportControl->freePlaybackContext();

            for (auto* at : audioTracks)
                if (at != deletedAudio)
                    for (auto* device : enabledInputs)
                        at->removeInputDeviceFromSlots (device, &undoManager);
        }
    }

    auto parent = track->state.getParent();

    if (parent.isValid())
        parent.removeChild (track->state, &undoManager);

    startUndoTransactionTimer();
}

//==============================================================================
bool Edit::containsTrack (const Track* track) const
{
    return track != nullptr && findTrack ([track] (Track& t) { return &t == track; }) != nullptr;
}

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

juce::Array<AudioTrack*> Edit::getAudioTracks() const   { return getTracksOfType<AudioTrack>(); }
juce::Array<ClipTrack*> Edit::getClipTracks() const     { return getTracksOfType<ClipTrack>(); }

AudioTrack* Edit::getFirstAudioTrack() const
{
    return dynamic_cast<AudioTrack*> (findTrack ([] (Track& t) { return dynamic_cast<AudioTrack*> (&t) != nullptr; }));
}


void Edit::visitAllTrackItems (const std::function<bool (TrackItem&)>& f) const
{
    forEachTrack ([&] (Track& t)
    {
        for (int i = 0; i < t.getNumTrackItems(); ++i)
            if (auto* item = t.getTrackItem (i))
                if (! f (*item))
                    return false;

        return true;
    });
}

Clip* Edit::findClipForState (const juce::ValueTree& v) const
{
    Clip* found = nullptr;

    visitAllTrackItems ([&] (TrackItem& item)
    {
        if (auto* c = dynamic_cast<Clip*> (&item))
            if (c->state == v)
                found = c;

        return found == nullptr;
    });

    return found;
}

TrackItem* Edit::findTrackItemForID (ProjectItemID id) const
{
    TrackItem* found = nullptr;

    forEachTrack ([&] (Track& t)
    {
        found = dynamic_cast<TrackItem*> (t.findItemForID (id));
        return found == nullptr;
    });

    return found;
}

bool Edit::containsTrackItem (const TrackItem* item) const
{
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
double Edit::getFirstClipStart() const
{
    auto first = getLength();
    bool anyClip = false;

    for (auto* ct : getClipTracks())
    {
        if (auto* c = ct->getClips().getFirst())
        {
            first = juce::jmin (first, c->getStart());
            anyClip = true;
        }
    }

    return anyClip ? first : 0.0;
}

double Edit::getPreviousClipEdge (double time) const
{
    if (time < 0.0)
        return 0.0;

    double edge = 0.0;

    for (auto* ct : getClipTracks())
        edge = juce::jmax (edge, ct->getPreviousEditPoint (time));

    return edge;
}

double Edit::getNextClipEdge (double time) const
{
    if (time < 0.0)
        return 0.0;

    auto edge = getLength();

    for (auto* ct : getClipTracks())
    {
        auto next = ct->getNextEditPoint (time);

        if (next < edge && next > time)
            edge = next;
    }

    return edge;
}

//==============================================================================
bool isTrackFeedingAnyOf (const juce::Array<Track*>& tracks, const Track& track, const juce::BigInteger* onlyIndices)
{
    auto* source = dynamic_cast<const AudioTrack*> (&track);

    if (source == nullptr)
        return false;

    for (int i = tracks.size(); --i >= 0;)
    {
        if (onlyIndices != nullptr && ! (*onlyIndices)[i])
            continue;

        if (auto* target = dynamic_cast<AudioTrack*> (tracks.getUnchecked (i)))
            if (source->getOutput().feedsInto (target))
                return true;
    }

    return false;
}

} // namespace fervaline_engine
