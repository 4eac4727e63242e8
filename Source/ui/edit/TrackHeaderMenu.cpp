// The track header's right-click menu, its insert items and the preset drops on a header: the
// TrackComponent members that work on the Edit through menus.

#include "TrackComponent.h"
#include "TrackImage.h"
#include "sidebar/ImageLibrary.h"
#include "sidebar/PresetDrags.h"
#include "../macros/FervalineCommandManager.h"
#include "../../projects/PresetLibrary.h"
#include "../../projects/TrackPresets.h"

#include <fervaline_engine/model/clips/fervaline_Clip.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/tracks/fervaline_FolderTrack.h>
#include <fervaline_engine/model/tracks/fervaline_MarkerTrack.h>
#include <fervaline_engine/model/tracks/fervaline_TrackInsertPoint.h>
#include <fervaline_engine/model/tracks/fervaline_TrackList.h>
#include <fervaline_engine/model/tracks/fervaline_TrackOutput.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/selection/fervaline_Clipboard.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>
#include <fervaline_engine/utilities/fervaline_MenuModel.h>

#include <algorithm>

using namespace fervaline_engine;

namespace
{
    // Commands are looked up at run time by these texts, so each must match the name its command
    // is registered under. When a lookup gives 0, the menu item loses its shortcut text and
    // invokeCommand does nothing. The rename text is also shown to the user, through TRANS.
    const char* const copyCommand = "Copy";
    const char* const deleteCommand = "Delete";
    const char* const pasteInsertingCommand = "Paste inserting";
    const char* const expandCommand = "Expand or collapse folder track";
    const char* const fitCommand = "Rescale all tracks to fit on-screen";
    const char* const insertMidiClipCommand = "Insert a new MIDI clip into the selected track";
    const char* const insertStepClipCommand = "Insert a new Step-sequencer clip";
    const char* const renameCommand = "Rename the selected track";

    // Returns 0 both for an unknown name and while there is no command manager, so callers need a
    // single test for either case.
    juce::CommandID findCommand (const char* name)
    {
        auto* commands = FervalineCommandManager::getInstance();
        return commands != nullptr ? commands->findCommandIDByName (name) : 0;
    }

    /** The item text with the keys of the command beside it, as other menus show them. */
    juce::String withShortcut (const juce::String& text, const char* command)
    {
        auto* commands = FervalineCommandManager::getInstance();
        auto id = findCommand (command);

        // The plain text is kept when the manager, the command or its keys are missing, so an item
        // is still usable without a shortcut. Otherwise two spaces part them: "Insert new Step
        // Clip" with the keys "S" reads "Insert new Step Clip  S".
        if (commands == nullptr || id == 0)
            return text;

        auto keys = commands->getShortcutText (id);
        return keys.isEmpty() ? text : text + "  " + keys;
    }

    void invokeCommand (const char* name)
    {
        if (auto* commands = FervalineCommandManager::getInstance())
            if (auto id = commands->findCommandIDByName (name))
                commands->invokeCommand (id, false);
    }

    bool isGlobalTrack (const Track& t)     { return t.isPinnedTrack(); }

    // Only audio and folder tracks pass. This decides who gets the fit, image and rename items in
    // the menu.
    bool isMovableTrack (const Track& t)
    {
        return dynamic_cast<const AudioTrack*> (&t) != nullptr || dynamic_cast<const FolderTrack*> (&t) != nullptr;
    }

    /** Whether the preset is for a track's output: its first child is an OUTPUTDEVICES node or
        holds a DEVICE. */
    bool isOutputPreset (const juce::ValueTree& preset)
    {
        // A preset without children gives an invalid tree here, so the validity test covers an
        // empty preset before its type is looked at.
        auto first = preset.getChild (0);
        return first.isValid() && (first.hasType (IDs::OUTPUTDEVICES) || first.getChildWithName (IDs::DEVICE).isValid());
    }
}

