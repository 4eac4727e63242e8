#pragma once

#include "fervaline_EditElement.h"
#include "fervaline_EditElementRegister.h"
#include "fervaline_EditFileReader.h"
#include "../tempo/fervaline_TempoSequence.h"
#include "../tempo/fervaline_PitchSequence.h"
#include "../tracks/fervaline_TrackInsertPoint.h"
#include "../../utilities/fervaline_Identifiers.h"
#include <juce_events/juce_events.h>
#include <atomic>
#include <map>

namespace fervaline_engine
{

class EditViewState;
class InputDevice;
class SharedLevelMeasurer;
class Track;
class Selectable;
class TrackList;
class AudioTrackNumbers;
class TrackItem;
class AudioTrack;
class ClipTrack;
class Exportable;
class FolderTrack;
class AutomationTrack;
class TempoTrack;
class MarkerTrack;
class Clip;
class AudioFilter;
class AudioFilterCache;
class AudioFilterList;
class VolumeAndPanFilter;
class RackFilterTypeList;
class ARADocumentHolder;
class TransportControl;
class AutomationRecordManager;
class ParameterControlMappings;
class ParameterChangeHandler;
class MarkerManager;
class TrackCompManager;
class SelectionManager;
class LFO;
class AutomatableEditElement;
class AutomatableParameter;
class Project;
class ProjectItem;
class UndoTransactionTimer;
class XmlEdit;
class InputDevice;
class MidiInputDevice;
class OutputDevice;
class MidiOutputDevice;
class InputDeviceInstance;
class EditPlaybackContext;
enum class TimeDisplayFormat;

//==============================================================================
/** The song tags that an export writes into rendered files, as the Edit keeps them in its
    ID3VORBISMETADATA node ("date" is the year; the genre is stored by its English name). */
struct ID3VorbisMetadata
{
    juce::String artist, title, album, date, genre, comment, trackNumber;
};

namespace IDs
{
    /** The user's names of the aux buses: NAME children with "bus" and "name". */
    inline const juce::Identifier AUXBUSNAMES { "AUXBUSNAMES" };
}

//==============================================================================
/**
    One arrangement document: a view onto one EDIT tree holding the tracks with their clips and
    plug-ins, the master volume and plug-ins, rack types, markers, view, click and transport
    settings. The tree is the document; every model object of the Edit views a node of it.

    Whoever opens an Edit owns it and hands it to the EditDeleter when done. The constructor
    (with the file load) may run on a pool thread while the owner watches the LoadProgress
    record; the work that belongs to the message thread is done there once loading has finished.
    Everything else: message thread.
*/
class Edit  : public Selectable,
              private juce::Timer
{
public:
    /** Bits given to the constructor, fixed for the Edit's life. */
    enum OpenFlags
    {
        noPlayback          = 1,
        noProxies           = 2,
        noExternalPlugins   = 4
    };

    /** Owned by the caller; the Edit writes it only while its constructor runs. */
    struct LoadProgress
    {
        std::atomic<float> progress { 0.0f };
        std::atomic<bool> completed { false };
        juce::ThreadPoolJob* job = nullptr;
    };

    /** Loads the Edit from the file of its project item (none yet: starts a new Edit). */
    Edit (int openFlags, LoadProgress*, int numUndoLevelsToStore, ProjectItemID);

    /** Loads the Edit from a file known without its project (tools, previews, tests); a missing,
        empty or unreadable file starts a new Edit. */
    Edit (int openFlags, LoadProgress*, int numUndoLevelsToStore, ProjectItemID, const juce::File& editFile);

    /** Loads the Edit from its file as read beforehand by readFile: a load job reads and parses
        the file on a pool thread and builds the Edit from that on the message thread. */
    Edit (int openFlags, LoadProgress*, int numUndoLevelsToStore, ProjectItemID, const juce::File& editFile,
          EditFileReader::Result fileAlreadyRead);

    /** What loading needs of an Edit's file: the leftovers of a save that was killed removed,
        the file read and parsed once, an older layout converted. Any thread. */
    static EditFileReader::Result readFile (const juce::File&);

    ~Edit();

    class EditDeleter;

    /** Calls an owner's editFinishedLoading() on the message thread once the Edit has loaded. */
    template <typename OwnerType>
    class LoadFinishedCallback;

    /** Follows the whole tree: what each change means for the Edit (see its file). */
    class TreeWatcher;

    /** Writes the Edit to its file and keeps the files beside it (see its file). */
    class Saver;

    /** Inserts, moves and deletes tracks (see its file). */
    class TrackEditor;

    /** Reads the file and sets the document up from it (see its file). */
    class Loader;

    /** Finds clips, plug-ins, LFOs and parameters across the tracks (see its file). */
    class ItemFinder;

    /** Turns clipboard entries into clips, tracks, automation and settings (see its file). */
    class Paster;

    /** Count-in, click, time format, MIDI sync, inputs, low latency and video (see its file). */
    class PlaySettings;

    //==============================================================================
    /** Preview Edits: small throw-away Edits (one audio track, no project, one undo level,
        never saved) to audition a sound, a clip or a file. The caller plays it through its own
        transport and hands it to the Edit deleter. Message thread (see EditPreviews.cpp). */
    static std::unique_ptr<Edit> createSingleTrackEdit();

    /** A copy of the clip with its Edit's tempo, key and time format, in its Edit's temporary folder. */
    static std::unique_ptr<Edit> createEditForPreviewingClip (Clip&);

    /** The file as a clip; a wave clip may follow the tempo and key of followEdit. */
    static std::unique_ptr<Edit> createEditForPreviewingFile (const juce::File&, Edit* followEdit, bool followTempo,
                                                              bool followPitch, bool* tempoWasMatched);

    /** Adds audio tracks at the end (stopping a recording first) until there are n. */
    void ensureNumberOfAudioTracks (int n);

    /** Set by the clip and file previews: the output goes through the previews' level measurer. */
    bool isPreviewEdit = false;

    /** Makes the Edit use another Edit's temporary folder (a preview finds its clip's renders there). */
    void setTempDirectory (const juce::File&);

    //==============================================================================
    juce::String getName() const;
    juce::String getDescription() override;

    /** The file the Edit saves to: the one it was opened from, or its item's file once a rename
        of the item has moved it. */
    juce::File getFile() const;

    /** The Edit's project item, and the project named by the high half of its id; null when
        there is none (or the project is not loaded). */
    juce::ReferenceCountedObjectPtr<ProjectItem> findProjectItem() const;
    juce::ReferenceCountedObjectPtr<Project> findOwningProject() const;

    ProjectItemID getProjectItemID() const noexcept     { return projectItemID; }
    ProjectItemID createNewProjectItemID() const;
    int getOpenFlags() const noexcept                   { return openFlags; }
    int getInstanceSerial() const noexcept              { return instanceSerial; }

    /** True from construction until loading has finished; other objects skip work meanwhile. */
    bool isLoading() const noexcept                     { return isLoadInProgress; }

    /** Set while a render dialog holds the Edit, so that nothing plays it meanwhile (freeze
        updates wait too). Message thread. */
    bool isRendering = false;

    /** True once the constructor has returned, so the loading thread no longer touches the Edit. */
    bool hasConstructorFinished() const noexcept        { return constructorFinished; }

    /** True once the message-thread part of loading has run (at once when loaded there). */
    bool hasMessageThreadLoadFinished() const noexcept  { return messageThreadLoadFinished; }

    juce::UndoManager& getUndoManager() noexcept        { return undoManager; }

    /** Every editing operation calls this after it changed the model: the changes made until
        50 ms pass without another call (and no mouse button is down) form one undo step. */
    void startUndoTransactionTimer();

    /** Undo and redo one step; a recording is stopped first, and every selection manager that
        shows this Edit brings its selection back on screen. */
    void undo()                                         { undoOrRedo (true); }
    void redo()                                         { undoOrRedo (false); }
    void undoOrRedo (bool undo);

    /** True after any change the user could lose, made since the last load or save, with or
        without the undo manager: every change of the tree outside VIEWSTATE counts. */
    bool hasChangedSinceSaved() const noexcept          { return changed; }
    void markAsChanged() noexcept                       { changed = true; }
    void resetChangedStatus() noexcept                  { changed = false; }

    /** The EDIT properties that saving stamps ("appVersion", "modifiedBy", "mediaId",
        "lastSignificantChange"): writing them never makes the Edit count as changed. */
    static bool isSaveStampProperty (const juce::Identifier&) noexcept;

    //==============================================================================
    /** Asks for the playback graph to be rebuilt shortly; a burst of requests gives one rebuild. */
    void requestGraphRebuild();
    bool isGraphRebuildPending() const noexcept         { return graphRebuildPending; }

    /** Carries out a requested rebuild now rather than on the timer (a preview that is about to
        play cannot wait for it). */
    void performPendingGraphRebuild();

    /** Makes the next getLength() work the length out again. */
    void invalidateCachedLength() noexcept              { cachedLength = -1.0; }

    /** Makes the freeze files anew soon after (not while loading). */
    void triggerFrozenTrackUpdate();
    bool isFrozenTrackUpdatePending() const;

    /** Renders one freeze file per wave output device that has frozen, unmuted tracks (stopping
        every transport and freeing this Edit's playback context first); nothing while
        playbackRebuildInProgress is set. */
    void updateFrozenTracks();

    /** Throws the freeze files away, and unfreezes every group-frozen track, when some file's
        device is gone, there are no files, or no track is frozen. */
    void readFrozenTracksFiles();

    /** "freeze_<edit id>_": the start of the Edit's freeze file names. */
    juce::String getFreezeFilePrefix() const;

    /** The Edit's freeze files in its temporary folder (not created when missing), sorted. */
    juce::Array<juce::File> getFrozenTracksFiles() const;

    /** Set while freeze files are made or playback is suspended; freeze updates wait. */
    bool playbackRebuildInProgress = false;

    /** Keeps playback away while it lives: frees the transport's playback context and makes it
        again afterwards (not for an Edit opened without playback). Message thread. */
    struct ScopedPlaybackSuspension
    {
        explicit ScopedPlaybackSuspension (Edit&);
        ~ScopedPlaybackSuspension();

        Edit& edit;

        /** A suspension made inside another leaves the flag and the context to the outer one. */
        const bool wasSuspended;

        JUCE_DECLARE_NON_COPYABLE (ScopedPlaybackSuspension)
    };

    /** Works out every track's audibility again and tells the surfaces. */
    void updateMuteSoloStatuses();

    //==============================================================================
    /** A plug-in changed: 500 ms after the last such call its mirrors update from it. */
    void pluginChanged (AudioFilter&);

    /** A plug-in parameter changed: 500 ms after the last such call "lastPluginChange" is
        stamped (not while loading). */
    void restartPluginChangeTimer();

    /** Lets every plug-in of the Edit update itself from the changed one. */
    void sendMirrorUpdateToAllPlugins (AudioFilter& changedPlugin);

    /** Finishes the loading of every plug-in (master volume included) before the Edit plays
        or renders. */
    void prepareFiltersToPlay();
    bool areFiltersPreparedToPlay() const noexcept      { return filtersPreparedToPlay; }

    /** The transport started or stopped: every parameter's next automation pass writes anew. */
    void sendStartStopMessageToFilters();

    /** True when a plug-in (master volume aside) could not be loaded. */
    bool areAnyPluginsMissing() const;

    /** The tags of ID3VORBISMETADATA; a missing year is this year, a missing track number 1. */
    ID3VorbisMetadata getID3VorbisMetadata() const;

    /** Writes all seven tags (no undo); nothing when the Edit has no tag node. */
    void setID3VorbisMetadata (const ID3VorbisMetadata&);

    /** The name of an aux bus, empty when it has none. */
    juce::String getAuxBusName (int bus) const;

    /** Cut to 20 characters; empty removes the name. No undo. */
    void setAuxBusName (int bus, const juce::String&);

    //==============================================================================
    TempoSequence& getTempoSequence() noexcept          { return tempoSequence; }
    const TempoSequence& getTempoSequence() const noexcept  { return tempoSequence; }
    PitchSequence& getPitchSequence() noexcept          { return pitchSequence; }
    EditViewState& getViewState() const noexcept        { return *viewState; }
    TransportControl& getTransport() const noexcept     { return *transportControl; }
    AudioFilterCache& getPluginCache() const noexcept   { return *pluginCache; }
    AudioFilterList& getMasterPluginList() const noexcept   { return *masterPluginList; }
    VolumeAndPanFilter* getMasterVolumeFilter() const noexcept;
    RackFilterTypeList& getRackList() const noexcept    { return *rackTypes; }
    MarkerManager& getMarkerManager() const noexcept    { return *markerManager; }
    AutomationRecordManager& getAutomationRecordManager() const noexcept  { return *automationRecordManager; }
    ParameterControlMappings& getParameterControlMappings() const noexcept { return *parameterControlMappings; }
    ParameterChangeHandler& getParameterChangeHandler() const noexcept     { return *parameterChangeHandler; }
    TrackCompManager& getTrackCompManager() const noexcept { return *trackCompManager; }
    ARADocumentHolder* getARADocument() const noexcept  { return araDocument.get(); }
    TrackList* getTrackList() const noexcept            { return trackList.get(); }

    /** The audio tracks' numbers, kept between changes of the track lists. */
    AudioTrackNumbers& getAudioTrackNumbers() const noexcept     { return *audioTrackNumbers; }

    //==============================================================================
    /** Every track in visit order (depth first); stops when the function returns false. */
    void forEachTrack (const std::function<bool (Track&)>&) const;

    /** Adds the tracks in visit order: all of them when recursive, else the top level only. */
    void collectTracks (juce::Array<Track*>&, bool recursive) const;
    juce::Array<Track*> getTopLevelTracks() const;
    int getTotalNumTracks() const;

    /** The tracks of one class (or its subclasses), in visit order; needs the class's header. */
    template <typename TrackType>
    juce::Array<TrackType*> getTracksOfType() const
    {
        juce::Array<TrackType*> result;

        forEachTrack ([&result] (Track& t)
        {
            if (auto* typed = dynamic_cast<TrackType*> (&t))
                result.add (typed);

            return true;
        });

        return result;
    }

    Track* findTrackForID (ProjectItemID) const;
    Track* findTrackForState (const juce::ValueTree&) const;
    Track* findTrackFor (const AudioFilter*) const;
    TempoTrack* getTempoTrack() const;

    /** The first track in visit order whose kind is the marker kind 0, 1 or 2. */
    MarkerTrack* findMarkerTrack (int markerKind) const;

    /** The Edit's clips whose "linkId" is this id (the groups are gathered again only after
        clips or link ids changed). */
    juce::ReferenceCountedArray<Clip> getClipsInLinkGroup (ProjectItemID) const;

    bool areAnyTracksSolo() const;

    /** Track objects for nodes; null for nodes of no track type. */
    juce::ReferenceCountedObjectPtr<Track> createTrack (const juce::ValueTree&);
    juce::ReferenceCountedObjectPtr<Track> createTrackWithUniqueID (const juce::ValueTree&);

    void ensureTempoTrack();
    void ensureMarkerTrack (int trackType);

    /** Renames, works out audibility and refreshes the surfaces. */
    void updateTrackStatuses();
    void triggerTrackStatusUpdate();

    //==============================================================================
    //==============================================================================
    /** Every plug-in: the tracks' (visit order), the master list's, the racks', and, when asked,
        the master volume last. */
    void findAllFilters (juce::ReferenceCountedArray<AudioFilter>&, bool includeMasterVolume) const;
    juce::ReferenceCountedArray<AudioFilter> getAllFilters (bool includeMasterVolume) const;

    /** Asks the on-screen block of every plug-in of the Edit to take its colours again (the
        outline of the plug-ins a selected LFO controls was switched). */
    void updateFilterComponentColours();

    /** Moves the consecutive selected plug-ins of one chain into a new rack and puts a rack
        plug-in for it in their place (one undo step); nothing when they cannot be wrapped. */
    void wrapSelectedFiltersInRack (SelectionManager&);
    bool canWrapSelectedFiltersInRack (SelectionManager&) const;

    /** The first plug-in in that order (master volume included) whose node is the one given. */
    juce::ReferenceCountedObjectPtr<AudioFilter> findPluginForState (const juce::ValueTree&) const;

    /** Every LFO of every track's LFO list, tracks in visit order. */
    juce::ReferenceCountedArray<LFO> getAllLFOs() const;

    /** The first track (visit order) whose LFO list holds the LFO, or null. */
    Track* findTrackForLFO (const LFO*) const;

    /** For each track its plug-ins then its LFOs; then the master list's plug-ins, the racks'
        plug-ins and the master volume. */
    juce::Array<AutomatableEditElement*> getAllAutomatableEditElements() const;

    /** The master volume and pan, the master list's and the racks' plug-ins' parameters, and,
        when asked, every track's (visit order). */
    juce::Array<AutomatableParameter*> getAllAutomatableParameters (bool includeTrackParameters) const;
    void collectAllAutomatableParameters (juce::Array<AutomatableParameter*>&, bool includeTrackParameters) const;

    void setMasterVolume (float faderPosition);
    void setMasterPan (float pan);

    //==============================================================================
    /** The register of elements by id (not owning). */
    EditElement* findElementForID (ProjectItemID) const;
    void registerElement (EditElement&);
    void unregisterElement (EditElement&);

    /** The latest clip end over all clip tracks, 0 without clips. Cached until the tree watcher
        (a clip, track or tempo change) marks it stale. */
    double getLength() const;

    /** True when a clip of this Edit refers to the item; the project asks before it deletes
        or moves one. */
    bool referencesProjectItem (ProjectItemID) const;

    /** Appends the Exportable part of every clip of every clip track (export and archiving). */
    void collectExportables (juce::Array<Exportable*>&) const;

    /** Stores getLength() as the length of the Edit's project item, when it has one. */
    void updateProjectItemLength();

    /** The file of a project item (empty while no project knows it) and its marks. */
    juce::File findSourceFileForItem (ProjectItemID) const;
    juce::Array<double> getMarksForItem (ProjectItemID) const;

    /** Told of an object to show (code 0 with a track whose guide note plays, a plug-in or a
        clip) or of a code of the application's own. */
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void editCallback (int change, Selectable* object) = 0;
    };

