/*
 * Holds the settings of one render in a ValueTree and turns them into the parameters and job that
 * carry the render out. A factory fills an instance for one kind of render: it sets the type and
 * tracks, picks a destination file, then refreshes the hash. Later makeRenderJob reads the view's
 * marks, builds Renderer::Parameters and passes them to findOrCreateJob, which reuses a job for
 * the same file or calls the installed job maker. The type steers nearly every choice, so it has
 * to be set before defaults are loaded or a destination is chosen.
 */
#include "fervaline_RenderOptions.h"

#include <fervaline_engine/audio_files/fervaline_AudioFileFormatManager.h>
#include <fervaline_engine/audio_files/formats/fervaline_LAMEInstaller.h>
#include <fervaline_engine/model/clips/fervaline_EditClip.h>
#include <fervaline_engine/model/clips/fervaline_MidiClip.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/edit/fervaline_EditDeleter.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/tracks/fervaline_ClipTrack.h>
#include <fervaline_engine/model/tracks/fervaline_FolderTrack.h>
#include <fervaline_engine/model/tracks/fervaline_TrackOutput.h>
#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>
#include <fervaline_engine/plugins/fervaline_AudioFilter.h>
#include <fervaline_engine/project/fervaline_Project.h>
#include <fervaline_engine/project/fervaline_ProjectFiles.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_FileHelpers.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_UserFolders.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

namespace fervaline_engine
{

namespace
{
    // A plain assignment to a CachedValue that still sits on its default writes the property into
    // the tree even when the value is the same. Comparing first keeps such needless properties,
    // and their undo steps, out of the state.
    template <typename Type>
    void setIfDifferent (juce::CachedValue<Type>& value, const Type& newValue)
    {
        if (value.get() != newValue)
            value = newValue;
    }

    // This assigns the default as an ordinary value and does not remove the property, so a
    // property that was in the tree stays there, now holding the default.
    template <typename Type>
    void resetIfDifferent (juce::CachedValue<Type>& value)
    {
        setIfDifferent (value, value.getDefault());
    }

    /** The media categories of the rendered item. */
    constexpr int exportedCategory = 3;
    constexpr int renderedCategory = 6;

    // Splits the render types in two. The types listed here render a chosen track list without
    // master plugins and file the result as rendered media; an Edit export or an edit clip render
    // falls outside.
    bool isTrackOrClipType (int type)
    {
        return type == RenderOptions::clipRender || type == RenderOptions::trackRender
                || type == RenderOptions::midiNotesRender;
    }

    // Bit n stands for the track at index n, so an Edit with three tracks gives bits 0, 1 and 2.
    // An Edit without tracks gives an empty set.
    juce::BigInteger allTracks (const Edit& edit)
    {
        juce::BigInteger bits;

        if (auto n = edit.getTotalNumTracks(); n > 0)
            bits.setRange (0, n, true);

        return bits;
    }

    juce::Range<double> getEditRange (const Edit& edit)
    {
        return { 0.0, edit.getLength() };
    }

    /** Over the clips: [first start, max (last end + tail, start)]. */
    juce::Range<double> getClipRange (const juce::Array<Clip*>& clips, double tail)
    {
        // No clips gives the empty range 0 to 0. Otherwise clips at 2 to 5 and 4 to 9 with a tail
        // of 1.5 give 2 to 10.5: the tail is added once, after the latest end, not to each clip.
        if (clips.isEmpty())
            return {};

        auto start = clips.getFirst()->getStart();
        auto end = clips.getFirst()->getEnd();

        for (auto* c : clips)
        {
            start = juce::jmin (start, c->getStart());
            end = juce::jmax (end, c->getEnd());
        }

        return { start, juce::jmax (end + tail, start) };
    }

    /** The application's current project folder for media of the kind: the Edit's project's,
        else the documents folder. */
    juce::File getCurrentProjectFolder (Edit* edit, int category)
    {
        // Without an Edit the active one stands in, and that may be null too, hence the second
        // test. An Edit that belongs to no project also ends up in the documents folder.
        if (edit == nullptr)
            edit = ApplicationServices::get().getActiveEdit();

        if (edit != nullptr)
            if (auto project = edit->findOwningProject())
                return project->getDefaultMediaFolder (category);

        return UserFolders::get (UserFolders::Kind::documents);
    }