//==============================================================================
void TrackComponent::addInsertClipItems (ClipTrack& track, MenuModel& m)
{
    // Marker tracks are clip tracks too, so they are dealt with first and return early. They get
    // marker items and none of the clip items further down.
    if (auto* markers = dynamic_cast<MarkerTrack*> (&track))
    {
        auto kind = MarkerTrack::getKindForNode (markers->state);

        // Each kind test takes away one item: kind 1 leaves only the bars and beats marker, kind 2
        // only the absolute one, and any other value offers both.
        if (kind != 2)
            m.addItem (addBarsBeatsMarkerID, TRANS ("Add bars and beats marker"));

        if (kind != 1)
            m.addItem (addAbsoluteMarkerID, TRANS ("Add absolute timecode marker"));

        return;
    }

    // Any other clip track gets no items at all, so callers may pass one without checking its type
    // first.
    if (dynamic_cast<AudioTrack*> (&track) == nullptr)
        return;

    m.addItem (insertMidiClipID, withShortcut (TRANS ("Insert new MIDI Clip"), insertMidiClipCommand));
    m.addItem (insertAudioClipID, TRANS ("Insert new Audio Clip"));
    m.addItem (insertEditClipID, TRANS ("Insert new Edit Clip"));
    m.addItem (insertStepClipID, withShortcut (TRANS ("Insert new Step Clip"), insertStepClipCommand));
}

// Turns a menu id into a clip type, with 0 for an id that is not an insert item;
// handleTrackMenuResult relies on that 0 to pass other ids on. Both marker ids give the same type,
// so code that must tell them apart has to look at the id itself.
int TrackComponent::getClipTypeForMenuItem (int itemID)
{
    switch (itemID)
    {
        case insertAudioClipID:     return (int) TrackItem::Type::wave;
        case insertMidiClipID:      return (int) TrackItem::Type::midi;
        case insertEditClipID:      return (int) TrackItem::Type::edit;
        case insertStepClipID:      return (int) TrackItem::Type::step;
        case addBarsBeatsMarkerID:
        case addAbsoluteMarkerID:   return (int) TrackItem::Type::marker;
        default:                    return 0;
    }
}

// The result says whether the id was an insert item and the track can hold clips, not whether a
// clip was made: it is also true when the insertion gave null.
bool TrackComponent::insertNewClipForMenuItem (EditViewState& view, SelectionManager* sm, Track& track, int itemID)
{
    auto type = getClipTypeForMenuItem (itemID);
    auto* clipTrack = dynamic_cast<ClipTrack*> (&track);

    if (type == 0 || clipTrack == nullptr)
        return false;

    auto* clip = clipTrack->insertNewClipForView (view, (TrackItem::Type) type, sm);

    // The type passed to the insertion is the same for both marker items, so the absolute one gets
    // its sync type afterwards, and only if there is a clip to set it on.
    if (clip != nullptr && itemID == addAbsoluteMarkerID)
        clip->setSyncType (Clip::syncAbsolute, view);

    return true;
}

