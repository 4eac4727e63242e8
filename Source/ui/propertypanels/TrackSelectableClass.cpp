/*
 * Builds the property panel for selected tracks, reads and writes its rows, and carries out the
 * selection, clipboard, scrolling and deletion actions on those tracks. addDefaultProperties lays
 * out rows under text ids; getProperty and setProperty compare against the same literal ids, so an
 * id changed in one place stops matching in the others without any error. Values shown mostly come
 * from the first selected track, while edits go to all selected tracks. Buttons that need a
 * further choice pass the selection or view state on to TrackPanelMenus. The static helpers at the
 * end work out state shared by several tracks, such as freezing, comp group and image.
 */
#include "TrackSelectableClass.h"
#include "../midi/MidiPopoutKeyboard.h"
#include "FilePropertyComp.h"
#include "HuePropertyComp.h"
#include "SelectedObjects.h"
#include "TrackImagePropertyComp.h"
#include "TrackKindSelectableClasses.h"
#include "TrackOutputComp.h"
#include "PropertyPanelHelpers.h"
#include "TrackPanelMenus.h"
#include "../ColourVariables.h"
#include "../mainwindow/EditTab.h"
#include "../mainwindow/MainWindow.h"
#include "../mainwindow/MainWindowContent.h"
#include "projects/TrackPresets.h"

#include <fervaline_engine/model/automation/fervaline_AutomatableParameter.h>
#include <fervaline_engine/model/clips/fervaline_Clip.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/edit/fervaline_LFO.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/tracks/fervaline_ClipTrack.h>
#include <fervaline_engine/model/tracks/fervaline_FolderTrack.h>
#include <fervaline_engine/model/tracks/fervaline_MarkerTrack.h>
#include <fervaline_engine/model/tracks/fervaline_TempoTrack.h>
#include <fervaline_engine/model/tracks/fervaline_TrackCompManager.h>
#include <fervaline_engine/model/tracks/fervaline_TrackOutput.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/model/view/fervaline_TrackManager.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

#include <unordered_set>

using namespace fervaline_engine;

namespace
{
    /** All selected objects share one dynamic type and one of them is an audio track. */
    bool isAllAudio (const SelectableList& selection)
    {
        // With a single shared type, one audio track proves that all the items are audio tracks;
        // an audio track selected together with a folder track gives false.
        return allItemsShareType (selection) && isAnySelectedAudioTrack (selection);
    }

    // Appends the track and its sub-tracks, as far as they are of TrackType, in the order they are
    // first met. The caller keeps one seen set across its whole selection, so with a folder F
    // holding A and both selected, A is added through F and skipped when its own turn comes.
    template <typename TrackType>
    void addWithSubTracks (Track& track, juce::Array<TrackType*>& result, std::unordered_set<const Track*>& seen)
    {
        auto consider = [&] (Track& t)
        {
            // The cast comes first, so tracks of other types are neither added nor recorded as
            // seen. The second member of insert's result is true only for a track that was not yet
            // in the set.
            if (auto* typed = dynamic_cast<TrackType*> (&t))
                if (seen.insert (&t).second)
                    result.add (typed);
        };

        consider (track);

        // Runs also when the track itself is not of the wanted type: a folder is no AudioTrack,
        // but the audio tracks inside it still count.
        for (auto* sub : track.getAllSubTracks (true))
            consider (*sub);
    }

    /** Selected tracks with none that lies inside another selected track. */
    juce::Array<Track*> withoutTracksInsideOthers (const juce::Array<Track*>& tracks)
    {
        juce::Array<Track*> result;

        for (auto* t : tracks)
        {
            bool inside = false;

            // Each track is compared with all the others, so the outcome does not depend on
            // selection order; a folder may come before or after the track it holds.
            for (auto* other : tracks)
                inside = inside || (other != t && t->isAChildOf (other));

            if (! inside)
                result.add (t);
        }

        return result;
    }
}

//==============================================================================
void TrackSelectableClass::registerWith (SelectableClass::Registrations& registrations)
{
    registerTrackKindPanelClasses (registrations);
}

PropertyCompSet TrackSelectableClass::createPropertySet (const SelectableList& selection)
{
    PropertyCompSet set (selection);
    addDefaultProperties (set, selection);
    return set;
}