    // One maker shared by all instances, created empty on first use. It is returned by reference
    // so that setRenderJobMaker can replace it in place.
    RenderOptions::RenderJobMaker& getJobMaker()
    {
        static RenderOptions::RenderJobMaker maker;
        return maker;
    }
}

//==============================================================================
RenderOptions::RenderOptions()
    : RenderOptions (juce::ValueTree (IDs::RENDER), nullptr)
{
}

// A ValueTree is a handle to shared data, so the options write straight into the tree passed in.
// With a null undo manager the changes are made without undo steps.
RenderOptions::RenderOptions (const juce::ValueTree& tree, juce::UndoManager* um)
    : state (tree), undoManager (um)
{
    bindToState();
}

// Remembers the destination for the next export dialogue or render, where checkLastEditRendered
// reads it back under the same key. An edit clip render is left out, as is an instance that never
// got a destination.
RenderOptions::~RenderOptions()
{
    state.removeListener (this);

    if (getRenderType() != editClipRender && destinationFile != juce::File())
        GlobalFunctions::setLastPath (destinationFile, "exportRender");
}

// Ties each setting to its property in the tree. The value given last is what a setting reads as
// while its property is absent; nothing is written to the tree for it.
void RenderOptions::bindToState()
{
    auto* um = undoManager;

    renderType.referTo (state, IDs::renderType, um, (int) editExport);
    renderTracks.referTo (state, IDs::renderTracks, um);
    renderCreateMidiFile.referTo (state, IDs::renderCreateMidiFile, um, false);
    renderFormat.referTo (state, IDs::renderFormat, um, (int) wavFormat);
    renderStereo.referTo (state, IDs::renderStereo, um, true);
    renderSampleRate.referTo (state, IDs::renderSampleRate, um, defaultSampleRate);
    renderBitDepth.referTo (state, IDs::renderBitDepth, um, defaultBitDepth);
    renderQualityIndex.referTo (state, IDs::renderQualityIndex, um, 4);
    renderRMSLevelDb.referTo (state, IDs::renderRMSLevelDb, um, 0.0);
    renderPeakLevelDb.referTo (state, IDs::renderPeakLevelDb, um, 0.0);
    renderRemoveSilence.referTo (state, IDs::renderRemoveSilence, um, false);
    renderNormalise.referTo (state, IDs::renderNormalise, um, false);
    renderDither.referTo (state, IDs::renderDither, um, false);
    renderAdjustBasedOnRMS.referTo (state, IDs::renderAdjustBasedOnRMS, um, false);
    renderMarkedRegion.referTo (state, IDs::renderMarkedRegion, um, false);
    renderSelectedTracks.referTo (state, IDs::renderSelectedTracks, um, false);
    renderSelectedClips.referTo (state, IDs::renderSelectedClips, um, false);
    renderTracksToSeparateFiles.referTo (state, IDs::renderTracksToSeparateFiles, um, false);
    renderRealTime.referTo (state, IDs::renderRealTime, um, false);
    renderFilter.referTo (state, IDs::renderFilter, um, true);
    renderOptions.referTo (state, IDs::renderOptions, um, (int) none);
    addRenderToLibrary.referTo (state, IDs::addRenderToLibrary, um, false);
    reverseRender.referTo (state, IDs::reverseRender, um, false);
    renderAddMetadata.referTo (state, IDs::renderAddMetadata, um, false);

    // The track list must be read before the hash is made, since the hash mixes in the track IDs.
    // From here on the listener keeps both in step with the renderTracks property.
    state.addListener (this);
    readTrackList();
    recomputeHash();
}

// A tree listener also hears changes in child trees, so the tree is compared with the state
// itself. Only the track list is followed here; code that changes other settings calls
// recomputeHash when it is done.
void RenderOptions::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree == state && property == IDs::renderTracks)
    {
        readTrackList();
        recomputeHash();
    }
}

void RenderOptions::readTrackList()
{
    // Rebuilds the whole list from text parted by "|". A text with an empty part, such as two bars
    // in a row, simply gives fewer IDs than parts.
    tracks.clearQuick();

    // Read from the tree: the cached value may hear of the change after this listener.
    for (auto& token : juce::StringArray::fromTokens (state[IDs::renderTracks].toString(), "|", {}))
    {
        // A token without an ID (an empty text, junk) names no track: it would only make an
        // empty list look like a chosen one.
        ProjectItemID id (token);

        if (id.isValid())
            tracks.add (id);
    }
}

// Writes only the text. The change comes back through valueTreePropertyChanged before this
// returns, so the tracks array is already up to date for the caller's next line. An unchanged text
// fires nothing, and the array then matches it already.
void RenderOptions::setTrackIDs (const juce::Array<ProjectItemID>& ids)
{
    setIfDifferent (renderTracks, toStringArray (ids).joinIntoString ("|"));
}

// Replaces the earlier clips. They are kept in this object alone and are not written to the state,
// unlike the track list.
void RenderOptions::setClips (const juce::Array<Clip*>& newClips)
{
    clips.clear();

    for (auto* c : newClips)
        clips.add (c);
}

juce::Array<Clip*> RenderOptions::getClips() const
{
    juce::Array<Clip*> result;

    // An entry whose pointer has become null is left out, so the result can be shorter than the
    // list given to setClips, or empty. Callers that need a clip must test for that.
    for (auto& c : clips)
        if (auto* live = c.get())
            result.add (live);

    return result;
}

bool RenderOptions::rendersToTracksOrClips() const noexcept
{
    return isTrackOrClipType (renderType.get());
}

// Reads and clears the flag in one go, so each rise is reported once. getAudioFormat raises it
// when it has to change the chosen format by itself.
bool RenderOptions::takeRebuildFlag() noexcept
{
    return std::exchange (rebuildNeeded, false);
}

//==============================================================================
std::unique_ptr<RenderOptions> RenderOptions::createForEditClip (EditClip& clip)
{
    // Bound to the clip's own tree and its Edit's undo manager, so the settings are stored with
    // the clip and can be undone. There is no reset to defaults here, because that would wipe what
    // the clip already holds.
    auto options = std::make_unique<RenderOptions> (clip.state, &clip.edit.getUndoManager());
    setIfDifferent (options->renderType, (int) editClipRender);
    options->recomputeHash();
    return options;
}

// The order matters: the type and the track IDs must be in place before the destination is chosen,
// as the type picks the folder and the first track gives part of the file name.
std::unique_ptr<RenderOptions> RenderOptions::createForTrackRender (const juce::Array<Track*>& tracksToRender,
                                                                    AddRenderOptions addOption)
{
    auto options = std::make_unique<RenderOptions>();
    options->resetToDefaults();

    Edit* edit = nullptr;

    // An empty list gives null here. The Edit then stays null, and the destination is worked out
    // from the active Edit instead.
    if (auto* first = tracksToRender.getFirst())
    {
        edit = &first->edit;
        options->checkLastEditRendered (edit->getProjectItemID().toString());
    }

    setIfDifferent (options->renderType, (int) trackRender);

    juce::Array<ProjectItemID> ids;

    for (auto* t : tracksToRender)
        ids.add (t->itemID);

    options->setTrackIDs (ids);
    setIfDifferent (options->renderOptions, (int) addOption);
    options->chooseDefaultDestination (edit);
    options->recomputeHash();
    return options;
}