    /** A listener told when MIDI played into a track may be going unheard because no playback
        node took it; the edit view warns at that track. Code 0 with a track reaches it as that
        track with no device. */
    struct WastedMidiMessagesListener  : public Listener
    {
        /** The input device the MIDI came from (null when the program made it: guide notes, a
            muted clip's notes-off) and the track it was meant for (null for the device
            manager's lost-MIDI report). */
        virtual void warnOfWastedMidiMessages (InputDevice*, Track*) = 0;

        void editCallback (int change, Selectable* object) override;
    };

    void addListener (Listener* l)          { editListeners.add (l); }
    void removeListener (Listener* l)       { editListeners.remove (l); }

    /** Calls every listener with the code and the object, the last registered first. */
    void callListeners (int change, Selectable* object);

    /** MIDI from the device that nothing took (for the track, or null), for the wasted-MIDI
        listeners, the last registered first. */
    void callListeners (InputDevice&, Track*);

    //==============================================================================
    // Playing settings: Edit::PlaySettings
    PlaySettings& getPlaySettings() const noexcept      { return *playSettings; }

    int getNumCountInBeats() const;
    void setClickTrackVolume (float level);
    void setClickTrackOutput (const juce::String& deviceName);
    juce::String getClickTrackOutputName() const;
    bool isClickTrackDevice (const OutputDevice&) const;