// Which rows appear depends on three facts: whether one object is selected, whether all are audio
// tracks, and whether there is a track at all. Rows offered here for several tracks must be
// handled for several in setProperty.
void TrackSelectableClass::addDefaultProperties (PropertyCompSet& set, const SelectableList& selection)
{
    const bool single = selection.size() == 1;
    const bool allAudio = isAllAudio (selection);
    auto* firstTrack = getFirstSelectedObjectAs<Track> (selection);

    set.addStringProperty ("Name", single ? TRANS ("Name of the track") : TRANS ("Rename all the selected tracks"),
                           0, 0, 12, 1, false, false, 2.0f);

    // Every track belongs to an Edit here; the row would go for one that did not.
    if (firstTrack != nullptr)
    {
        set.addButtonPropertyWithTarget ("Mute/Unmute", TRANS ("Mute all the selected tracks"), 3, 0, 1, 4, 1, nullptr, 0.4f, nullptr);
        set.addButtonPropertyWithTarget ("Solo", TRANS ("Solo all the selected tracks"), 3, 4, 1, 4, 1, nullptr, 0.4f, nullptr);
        set.addButtonPropertyWithTarget ("Solo Isolate", TRANS ("Solo-isolate all the selected tracks"), 3, 8, 1, 4, 1, nullptr, 0.4f, nullptr);
    }
    else
    {
        set.addButtonPropertyWithTarget ("Solo Isolate", TRANS ("Solo-isolate all the selected tracks"), 3, 0, 1, 12, 1, nullptr, 0.4f, nullptr);
    }

    set.addButton ("Mute/Unmute All Plugins", TRANS ("Mutes or un-mutes all the plugins in this track"), 3, 0, 2, 12, 1);
    set.addButton ("Shrink", TRANS ("Shrinks the height of the selected tracks") + "$shrinkgrowtracks", 3, 0, 3, 6, 1);
    set.addButton ("Grow", TRANS ("Expands the height of the selected tracks") + "$shrinkgrowtracks", 3, 6, 3, 6, 1);

    if (single)
        set.addButton ("Insert New Tracks<p>", TRANS ("Inserts a new track before this one"), 3, 0, 5, 12, 1);

    set.addButton ("Create Submix Containing", TRANS ("Create a submix track containing selected tracks"), 3, 0, 6, 12, 1);
    set.addButton ("Create Folder Containing", TRANS ("Create a folder track containing selected tracks"), 3, 0, 7, 12, 1);
    set.addButton ("Select All Clips in Track", TRANS ("Select all clips in the track"), 3, 12, 0, 10, 1);
    set.addButton ("Insert into Tracks<p>", TRANS ("Inserts a gap or the clipboard contents into the selected tracks"), 3, 12, 1, 10, 1);

    if (allAudio)
    {
        // The group is chosen from the browse button's menu, never typed.
        set.addFileProperty ("Comp Group", TRANS ("Choose the comp group for these tracks"), 12, 2, 10, 1, true, 3.0f);
        set.addStringProperty ("Tags", TRANS ("Edit the tags for these tracks"), 12, 3, 10, 1, false, false, 3.0f);
    }

    set.addButton ("Freeze Track",
                   (single ? TRANS ("Freeze/unfreeze this track (freezing a group of tracks will improve playback performance)")
                           : TRANS ("Freezes/unfreezes all the selected tracks (freezing some tracks improves performance when there are lots of tracks in use)"))
                       + "$freezetracks",
                   1, 12, 4, 10, 1);
    set.addButton ("Render Track<p>",
                   (single ? TRANS ("Renders the selected track, and optionally replaces it with the rendered version")
                           : TRANS ("Renders all the audio clips in the selected tracks, and optionally replaces them with the rendered version"))
                       + "$rendertrackbutton",
                   2, 12, 5, 10, 1);
    set.addButton ("Delete Marked Region<p>", TRANS ("Options for deleting the marked region of the selected tracks"), 2, 12, 6, 10, 1);
    set.addButton ("Delete", single ? TRANS ("Delete this track") : TRANS ("Delete all the selected tracks"), 2, 12, 7, 10, 1);

    // The two share one place in the panel: a track inside a sub-mix gets an explaining text
    // instead of the output chooser. The text is passed empty here because getProperty supplies it
    // under the id submixLabel.
    if (isAnyTrackInSubmix (selection))
        set.addTextProperty ("submixLabel", {}, 22, 0, 10, 2, 0.0f, textColour, -1.0f);
    else
        set.addComponent (new TrackOutputComp (selection), 22, 0, 10, 2);

    // Limited to one audio track to agree with setProperty, which ignores this button for any
    // other selection.
    if (allAudio && single)
        set.addButton ("Create Preset<p>", TRANS ("Create a preset from the selected items"), 3, 22, 3, 10, 1);

    if (allAudio)
        set.addButton ("Ghost Tracks<p>", TRANS ("Select the tracks to display behind this one"), 3, 22, 4, 10, 1);

    set.addComponent (new HuePropertyComp ("Colour", TRANS ("Changes the colour of this track"), selection, false, 2.5f),
                      22, 5, 10, 1);
    set.addComponent (new TrackImagePropertyComp (selection), 22, 6, 10, 2);
}