// Works from clips, but also needs a track list, because the renderer takes its tracks as bits.
// The list is derived from the tracks the clips lie on.
std::unique_ptr<RenderOptions> RenderOptions::createForClipRender (const juce::Array<Clip*>& clipsToRender,
                                                                   bool forMidiNotes)
{
    auto options = std::make_unique<RenderOptions>();
    options->resetToDefaults();

    Edit* edit = nullptr;

    if (auto* first = clipsToRender.getFirst())
    {
        edit = &first->edit;
        options->checkLastEditRendered (edit->getProjectItemID().toString());
    }

    options->setClips (clipsToRender);

    juce::Array<ProjectItemID> ids;

    for (auto* c : clipsToRender)
    {
        if (auto* track = c->getTrack())
        {
            // Several clips can share a track, so each ID goes in once. If an audio track feeds
            // another track, that one is added too: it then takes part in the render and its
            // plugins count towards the tail.
            ids.addIfNotAlreadyThere (track->itemID);

            if (auto* audioTrack = dynamic_cast<AudioTrack*> (track))
                if (auto* destination = audioTrack->getOutput().getDestinationTrack())
                    ids.addIfNotAlreadyThere (destination->itemID);
        }
    }

    options->setTrackIDs (ids);
    setIfDifferent (options->renderType, (int) (forMidiNotes ? midiNotesRender : clipRender));
    setIfDifferent (options->renderSelectedClips, false);
    // Reads the tracks array, so it has to follow setTrackIDs. The result is kept for the MidiClip
    // form of buildRenderParameters, which uses it as it stands; the Edit form works the tail out
    // anew.
    options->tailAllowance = (edit != nullptr && options->renderFilter.get())
                                ? getLongestTail (*edit, options->tracks, clipsToRender)
                                : 0.0;
    // Silent ends are trimmed for a render of MIDI notes but kept for a clip render, whose length
    // then follows the clips.
    setIfDifferent (options->renderRemoveSilence, forMidiNotes);
    setIfDifferent (options->renderOptions, (int) nextTrack);
    options->chooseDefaultDestination (edit);
    options->recomputeHash();
    return options;
}

// The type is not set here, since the reset has just put it back to its default, editExport. All
// tracks of the Edit are listed.
std::unique_ptr<RenderOptions> RenderOptions::createForEditExport (Edit& edit)
{
    auto options = std::make_unique<RenderOptions>();
    options->resetToDefaults();
    options->checkLastEditRendered (edit.getProjectItemID().toString());

    juce::Array<ProjectItemID> ids;

    for (auto* t : collectAllTracks (edit))
        ids.add (t->itemID);

    options->setTrackIDs (ids);

    // A trial fill into throwaway parameters. fillMetadata skips empty fields, so the switch goes
    // on only if the Edit has at least one field with text.
    Renderer::Parameters probe;
    options->fillMetadata (probe, edit);
    setIfDifferent (options->renderAddMetadata, probe.metadata.size() > 0);

    options->chooseDefaultDestination (&edit);
    options->recomputeHash();
    return options;
}

//==============================================================================
void RenderOptions::recomputeHash()
{
    // Unsigned, so that shifting a negative value is plain bit arithmetic.
    using U = juce::uint64;
    auto b = [] (bool v) { return (U) (v ? 1 : 0); };
    auto i = [] (juce::int64 v) { return (U) v; };

    // Each step shifts the sum so far and mixes in the next value, so the order of the settings is
    // part of the hash. With the default settings the first flag gives 0, then the filter flag
    // gives 1, and the two false flags after it give 2 and 4. Changing the order or a factor
    // changes the hash for the same settings.
    U h = b (renderAddMetadata.get());

    for (auto flag : { renderFilter.get(), renderRealTime.get(), renderTracksToSeparateFiles.get() })
        h = (h << 1) ^ b (flag);

    h = (h << 1) ^ b (renderSelectedClips.get()) ^ b (renderSelectedTracks.get());
    h = (h << 2) ^ b (renderMarkedRegion.get());

    // The level is scaled before it is cut to a whole number, so that fractions of a decibel still
    // count: -6.0 becomes -14718, where a bare cast would treat -6.0 and -6.4 alike.
    for (auto v : { b (renderAdjustBasedOnRMS.get()), b (renderDither.get()), b (renderNormalise.get()),
                    b (renderRemoveSilence.get()), i (renderQualityIndex.get()), i (renderBitDepth.get()),
                    i ((juce::int64) renderSampleRate.get()), b (renderStereo.get()), i (renderFormat.get()),
                    i ((juce::int64) (renderPeakLevelDb.get() * 2453.1)) })
        h = (h << 1) ^ v;

    // Combining the IDs with XOR makes the result independent of track order, so the same tracks
    // listed another way give the same hash.
    U trackHash = 0;

    for (auto& id : tracks)
        trackHash ^= (U) id.getRawID();

    h ^= i ((juce::int64) (renderRMSLevelDb.get() * -4567.2)) ^ b (renderCreateMidiFile.get()) ^ trackHash;
    hash = (juce::int64) h;
}

// Leaves the track list and the destination file as they are; the factories set those themselves
// afterwards. A new setting bound in bindToState needs a line here as well, or it would survive a
// reset.
void RenderOptions::resetToDefaults()
{
    resetIfDifferent (renderType);
    resetIfDifferent (renderCreateMidiFile);
    resetIfDifferent (renderFormat);
    resetIfDifferent (renderStereo);
    resetIfDifferent (renderSampleRate);
    resetIfDifferent (renderBitDepth);
    resetIfDifferent (renderQualityIndex);
    resetIfDifferent (renderRMSLevelDb);
    resetIfDifferent (renderPeakLevelDb);
    resetIfDifferent (renderRemoveSilence);
    resetIfDifferent (renderNormalise);
    resetIfDifferent (renderDither);
    resetIfDifferent (renderAdjustBasedOnRMS);
    resetIfDifferent (renderMarkedRegion);
    resetIfDifferent (renderSelectedTracks);
    resetIfDifferent (renderSelectedClips);
    resetIfDifferent (renderTracksToSeparateFiles);
    resetIfDifferent (renderRealTime);
    resetIfDifferent (renderFilter);
    resetIfDifferent (renderOptions);
    resetIfDifferent (addRenderToLibrary);
    resetIfDifferent (reverseRender);
    resetIfDifferent (renderAddMetadata);
    tailAllowance = 0.0;
}