    TimeDisplayFormat getTimecodeFormat() const;
    void setTimecodeFormat (TimeDisplayFormat);
    void cycleTimecodeFormat();

    /** After a change of the time format: every selection manager of this Edit announces its
        selection again (so panels show the new format), unless it holds a hosted VST, whose
        panel would be rebuilt and its editor reopened. */
    void refreshSelectionsForTimeFormat();

    void setMidiTimecodeEnabled (bool);
    void setMidiTimecodeSourceDevice (const InputDevice*);
    void setMidiMachineControlSourceDevice (const InputDevice*);
    void setMidiMachineControlDestDevice (const OutputDevice*);
    void setMidiTimecodeIgnoringHours (bool);
    void setMidiTimecodeOffset (double seconds);
    MidiInputDevice* getMidiTimecodeSourceDevice() const;
    MidiInputDevice* getMidiMachineControlSourceDevice() const;
    MidiOutputDevice* getMidiMachineControlDestDevice() const;
    void updateMidiSyncDevices();

    EditPlaybackContext* getCurrentPlaybackContext() const;
    juce::Array<InputDeviceInstance*> getAllInputDevices() const;
    InputDeviceInstance* getCurrentInstanceForInputDevice (const InputDevice*) const;
    void writeInputDevicesToState();
    void updateInputDevicesFromEdit();