//==============================================================================
juce::var TrackSelectableClass::getProperty (const GetPropertyRequest& r)
{
    const auto& id = r.id;

    // These rows show the first selected track's value, even when the others differ. Without a
    // track, or with an id not listed here, control falls through to the values below that depend
    // on the whole selection.
    if (auto* track = getFirstSelectedObjectAs<Track> (r.selection))
    {
        if (id == PropertyId ("Mute/Unmute"))   return track->isMuted (false);
        if (id == PropertyId ("Solo"))          return track->isSolo (false);
        if (id == PropertyId ("Solo Isolate"))  return track->isSoloIsolate (false);
        if (id == PropertyId ("Name"))          return track->getName();
        if (id == PropertyId ("Open/Close"))    return r.context.edit != nullptr && track->isExpanded();
        if (id == PropertyId ("Colour"))        return track->getColour().toString();
        if (id == PropertyId ("Tags"))          return formatTagsForDisplay (track->getTags());
    }

    // Chooses the plural captions from the number of selected objects, not from the number of
    // tracks reached through folders.
    const bool several = r.selection.size() > 1;

    if (id == PropertyId ("Image"))
        return getSelectedTracksImage (r.selection).image;

    // The caption names what a press will do, using the same majority test as
    // freezeOrUnfreezeSelectedTracks. Only the freezing caption gets the "<p>" ending, matching
    // that method, which opens a menu for freezing but unfreezes at once.
    if (id == PropertyId ("Freeze Track"))
    {
        if (areSelectedTracksMostlyFrozen (r.selection))
            return several ? TRANS ("Unfreeze Tracks") : TRANS ("Unfreeze Track");

        return (several ? TRANS ("Freeze Tracks") : TRANS ("Freeze Track")) + "<p>";
    }

    if (id == PropertyId ("Comp Group"))
    {
        const auto group = getSharedCompGroup (r.selection);

        // getSharedCompGroup returns -1 for no group and -2 for differing groups, so -1 is still
        // looked up by name while -2 falls to the text below.
        if (group >= -1 && r.context.edit != nullptr)
            return r.context.edit->getTrackCompManager().getCompName (group);

        return "<" + TRANS ("Multiple Groups") + ">";
    }

    if (id == PropertyId ("submixLabel"))
        return TRANS ("One or more tracks are part of a sub-mix so have no direct destination");

    if (id == PropertyId ("Render Track<p>"))
        return (several ? TRANS ("Render Tracks") : TRANS ("Render Track")) + "<p>";

    if (id == PropertyId ("Delete"))
        return TRANS ("Delete Track");

    return {};
}