// With both flags off an export covers the whole Edit, and chooseDefaultDestination names the file
// after the Edit, not after a selected item.
void RenderOptions::clearSelectionFlags()
{
    setIfDifferent (renderSelectedTracks, false);
    setIfDifferent (renderSelectedClips, false);
}

//==============================================================================
juce::AudioFormat* RenderOptions::getAudioFormat()
{
    // More than a lookup: if the chosen format cannot be had, the setting itself is changed to
    // WAV. Code that needs both the format and renderFormat should therefore call this first and
    // read the setting afterwards.
    auto& formats = AudioFileFormatManager::getInstance();

    switch (renderFormat.get())
    {
        case wavFormat:     return formats.getWavFormat();
        case aiffFormat:    return formats.getAiffFormat();
        case flacFormat:    return formats.getFlacFormat();
        case oggFormat:     return formats.getOggFormat();
        // A MIDI file has no audio format, so null is a normal answer here and not a failure.
        // Callers tell the two apart by looking at renderFormat.
        case midiFormat:    return nullptr;

        case mp3Format:
            // The encoder may have to be set up first, and that can fail, so the format is looked
            // up again afterwards. If it is still missing, control drops to the WAV fallback
            // below.
            if (formats.getLameFormat() == nullptr)
                LAMEInstaller::ensureLameEncoder();

            if (auto* lame = formats.getLameFormat())
                return lame;

            break;

        default:
            break;
    }

    // Reached by an unknown format number or an MP3 choice without an encoder. The flag lets the
    // owner learn through takeRebuildFlag that the setting changed under it.
    renderFormat = (int) wavFormat;
    rebuildNeeded = true;
    return formats.getWavFormat();
}

juce::String RenderOptions::getFileExtension()
{
    // MIDI is settled first because getAudioFormat returns null for it. For an audio format the
    // first extension in its list is used.
    if (renderFormat.get() == midiFormat)
        return ".mid";

    if (auto* format = getAudioFormat())
        return format->getFileExtensions()[0];

    return {};
}

// Brings rate, bit depth and quality into what the format offers, and leaves a value that is
// already allowed alone. MIDI has no such limits, so it returns early.
void RenderOptions::fitSettingsToFormat()
{
    auto* format = getAudioFormat();

    if (format == nullptr)
        return;

    auto rates = format->getPossibleSampleRates();
    auto rate = (int) renderSampleRate.get();

    // Tries 44100 first, then the format's first rate, and uses 0 if it lists none. A setting of
    // 96000 with a format that offers 32000, 44100 and 48000 becomes 44100.
    if (! rates.contains (rate))
    {
        rate = 44100;

        if (! rates.contains (rate))
            rate = rates.isEmpty() ? 0 : rates.getFirst();

        setIfDifferent (renderSampleRate, (double) rate);
    }

    auto depths = format->getPossibleBitDepths();
    auto depth = renderBitDepth.get();

    // The same steps with 16 bits as the preferred fallback: a setting of 32 with a format that
    // offers 16 and 24 becomes 16.
    if (! depths.contains (depth))
    {
        depth = 16;

        if (! depths.contains (depth))
            depth = depths.isEmpty() ? 0 : depths.getFirst();

        setIfDifferent (renderBitDepth, depth);
    }

    auto numQualities = format->getQualityOptions().size();
    auto quality = renderQualityIndex.get();

    // An index past the end moves to the middle: 12 with ten options becomes 5. With no options at
    // all the half is 0, which is still not below the count, so the inner test settles on 0.
    if (quality >= numQualities)
    {
        quality = numQualities / 2;

        if (quality >= numQualities)
            quality = 0;

        setIfDifferent (renderQualityIndex, quality);
    }
}

void RenderOptions::applyFormatExtension()
{
    // Asked for before renderFormat is tested, because the call may switch the format to WAV and
    // the extension has to match the final choice.
    auto* format = getAudioFormat();
    auto newFile = destinationFile;

    if (renderFormat.get() == midiFormat)
    {
        // An empty file stays empty; giving it an extension would make a path out of nothing.
        if (newFile != juce::File())
            newFile = newFile.withFileExtension (".mid");
    }
    else if (format != nullptr)
    {
        if (newFile != juce::File())
            newFile = newFile.withFileExtension (format->getFileExtensions()[0]);
    }
    else
    {
        newFile = juce::File();
    }

    setDestinationPath (newFile.getFullPathName());
    recomputeHash();
}