//==============================================================================
MenuModel TrackComponent::createTrackMenu() const
{
    auto& edit = track->edit;
    int numClipTracks = 0, numAudioTracks = 0;

    // The counts cover the whole Edit rather than the clicked track. Only audio and marker tracks
    // count as clip tracks here; they decide whether the selection and height items appear and
    // whether labels speak of one track or all.
    for (auto* t : collectAllTracks (edit))
    {
        numClipTracks += dynamic_cast<ClipTrack*> (t) != nullptr && (dynamic_cast<AudioTrack*> (t) != nullptr
                                                                     || dynamic_cast<MarkerTrack*> (t) != nullptr) ? 1 : 0;
        numAudioTracks += dynamic_cast<AudioTrack*> (t) != nullptr ? 1 : 0;
    }

    const auto numSelectedTracks = selectionManager.getSelectedObjectsOf<Track>().size();
    const bool global = isGlobalTrack (*track);
    const bool isMarker = dynamic_cast<MarkerTrack*> (track.get()) != nullptr;
    auto* clipTrack = dynamic_cast<ClipTrack*> (track.get());
    auto* folder = dynamic_cast<FolderTrack*> (track.get());
    auto* clipboard = Clipboard::getInstanceWithoutCreating();

    MenuModel m;
    // Sections are optional, so each one asks for a separator through this helper, which adds none
    // at the top of the menu or straight after another.
    auto addSeparator = [&m] { if (! m.isEmpty() && ! m.endsWithSeparator()) m.addSeparator(); };

    // Copy and delete depend on the selection, whose size also picks the wording, while the
    // clicked track only has to be one that is not pinned.
    if (! global && numSelectedTracks > 0)
    {
        const bool one = numSelectedTracks == 1;
        m.addItem (copyTracksID, withShortcut (one ? TRANS ("Copy the selected track to clipboard")
                                                   : TRANS ("Copy selected tracks to clipboard"), copyCommand));
        m.addItem (deleteTracksID, withShortcut (one ? TRANS ("Delete the selected track")
                                                     : TRANS ("Delete selected tracks"), deleteCommand));
    }

    if (clipboard != nullptr && clipboard->getNumEntries() > 0)
    {
        m.addItem (pasteInsertingID, withShortcut (TRANS ("Insert clipboard at cursor position"), pasteInsertingCommand));
        addSeparator();
    }

    if (! global)
    {
        m.addItem (newTrackID, TRANS ("Create a new track"));
        m.addItem (newFolderTrackID, TRANS ("Create a new folder track"));
        m.addItem (folderContainingID, TRANS ("Create folder track containing") + "...");
        m.addItem (submixContainingID, TRANS ("Create submix track containing") + "...");

        // A folder that already has a VCA filter is not offered another.
        if (folder != nullptr && folder->getPluginList().getVcaFilter() == nullptr)
            m.addItem (insertVcaID, TRANS ("Insert VCA plugin") + "...");

        addSeparator();
    }

    if (clipTrack != nullptr)
    {
        addInsertClipItems (*clipTrack, m);
        addSeparator();
    }

    if (numClipTracks > 0)
    {
        if (! global && numAudioTracks > 1)
            m.addItem (selectAllTracksID, TRANS ("Select all tracks"));

        if (clipTrack != nullptr && ! clipTrack->getClips().isEmpty())
        {
            const bool one = clipTrack->getClips().size() == 1;
            // Looks at selected clips on any track, not just this one; the deselect item is greyed
            // out only when no clip is selected anywhere.
            const bool anyClipSelected = ! selectionManager.getSelectedObjectsOf<Clip>().isEmpty();
            m.addItem (selectClipsID, one ? TRANS ("Select the clip in this track") : TRANS ("Select all clips in this track"));
            m.addItem (deselectClipsID, one ? TRANS ("Deselect the clip in this track") : TRANS ("Deselect all clips in this track"),
                       anyClipSelected);
        }

        if (! isMarker)
        {
            addSeparator();
            m.addItem (expandTrackID, withShortcut (TRANS ("Expand track"), expandCommand));
            m.addItem (shrinkTrackID, TRANS ("Shrink track"));

            if (isMovableTrack (*track))
                m.addItem (fitTracksID, withShortcut (numAudioTracks < 2 ? TRANS ("Fit track on screen")
                                                                         : TRANS ("Fit all tracks on screen"), fitCommand));

            addSeparator();
        }
    }

    if (dynamic_cast<AudioTrack*> (track.get()) != nullptr)
    {
        // The submenu uses the ids of TrackPresets directly. The menu gives back a single number,
        // so these ids must stay distinct from the menu's own.
        MenuModel presets;
        presets.addItem (TrackPresets::trackInputsID, TRANS ("Track inputs"));
        presets.addItem (TrackPresets::trackOutputsID, TRANS ("Track outputs"));
        presets.addItem (TrackPresets::trackPluginsID, TRANS ("Track plugins"));
        presets.addSeparator();
        presets.addItem (TrackPresets::wholeTrackID, TRANS ("Whole track"));
        m.addSubMenu (TRANS ("Save preset"), presets);
    }

    if (isMovableTrack (*track))
    {
        m.addItem (setImageID, TRANS ("Set image"));

        auto* commands = FervalineCommandManager::getInstance();

        // The rename item carries the command's own id instead of a menu id, and
        // handleTrackMenuResult recognises it by that. It is left out when the command is unknown
        // and greyed out when no target would currently handle it.
        if (auto id = findCommand (renameCommand); commands != nullptr && id != 0)
        {
            juce::ApplicationCommandInfo info (id);
            const bool handled = commands->getTargetForCommand (id, info) != nullptr;
            m.addItem ((int) id, withShortcut (TRANS (renameCommand), renameCommand), handled);
        }
    }

    return m;
}

void TrackComponent::showTrackMenu()
{
    handleTrackMenuResult (ApplicationServices::get().runMenu (createTrackMenu()));
}