void TrackSelectableClass::setProperty (const SetPropertyRequest& r)
{
    auto* edit = r.context.edit;
    auto* viewState = r.context.viewState;

    // Both are dereferenced in the branches below, so nothing is written unless the request
    // carries an Edit and its view state.
    if (edit == nullptr || viewState == nullptr)
        return;

    const auto& id = r.id;
    // Collected once, before any branch runs, so changing the selection further down does not
    // disturb the loops over this array.
    const auto tracks = getSelectedTracks (r.selection);

    if (id == PropertyId ("Name"))
    {
        for (auto* t : tracks)
            t->setName (r.value.toString());
    }
    else if (id == PropertyId ("Unfolder"))
    {
        // Moves each track out of its folder to the place just before that folder, one level up.
        // The sibling before the folder is looked up afresh for each track, so A and B taken in
        // this order from folder F end up as A, B, F. Tracks outside any folder stay where they
        // are.
        for (auto* t : tracks)
            if (auto* folder = t->getParentFolderTrack())
                t->moveToInsertPoint (makeTrackInsertPoint (folder->getParentTrack(), folder->getSiblingTrack (-1, false)));
    }
    else if (id == PropertyId ("Insert New Tracks<p>"))
    {
        TrackPanelMenus::showInsertTracksMenu (*viewState);
    }
    else if (id == PropertyId ("Open/Close"))
    {
        for (auto* t : tracks)
            t->setExpanded ((bool) r.value);
    }
    else if (id == PropertyId ("Shrink"))
    {
        for (auto* t : tracks)
            viewState->decreaseTrackHeight (*t);
    }
    else if (id == PropertyId ("Grow"))
    {
        for (auto* t : tracks)
            viewState->increaseTrackHeight (*t);
    }
    else if (id == PropertyId ("Colour"))
    {
        // A text that is not a whole ARGB value would turn into some colour nobody chose.
        if (auto colour = parseColourText (r.value.toString()))
            for (auto* t : tracks)
                t->setColour (*colour);
    }
    else if (id == PropertyId ("Tags"))
    {
        for (auto* t : tracks)
            t->setTags (r.value.toString());
    }
    else if (id == PropertyId ("Mute/Unmute"))
    {
        for (auto* t : tracks)
            t->setMute ((bool) r.value);
    }
    else if (id == PropertyId ("Solo"))
    {
        for (auto* t : tracks)
            t->setSolo ((bool) r.value);
    }
    else if (id == PropertyId ("Solo Isolate"))
    {
        for (auto* t : tracks)
            t->setSoloIsolate ((bool) r.value);
    }
    else if (id == PropertyId ("Create Preset<p>"))
    {
        // The button is only offered for a single audio track, but the request is checked again
        // because the preset is saved from the first track alone.
        if (tracks.size() != 1 || dynamic_cast<AudioTrack*> (tracks.getFirst()) == nullptr)
            return;

        juce::PopupMenu menu;
        TrackPresets::addTrackPresetItems (menu);
        const auto chosen = ApplicationServices::get().showMenu (menu);

        // A dismissed menu gives 0 and saves nothing. The range test relies on the preset ids
        // lying together, from trackInputsID up to wholeTrackID.
        if (chosen >= TrackPresets::trackInputsID && chosen <= TrackPresets::wholeTrackID)
        {
            juce::SharedResourcePointer<PresetLibrary> presets;
            TrackPresets::saveTrackPreset (*presets, *tracks.getFirst(), chosen);
        }
    }
    else if (id == PropertyId ("Mute/Unmute All Plugins"))
    {
        // This is a toggle, so a track visited twice would end up as it began. The helper returns
        // each track once, even when both it and its folder are selected.
        for (auto* t : getSelectedAudioTracksWithSubTracks (r.selection))
            t->toggleAllPluginsEnabled();
    }
    else if (id == PropertyId ("Select All Clips in Track"))
    {
        // The clip tracks are gathered before the first select call, and each clip is added to the
        // selection, so clips of earlier tracks are kept while later ones join.
        if (auto* manager = SelectionManager::findManagerForEdit (viewState))
            for (auto* clipTrack : getSelectedClipTracksWithSubTracks (r.selection))
                for (int i = clipTrack->getClips().size(); --i >= 0;)
                    manager->select (clipTrack->getClips().getUnchecked (i), true);
    }
    else if (id == PropertyId ("Create Folder Containing") || id == PropertyId ("Create Submix Containing"))
    {
        // The new folder is placed relative to the first selected track, so there must be one.
        if (tracks.isEmpty())
            return;

        // Restarted before the insertion, so that creating the folder and moving the tracks into
        // it start a fresh undo step.
        edit->startUndoTransactionTimer();
        auto* manager = SelectionManager::findManagerForEdit (viewState);
        const auto submix = id == PropertyId ("Create Submix Containing");

        if (auto* folder = edit->insertNewFolderTrack (getTrackInsertPointNextTo (*tracks.getFirst(), true), manager, submix))
        {
            // A track whose own folder is also selected is not moved separately: with folder F and
            // its track A selected, only F moves and A stays inside it. Moving both would flatten
            // the hierarchy.
            auto toMove = withoutTracksInsideOthers (tracks);

            // From the last to the first, each to the folder's start: they keep their order.
            for (int i = toMove.size(); --i >= 0;)
                toMove.getUnchecked (i)->moveToInsertPoint (makeTrackInsertPoint (folder, nullptr));
        }
    }
    else if (id == PropertyId ("Freeze Track"))
    {
        freezeOrUnfreezeSelectedTracks (*edit, r.selection);
    }
    else if (id == PropertyId ("Render Track<p>"))
    {
        TrackPanelMenus::showRenderTrackMenu (r.selection, *viewState);
    }
    else if (id == PropertyId ("Insert into Tracks<p>"))
    {
        TrackPanelMenus::showInsertIntoTracksMenu (r.selection, *viewState);
    }
    else if (id == PropertyId ("Comp Group"))
    {
        // Only the browse button's marker value opens the menu. Any other text is ignored, so a
        // group cannot be set by writing its name to this property.
        if (r.value.toString() == FilePropertyComp::browseValue)
            TrackPanelMenus::showCompGroupMenu (r.selection, *viewState);
    }
    else if (id == PropertyId ("Delete Marked Region<p>"))
    {
        TrackPanelMenus::showDeleteMarkedRegionMenu (*viewState);
    }
    else if (id == PropertyId ("Ghost Tracks<p>"))
    {
        TrackPanelMenus::showGhostTracksMenu (r.selection);
    }
    else if (id == PropertyId ("Image"))
    {
        edit->startUndoTransactionTimer();

        for (int i = tracks.size(); --i >= 0;)
            tracks.getUnchecked (i)->setImageIdOrData (r.value.toString());
    }
    else if (id == PropertyId ("Delete"))
    {
        // The button is the user's way to delete the tracks it describes: one undo step.
        edit->startUndoTransactionTimer();
        deleteSelected (r.selection, false);
    }
}