//==============================================================================
void RenderOptions::chooseDefaultDestination (Edit* edit)
{
    // Must come first, since finding the extension can change the format. The rest compares
    // against this extension and builds the new name with it.
    auto extension = getFileExtension();
    const auto type = renderType.get();
    const int kind = isTrackOrClipType (type) ? renderedCategory : exportedCategory;

    // A track or clip render belongs to its own project, whatever another Edit rendered last:
    // a file in that Edit's folder would go when its project is deleted.
    const bool keepsLastFolder = kind == exportedCategory;

    // An export keeps its destination if nothing exists there yet and the extension fits. If a
    // file is already there, a fresh name is made further down in that same folder.
    if (keepsLastFolder && destinationFile != juce::File() && ! destinationFile.existsAsFile()
         && destinationFile.getFileExtension() == extension)
        return;

    juce::String name;

    if (renderSelectedTracks.get() || renderSelectedClips.get())
    {
        if (auto* selection = ApplicationServices::get().getActiveSelectionManager())
        {
            // A selected track is looked at second and replaces the clip's name, so with both
            // selected the track wins.
            if (auto* clip = selection->getFirstItemOfType<Clip>())
                name = clip->getName();

            if (auto* track = selection->getFirstItemOfType<Track>())
                name = track->getName();
        }
    }

    // No usable name from the selection, so one is built from the Edit. A track render of "Drums"
    // in the Edit "Song" gives "Song Drums Render 1", and an export gives "Song Export 1", before
    // translation.
    if (name.trim().isEmpty())
    {
        auto* e = edit != nullptr ? edit : ApplicationServices::get().getActiveEdit();

        if (e != nullptr)
        {
            name = e->getName();

            if (type == trackRender && ! tracks.isEmpty())
                if (auto* track = e->findTrackForID (tracks.getFirst()))
                    name << " " << track->getName();

            name << " " << (kind == exportedCategory ? TRANS ("Export") : TRANS ("Render")) << " 1";
        }
    }

    auto folder = keepsLastFolder && destinationFile.existsAsFile() ? destinationFile.getParentDirectory()
                                                                    : getCurrentProjectFolder (edit, kind);

    // The "1" in the name is fixed text; makeUniqueFilename is what keeps an existing file from
    // being overwritten. Illegal characters are dealt with before the extension is added.
    destinationFile = makeUniqueFilename (folder.getChildFile (makeLegalFileName (name) + extension));
}

void RenderOptions::checkLastEditRendered (const juce::String& editIDText)
{
    // The stored ID has to be compared before it is overwritten below, or each Edit would look
    // like the one rendered last.
    if (GlobalFunctions::getSettingValue (SettingKeys::lastEditRender).toString() != editIDText)
        destinationFile = GlobalFunctions::getLastPath ("exportRender");

    GlobalFunctions::setSettingValue (SettingKeys::lastEditRender, editIDText);
}

//==============================================================================
juce::BigInteger RenderOptions::getTrackIndexes (const Edit& edit) const
{
    // Turns IDs into positions in the list from collectAllTracks. An ID that is not in this Edit
    // sets no bit, so the result can be empty even when the track list is not.
    juce::BigInteger result;
    auto allEditTracks = collectAllTracks (edit);

    for (int i = tracks.size(); --i >= 0;)
    {
        auto id = tracks.getReference (i);

        for (int index = 0; index < allEditTracks.size(); ++index)
        {
            if (allEditTracks.getUnchecked (index)->itemID == id)
            {
                result.setBit (index);
                break;
            }
        }
    }

    return result;
}

// A track counts if it or any track above it is selected. With a selected folder at index 0 and
// its two children at 1 and 2, bits 0, 1 and 2 are set.
juce::BigInteger RenderOptions::getSelectedTrackIndexes (const Edit& edit, const SelectionManager& selection)
{
    juce::BigInteger result;
    auto allEditTracks = collectAllTracks (edit);

    for (int index = 0; index < allEditTracks.size(); ++index)
    {
        for (auto* t = allEditTracks.getUnchecked (index); t != nullptr; t = t->getParentTrack())
        {
            if (selection.isSelected (t))
            {
                result.setBit (index);
                break;
            }
        }
    }

    return result;
}

// Gives the longest single tail, not the sum: tails of 0.5, 2.0 and 1.2 give 2.0. IDs that name no
// track in the Edit are passed over, and no plugins gives 0.
double RenderOptions::getLongestTail (const Edit& edit, const juce::Array<ProjectItemID>& trackIDs,
                                      const juce::Array<Clip*>& clipsToCheck)
{
    juce::Array<AudioFilter*> plugins;

    for (auto& id : trackIDs)
        if (auto* track = edit.findTrackForID (id))
            track->getAllPlugins (plugins);

    for (auto* c : clipsToCheck)
        c->getAllPlugins (plugins);

    double longest = 0.0;
    // A plugin can be gathered more than once, from tracks and from clips. The list makes sure
    // each is asked for its tail a single time.
    juce::Array<AudioFilter*> counted;

    for (auto* p : plugins)
        if (counted.addIfNotAlreadyThere (p))
            longest = juce::jmax (longest, p->getTailLength());

    return longest;
}

//==============================================================================
void RenderOptions::fillCommonParameters (Renderer::Parameters& p, Edit* edit)
{
    // Sets what the kinds of render share. The build methods call it first and then overwrite
    // fields, so a change here can be hidden by a later line there.
    p.edit = edit;
    p.outputFile = destinationFile;
    // Comes before writeMidiFile is set, as this call can change renderFormat. For MIDI the format
    // is null and writeMidiFile is true.
    p.outputFormat = getAudioFormat();
    p.bitDepth = renderBitDepth.get();

    // Asks for the device manager without creating one, so building parameters does not start up
    // audio devices. Without one a block size of 16 is used.
    if (auto* devices = DeviceManager::getInstanceWithoutCreating())
        p.blockSize = devices->getBlockSize();
    else
        p.blockSize = 16;

    p.sampleRate = renderSampleRate.get();
    p.writeMidiFile = renderFormat.get() == midiFormat;
    p.trimSilentEnds = renderRemoveSilence.get();
    p.normaliseResult = renderNormalise.get();
    p.normaliseByRms = renderAdjustBasedOnRMS.get();
    // One level field serves both ways of normalising, and the flag set just above decides which
    // of the two stored levels goes in.
    p.normaliseLevelDb = (float) (p.normaliseByRms ? renderRMSLevelDb.get() : renderPeakLevelDb.get());
    p.monoIfSourceIsMono = true;
    p.forceMono = ! renderStereo.get();
    p.renderInRealTime = renderRealTime.get();
    p.ditherOutput = renderDither.get();
    p.fileForEachTrack = renderTracksToSeparateFiles.get() && renderType.get() != midiNotesRender;
    p.antiDenormalNoise = shouldAddAntiDenormalNoise();
    p.qualityIndex = renderQualityIndex.get();
    p.itemCategory = renderedCategory;
}

