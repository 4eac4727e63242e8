/*
 * Reads an Edit file, converts an older layout where needed, and binds the members of one Edit to
 * the resulting value tree. Control runs from loadFromFile through readFile and loadFromReadFile
 * to initialise, which calls the smaller initialise methods in a fixed order. They share
 * edit.state: each fetches or creates its child node there and points cached values or sub-objects
 * at it, so defaults land in the same tree that is saved later. Tempo comes first, tracks come
 * near the end, and automation sources are resolved once isLoadInProgress is false again.
 */
#include "fervaline_EditLoader.h"
#include "fervaline_EditPlaySettings.h"
#include "fervaline_EditSaver.h"
#include "../view/fervaline_EditViewState.h"
#include "../../playback/fervaline_TransportControl.h"
#include "fervaline_MarkerManager.h"
#include "fervaline_EditFileReader.h"
#include "fervaline_EditFileWriter.h"
#include "fervaline_OldEditConversion.h"
#include "fervaline_EditTreeWatcher.h"
#include "fervaline_EditLoadFinishedCallback.h"
#include "../tempo/fervaline_TempoSetting.h"
#include "../tempo/fervaline_TimeSigSetting.h"
#include "../tempo/fervaline_TempoLimits.h"
#include "../tracks/fervaline_TrackList.h"
#include "../tracks/fervaline_AudioTrack.h"
#include "../tracks/fervaline_ClipTrack.h"
#include "../clips/fervaline_AudioClipBase.h"
#include "../tracks/fervaline_TrackCompManager.h"
#include "../automation/fervaline_AutomationRecordManager.h"
#include "../automation/fervaline_ParameterControlMappings.h"
#include "../../plugins/fervaline_AudioFilterList.h"
#include "../../plugins/fervaline_VolumeAndPanFilter.h"
#include "../../plugins/fervaline_RackFilterTypeList.h"
#include "../../plugins/ARA/fervaline_ARADocumentHolder.h"
#include "../../project/fervaline_Project.h"
#include "../../utilities/fervaline_CrashTracer.h"
#include "../../utilities/fervaline_GlobalFunctions.h"
#include "../../utilities/fervaline_ErrorLog.h"
#include "../../utilities/fervaline_OutsideXml.h"