//==============================================================================
void TrackSelectableClass::selectOtherObjects (const SelectOtherObjectsParams& p)
{
    // Moves or extends the selection relative to the selected tracks, with p.relationship choosing
    // the direction. Positions are indexes into the flat list of all the Edit's tracks, where
    // folders and their contents stand in one sequence.
    auto* first = getFirstSelectedObjectAs<Track> (p.items);

    if (first == nullptr || p.selectionManager == nullptr)
        return;

    auto& manager = *p.selectionManager;
    auto& edit = first->edit;
    const auto list = collectAllTracks (edit);
    auto& trackManager = edit.getViewState().getTrackManager();
    auto qualifies = [&] (Track* t) { return t != nullptr && trackManager.isTrackShown (*t); };
    auto select = [&] (Track* t, bool add) { manager.select (t, add); };
    const bool add = p.addToSelection;

    // Handled before the selected range is worked out, so it needs no view state. It adds every
    // audio and folder track whatever addToSelection says, and whether or not the track is shown.
    if (p.relationship == 6)
    {
        for (auto* t : list)
            if (t->isAudioOrFolderTrack())
                select (t, true);

        return;
    }

    // The highest and lowest positions of the selection. With tracks 3 and 5 selected, top is 3
    // and bottom is 5, so a step up starts at 2 and a step down at 6.
    std::optional<int> top, bottom;

    for (auto* t : getSelectedTracks (p.items))
    {
        const auto index = list.indexOf (t);
        top = top.has_value() ? juce::jmin (*top, index) : index;
        bottom = bottom.has_value() ? juce::jmax (*bottom, index) : index;
    }

    if (! top.has_value() || p.editViewState == nullptr)
        return;

    // Empties the selection unless the caller is extending it; the cases call it only once they
    // know that they will act.
    auto clear = [&] { if (! add) manager.deselectAll(); };

    switch (p.relationship)
    {
        case 0:
            if (*top >= 1)
            {
                clear();
                int i = *top - 1;

                // Tracks that are not shown are stepped over: with top at 3 and tracks 2 and 1
                // hidden, the walk ends at 0.
                while (i >= 0 && ! qualifies (list[i]))
                    --i;

                select (list[i], add);
            }
            break;

        case 1:
            if (*bottom < list.size() - 1)
            {
                clear();
                int i = *bottom + 1;

                while (i < list.size() && ! qualifies (list[i]))
                    ++i;

                select (list[i], add);
            }
            break;

        case 2:
            // Goes to the folder enclosing the topmost selected track. A track at the outermost
            // level has none, and then the selection is cleared unless it is being extended.
            if (auto* parent = list[*top] != nullptr ? list[*top]->getParentFolderTrack() : nullptr)
                select (parent, add);
            else
                clear();
            break;

        case 3:
            if (auto* folder = dynamic_cast<FolderTrack*> (list[*top]))
            {
                const auto subTracks = folder->getAllSubTracks (true);

                if (! subTracks.isEmpty())
                {
                    // The folder is opened before its first sub-track is selected, as the
                    // selection would otherwise land on a row inside a closed folder.
                    if (! folder->isExpanded())
                        folder->setExpanded (true);

                    select (subTracks.getFirst(), add);
                }
            }
            break;

        case 4:
            if (! add)
            {
                manager.deselectAll();

                // The marker and tempo tracks that stand first are passed over, so that the
                // key lands on the top track instead of clearing the selection.
                for (auto* t : list)
                {
                    if (qualifies (t) && t->isAudioOrFolderTrack())
                    {
                        select (t, false);
                        break;
                    }
                }
            }
            else
            {
                // When extending, all shown audio and folder tracks above the topmost selected one
                // join the selection: with top at 4, indexes 3 down to 0 are tested.
                for (int i = *top - 1; i >= 0; --i)
                    if (qualifies (list[i]) && list[i]->isAudioOrFolderTrack())
                        select (list[i], true);
            }
            break;

        case 5:
        {
            if (! add)
                manager.deselectAll();

            for (int i = add ? *bottom + 1 : 1; i < list.size(); ++i)
                if (qualifies (list[i]) && list[i]->isAudioOrFolderTrack())
                    select (list[i], add);

            break;
        }

        default:
            break;
    }
}