void RenderOptions::fillMetadata (Renderer::Parameters& p, const Edit& edit) const
{
    // Has to be a named local: the table below holds pointers to its strings, and they must live
    // until the loop ends.
    const auto m = edit.getID3VorbisMetadata();

    const std::pair<const juce::String*, const char*> fields[] =
    {
        { &m.album,       "id3album" },
        { &m.artist,      "id3artist" },
        { &m.comment,     "id3comment" },
        { &m.date,        "id3date" },
        { &m.genre,       "id3genre" },
        { &m.title,       "id3title" },
        { &m.trackNumber, "id3trackNumber" }
    };

    for (auto& [value, key] : fields)
        if (value->isNotEmpty())
            p.metadata.set (key, *value);
}

// Expects start not to lie after end; makeRenderJob sorts the marks before calling. The selection
// may be null, and is read only for types that do not render a fixed track or clip list.
Renderer::Parameters RenderOptions::buildRenderParameters (Edit& edit, SelectionManager* selection,
                                                           double start, double end)
{
    Renderer::Parameters p;
    fillCommonParameters (p, &edit);

    const auto type = renderType.get();
    const bool isMidi = p.writeMidiFile;

    // The pass-through switch decides for MIDI files and for the types named here. Other renders,
    // such as an audio export, run the plugins whatever the switch says.
    p.processPlugins = (isMidi || type == editClipRender || type == clipRender || type == trackRender)
                           ? renderFilter.get() : true;

    // The order of the tests counts: a track or clip render skips the master plugins even if it
    // writes a MIDI file.
    if (isTrackOrClipType (type))
        p.processMasterPlugins = false;
    else if (type == editClipRender || isMidi)
        p.processMasterPlugins = renderFilter.get();
    else
        p.processMasterPlugins = true;

    // A marked range of 0.05 or less is ignored in favour of the whole Edit, so marks at 10.00 and
    // 10.04 render everything.
    p.timeRange = (renderMarkedRegion.get() && end - start > 0.05) ? juce::Range<double> (start, end)
                                                                    : getEditRange (edit);

    if (isTrackOrClipType (type))
    {
        p.tracksToRender = getTrackIndexes (edit);

        if (type == clipRender || type == midiNotesRender)
        {
            p.clipsToRender = getClips();
            // The range is the overlap of the Edit or marked range with the clips and their tail.
            // A clip at 10 to 14 with a tail of 2 in an Edit of length 60 gives 10 to 16; with
            // marks at 12 and 15 it gives 12 to 15.
            p.tailAllowance = renderFilter.get() ? getLongestTail (edit, tracks, p.clipsToRender) : 0.0;
            p.timeRange = p.timeRange.getIntersectionWith (getClipRange (p.clipsToRender, p.tailAllowance));
        }
    }
    else if (renderSelectedClips.get())
    {
        auto selectedClips = selection != nullptr ? selection->getSelectedObjectsOf<Clip>() : juce::Array<Clip*>();

        // All audio tracks are turned on and the clip list does the narrowing. If nothing is
        // selected, both stay empty and the export falls back to all tracks over the full range.
        if (! selectedClips.isEmpty())
        {
            auto allEditTracks = collectAllTracks (edit);

            for (int i = 0; i < allEditTracks.size(); ++i)
                if (dynamic_cast<AudioTrack*> (allEditTracks.getUnchecked (i)) != nullptr)
                    p.tracksToRender.setBit (i);

            p.clipsToRender.addArray (selectedClips);
            p.timeRange = p.timeRange.getIntersectionWith (getClipRange (selectedClips, 0.0));
        }
    }
    else if (renderSelectedTracks.get() && selection != nullptr)
    {
        p.tracksToRender = getSelectedTrackIndexes (edit, *selection);
    }

    // An empty set stands for the whole Edit from here on. It arises in a plain export, with no
    // track selected, or when none of the listed IDs is in this Edit.
    if (p.tracksToRender.isZero())
        p.tracksToRender = allTracks (edit);

    if (renderAddMetadata.get())
        fillMetadata (p, edit);

    return p;
}

Renderer::Parameters RenderOptions::buildRenderParameters (EditViewState& view, double start, double end)
{
    return buildRenderParameters (view.edit, SelectionManager::findManagerForEdit (&view), start, end);
}

// Covers just the clip's own time, with plugins on and master plugins off regardless of the
// switches. The tail is the one stored by createForClipRender, so that has to have run for it to
// be other than 0.
Renderer::Parameters RenderOptions::buildRenderParameters (MidiClip& clip)
{
    Renderer::Parameters p;
    fillCommonParameters (p, &clip.edit);
    p.processPlugins = true;
    p.processMasterPlugins = false;
    p.fileForEachTrack = false;
    p.itemCategory = renderedCategory;
    p.tailAllowance = tailAllowance;
    p.timeRange = clip.getEditTimeRange();
    p.tracksToRender = getTrackIndexes (clip.edit);
    p.clipsToRender = getClips();
    return p;
}

Renderer::Parameters RenderOptions::buildRenderParameters (EditClip&, Edit& sourceEdit)
{
    return buildEditClipRenderParameters (sourceEdit);
}