    void setLowLatencyMonitoring (bool enabled, const juce::Array<ProjectItemID>& pluginsToDisable);
    void applyLowLatencyDisabledFilters (const juce::Array<ProjectItemID>&);

    juce::File getVideoFile() const;
    void setVideoFile (const juce::File&, const juce::String& description);

    //==============================================================================
    /** The most tracks an Edit holds, counted over the whole tree. */
    static constexpr int maximumNumTracks = 400;

    /** Adds a prepared track node at the insert point (with undo) and returns its track, selected
        in the manager when one is given. Null, changing nothing, for a node that is no track node
        or already has a parent, and when the Edit would hold more than maximumNumTracks. */
    Track* insertTrack (SelectionManager*, TrackInsertPoint, juce::ValueTree trackNode);

    /** An empty track node of the type, inserted as insertTrack does. */
    Track* insertNewTrack (const juce::Identifier& nodeType, SelectionManager*, TrackInsertPoint);

    /** A new audio track with the default plug-ins ("volume" and "level"). */
    AudioTrack* insertNewAudioTrack (SelectionManager*, TrackInsertPoint);

    /** A submix folder gets "volume" and "level", any other folder one "vca" plug-in. */
    FolderTrack* insertNewFolderTrack (TrackInsertPoint, SelectionManager*, bool submix);
    AutomationTrack* insertNewAutomationTrack (TrackInsertPoint, SelectionManager*);