void TrackSelectableClass::deleteSelected (const SelectableList& selection, bool)
{
    // A local copy that shrinks as tracks are deleted; the selection passed in is not used again
    // after this.
    auto tracks = getSelectedTracks (selection);

    if (tracks.isEmpty())
        return;

    auto& edit = tracks.getFirst()->edit;

    // Parameters outside the deleted tracks that their LFOs drive would lose their modulation.
    for (auto* param : edit.getAllAutomatableParameters (true))
    {
        if (auto* lfo = param->getLFO())
        {
            if (tracks.contains (lfo->getTrack()) && ! tracks.contains (param->getTrack()))
            {
                if (! ApplicationServices::get().showOkCancelBox (TRANS ("Delete Tracks?"),
                                                                 TRANS ("Deleting tracks will cause LFOs to be deleted which are currently controlling parameters. Continue?"),
                                                                 TRANS ("OK"), TRANS ("Cancel")))
                    return;

                // One confirmation covers all such parameters, so the search ends with the first
                // one accepted. Cancelling returns before the transport, the pop-up keyboards or
                // any track have been touched.
                break;
            }
        }
    }

    auto& transport = edit.getTransport();
    ScopedPlaybackRestart restart (transport);

    // A pop-out keyboard holds its track row's track: none outlives the deletion.
    deleteAllMidiPopups();

    // Takes the first remaining track on each pass. For the list F, A with A inside F, A is
    // dropped from the list before F is deleted; otherwise the next pass would use a pointer to a
    // track that went with its folder.
    while (! tracks.isEmpty())
    {
        auto* track = tracks.getFirst();

        // Its sub-tracks go with it.
        tracks.removeIf ([track] (Track* t) { return t != track && t->isAChildOf (track); });

        // Marker and tempo tracks are kept in the Edit even when selected.
        if (dynamic_cast<MarkerTrack*> (track) == nullptr && dynamic_cast<TempoTrack*> (track) == nullptr)
            edit.deleteTrack (track);

        // Runs for the kept tracks as well, since the loop ends only when the list is empty. It
        // compares pointers only, so the deleted track is not accessed.
        tracks.removeFirstMatchingValue (track);
    }

    transport.updatePlaybackContext (false);
}

