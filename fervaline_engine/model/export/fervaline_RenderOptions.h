#pragma once

#include "fervaline_RendererParameters.h"
#include "fervaline_RenderManager.h"

#include <fervaline_engine/model/clips/fervaline_Clip.h>
#include <fervaline_engine/project/fervaline_ProjectItem.h>
#include <fervaline_engine/project/fervaline_ProjectItemID.h>
#include <fervaline_engine/selection/fervaline_Selectable.h>

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>

namespace fervaline_engine
{

class Edit;
class EditClip;
class EditViewState;
class MidiClip;
class SelectionManager;
class Track;

//==============================================================================
/**
    Every choice one render or export makes: what is rendered, into which file and format, with
    which processing, and what happens to the result in the Edit afterwards.

    The persistent part lives in a RENDER tree (or, for an Edit clip, on that clip's own tree)
    through the cached values below, so that the same object is the model of the render
    dialogue, is stored with Edit clips, and fills the Renderer::Parameters that renders and
    render jobs take. Setters write a property only when its value differs.

    Owned by whoever made it (the render dialogue, a render job, an Edit clip); while it lives it
    listens to its tree. Message thread only: render jobs read the options only through the
    parameters copied when the job is made.
*/
class RenderOptions  : private juce::ValueTree::Listener
{
public:
    /** What is rendered (stored as its number in "renderType"). */
    enum RenderType
    {
        editClipRender   = 0,   // an Edit clip's source Edit
        clipRender       = 1,   // selected clips (also used for comping)
        trackRender      = 2,   // whole tracks
        midiNotesRender  = 3,   // selected MIDI notes of a MIDI clip
        editExport       = 4    // a whole Edit (the default)
    };

    /** The file format (stored as its number in "renderFormat"). */
    enum TargetFileFormat
    {
        wavFormat  = 0,
        aiffFormat = 1,
        flacFormat = 2,
        oggFormat  = 3,
        mp3Format  = 4,         // through the MP3 encoder format, when one is registered
        midiFormat = 5          // a MIDI file; no audio format
    };

    /** What applyRenderToEdit does with the result (stored as its number in "renderOptions"). */
    enum AddRenderOptions
    {
        addTrack     = 0,       // "Add Rendered Tracks"
        replaceTrack = 1,       // "Replace Rendered Tracks"
        nextTrack    = 2,       // "Insert Into Next Track"
        thisTrack    = 3,       // "Insert Into This Track"
        replaceClips = 4,       // "Replace Clips"
        none         = 5        // "None"
    };

    /** A fresh RENDER tree, no undo manager. */
    RenderOptions();

    /** Binds to the tree, writing through the undo manager (may be null). */
    RenderOptions (const juce::ValueTree&, juce::UndoManager*);

    /** For every type but the Edit clip's, remembers the destination as the last path for
        "exportRender". */
    ~RenderOptions() override;

    //==============================================================================
    /** Options on the Edit clip's own tree (the Edit's undo manager), type 0. Owned by the clip. */
    static std::unique_ptr<RenderOptions> createForEditClip (EditClip&);

    /** Whole tracks (type 2) with the given use of the result; tracks of one Edit. */
    static std::unique_ptr<RenderOptions> createForTrackRender (const juce::Array<Track*>&, AddRenderOptions);

    /** The clips (type 1), or their selected notes (type 3), on their tracks and the tracks they
        feed; the result goes into the next track. */
    static std::unique_ptr<RenderOptions> createForClipRender (const juce::Array<Clip*>&, bool forMidiNotes);

    /** An export of every track of the Edit (type 4). */
    static std::unique_ptr<RenderOptions> createForEditExport (Edit&);

    //==============================================================================
    /** The parameters for an Edit, the selection (may be null) and the range (used when the
        marked region is asked for). */
    Renderer::Parameters buildRenderParameters (Edit&, SelectionManager*, double start, double end);

    /** The same for the Edit of the view, with the selection manager attached to that view. */
    Renderer::Parameters buildRenderParameters (EditViewState&, double start, double end);

    /** The parameters that render the selected notes of a MIDI clip (type 3). */
    Renderer::Parameters buildRenderParameters (MidiClip&);

    /** The parameters that render the source Edit of an Edit clip. */
    Renderer::Parameters buildRenderParameters (EditClip&, Edit& sourceEdit);