    /** The first audio track at or after the flat index; a new one after the last top-level
        track when there is none. */
    AudioTrack* getOrInsertAudioTrackAt (int flatIndex);

    /** Moves the track (with undo) so that it follows the insert point's preceding track among
        the parent's tracks, or comes first among them. Refused for a track of another Edit and
        for a move into the track itself or one of its sub-tracks. */
    void moveTrack (juce::ReferenceCountedObjectPtr<Track>, TrackInsertPoint);

    /** Takes the track out of every selection and removes its node (with undo). Nothing for null
        or for a track that is not this Edit's. */
    void deleteTrack (Track*);

    //==============================================================================
    /** How a paste goes; every flag is off unless named, e.g. paste (view, { .noDialogs = true }). */
    struct PasteOptions
    {
        bool preferSelectedItems = false;
        bool noDialogs = false;
        bool ignoreSelectedTracks = false;
        int separateTracksChoice = 0;
        bool movePlayheadToEnd = false;
        bool linkToOriginals = false;
    };

    /** Pastes every clipboard entry at the view's insert point, one undo step (Edit::Paster). */
    void paste (EditViewState&, PasteOptions);

    /** The same with the settings in order. */
    void paste (EditViewState&, bool preferSelectedItems, bool noDialogs, bool ignoreSelectedTracks,
                int separateTracksChoice, bool movePlayheadToEnd, bool linkToOriginals);