// Scrolls to the topmost selected track, whatever the order of selection: for tracks at 7, 2 and 4
// it shows the one at 2.
void TrackSelectableClass::keepSelectedObjectOnScreen (const SelectableList& selection)
{
    auto* first = getFirstSelectedObjectAs<Track> (selection);

    if (first == nullptr)
        return;

    // No index limit: Edits of any size scroll.
    std::optional<int> top;

    for (auto* t : getSelectedTracks (selection))
    {
        const auto index = t->getIndexInEditTrackList();

        // A negative index marks a track without a place in the list. Without this test it would
        // win as the smallest and hide the real topmost track.
        if (index >= 0 && (! top.has_value() || index < *top))
            top = index;
    }

    if (! top.has_value())
        return;

    // A missing window, content, tab or track at any step simply means no scrolling. The index is
    // looked up in collectAllTracks, so it must count tracks in the same order as
    // getIndexInEditTrackList.
    if (auto* window = MainWindow::getFirstMainWindow())
        if (auto* content = window->getContent())
            if (auto* tab = content->getEditTabFor (first->edit))
                if (auto* topTrack = collectAllTracks (first->edit)[*top])
                    tab->scrollToShowTrack (*topTrack);
}

void TrackSelectableClass::addClipboardEntriesFor (AddClipboardEntryParams& p)
{
    auto trackSet = std::make_unique<juce::XmlElement> ("TRACKSET");

    if (p.edit != nullptr)
    {
        // Walks the Edit's own track order rather than the selection's, so the copied tracks keep
        // their arrangement however they were clicked.
        for (auto* t : collectAllTracks (*p.edit))
        {
            // A selected folder carries its contents once.
            if (! p.items.contains (t) || p.items.contains (t->getParentTrack()))
                continue;

            // Must come before createXml, which writes only what is in the tree: plugin settings
            // not yet flushed would be missing from the copy.
            t->flushPluginStateToValueTree();

            // The parent element takes ownership of the released child.
            if (auto xml = t->state.createXml())
                trackSet->addChildElement (xml.release());
        }
    }

    // Counted from the elements really written, so the entry reads "1 Track" for a folder copied
    // with its contents, or "3 Tracks" for three separate ones.
    const auto count = trackSet->getNumChildElements();
    trackSet->setAttribute ("name", juce::String (count) + " " + (count == 1 ? TRANS ("Track") : TRANS ("Tracks")));

    // An empty set is not put on the list and is freed when trackSet goes out of scope.
    if (count > 0)
        p.list.add (trackSet.release());
}

//==============================================================================
juce::Array<AudioTrack*> TrackSelectableClass::getSelectedAudioTracksWithSubTracks (const SelectableList& selection)
{
    juce::Array<AudioTrack*> result;
    std::unordered_set<const Track*> seen;

    for (auto* t : getSelectedTracks (selection))
        addWithSubTracks (*t, result, seen);

    return result;
}

// Works like its audio counterpart; the type of the result array decides which tracks
// addWithSubTracks keeps.
juce::Array<ClipTrack*> TrackSelectableClass::getSelectedClipTracksWithSubTracks (const SelectableList& selection)
{
    juce::Array<ClipTrack*> result;
    std::unordered_set<const Track*> seen;

    for (auto* t : getSelectedTracks (selection))
        addWithSubTracks (*t, result, seen);

    return result;
}

// One button works both ways: a mostly frozen selection is unfrozen at once, any other is frozen
// after a menu has asked for the kind. The direction is settled before the menu opens.
void TrackSelectableClass::freezeOrUnfreezeSelectedTracks (Edit& edit, const SelectableList& selection)
{
    const bool frozen = areSelectedTracksMostlyFrozen (selection);
    bool together = true;

    if (! frozen)
    {
        const bool single = selection.size() == 1;
        juce::PopupMenu m;
        m.addItem (1, single ? TRANS ("Freeze the entire track contents") : TRANS ("Freeze the selected tracks together"));
        m.addItem (2, single ? TRANS ("Freeze the track with a freeze point") : TRANS ("Freeze each track with a freeze point"));

        const auto result = ApplicationServices::get().showMenu (m);

        if (result == 0)
            return;

        together = result == 1;
    }

    // Tracks may have gone while the menu was open.
    juce::Array<AudioTrack*> tracks;

    for (auto* t : getSelectedAudioTracksWithSubTracks (selection))
        if (Selectable::isSelectableValid (t))
            tracks.add (t);

    if (frozen)
    {
        for (auto* t : tracks)
        {
            // Both kinds are lifted because the test that led here counts a track frozen in either
            // way.
            t->setFrozen (false, Track::individualFreeze);
            t->setFrozen (false, Track::groupFreeze);
        }

        return;
    }

    const Edit::ScopedPlaybackSuspension suspension (edit);

    for (auto* t : tracks)
    {
        // Choosing one kind removes the other first, so a track does not carry both. Freezing
        // together lifts an individual freeze and sets the group freeze; choice 2 does the
        // reverse.
        const auto off = together ? Track::individualFreeze : Track::groupFreeze;
        const auto on = together ? Track::groupFreeze : Track::individualFreeze;

        if (t->isFrozen (off))
            t->setFrozen (false, off);

        t->setFrozen (true, on);
    }
}