    /** The same without the clip, as a job that loaded the source Edit has it: the selected
        tracks of the source Edit (all of them while the options list none). */
    Renderer::Parameters buildEditClipRenderParameters (Edit& sourceEdit);

    /** The background job for the view's Edit and marked range; null for a type-3 render whose
        first clip is not a MIDI clip, and when there is neither an audio format nor MIDI. With
        a preview file the job writes that file instead of the destination, and makes no
        project item of it (a live preview that the user has not asked to keep). */
    RenderManager::JobPtr makeRenderJob (EditViewState&, const juce::File& previewFile = {});

    //==============================================================================
    /** The render manager's running job for the parameters' file, or a new background render
        job of the parameters with one reference taken. With deleteEditIfJobExists the Edit is
        handed over: a found job gives it to the Edit deleter, a new job owns it. Null when no
        maker is installed. */
    static RenderManager::JobPtr findOrCreateJob (const Renderer::Parameters&, bool deleteEditIfJobExists);

    /** Makes the background render job of parameters, which deletes the parameters' Edit when
        done when told it owns it (EditRenderJob::registerRenderJobMaker installs it at start-up). */
    using RenderJobMaker = std::function<RenderManager::JobPtr (const Renderer::Parameters&, bool ownsEdit)>;
    static void setRenderJobMaker (RenderJobMaker);

    //==============================================================================
    /** The format for "renderFormat": AIFF, FLAC, Ogg Vorbis, the MP3 encoder, none for MIDI and
        WAV otherwise. MP3 without a registered encoder first looks for one (which may tell the
        user how to install it). A number out of range, or MP3 still without an encoder, becomes
        WAV and raises the rebuild flag. */
    juce::AudioFormat* getAudioFormat();

    /** ".mid" for MIDI, else the format's first extension (or empty). */
    juce::String getFileExtension();

    /** Bits of the Edit's tracks (visit order) whose IDs are in the track list. */
    juce::BigInteger getTrackIndexes (const Edit&) const;

    void recomputeHash();
    juce::int64 getHash() const noexcept                { return hash; }

    /** Writes every property but "renderTracks" back to its default; the tail allowance is 0. */
    void resetToDefaults();

    /** A new default destination when the current one is empty, an existing file, or of another
        extension: "<name> Export 1" / "<name> Render 1" (numbered on until free) in the folder
        of the current destination or the project's folder for the kind. The Edit may be null
        (the application's current Edit is then taken). */
    void chooseDefaultDestination (Edit*);

    /** When the last Edit rendered was another one, the destination becomes the last path used
        for "exportRender"; then this Edit is remembered as the last one. */
    void checkLastEditRendered (const juce::String& editIDText);

    /** Fits the sample rate, bit depth and quality to what the format offers. */
    void fitSettingsToFormat();

    /** Gives the destination the format's extension and sets it again (setDestinationPath). */
    void applyFormatExtension();

    /** Reads (writes) the defaults of the render type from (to) the user settings. An
        export's rate and size that the user never stored start at the rate the Edits play at
        and at defaultBitDepth. */
    void loadTypeDefaults();
    void saveTypeDefaults();

    /** The rate of the open audio device, else defaultSampleRate. */
    static double getPlaybackSampleRate();

    static constexpr double defaultSampleRate = 44100.0;
    static constexpr int defaultBitDepth = 32;

    /** Writes "renderSelectedTracks" and "renderSelectedClips" false. */
    void clearSelectionFlags();

    //==============================================================================
    /** The format names offered for the render type; the position is the format's number. */
    juce::StringArray getFormatDisplayNames() const;

    /** The name of one format; empty for MP3 without an encoder and for unknown numbers. */
    static juce::String getFormatDisplayName (TargetFileFormat);

    /** setFormat with the format the name stands for (WAV for an unknown name). */
    TargetFileFormat setFormatByDisplayName (const juce::String&);

    /** Writes the format, then fits the extension and the other settings to it. MP3 without a
        registered encoder looks for one first; when there is still none, WAV is written with the
        rebuild flag. The resulting format. */
    TargetFileFormat setFormat (TargetFileFormat);

    /** The quality choices of FLAC, Ogg Vorbis or the MP3 encoder; empty for the others. */
    juce::StringArray getQualityChoices();

    /** The rate when the format offers it, else 44100 when offered, else the middle one offered
        (0 with none); nothing for MIDI. */
    void setSampleRate (int rate);