// Renders another Edit as the source of a clip. Both plugin stages follow the one switch, and an
// empty track list means all tracks of the source.
Renderer::Parameters RenderOptions::buildEditClipRenderParameters (Edit& sourceEdit)
{
    Renderer::Parameters p;
    fillCommonParameters (p, &sourceEdit);
    p.processPlugins = renderFilter.get();
    p.processMasterPlugins = renderFilter.get();
    p.fileForEachTrack = renderTracksToSeparateFiles.get();
    p.itemCategory = renderedCategory;
    p.timeRange = getEditRange (sourceEdit);
    p.tracksToRender = tracks.isEmpty() ? allTracks (sourceEdit) : getTrackIndexes (sourceEdit);

    if (renderMarkedRegion.get())
    {
        auto& marks = sourceEdit.getViewState();
        // The marks may be set in either order, so they are sorted: in at 20 and out at 5 gives 5
        // to 20.
        auto markIn = juce::jmin (marks.markIn.get(), marks.markOut.get());
        auto markOut = juce::jmax (marks.markIn.get(), marks.markOut.get());

        // The same least length as a marked range of the Edit itself: a shorter one renders nothing.
        if (markOut - markIn > 0.05)
            p.timeRange = { markIn, markOut };
    }

    if (renderAddMetadata.get())
        fillMetadata (p, sourceEdit);

    return p;
}

//==============================================================================
RenderManager::JobPtr RenderOptions::makeRenderJob (EditViewState& view, const juce::File& previewFile)
{
    // Builds the parameters by type, then adjusts them for the job. The steps after the build
    // overwrite fields that the build methods set, so they must stay after it.
    const auto type = renderType.get();
    Renderer::Parameters p;

    if (type == midiNotesRender)
    {
        // The first live clip must be a MIDI clip. If the list is empty or holds another kind
        // first, there is nothing to render and the job is null.
        auto* midiClip = dynamic_cast<MidiClip*> (getClips().getFirst());

        if (midiClip == nullptr)
            return {};

        p = buildRenderParameters (*midiClip);
    }
    else
    {
        auto markIn = juce::jmin (view.markIn.get(), view.markOut.get());
        auto markOut = juce::jmax (view.markIn.get(), view.markOut.get());
        p = buildRenderParameters (view, markIn, markOut);
    }

    p.itemCategory = isTrackOrClipType (type) ? renderedCategory : exportedCategory;

    if (type == clipRender)
        p.clipsToRender = getClips();

    // A track render has no clip tail of its own, so a fixed 10.0 is allowed after the end for the
    // sound to die away. A marked region gets none and stops at its mark.
    if (type == trackRender)
        p.tailAllowance = renderMarkedRegion.get() ? 0.0 : 10.0;

    // Placed last so that the preview file and its category replace the ones chosen above. The
    // stored destination is left untouched.
    if (previewFile != juce::File())
    {
        p.outputFile = previewFile;
        p.itemCategory = 0;
    }

    // A MIDI render has no audio format, so its flag is tested too; the format alone would turn it
    // away. The Edit belongs to the open view, so false is passed and it is not deleted.
    if (p.outputFormat != nullptr || p.writeMidiFile)
        return findOrCreateJob (p, false);

    return {};
}

// Looks for a job by output file before making one, so asking again for the same file while its
// job is known returns that job. The result is null if there is none and no maker has been
// installed.
RenderManager::JobPtr RenderOptions::findOrCreateJob (const Renderer::Parameters& p, bool deleteEditIfJobExists)
{
    if (auto* manager = RenderManager::getInstance())
    {
        if (auto existing = manager->findJobForFile (AudioFile (p.outputFile)))
        {
            // The existing job does not use the Edit in these parameters, so a caller that gave it
            // up for the render has it deleted here. If no job exists, the flag goes on to the
            // maker with the Edit.
            if (deleteEditIfJobExists && p.edit != nullptr)
                if (auto* deleter = Edit::EditDeleter::getInstance())
                    deleter->deleteEdit (p.edit);

            return existing;
        }
    }

    if (auto& maker = getJobMaker())
        return maker (p, deleteEditIfJobExists);

    return {};
}

// Has to be called before the first render: until then findOrCreateJob can only return jobs that
// already exist. A later call replaces the maker for all instances.
void RenderOptions::setRenderJobMaker (RenderJobMaker maker)
{
    getJobMaker() = std::move (maker);
}

//==============================================================================
double RenderOptions::getPlaybackSampleRate()
{
    // Does not create the device manager. A rate of 0 or less is not usable, so that case gets the
    // default, as does having no manager.
    if (auto* dm = DeviceManager::getInstanceWithoutCreating())
        if (auto rate = dm->getSampleRate(); rate > 0.0)
            return rate;

    return defaultSampleRate;
}