    /** Places the clips of a "CLIPSET" from the time on (and down from) the track; the end of
        the last clip placed, or the time when none was. With noDialogs false the user may be
        asked how to place several files, BWAV times and MIDI tempo (file drops). */
    double pasteClipSet (EditViewState&, const juce::XmlElement& clipSet, juce::ReferenceCountedObjectPtr<Track>,
                         bool selectPasted, bool noDialogs, int separateTracksChoice, bool movePlayheadToEnd,
                         bool linkToOriginals, double time);

    /** Inserts the tracks of a "TRACKSET" after the track (or first inside it, intoFolder), with
        new ids; LFO links and track routing among the pasted tracks follow the copies. */
    void pasteTrackSet (const juce::XmlElement& trackSet, juce::ReferenceCountedObjectPtr<Track>, bool intoFolder,
                        SelectionManager*);

    /** While automation follows clips: replaces the curves' points under an "AUTOMATIONSET". */
    void pasteAutomationSet (const juce::XmlElement& automationSet, Track* firstTrack, double time);

    /** Cuts the time between the view's marks out of every track (or the selected ones and their
        sub-tracks); with closeGap what follows moves earlier, clips and plug-in automation alike.
        The selection comes back without what the cut deleted. */
    void deleteRegionOfSelectedTracks (EditViewState&, bool selectedTracksOnly, bool closeGap);

    bool containsTrack (const Track*) const;

    /** The first track in visit order for which the predicate holds. */
    Track* findTrack (const std::function<bool (Track&)>&) const;
    AudioTrack* getFirstAudioTrack() const;
    juce::Array<ClipTrack*> getClipTracks() const;

    /** The clip viewing that very node, among every track's items. */
    Clip* findClipForState (const juce::ValueTree&) const;
    TrackItem* findTrackItemForID (ProjectItemID) const;
    bool containsTrackItem (const TrackItem*) const;

    /** Each track's items in index order, tracks in visit order; stops when the function returns false. */
    void visitAllTrackItems (const std::function<bool (TrackItem&)>&) const;

    bool areAnyTracksSoloIsolate() const;
    bool areAnyTracksMuted() const;

    void updateDefaultTrackNames();

    /** The earliest start among the first clips of the clip tracks, 0 without clips. */
    double getFirstClipStart() const;

    /** The nearest clip start, mark or end more than 0.1 ms before (after) the time, over every
        clip track; 0 (the Edit's length) when there is none. */
    double getPreviousClipEdge (double time) const;
    double getNextClipEdge (double time) const;

    /** Text stamped into a new Edit's "appVersion"; the application sets it at start-up. */
    static juce::String applicationVersion;