namespace fervaline_engine
{

namespace OldEditIDs
{
    // Layouts of older files that loading converts and drops.
    static const juce::Identifier TIMECODETYPE { "TIMECODETYPE" }, SECTION { "SECTION" },
                                  timeSignature { "timeSignature" }, videoFile { "videoFile" };
}

/** The engine setting "lastClickTrackLevel" (0.6 when unset), limited to the click's 0 .. 1. */
static float getLastClickTrackLevel()
{
    // The setting keeps the level as the user gave it; a new Edit takes it within the
    // setter's limits.
    auto level = (double) GlobalFunctions::getSettingValue (SettingKeys::lastClickTrackLevel);
    return (float) juce::jlimit (0.2, 1.0, std::isfinite (level) ? level : 0.6);
}


//==============================================================================
EditFileReader::Result Edit::readFile (const juce::File& file)
{
    FERVALINE_CRASH_TRACER
    EditFileWriter::removeLeftoverTemporaryFiles (file);   // a save killed mid-write left them
    auto read = EditFileReader::read (file);

    // An older layout converts as XML, with the text the tree does not keep (plug-in data,
    // step patterns); a current one is used as it was read.
    if (read.state.isValid() && OldEditConversion::needsConversion (read.state, read.bytes))
    {
        // The parse error stays in this local. If the parse fails, read.state keeps the tree as
        // EditFileReader returned it and the outcome is unchanged, so loading goes on with that
        // tree.
        juce::String error;

        if (auto xml = EditFileReader::parseXml (read.bytes, error))
        {
            OldEditConversion::convert (*xml);
            // Only the tree is replaced here. read.bytes still holds the file's own content, which
            // loadFromReadFile passes to the saver for its comparison.
            read.state = OutsideXml::treeFromElement (*xml);
        }
    }

    return read;
}

void Edit::Loader::loadFromFile (const juce::File& file)
{
    loadFromReadFile (file, Edit::readFile (file));
}

void Edit::Loader::loadFromReadFile (const juce::File& file, EditFileReader::Result read)
{
    // The tree is moved out of the result first, but outcome, error and bytes are separate members
    // and remain usable below. A read that yields no valid tree still ends in initialise, with an
    // empty EDIT node that carries just the application version, so the caller gets a usable Edit
    // in either case.
    FERVALINE_CRASH_TRACER
    auto state = std::move (read.state);

    if (read.outcome == EditFileReader::Outcome::unreadable || read.outcome == EditFileReader::Outcome::notAFile)
    {
        logError ("Edit file is not a readable Edit (" + read.error
                    + "), starting a new one: " + file.getFullPathName());

        if (read.outcome == EditFileReader::Outcome::unreadable)
            edit.saver->fileWasUnreadable (file);
    }

    if (! state.isValid())
    {
        state = juce::ValueTree (IDs::EDIT);
        state.setProperty (IDs::appVersion, applicationVersion, nullptr);
    }
    else
    {
        // The first save compares with what the file held, without reading it again.
        edit.saver->keepLoadedFile (std::move (read.bytes));
    }

    // Has to run before keepLoadedParse, because it adds missing child nodes and default
    // properties, and the tree handed on should be the completed one.
    initialise (state);

    // Whoever already holds a summary of this file takes the loaded tree instead of parsing again.
    edit.saver->keepLoadedParse();
}

void Edit::Loader::initialise (juce::ValueTree state)
{
    FERVALINE_CRASH_TRACER

    if (edit.loadProgress != nullptr)
        edit.loadProgress->progress = 0.0f;

    // Stays set through the whole set-up and is cleared just before resolveAutomationSources. Code
    // that asks for this flag therefore sees the load as unfinished while tracks and plug-ins are
    // still being made.
    edit.isLoadInProgress = true;
    edit.saver->documentLoaded();

    edit.state = std::move (state);

    // A missing tree or one of another type is replaced by an empty EDIT node. Everything below
    // can then create its children without checking, since juce::ValueTree cannot add children to
    // an invalid tree.
    if (! edit.state.isValid() || ! edit.state.hasType (IDs::EDIT))
        edit.state = juce::ValueTree (IDs::EDIT);

    // Both watchers are attached to the final tree, after the possible replacement above. Attached
    // earlier, they would go on watching a tree that the Edit no longer uses.
    edit.treeWatcher = std::make_unique<TreeWatcher> (edit, edit.state);
    edit.markerManager->watchEditTree (edit.state);

    edit.lastSignificantChange.referTo (edit.state, IDs::lastSignificantChange, nullptr,
                                   juce::String (juce::Time::currentTimeMillis()));

    initialiseTempoAndPitchSequence();
    initialiseAutomationState();
    edit.automapState = edit.state.getOrCreateChildWithName (IDs::AUTOMAPXML, nullptr);
    initialiseClickTrack();
    initialiseMetadata();
    initialiseMasterVolume();
    edit.rackTypes->initialise (edit.state.getOrCreateChildWithName (IDs::RACKFILTERS, nullptr));
    edit.masterPluginList->initialise (edit.state.getOrCreateChildWithName (IDs::MASTERFILTERS, nullptr));
    edit.auxBusNames = edit.state.getOrCreateChildWithName (IDs::AUXBUSNAMES, nullptr);

    // Made before the tracks are put in order below, so that the first load of a file places
    // them where every later load finds them (else a save of the reloaded file differs).
    edit.playSettings->setInputDeviceStateWasStored (edit.state.getChildWithName (IDs::DEVICESEX).isValid());
    // The child is created after the line above has looked for it. In the other order
    // getOrCreateChildWithName would have made DEVICESEX already, and every Edit would seem to
    // have had stored input devices.
    edit.inputDeviceState = edit.state.getOrCreateChildWithName (IDs::DEVICESEX, nullptr);
    auto araState = edit.state.getOrCreateChildWithName (IDs::ARADOCUMENT, nullptr);
    edit.controllerMappingsState = edit.state.getOrCreateChildWithName (IDs::CONTROLLERMAPPINGS, nullptr);

    initialiseTrackComps();

    if (edit.loadProgress != nullptr)
        edit.loadProgress->progress = 1.0f;

    initialiseTracks();
    AudioTrack::connectTracksAfterLoading (edit);

    // Takes the ARADOCUMENT node fetched above, and is made once the tracks and their clips exist,
    // so that the check below can walk the clips to decide whether the holder's implementation is
    // needed at once.
    edit.araDocument = std::make_unique<ARADocumentHolder> (edit, araState);

    // The plug-in restores its saved edits while the mode-5 clips make their players.
    if (anyAudioClipUsesMelodyne())
        edit.araDocument->getPimpl();

    edit.refreshTrackAudibility();

    // Tracks, default nodes and converted values may have gone through the undo manager by now.
    // Clearing the history here means the user's first undo cannot take apart the loaded document.
    edit.undoManager.clearUndoHistory();

    edit.cachedLength = edit.getLength();

    // Creating and filling the tracks counts as a change to them, so the flags are reset and
    // updates already queued are dropped. Otherwise a document that was merely opened would look
    // edited.
    edit.forEachTrack ([] (Track& t)
    {
        t.clearChangedFlag();
        t.cancelAnyPendingUpdates();
        return true;
    });

    edit.parameterControlMappings->loadFrom (edit.controllerMappingsState);

    edit.readFrozenTracksFiles();
    edit.purgeOrphanFreezeAndProxyFiles();

    edit.isLoadInProgress = false;
    // Comes after the flag is cleared and before edit.changed is reset, so value changes caused by
    // the automation sources do not leave the Edit marked as changed.
    resolveAutomationSources();

    edit.changed = false;
    edit.cancelAnyPendingUpdates();

    // Surfaces, selection managers and other message-thread structures hear of the Edit only
    // once it is there; from a pool thread that waits for the message loop.
    if (juce::MessageManager::existsAndIsCurrentThread())
        edit.handleLoadFinishedOnMessageThread();
    else
        edit.loadFinishedCallback = std::make_unique<LoadFinishedCallback<Edit>> (edit, edit);
}

bool Edit::Loader::anyAudioClipUsesMelodyne() const
{
    // Starts false, so an Edit without audio clips gives false. Within one track the "found ||"
    // keeps an earlier hit while the remaining clips are visited, and the callback returns false
    // once there is a hit, to ask the walk to stop.
    bool found = false;

    edit.forEachTrack ([&found] (Track& track)
    {
        if (auto* clipTrack = dynamic_cast<ClipTrack*> (&track))
            for (auto* clip : clipTrack->getClips())
                if (auto* audioClip = dynamic_cast<AudioClipBase*> (clip))
                    found = found || audioClip->isUsingMelodyne();

        return ! found;
    });

    return found;
}

void Edit::Loader::initialiseTempoAndPitchSequence()
{
    // Written just once: a file that has a creation time keeps it on later loads.
    if (! edit.state.hasProperty (IDs::creationTime))
        edit.state.setProperty (IDs::creationTime, juce::Time::currentTimeMillis(), nullptr);

    // Must be read before the next line, which creates the node if it is missing. The old
    // TIMECODETYPE values are wanted only when the file had no tempo sequence, so that they cannot
    // overwrite a real one; they are applied after setState because they go into tempo 0 and time
    // signature 0 of the sequence.
    auto hadTempoSequence = edit.state.getChildWithName (IDs::TEMPOSEQUENCE).isValid();
    edit.tempoSequence.setState (edit.getTempoHost(), edit.state.getOrCreateChildWithName (IDs::TEMPOSEQUENCE, nullptr));

    if (! hadTempoSequence)
        loadOldTimeSigInfo();

    edit.pitchSequence.setState (edit.getTempoHost(), edit.state.getOrCreateChildWithName (IDs::PITCHSEQUENCE, nullptr));
}

/** XmlElement::getBoolAttribute's reading of a stored flag. */
static bool readOldFlag (const juce::var& value)
{
    // The first character after leading white space decides. " yes" and "1" give true; "0",
    // "false" and an empty text, whose first character is the terminating zero, give false.
    auto first = *value.toString().getCharPointer().findEndOfWhitespace();
    return first == '1' || first == 't' || first == 'y' || first == 'T' || first == 'Y';
}

void Edit::Loader::loadOldTimeSigInfo()
{
    auto timecode = edit.state.getChildWithName (OldEditIDs::TIMECODETYPE);

    if (! timecode.isValid())
        return;

    // The values come from the node itself unless its first child is a SECTION, compared without
    // regard to case; then that child supplies them. Later sections are not looked at, so one
    // tempo and one time signature result.
    auto source = timecode;

    if (auto first = timecode.getChild (0); first.isValid())
        if (first.getType().toString().equalsIgnoreCase (OldEditIDs::SECTION.toString()))
            source = first;

    // The setters' limits: an old file may hold a tempo of 0 or "0/0".
    if (auto* tempo = edit.tempoSequence.getTempo (0))
    {
        tempo->startBeat = 0;
        tempo->bpm = TempoLimits::limitBpm (source.hasProperty (IDs::bpm) ? (double) source[IDs::bpm] : TempoLimits::defaultBpm);
        tempo->curve = 0.0f;
    }

    if (auto* timeSig = edit.tempoSequence.getTimeSig (0))
    {
        timeSig->setStringTimeSig (source.getProperty (OldEditIDs::timeSignature, "4/4").toString());
        timeSig->triplets = source.hasProperty (IDs::triplets) && readOldFlag (source[IDs::triplets]);
    }

    // The old node goes once its values are taken, so the next save holds the tempo sequence
    // instead. The sections are rebuilt last because the fields of tempo 0 and time signature 0
    // were changed directly above.
    edit.state.removeChild (timecode, nullptr);
    edit.tempoSequence.rebuildSections();
}

void Edit::Loader::loadOldVideoInfo (const juce::ValueTree& view)
{
    // Only a whole path names a file; a relative one would depend on the working folder.
    auto path = view[OldEditIDs::videoFile].toString().trim();

    // Each early return leaves videoFileId unset, and so does an Edit without an owning project.
    // As initialiseAutomationState calls this whenever that property is missing, the old path is
    // tried again at the next load.
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return;

    juce::File file (path);

    if (file.isDirectory())
        return;

    if (auto project = edit.findOwningProject())
        if (auto item = project->createNewItem (file, "video", file.getFileNameWithoutExtension(), {}, 8, false))
            edit.videoFileId = item->getID();
}

void Edit::Loader::resolveAutomationSources()
{
    // Every LFO exists now, wherever it stood in the file.
    for (auto* p : edit.getAllAutomatableParameters (true))
        p->updateFromAutomationSources();
}


void Edit::Loader::initialiseAutomationState()
{
    // Values bound with um take part in undo; those bound with nullptr, such as recordPunchInOut
    // or videoMuted, change without an undo step. The view state is initialised before the
    // transport refreshes its position from the cursor, since the cursor belongs to that state.
    auto* um = &edit.undoManager;
    auto view = edit.state.getOrCreateChildWithName (IDs::VIEWSTATE, nullptr);
    edit.viewState->initialise (view);
    edit.transportControl->refreshPositionFromCursor();

    edit.automationRecordManager->bindReadSwitch (view);
    edit.automationLocked.referTo (view, IDs::automationLocked, um, false);

    edit.fps.referTo (edit.state, IDs::fps, um, 0);
    edit.timecodeFormat.referTo (edit.state, IDs::timecodeFormat, um);
    edit.midiTimecodeOffset.referTo (view, IDs::midiTimecodeOffset, um, 0.0);
    edit.recordPunchInOut.referTo (view, IDs::recordPunchInOut, nullptr, false);
    edit.endToEnd.referTo (view, IDs::endToEnd, nullptr, true);
    edit.midiTimecodeEnabled.referTo (view, IDs::midiTimecodeEnabled, nullptr, false);
    edit.midiTimecodeIgnoringHours.referTo (view, IDs::midiTimecodeIgnoringHours, nullptr, false);
    edit.midiTimecodeSourceDevice.referTo (view, IDs::midiTimecodeSourceDevice, nullptr);
    edit.midiMachineControlSourceDevice.referTo (view, IDs::midiMachineControlSourceDevice, nullptr);
    edit.midiMachineControlDestDevice.referTo (view, IDs::midiMachineControlDestDevice, nullptr);

    edit.videoOffset.referTo (view, IDs::videoOffset, um, 0.0);
    edit.videoMuted.referTo (view, IDs::videoMuted, nullptr, false);
    edit.videoFileId.referTo (view, IDs::videoFileId, nullptr);

    // Has to follow the referTo of videoFileId, because loadOldVideoInfo assigns through that
    // cached value and the id must land in this view node.
    if (! view.hasProperty (IDs::videoFileId))
        loadOldVideoInfo (view);
}

void Edit::Loader::initialiseClickTrack()
{
    auto click = edit.state.getOrCreateChildWithName (IDs::CLICKTRACK, nullptr);
    edit.clickLevel.referTo (click, IDs::level, nullptr, 0.0f);

    // Tests for the property rather than for a level of zero, so a level of 0 stored in the file
    // is kept. A new Edit gets the value written into its own node, and later changes to the
    // engine setting do not alter it.
    if (! click.hasProperty (IDs::level))
        edit.clickLevel.setValue (getLastClickTrackLevel(), nullptr);

    edit.clickActive.referTo (click, IDs::active, nullptr, false);
    edit.clickEmphasiseBars.referTo (click, IDs::emphasiseBars, nullptr, false);
    edit.clickOnlyRecording.referTo (click, IDs::onlyRecording, nullptr, false);
    edit.clickOutputDevice.referTo (click, IDs::outputDevice, nullptr);
}

void Edit::Loader::initialiseMetadata()
{
    auto meta = edit.state.getOrCreateChildWithName (IDs::ID3VORBISMETADATA, nullptr);

    // Defaults go in just when the node is completely empty. A file with even one property keeps
    // its metadata as it is, without a track number or year being added.
    if (meta.getNumProperties() == 0)
    {
        meta.setProperty (IDs::trackNumber, 1, nullptr);
        meta.setProperty (IDs::date, juce::Time::getCurrentTime().getYear(), nullptr);
    }
}

void Edit::Loader::initialiseMasterVolume()
{
    auto mv = edit.state.getOrCreateChildWithName (IDs::MASTERVOLUME, nullptr);
    auto masterFilter = mv.getChildWithName (IDs::FILTER);
    auto oldFilter = edit.state.getChildWithName (IDs::FILTER);

    // A FILTER directly under the Edit is the older place for the master filter. Its content
    // overrides what MASTERVOLUME holds and the old node is removed. If MASTERVOLUME had no FILTER
    // before, the filled tree has no parent yet and is appended.
    if (oldFilter.isValid())
    {
        copyValueTree (masterFilter, oldFilter, nullptr);
        edit.state.removeChild (oldFilter, nullptr);

        if (! masterFilter.getParent().isValid())
            mv.appendChild (masterFilter, nullptr);
    }

    if (! mv.getChildWithName (IDs::FILTER).isValid())
    {
        auto f = VolumeAndPanFilter::createState();
        // The slider position p stands for 20 * ln (p) + 6 dB, the scale toGain uses below. With p
        // = exp (-0.45) that is -9 + 6, so a new Edit starts at -3 dB.
        f.setProperty (IDs::volume, std::exp (-0.45), nullptr);
        mv.appendChild (f, nullptr);
    }

    edit.masterVolumeFilter = new VolumeAndPanFilter (edit, mv.getChildWithName (IDs::FILTER), true);

    edit.masterFadeIn.referTo (mv, IDs::fadeIn, &edit.undoManager, 0.0);
    edit.masterFadeOut.referTo (mv, IDs::fadeOut, &edit.undoManager, 0.0);
    edit.masterFadeInType.referTo (mv, IDs::fadeInType, &edit.undoManager, 3);
    edit.masterFadeOutType.referTo (mv, IDs::fadeOutType, &edit.undoManager, 3);

    if (mv.hasProperty (IDs::left))
    {
        // exp (-0.3) is the 0 dB position: 20 * -0.3 + 6 = 0, a gain of 1. It stands in for a
        // missing side.
        auto zeroDb = std::exp (-0.3);
        auto toGain = [] (double p) { return p > 0.0 ? std::pow (10.0, (20.0 * std::log (p) + 6.0) * 0.05) : 0.0; };

        auto leftGain = toGain (mv.getProperty (IDs::left, zeroDb));
        auto rightGain = toGain (mv.getProperty (IDs::right, zeroDb));
        auto average = (leftGain + rightGain) / 2.0;

        // Inverts toGain for the mean of the two gains, and pan is the right side's distance from
        // that mean. With left at 0 dB and right at 0 the gains are 1 and 0, the mean 0.5, the
        // volume about 0.55 and the pan -1. A mean of 0 is handled apart, because it would mean a
        // logarithm of zero and a division by zero.
        auto volume = average > 0.0 ? std::exp ((20.0 * std::log10 (average) - 6.0) * 0.05) : 0.0;
        auto pan = average > 0.0 ? (rightGain - average) / average : 0.0;

        for (auto* p : { edit.masterVolumeFilter->getVolumeParameter(), edit.masterVolumeFilter->getPanParameter() })
            p->getCurve().clear();

        edit.masterVolumeFilter->getVolumeParameter()->applyNewValue ((float) volume, false);
        edit.masterVolumeFilter->getPanParameter()->applyNewValue ((float) pan, false);
    }
}

void Edit::Loader::initialiseTrackComps()
{
    edit.trackCompManager->initialise (edit.state.getOrCreateChildWithName (IDs::TRACKCOMPS, nullptr));
    // The children are sorted before the TrackList is built over them, so the list starts out in
    // the final order.
    TrackList::sortEditChildren (edit.state, nullptr);
    edit.trackList = std::make_unique<TrackList> (edit, edit.state);
    edit.updateTrackStatuses();
}

void Edit::Loader::initialiseTracks()
{
    if (collectAudioTracks (edit).isEmpty())
    {
        // An Edit that belongs to a project gets eight audio tracks, one without a project number
        // gets a single track. The loop counts again after each insertion and gives up when one
        // fails; without that break it would not end.
        auto wanted = edit.projectItemID.getProjectNumber() != 0 ? 8 : 1;

        while (collectAudioTracks (edit).size() < wanted)
            if (edit.insertNewAudioTrack (nullptr, makeTrackInsertPoint (nullptr, edit.getTopLevelTracks().getLast())) == nullptr)
                break;

        edit.updateTrackStatuses();
    }

    edit.ensureTempoTrack();

    for (int type = 0; type < 3; ++type)
        edit.ensureMarkerTrack (type);

    // The tempo track and the marker tracks of types 0, 1 and 2 may have been added just now, so
    // the order set in initialiseTrackComps has to be restored.
    TrackList::sortEditChildren (edit.state, nullptr);
    removeZeroLengthClips();

    // Gathered once for all tracks, after the last track has been made, so that each track can
    // look for its current parameter in the complete list.
    auto allParameters = edit.getAllAutomatableParameters (true);

    edit.forEachTrack ([&allParameters] (Track& t)
    {
        t.updateCurrentAutomationParameter (allParameters);
        return true;
    });
}

void Edit::Loader::removeZeroLengthClips()
{
    edit.forEachTrack ([] (Track& t)
    {
        if (auto* ct = dynamic_cast<ClipTrack*> (&t))
            ct->removeZeroLengthClips();

        return true;
    });
}

} // namespace fervaline_engine