void TrackComponent::handleTrackMenuResult (int result)
{
    if (result == 0)
        return;

    auto& edit = track->edit;

    // A dismissed menu has already returned, so a missing rename command, whose id would be 0,
    // cannot be matched by mistake.
    if (result == (int) findCommand (renameCommand))
    {
        invokeCommand (renameCommand);
        return;
    }

    // Insert items are recognised by their clip type, so a new one needs an entry in
    // getClipTypeForMenuItem but no case in the switch below.
    if (getClipTypeForMenuItem (result) != 0)
    {
        insertNewClipForMenuItem (viewState, &selectionManager, *track, result);
        return;
    }

    // Tests a whole range, so the four preset ids must lie between these two and no other menu
    // item may use an id in between. A result in the range ends here even if the track is not an
    // audio track.
    if (result >= TrackPresets::trackInputsID && result <= TrackPresets::wholeTrackID)
    {
        if (dynamic_cast<AudioTrack*> (track.get()) != nullptr)
        {
            juce::SharedResourcePointer<PresetLibrary> presets;
            TrackPresets::saveTrackPreset (*presets, *track, result);
        }

        return;
    }

    switch (result)
    {
        case copyTracksID:      invokeCommand (copyCommand); break;
        case deleteTracksID:    invokeCommand (deleteCommand); break;
        case fitTracksID:       invokeCommand (fitCommand); break;
        case expandTrackID:     viewState.increaseTrackHeight (*track); break;
        case shrinkTrackID:     viewState.decreaseTrackHeight (*track); break;
        case pasteInsertingID:  viewState.pasteClipSetOntoSelectedTracks(); break;

        case selectClipsID:
        case deselectClipsID:
            if (auto* clipTrack = dynamic_cast<ClipTrack*> (track.get()))
            {
                auto clips = clipTrack->getClips();

                for (int i = clips.size(); --i >= 0;)
                {
                    if (result == selectClipsID)
                        selectionManager.addToSelection (clips.getUnchecked (i));
                    else
                        selectionManager.deselect (clips.getUnchecked (i));
                }
            }
            break;

        case selectAllTracksID:
            // Clearing first drops selected clips and other tracks, so exactly the Edit's audio
            // tracks are added to an empty selection.
            selectionManager.deselectAll();

            for (auto* t : collectAudioTracks (edit))
                selectionManager.addToSelection (t);

            break;

        case newTrackID:
            edit.insertNewAudioTrack (&selectionManager, getTrackInsertPointNextTo (*track, false));
            edit.startUndoTransactionTimer();
            break;

        case newFolderTrackID:
            edit.insertNewFolderTrack (getTrackInsertPointNextTo (*track, false), &selectionManager, false);
            edit.startUndoTransactionTimer();
            break;

        case folderContainingID:    createFolderTrackContaining (false); break;
        case submixContainingID:    createFolderTrackContaining (true); break;

        case insertVcaID:
            if (dynamic_cast<FolderTrack*> (track.get()) != nullptr)
            {
                juce::ValueTree vca (IDs::FILTER);
                // The new node is not yet part of the Edit, so its type is set without an undo
                // manager.
                vca.setProperty (IDs::type, "vca", nullptr);
                track->getPluginList().insertFilter (vca, 0);
            }
            break;

        case setImageID:
            chooseTrackImage();
            break;

        default:
            break;
    }
}

void TrackComponent::chooseTrackImage()
{
    juce::ReferenceCountedArray<Track> tracks;

    for (auto* t : selectionManager.getSelectedObjectsOf<Track>())
        tracks.add (t);

    // The menu can be opened on a track outside the selection, so the clicked one is added unless
    // it is already there. The image chooser then gets the selected tracks and this one, without
    // duplicates.
    tracks.addIfNotAlreadyThere (track.get());

    // The chooser is placed by the image when that is on screen, otherwise by the whole header.
    // The cast gives both branches one pointer type.
    auto* target = trackImage != nullptr && trackImage->isShowing() ? static_cast<juce::Component*> (trackImage.get()) : this;
    ImageLibrary::showImageChooser (tracks, target->getScreenBounds());
}