    //==============================================================================
    /** Saves the Edit to its file when it differs from it in more than the view, the input
        devices, marker colours and number rounding (or always, with saveEvenIfUnchanged).
        The file is replaced in one step, never deleted first. With askBeforeClosing the user
        may save, discard or cancel. False when there is no file, the user cancelled, or the
        write failed and the user did not choose to carry on. */
    bool save (bool showMessageOnError, bool writeInputDevices, bool saveEvenIfUnchanged, bool askBeforeClosing);

    /** How a save goes; every flag is off unless named, e.g. save ({ .showMessageOnError = true }). */
    struct SaveOptions
    {
        bool showMessageOnError = false;
        bool writeInputDevices = false;
        bool saveEvenIfUnchanged = false;
        bool askBeforeClosing = false;
    };

    /** The same with the options named. */
    bool save (SaveOptions);

    /** Asks for a file and saves the Edit there as a new project item. */
    bool saveAs();

    /** Saves the Edit to another file as a new item of its project (a plain save when it is the
        Edit's own file). */
    bool saveAsFile (const juce::File&);

    /** Writes the temporary version beside the Edit's file (autosave); without force only when
        the Edit changed since it was saved. */
    bool saveTempVersion (bool force);

    /** Writes the whole Edit to the file in one step; false for a read-only file or a folder. */
    bool writeToFile (const juce::File&);

    /** Flushes live plug-in and document state into the tree, stamps it and returns it as XML. */
    std::unique_ptr<juce::XmlElement> createXmlForSaving();

    juce::File getTempVersionFile() const;
    static juce::File getTempVersionOfFile (const juce::File&);

    /** The Edit's own folder in the engine's temporary folder (created when asked). */
    juce::File getTempDirectory (bool createIfNeeded) const;

    /** The id in a name of a file in an Edit's temporary folder ("<prefix>_<project>_<item>...");
        0 when it has none. */
    static ProjectItemID itemIDFromFileName (const juce::String&);

    /** Start-up: removes the derived files of temporary folders whose Edit no project knows. */
    static void purgeOrphanEditTempFolders();

    /** Deletes the derived files of this Edit's temporary folder that nothing uses any more. */
    void purgeOrphanFreezeAndProxyFiles();

    /** Whether a newly written version of an Edit differs from the old file in anything that
        counts (see EditFileComparison). */
    static bool hasSignificantChanges (const juce::File& newFile, const juce::File& oldFile);

    /** Tells clips (and later plug-ins) that the files they refer to may have moved. */
    void sendSourceFileUpdate();

    /** Copies the items of other projects that the Edit's clips refer to into the Edit's
        project, and with reassign points the clips at the copies. The number of such items. */
    int importExternalMedia (bool reassign);

    /** The time of the last successful write of the Edit's file. */
    juce::Time getLastSaveTime() const noexcept;

    /** How many Edit writes are going on in this process. */
    static int getNumEditWritesInProgress() noexcept;

    //==============================================================================
    /** The level measurer this Edit shares with the previews started from it (null by default):
        their graphs feed it, the Edit's preview meter reads it. Message thread. */
    juce::ReferenceCountedObjectPtr<SharedLevelMeasurer> getSharedLevelMeasurer() const;

    /** Replaces the shared measurer when it differs, releasing the old one. */
    void setSharedLevelMeasurer (juce::ReferenceCountedObjectPtr<SharedLevelMeasurer>);

    /** The Edit's AUTOMAPXML node, kept and saved as it came; the Automap surface writes its
        state through this reference. */
    juce::ValueTree& getAutomapState() noexcept                     { return automapState; }

private:
    juce::ReferenceCountedObjectPtr<SharedLevelMeasurer> sharedLevelMeasurer;

public:
    //==============================================================================
    juce::ValueTree state { IDs::EDIT };
    juce::ValueTree inputDeviceState, auxBusNames, controllerMappingsState, automapState;

    juce::CachedValue<juce::String> lastSignificantChange, timecodeFormat, midiTimecodeSourceDevice,
                                    midiMachineControlSourceDevice, midiMachineControlDestDevice, clickOutputDevice;
    juce::CachedValue<int> fps, masterFadeInType, masterFadeOutType;
    juce::CachedValue<bool> automationLocked, recordPunchInOut, endToEnd, midiTimecodeEnabled,
                            midiTimecodeIgnoringHours, videoMuted, clickActive, clickEmphasiseBars,
                            clickOnlyRecording;
    juce::CachedValue<double> midiTimecodeOffset, videoOffset, masterFadeIn, masterFadeOut;
    juce::CachedValue<float> clickLevel;
    juce::CachedValue<ProjectItemID> videoFileId;

private:
    //==============================================================================
    const int instanceSerial;
    ProjectItemID projectItemID;   // save-as moves the Edit to a new item
    const int openFlags;
    juce::File editFile;