// Fills the settings from the user's stored choices for the current type, so renderType must be
// set beforehand. Settings with no key for the type keep their present value.
void RenderOptions::loadTypeDefaults()
{
    auto loadBool = [] (juce::CachedValue<bool>& v, const UserSetting& key)      { setIfDifferent (v, (bool) GlobalFunctions::getUserSetting (key)); };
    auto loadInt = [] (juce::CachedValue<int>& v, const UserSetting& key)        { setIfDifferent (v, (int) GlobalFunctions::getUserSetting (key)); };
    auto loadDouble = [] (juce::CachedValue<double>& v, const UserSetting& key)  { setIfDifferent (v, (double) GlobalFunctions::getUserSetting (key)); };

    // An export's rate and size when the user never chose them: the rate the Edit plays at (the
    // device's) rather than a fixed 44.1 kHz, and the options' own 32 bits.
    auto loadRateOrPlayRate = [this] (const UserSetting& key)
    {
        // An empty var is passed as the fallback, so a void result means the user never stored a
        // rate. That is what separates "not chosen" from a stored number.
        auto stored = GlobalFunctions::getUserSetting (key, {});
        setIfDifferent (renderSampleRate, stored.isVoid() ? getPlaybackSampleRate() : (double) stored);
    };

    auto loadBitsOrDefault = [this] (const UserSetting& key)
    {
        auto stored = GlobalFunctions::getUserSetting (key, {});
        setIfDifferent (renderBitDepth, stored.isVoid() ? defaultBitDepth : (int) stored);
    };

    const auto type = renderType.get();

    if (type == editClipRender)
    {
        loadDouble (renderSampleRate, SettingKeys::editClipRenderSampRate);
        loadInt (renderBitDepth, SettingKeys::editClipRenderBits);
        loadBool (renderDither, SettingKeys::editClipRenderDither);
        loadBool (renderRealTime, SettingKeys::editClipRealtime);
        loadBool (renderStereo, SettingKeys::editClipRenderStereo);
        loadBool (renderNormalise, SettingKeys::editClipRenderNormalise);
        loadBool (renderAdjustBasedOnRMS, SettingKeys::editClipRenderRMS);
        loadDouble (renderRMSLevelDb, SettingKeys::editClipRenderRMSLevelDb);
        loadDouble (renderPeakLevelDb, SettingKeys::editClipRenderPeakLevelDb);
        loadBool (renderFilter, SettingKeys::editClipPassThroughFilters);
        // An edit clip render returns before a destination is picked, so its destination file is
        // left as it was.
        return;
    }

    if (isTrackOrClipType (type))
    {
        loadInt (renderFormat, SettingKeys::renderFormat);
        setIfDifferent (renderFormat, (int) wavFormat);     // track renders are always WAV
        loadDouble (renderSampleRate, SettingKeys::trackRenderSampRate);
        loadInt (renderBitDepth, SettingKeys::trackRenderBits);
        loadBool (renderFilter, SettingKeys::bypassFilters);

        // The marked region is stored for track renders alone; clip and MIDI note renders leave
        // the setting untouched.
        if (type == trackRender)
            loadBool (renderMarkedRegion, SettingKeys::markedRegion);
    }
    else if (type == editExport)
    {
        loadInt (renderFormat, SettingKeys::exportFormat);
        loadBool (renderSelectedClips, SettingKeys::renderOnlySelectedClips);
        loadBool (renderMarkedRegion, SettingKeys::renderOnlyMarked);
        loadBool (renderNormalise, SettingKeys::renderNormalise);
        loadBool (renderAdjustBasedOnRMS, SettingKeys::renderRMS);
        loadDouble (renderRMSLevelDb, SettingKeys::renderRMSLevelDb);
        loadDouble (renderPeakLevelDb, SettingKeys::renderPeakLevelDb);
        loadBool (renderRemoveSilence, SettingKeys::renderTrimSilence);
        loadRateOrPlayRate (SettingKeys::renderSampRate);
        loadBool (renderStereo, SettingKeys::renderStereo);
        loadBitsOrDefault (SettingKeys::renderBits);
        loadBool (renderDither, SettingKeys::renderDither);
        loadInt (renderQualityIndex, SettingKeys::quality);
        loadBool (renderAddMetadata, SettingKeys::addId3Info);
        loadBool (renderRealTime, SettingKeys::realtime);
        loadBool (renderFilter, SettingKeys::passThroughFilters);
    }

    // Comes after the format is loaded, since the extension and the check on the old destination
    // depend on it. With no Edit at hand the active one supplies the name and folder.
    chooseDefaultDestination (nullptr);
}

// The counterpart of loadTypeDefaults: each type writes to its own keys, so choices for an export
// do not alter those for a track render. A setting added to one method needs the same key in the
// other.
void RenderOptions::saveTypeDefaults()
{
    auto set = [] (const UserSetting& key, const juce::var& value)    { GlobalFunctions::setUserSetting (key, value); };

    const auto type = renderType.get();

    if (type == editClipRender)
    {
        set (SettingKeys::editClipRenderSampRate, renderSampleRate.get());
        set (SettingKeys::editClipRenderBits, renderBitDepth.get());
        set (SettingKeys::editClipRenderDither, renderDither.get());
        set (SettingKeys::editClipRealtime, renderRealTime.get());
        set (SettingKeys::editClipRenderStereo, renderStereo.get());
        set (SettingKeys::editClipRenderNormalise, renderNormalise.get());
        set (SettingKeys::editClipRenderRMS, renderAdjustBasedOnRMS.get());
        set (SettingKeys::editClipRenderRMSLevelDb, renderRMSLevelDb.get());
        set (SettingKeys::editClipRenderPeakLevelDb, renderPeakLevelDb.get());
        set (SettingKeys::editClipPassThroughFilters, renderFilter.get());
    }
    else if (isTrackOrClipType (type))
    {
        set (SettingKeys::renderFormat, renderFormat.get());
        set (SettingKeys::trackRenderSampRate, renderSampleRate.get());
        set (SettingKeys::trackRenderBits, renderBitDepth.get());
        set (SettingKeys::bypassFilters, renderFilter.get());     // the name is old: it holds the pass-through switch

        if (type == trackRender)
            set (SettingKeys::markedRegion, renderMarkedRegion.get());
    }
    else if (type == editExport)
    {
        set (SettingKeys::exportFormat, renderFormat.get());
        set (SettingKeys::renderOnlySelectedClips, renderSelectedClips.get());
        set (SettingKeys::renderOnlyMarked, renderMarkedRegion.get());
        set (SettingKeys::renderNormalise, renderNormalise.get());
        set (SettingKeys::renderRMS, renderAdjustBasedOnRMS.get());
        set (SettingKeys::renderRMSLevelDb, renderRMSLevelDb.get());
        set (SettingKeys::renderPeakLevelDb, renderPeakLevelDb.get());
        set (SettingKeys::renderTrimSilence, renderRemoveSilence.get());
        set (SettingKeys::renderSampRate, renderSampleRate.get());
        set (SettingKeys::renderStereo, renderStereo.get());
        set (SettingKeys::renderBits, renderBitDepth.get());
        set (SettingKeys::renderDither, renderDither.get());
        set (SettingKeys::quality, renderQualityIndex.get());
        set (SettingKeys::addId3Info, renderAddMetadata.get());
        set (SettingKeys::realtime, renderRealTime.get());
        set (SettingKeys::passThroughFilters, renderFilter.get());
    }
}

} // namespace fervaline_engine