//==============================================================================
void TrackComponent::createFolderTrackContaining (bool asSubmix)
{
    // The selection is read before the folder is made, because the insertion is also given the
    // selection manager. The first selected track decides where the folder goes.
    auto selected = selectionManager.getSelectedObjectsOf<Track>();

    if (selected.isEmpty())
        return;

    auto& edit = track->edit;
    auto* folder = edit.insertNewFolderTrack (getTrackInsertPointNextTo (*selected.getFirst(), false),
                                              &selectionManager, asSubmix);

    if (folder == nullptr)
        return;

    // Keeps the new folder out of the list of tracks to move into it.
    selected.removeAllInstancesOf (folder);

    // A track inside another selected one goes with it, whichever was selected first: taking
    // only the tracks inside the one being moved would move a child that came later in the
    // selection out of its folder before the folder itself.
    const auto all = selected;
    // The test reads the copy, since the list itself changes during removal. With folder F and its
    // children X and Y selected, X and Y are dropped and only F is moved, taking them along.
    selected.removeIf ([&all] (Track* t)
    {
        return std::any_of (all.begin(), all.end(), [t] (Track* other) { return other != t && t->isAChildOf (other); });
    });

    // Works from the end of the list: A, B and C are moved in the order C, B, A, each to the same
    // insert point. Both paths through the loop remove the track they looked at, which is what
    // makes it end.
    while (! selected.isEmpty())
    {
        auto* last = selected.getLast();

        // A track cannot go into its own new folder when the folder sits inside it.
        if (folder->isAChildOf (last))
        {
            selected.removeAllInstancesOf (last);
            continue;
        }

        edit.moveTrack (last, makeTrackInsertPoint (folder, nullptr));
        selected.removeAllInstancesOf (last);
    }

    edit.startUndoTransactionTimer();
}

//==============================================================================
void TrackComponent::handleDroppedTrackPreset (const SourceDetails& details)
{
    auto* audioTrack = dynamic_cast<AudioTrack*> (track.get());
    auto preset = getPresetFromDrag (details.description);

    if (audioTrack == nullptr || ! preset.isValid())
        return;

    MenuModel m;
    m.addItem (1, TRANS ("Replace items"));

    // Dismissing the menu gives a result other than 1, so the track is left as it was unless the
    // user confirms the replacement.
    if (ApplicationServices::get().runMenu (m) != 1)
        return;

    track->edit.startUndoTransactionTimer();
    TrackPresets::applyPreset (preset, *audioTrack, 1);
}

void TrackComponent::handleDroppedOutputPreset (const SourceDetails& details)
{
    auto* audioTrack = dynamic_cast<AudioTrack*> (track.get());
    auto preset = getPresetFromDrag (details.description);

    if (audioTrack == nullptr || ! preset.isValid())
        return;

    auto first = preset.getChild (0);
    // The device may sit in an OUTPUTDEVICES node that is the first child, in one inside the first
    // child, or directly in the first child. Missing nodes give invalid trees and finally an empty
    // name, so only the name needs a test.
    auto outputs = first.hasType (IDs::OUTPUTDEVICES) ? first : first.getChildWithName (IDs::OUTPUTDEVICES);
    auto device = (outputs.isValid() ? outputs : first).getChildWithName (IDs::DEVICE);
    auto name = device[IDs::name].toString();

    if (name.isEmpty())
        return;

    auto& output = audioTrack->getOutput();

    // A preset made on another track may name this one, or one that feeds back into it.
    if (auto* destination = output.findTrackForOutputName (name))
    {
        // Refuses both the direct and the indirect loop. If track A already outputs to B, a preset
        // naming A dropped on B would send B into A and back again; the output then stays
        // unchanged and a bubble says why.
        if (destination == audioTrack || output.wouldCloseLoop (*destination))
        {
            ApplicationServices::get().showBubbleMessageAt (TRANS ("This would route the track's output into itself"),
                                                            this, getLocalBounds(), 0);
            return;
        }
    }

    output.setOutputByName (name);
}

// Accepts only what handleDroppedPreset can act on, so the two must be changed together: an output
// preset or a track preset, and only over an audio track.
bool TrackComponent::isPresetDropForHeader (const SourceDetails& details) const
{
    if (dynamic_cast<AudioTrack*> (track.get()) == nullptr)
        return false;

    auto preset = getPresetFromDrag (details.description);
    return preset.isValid() && (isOutputPreset (preset) || isPresetDragOfKind (details.description, PresetKind::track));
}

void TrackComponent::handleDroppedPreset (const SourceDetails& details)
{
    auto preset = getPresetFromDrag (details.description);

    if (! preset.isValid())
        return;

    // The output test comes first, so a drag that satisfies both tests sets only the output and
    // does not open the replace menu.
    if (isOutputPreset (preset))
        handleDroppedOutputPreset (details);
    else if (isPresetDragOfKind (details.description, PresetKind::track))
        handleDroppedTrackPreset (details);
}