    struct TempoHost;
    std::unique_ptr<TempoHost> tempoHost;
    EditTempoHost& getTempoHost() const noexcept;

    /** Stops the proxy jobs still writing for the Edit's audio clips and deletes those proxies. */
    void endProxyJobs();

    std::unique_ptr<EditViewState> viewState;
    std::unique_ptr<AudioFilterCache> pluginCache;
    std::unique_ptr<TransportControl> transportControl;
    std::unique_ptr<AutomationRecordManager> automationRecordManager;
    std::unique_ptr<MarkerManager> markerManager;
    std::unique_ptr<AudioFilterList> masterPluginList;
    std::unique_ptr<ParameterChangeHandler> parameterChangeHandler;
    std::unique_ptr<ParameterControlMappings> parameterControlMappings;
    std::unique_ptr<RackFilterTypeList> rackTypes;
    std::unique_ptr<TrackCompManager> trackCompManager;
    std::unique_ptr<ARADocumentHolder> araDocument;
    juce::ReferenceCountedObjectPtr<VolumeAndPanFilter> masterVolumeFilter;
    // Before the track list: the lists forget the numbers while they go.
    std::unique_ptr<AudioTrackNumbers> audioTrackNumbers;
    std::unique_ptr<TrackList> trackList;

    mutable double cachedLength = -1.0;
    // Written by the loading thread (the message thread or a pool thread), read by any thread.
    std::atomic<bool> isLoadInProgress { true }, constructorFinished { false };
    bool changed = false, graphRebuildPending = false, filtersPreparedToPlay = false;
    std::atomic<bool> messageThreadLoadFinished { false };     // written by the message thread
    LoadProgress* loadProgress = nullptr;
    juce::UndoManager undoManager;
    std::unique_ptr<UndoTransactionTimer> undoTransactionTimer;
    std::unique_ptr<Saver> saver;
    std::unique_ptr<TrackEditor> trackEditor;
    std::unique_ptr<ItemFinder> itemFinder;
    std::unique_ptr<PlaySettings> playSettings;
    EditElementRegister elementRegister;
    juce::ListenerList<Listener> editListeners;

    class EditChangeResetterTimer;
    class PluginChangeTimer;
    class MirroredPluginUpdateTimer;
    class FrozenTrackCallback;
    std::unique_ptr<TreeWatcher> treeWatcher;
    std::unique_ptr<EditChangeResetterTimer> changeResetterTimer;
    std::unique_ptr<PluginChangeTimer> pluginChangeTimer;
    std::unique_ptr<MirroredPluginUpdateTimer> mirroredPluginUpdateTimer;
    std::unique_ptr<FrozenTrackCallback> frozenTrackCallback;
    std::unique_ptr<LoadFinishedCallback<Edit>> loadFinishedCallback;

    // Last, so that they go first: their lists still reach the tree and the undo manager.
    TempoSequence tempoSequence;
    PitchSequence pitchSequence;

    std::unique_ptr<EditFileReader::Result> fileAlreadyRead;   // taken by construct

    void construct (int numUndoLevelsToStore);
    void loadFromFile (const juce::File&);
    void updateCurvePointsOfAllElements();
    void refreshTrackAudibility();

    /** True when the track is in the Edit's track list or in the sub-track list of such a track. */
    bool isHeldByTrackLists (const Track&) const;
    void handleLoadFinishedOnMessageThread();
    void editFinishedLoading()                          { handleLoadFinishedOnMessageThread(); }
    void timerCallback() override;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Edit)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Edit)
};

/** Every track of the Edit in visit order (folders before their contents). */
juce::Array<Track*> collectAllTracks (const Edit&);

/** The Edit's audio tracks in visit order. */
juce::Array<AudioTrack*> collectAudioTracks (const Edit&);

/** True when the track's output feeds, directly or along a chain of tracks, one of the audio
    tracks of the list; with a bit set only the tracks whose index is set count. */
bool isTrackFeedingAnyOf (const juce::Array<Track*>& tracks, const Track& track, const juce::BigInteger* onlyIndices = nullptr);

/** Makes the destination a copy of the source (properties and children) through the undo
    manager; an invalid destination becomes a deep copy. Returns the destination. */
juce::ValueTree copyValueTree (juce::ValueTree& destination, const juce::ValueTree& source, juce::UndoManager*);

} // namespace fervaline_engine