bool TrackSelectableClass::areSelectedTracksMostlyFrozen (const SelectableList& selection)
{
    int considered = 0, frozen = 0;

    for (auto* t : getSelectedAudioTracksWithSubTracks (selection))
    {
        // Tracks that feed another track are left out of both counts, so they sway neither the
        // caption nor the direction of the freeze button.
        if (t->getOutput().getDestinationTrack() != nullptr)
            continue;

        ++considered;

        if (t->isFrozen (Track::anyFreeze))
            ++frozen;
    }

    // Integer division makes this a strict majority: 2 of 3 is enough (2 > 1), 1 of 2 is not (1 >
    // 1 fails), and with no tracks counted 0 > 0 gives false.
    return frozen > considered / 2;
}

bool TrackSelectableClass::isAnyTrackInSubmix (const SelectableList& selection)
{
    // Climbs through every enclosing folder, so a track two levels below a folder with processing
    // plugins counts. The selected track itself is not tested, only the folders around it.
    for (auto* t : getSelectedTracks (selection))
        for (auto* folder = t->getParentFolderTrack(); folder != nullptr; folder = folder->getParentFolderTrack())
            if (folder->containsProcessingPlugins())
                return true;

    return false;
}

int TrackSelectableClass::getSharedCompGroup (const SelectableList& selection)
{
    const auto audioTracks = getSelectedAudioTracks (selection);

    // No audio tracks reads the same as no group, so callers cannot tell these two apart by the
    // result.
    if (audioTracks.isEmpty())
        return -1;

    // The track keeps no getter for it; its node is the truth.
    auto groupOf = [] (const AudioTrack* t) { return (int) t->state.getProperty (IDs::compGroup, -1); };
    const int group = groupOf (audioTracks.getFirst());

    // One differing track is enough for -2. A track without a group counts as -1 here, so mixing
    // grouped and ungrouped tracks also gives -2.
    for (auto* t : audioTracks)
        if (groupOf (t) != group)
            return -2;

    return group;
}

juce::String TrackSelectableClass::formatTagsForDisplay (const juce::StringArray& storedTags)
{
    juce::StringArray shown;

    // Only the displayed copy changes: stored tags "lead_vocal" and "dry" are shown as "lead
    // vocal, dry".
    for (auto& tag : storedTags)
        shown.add (tag.replaceCharacter ('_', ' '));

    return shown.joinIntoString (", ");
}

std::optional<juce::Colour> TrackSelectableClass::parseColourText (const juce::String& text)
{
    const auto trimmed = text.trim();

    // Exactly eight hex digits are required, so the alpha must be given: "ff336699" is accepted,
    // while "336699" and "#ff336699" give no value.
    if (trimmed.length() != 8 || ! trimmed.containsOnly ("0123456789abcdefABCDEF"))
        return {};

    // Eight hex digits fill 32 bits exactly, so the narrowing cast loses nothing.
    return juce::Colour ((juce::uint32) trimmed.getHexValue64());
}

TrackSelectableClass::SharedImage TrackSelectableClass::getSelectedTracksImage (const SelectableList& selection)
{
    juce::StringArray images;

    // Trimming serves only to skip blank values; the text is kept as stored, and equal images are
    // listed once.
    for (auto* t : getSelectedTracks (selection))
        if (auto image = t->state[IDs::imageIdOrData].toString(); image.trim().isNotEmpty())
            images.addIfNotAlreadyThere (image);

    // The flag tells whether any track has an image, the text is set only when there is a single
    // distinct one. Two different images give true with an empty text; tracks without an image do
    // not prevent a shared result.
    return { ! images.isEmpty(), images.size() == 1 ? images[0] : juce::String() };
}