    /** The uses of the result offered for the render type; the position is the option's number. */
    juce::StringArray getAddOptionDisplayNames() const;

    /** The track list as stored in "renderTracks". */
    juce::String getTrackListText() const               { return renderTracks.get(); }

    /** Sets the destination from a path; a text starting with "$browse" offers a menu (browse,
        project default, recent destinations) instead. An existing file chosen is moved to the
        trash when the user agrees, else another name is chosen. */
    void setDestinationPath (const juce::String&);

    //==============================================================================
    /** Puts the rendered item into the Edit as the "renderOptions" value says; the new clip, or
        null when nothing was inserted. */
    Clip::Ptr applyRenderToEdit (EditViewState&, ProjectItem::Ptr, double start, double end);

    //==============================================================================
    RenderType getRenderType() const                    { return (RenderType) renderType.get(); }

    const juce::Array<ProjectItemID>& getTrackIDs() const noexcept  { return tracks; }

    /** Writes "renderTracks" (which parses it back into the list). */
    void setTrackIDs (const juce::Array<ProjectItemID>&);

    const juce::File& getDestinationFile() const noexcept   { return destinationFile; }
    void setDestinationFile (const juce::File& f)       { destinationFile = f; }

    /** The clips to render (types 1 and 3) that still exist. */
    juce::Array<Clip*> getClips() const;
    void setClips (const juce::Array<Clip*>&);

    double getTailAllowance() const noexcept            { return tailAllowance; }

    /** The rebuild flag: the dialogue's rows no longer fit the options. True after
        construction, whenever an MP3 choice fell back to WAV, and after raiseRebuildFlag
        (a change of the format, the levels, the separate files or the tags); reading clears it. */
    bool takeRebuildFlag() noexcept;
    void raiseRebuildFlag() noexcept                    { rebuildNeeded = true; }

    /** The longest tail (seconds) among the distinct plug-ins of the listed tracks and the clips. */
    static double getLongestTail (const Edit&, const juce::Array<ProjectItemID>& trackIDs,
                                  const juce::Array<Clip*>& clips);

    /** Bits of the tracks that the manager holds, or that lie in a folder it holds. */
    static juce::BigInteger getSelectedTrackIndexes (const Edit&, const SelectionManager&);

    /** The engine settings holding the recent destinations (one path a line) and the ID of
        the last Edit rendered. */
    static constexpr int maxRecentFiles = 10;

    //==============================================================================
    juce::ValueTree state;
    juce::UndoManager* const undoManager;

    juce::CachedValue<int> renderType, renderFormat, renderBitDepth, renderQualityIndex, renderOptions;
    juce::CachedValue<juce::String> renderTracks;
    juce::CachedValue<double> renderSampleRate, renderRMSLevelDb, renderPeakLevelDb;
    juce::CachedValue<bool> renderCreateMidiFile, renderStereo, renderRemoveSilence, renderNormalise,
                            renderDither, renderAdjustBasedOnRMS, renderMarkedRegion, renderSelectedTracks,
                            renderSelectedClips, renderTracksToSeparateFiles, renderRealTime, renderFilter,
                            addRenderToLibrary, reverseRender, renderAddMetadata;

private:
    //==============================================================================
    juce::Array<ProjectItemID> tracks;
    juce::File destinationFile;
    juce::Array<SafeSelectable<Clip>> clips;    // the options never keep an Edit's clips alive
    double tailAllowance = 0.0;
    juce::int64 hash = 0;
    bool rebuildNeeded = true;

    /** Types 1 to 3: the result is rendered material of tracks or clips, not an export. */
    bool rendersToTracksOrClips() const noexcept;

    void bindToState();
    void readTrackList();
    void fillCommonParameters (Renderer::Parameters&, Edit*);
    void fillMetadata (Renderer::Parameters&, const Edit&) const;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RenderOptions)
};

//==============================================================================
/** Whether the tracks may be rendered over the range: not muted or left out by a solo, with
    enough material, or (without clips) the user agreeing to render silence. Tells the user why
    not. Message thread. */
bool checkTracksRenderable (const juce::Array<Track*>&, double start, double end);

/** The Edit of the first of the objects that is an Edit element, or null. */
Edit* getEditOfFirstElement (const SelectableList&);

} // namespace fervaline_engine
