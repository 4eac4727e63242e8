/*
 * Builds the popup menus of the track panel and carries out what is chosen in them. Most menus
 * come in three steps: one method creates the items, another acts on the chosen id, and a third
 * shows the menu and joins the two; rendering does its work directly in the showing method. Only
 * the id travels from menu to handler, so the numbering in both must agree. Menus and questions
 * can outlast tracks, so handlers that work on a selection first reduce it to its living objects.
 * Edits are grouped for undo through the edit's transaction timer.
 */
#include "TrackPanelMenus.h"
#include "SelectedObjects.h"
#include "TrackCompViewItems.h"
#include "TrackSelectableClass.h"
#include "../edit/GeneralExporter.h"
#include "../edit/RenderRequest.h"
#include "../macros/FervalineCommandManager.h"
#include "../macros/PopupMenuUtilities.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/export/fervaline_RenderOptions.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/tracks/fervaline_ClipTrack.h>
#include <fervaline_engine/model/tracks/fervaline_FolderTrack.h>
#include <fervaline_engine/model/tracks/fervaline_TrackComp.h>
#include <fervaline_engine/model/tracks/fervaline_TrackCompManager.h>
#include <fervaline_engine/model/tracks/fervaline_TrackInsertPoint.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/selection/fervaline_Clipboard.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

#include <unordered_set>

using namespace fervaline_engine;

namespace
{
    juce::CommandID findCommand (const char* description)
    {
        // Looks a command up by its descriptive text, which must match the registered one; the
        // result is 0, meaning no command, when there is no manager.
        auto* commands = FervalineCommandManager::getInstance();
        return commands != nullptr ? commands->findCommandIDByName (description) : 0;
    }

    /** The objects of the list that are still alive: a question or menu may outlive some. */
    SelectableList aliveOnly (const SelectableList& selection)
    {
        SelectableList alive;

        for (auto* s : selection)
            if (Selectable::isSelectableValid (s))
                alive.add (s);

        return alive;
    }

    /** The tracks and the sub-tracks (any depth) of the folders among them, each once. */
    juce::Array<Track*> withFolderContents (const juce::Array<Track*>& tracks)
    {
        juce::Array<Track*> result;
        std::unordered_set<const Track*> seen;

        // Order of first appearance is kept: a folder selected with its child A, and holding a
        // second child B, gives folder, A, B. Without the set, A would come twice and a caller
        // would edit it twice.
        auto add = [&] (Track* t) { if (seen.insert (t).second) result.add (t); };

        for (auto* t : tracks)
        {
            add (t);

            if (dynamic_cast<FolderTrack*> (t) != nullptr)
                for (auto* sub : t->getAllSubTracks (true))
                    add (sub);
        }

        return result;
    }

    int getCompGroupOf (const AudioTrack& t)    { return TrackCompManager::getCompGroupOf (t); }

    void setCompGroup (AudioTrack& t, int group)
    {
        // Writes only on a real change, so choosing the group a track already has adds nothing to
        // the undo history.
        if (getCompGroupOf (t) != group)
            t.state.setProperty (IDs::compGroup, group, &t.edit.getUndoManager());
    }

    void refreshManagersShowing (const juce::Array<AudioTrack*>& tracks)
    {
        for (auto* t : tracks)
            SelectionManager::refreshManagersShowing (t);
    }

    /** Asks for a comp group's name; the trimmed text, "Unnamed" for a blank one, or nothing
        when cancelled. */
    std::optional<juce::String> askForCompGroupName (const juce::String& initialName)
    {
        juce::String text = initialName;

        if (! ApplicationServices::get().showTextEntryBox (TRANS ("Comp Group Name"), TRANS ("Enter a name for the comp group") + ":",
                                                           "name", text))
            return {};

        // Trimming comes before the test, so a text of spaces also becomes the default name. The
        // empty optional is kept for cancelling, so callers can tell the two apart.
        text = text.trim();
        return text.isEmpty() ? TRANS ("Unnamed") : text;
    }
}

//==============================================================================
const juce::Array<int>& TrackPanelMenus::getInsertTrackCounts()
{
    // Each number is both the menu id and the count of tracks to insert, so insertFolderTrackID
    // has to differ from them.
    static const juce::Array<int> counts { 1, 2, 4, 6, 8, 10, 15, 20, 24 };
    return counts;
}

juce::PopupMenu TrackPanelMenus::createInsertTracksMenu()
{
    juce::PopupMenu m;

    for (auto n : getInsertTrackCounts())
    {
        if (n == 1)
        {
            addPopupMenuItem (m, TRANS ("Insert 1 new track"), 1, 0, true);
            addPopupMenuItem (m, TRANS ("Insert 1 new folder track"), insertFolderTrackID,
                              findCommand ("Insert a new folder track into the edit"), true);
            m.addSeparator();
        }
        else
        {
            // One translated sentence serves for these counts: 123 is a placeholder, so 8 gives
            // "Insert 8 new tracks", and a translation has to keep those digits.
            addPopupMenuItem (m, TRANS ("Insert 123 new tracks").replace ("123", juce::String (n)), n, 0, true);
        }
    }

    return m;
}

void TrackPanelMenus::handleInsertTracksMenu (int itemID, EditViewState& view)
{
    auto& edit = view.edit;
    auto* manager = SelectionManager::findManagerForEdit (&view);

    // The id is matched against the known ones, so 0 from a dismissed menu inserts nothing.
    if (itemID == insertFolderTrackID)
    {
        TrackInsertPoint ip;
        view.getInsertPointFromSelection (ip);
        edit.insertNewFolderTrack (ip, manager, false);
    }
    else if (getInsertTrackCounts().contains (itemID))
    {
        // Each new track becomes the selection, so the next one goes after it.
        for (int i = 0; i < itemID; ++i)
        {
            TrackInsertPoint ip;
            view.getInsertPointFromSelection (ip);
            edit.insertNewAudioTrack (manager, ip);
        }
    }

    edit.startUndoTransactionTimer();
}

void TrackPanelMenus::showInsertTracksMenu (EditViewState& view)
{
    handleInsertTracksMenu (ApplicationServices::get().showMenu (createInsertTracksMenu()), view);
}

//==============================================================================
juce::PopupMenu TrackPanelMenus::createDeleteMarkedRegionMenu()
{
    juce::PopupMenu m;
    // The ids follow the handler's decoding, not the display order: below 3 means the selected
    // tracks, and an even number closes the gaps.
    addPopupMenuItem (m, TRANS ("Clear marked region of selected tracks"), 1, 0, true);
    addPopupMenuItem (m, TRANS ("Clear marked region of all tracks"), 3, 0, true);
    addPopupMenuItem (m, TRANS ("Delete marked region of selected tracks and close the gaps"), 2, 0, true);
    addPopupMenuItem (m, TRANS ("Delete marked region of all tracks and close the gaps"), 4, 0, true);
    m.addSeparator();
    return m;
}

void TrackPanelMenus::handleDeleteMarkedRegionMenu (int itemID, EditViewState& view)
{
    if (itemID < 1 || itemID > 4)
        return;

    view.edit.startUndoTransactionTimer();
    // Id 2 passes true and true, for selected tracks with the gaps closed; id 3 passes false and
    // false, for all tracks with the gaps left open.
    view.edit.deleteRegionOfSelectedTracks (view, itemID < 3, itemID == 2 || itemID == 4);
}

void TrackPanelMenus::showDeleteMarkedRegionMenu (EditViewState& view)
{
    handleDeleteMarkedRegionMenu (ApplicationServices::get().showMenu (createDeleteMarkedRegionMenu()), view);
}

//==============================================================================
juce::PopupMenu TrackPanelMenus::createInsertIntoTracksMenu (const EditViewState& view)
{
    // The marks can lie in either order, so they are sorted first; equal marks enclose nothing and
    // leave the first item disabled.
    const auto markIn = juce::jmin (view.markIn.get(), view.markOut.get());
    const auto markOut = juce::jmax (view.markIn.get(), view.markOut.get());
    auto* clipboard = Clipboard::getInstanceWithoutCreating();

    juce::PopupMenu m;
    addPopupMenuItem (m, TRANS ("Insert space in the marked region"), 1, 0, markOut > markIn);
    addPopupMenuItem (m, TRANS ("Insert clipboard contents at cursor position"), 2, findCommand ("Paste inserting"),
                      clipboard != nullptr && clipboard->getNumEntries() > 0);
    return m;
}

void TrackPanelMenus::handleInsertIntoTracksMenu (int itemID, const SelectableList& selection, EditViewState& view)
{
    view.edit.startUndoTransactionTimer();

    if (itemID == 1)
    {
        // Read again, as the marks may have moved since the menu was built; an empty region
        // inserts nothing.
        const auto markIn = juce::jmin (view.markIn.get(), view.markOut.get());
        const auto markOut = juce::jmax (view.markIn.get(), view.markOut.get());

        if (markOut <= markIn)
            return;

        // The contents of selected folders get the space too, each track once, so a track selected
        // along with its folder is not shifted twice.
        for (auto* t : withFolderContents (getSelectedTracks (aliveOnly (selection))))
        {
            // Splitting first gives a clip lying across the start an edge there, so its later part
            // can move on its own. With marks at 6 and 4, the split is at 4 and the space is 2
            // long. A track that is not a ClipTrack skips the split but still gets the space.
            if (auto* clipTrack = dynamic_cast<ClipTrack*> (t))
                clipTrack->splitAt (markIn);

            t->insertSpaceIntoTrack (markIn, markOut - markIn);
        }
    }
    else if (itemID == 2)
    {
        view.pasteClipSetOntoSelectedTracks();
    }
}

void TrackPanelMenus::showInsertIntoTracksMenu (const SelectableList& selection, EditViewState& view)
{
    handleInsertIntoTracksMenu (ApplicationServices::get().showMenu (createInsertIntoTracksMenu (view)), selection, view);
}

//==============================================================================
juce::PopupMenu TrackPanelMenus::createGhostTracksMenu (const SelectableList& selection)
{
    juce::PopupMenu m;
    const auto selected = getSelectedAudioTracks (selection);

    if (selected.isEmpty())
        return m;

    const auto ghosts = selected.getFirst()->getGhostTracks();
    const auto audioTracks = collectAudioTracks (selected.getFirst()->edit);

    for (int i = 0; i < audioTracks.size(); ++i)
    {
        auto* t = audioTracks.getUnchecked (i);

        // The id is the position among all audio tracks plus one, counting the selected ones left
        // out here: with four tracks and the second selected, the ids are 1, 3 and 4. The handler
        // indexes the same list with the id minus one. Ticks appear for a single track only, since
        // several may have different ghosts.
        if (! selected.contains (t))
            addPopupMenuItem (m, t->getName(), i + 1, 0, true, {}, selected.size() == 1 && ghosts.contains (t));
    }

    if (m.getNumItems() > 0)
        m.addSeparator();

    addPopupMenuItem (m, TRANS ("None"), noGhostTracksID, 0, true);
    return m;
}

void TrackPanelMenus::handleGhostTracksMenu (int itemID, const SelectableList& selection)
{
    const auto selected = getSelectedAudioTracks (aliveOnly (selection));

    if (selected.isEmpty() || itemID <= 0)
        return;

    auto& edit = selected.getFirst()->edit;
    auto* um = &edit.getUndoManager();
    edit.startUndoTransactionTimer();

    if (itemID == noGhostTracksID)
    {
        for (auto* t : selected)
            for (auto* ghost : t->getGhostTracks())
                t->setTrackToGhost (ghost, false, um);

        return;
    }

    // The id can outlast the list it came from. A position past the end reads as null and is
    // dropped below, as is a track that would become its own ghost.
    auto* chosen = collectAudioTracks (edit)[itemID - 1];

    if (chosen == nullptr || selected.contains (chosen))
        return;

    // A single track toggles, matching the tick in the menu. Several have no tick, so the choice
    // only switches on: if A already has X as a ghost and B does not, both have it afterwards.
    if (selected.size() == 1)
        selected.getFirst()->setTrackToGhost (chosen, ! selected.getFirst()->getGhostTracks().contains (chosen), um);
    else
        for (auto* t : selected)
            t->setTrackToGhost (chosen, true, um);
}

void TrackPanelMenus::showGhostTracksMenu (const SelectableList& selection)
{
    auto menu = createGhostTracksMenu (selection);

    if (menu.getNumItems() > 0)
        handleGhostTracksMenu (ApplicationServices::get().showMenu (menu), selection);
}

//==============================================================================
juce::Array<Track*> TrackPanelMenus::getTracksToRender (const juce::Array<Track*>& tracks)
{
    // A track selected together with its folder is rendered once, not mixed in twice.
    juce::Array<Track*> result;
    std::unordered_set<const Track*> seen;

    auto add = [&] (Track* t) { if (t != nullptr && seen.insert (t).second) result.add (t); };

    for (auto* t : tracks)
        add (t);

    // Mute is tested only on tracks reached through a folder. With folder F and its child A
    // selected, child B muted and child C not, the result is F, A, C; had B itself been selected,
    // the pass above would have kept it.
    for (auto* t : tracks)
        if (dynamic_cast<FolderTrack*> (t) != nullptr)
            for (auto* sub : t->getAllSubTracks (true))
                if (! sub->isMuted (true))
                    add (sub);

    return result;
}

juce::PopupMenu TrackPanelMenus::createRenderTrackMenu()
{
    juce::PopupMenu m;
    addPopupMenuItem (m, TRANS ("Render to a new track"), 1, 0, true);
    addPopupMenuItem (m, TRANS ("Render replacing current track"), 2, 0, true);
    return m;
}

void TrackPanelMenus::showRenderTrackMenu (const SelectableList& selection, EditViewState& view)
{
    // Expanded before the menu opens, so the check below also covers the folder contents that will
    // be rendered.
    const auto tracks = getTracksToRender (getSelectedTracks (selection));

    if (tracks.isEmpty())
        return;

    const auto start = juce::jmin (view.markIn.get(), view.markOut.get());
    const auto end = juce::jmax (view.markIn.get(), view.markOut.get());

    if (! checkTracksRenderable (tracks, start, end))
        return;

    const auto result = ApplicationServices::get().showMenu (createRenderTrackMenu());

    if (result != 1 && result != 2)
        return;

    // The tracks may have gone while the menu was open.
    juce::Array<Track*> alive;

    for (auto* t : tracks)
        if (Selectable::isSelectableValid (t))
            alive.add (t);

    if (alive.isEmpty())
        return;

    RenderRequest request (RenderOptions::createForTrackRender (alive, result == 2 ? RenderOptions::replaceTrack
                                                                                   : RenderOptions::addTrack));
    // The dialog gets the request by pointer and can change it; the render goes ahead only if the
    // options are still there afterwards.
    GeneralExporter::showExportDialog (true, view, &request);

    if (request.options != nullptr)
    {
        // The marks are read again because they may have moved while the menu and dialog were
        // open. An empty range is handed on when the marked-region option is off.
        const auto range = request.options->renderMarkedRegion.get()
                             ? juce::Range<double> (juce::jmin (view.markIn.get(), view.markOut.get()),
                                                    juce::jmax (view.markIn.get(), view.markOut.get()))
                             : juce::Range<double>();
        TrackSelectableClass::applyTrackRender (request, view, range);
    }
}

//==============================================================================
bool TrackPanelMenus::allTracksShareCompGroup (const juce::Array<AudioTrack*>& tracks)
{
    // Compares with the first track, so a single track passes, and so does an empty array, where
    // the loop body and its use of getFirst never run.
    for (auto* t : tracks)
        if (getCompGroupOf (*t) != getCompGroupOf (*tracks.getFirst()))
            return false;

    return true;
}

juce::String TrackPanelMenus::getDefaultNewCompGroupName (const Edit& edit)
{
    // With two groups in the edit this gives "Comp Group 3".
    return TRANS ("Comp Group") + " " + juce::String (edit.getTrackCompManager().getNumComps() + 1);
}

juce::PopupMenu TrackPanelMenus::createCompGroupMenu (const SelectableList& selection, const EditViewState& view)
{
    juce::PopupMenu m;
    const auto tracks = getSelectedAudioTracks (selection);

    if (tracks.isEmpty())
        return m;

    const auto group = getCompGroupOf (*tracks.getFirst());
    // Decides two things below: the render items appear only for a shared group, and a tick is
    // shown only then, as tracks in different groups have no single answer.
    const auto same = allTracksShareCompGroup (tracks);
    auto& manager = tracks.getFirst()->edit.getTrackCompManager();

    juce::PopupMenu editorMenu;
    // Choices from this sub-menu come back as the same menu result, so handleCompGroupMenu
    // compares them with the ids of TrackCompViewItems.
    TrackCompViewItems::addTrackCompViewItems (editorMenu, view);
    m.addSubMenu (TRANS ("Show Editor"), editorMenu);

    if (same)
    {
        juce::PopupMenu renderMenu;
        addPopupMenuItem (renderMenu, TRANS ("Render and replace comp group"), renderReplacingCompID, 0, true);
        addPopupMenuItem (renderMenu, TRANS ("Render comp group to a new track"), renderCompToNewTrackID, 0, true);
        m.addSubMenu (TRANS ("Render Comp"), renderMenu);
    }

    m.addSeparator();
    addPopupMenuItem (m, TRANS ("Add group"), addCompGroupID, 0, true);
    addPopupMenuItem (m, TRANS ("Rename group"), renameCompGroupID, 0, true);
    addPopupMenuItem (m, TRANS ("Remove group"), removeCompGroupID, 0, true);
    m.addSeparator();
    addPopupMenuItem (m, "<" + TRANS ("None") + ">", noCompGroupID, 0, true, {}, same && group == -1);
    m.addSeparator();

    const auto names = manager.getCompNames();

    // The position in the name list is the value stored on a track, so the third group has id
    // firstCompGroupID + 2 and is ticked for tracks holding 2. A stored -1 means no group.
    for (int i = 0; i < names.size(); ++i)
        addPopupMenuItem (m, names[i], firstCompGroupID + i, 0, true, {}, same && group == i);

    return m;
}

void TrackPanelMenus::handleCompGroupMenu (int itemID, const SelectableList& selection, EditViewState& view)
{
    auto tracks = getSelectedAudioTracks (aliveOnly (selection));

    if (tracks.isEmpty() || itemID <= 0)
        return;

    auto& edit = tracks.getFirst()->edit;
    auto& manager = edit.getTrackCompManager();
    // Taken once from the first track, before any question; rename, remove and render act on this
    // group, whatever groups the other selected tracks are in.
    const auto group = getCompGroupOf (*tracks.getFirst());
    bool changed = false;

    // View options change no track's group, so they return before the undo transaction and panel
    // refresh used further down.
    if (itemID == TrackCompViewItems::showTrackComps || itemID == TrackCompViewItems::editTrackComps)
    {
        TrackCompViewItems::toggleTrackCompViewOption (view, itemID);
        return;
    }

    if (itemID == addCompGroupID || itemID == renameCompGroupID)
    {
        const auto initial = itemID == addCompGroupID ? getDefaultNewCompGroupName (edit) : manager.getCompName (group);
        const auto name = askForCompGroupName (initial);

        // The question may have outlived some of the tracks, or the Edit's last one.
        tracks = getSelectedAudioTracks (aliveOnly (selection));

        if (! name.has_value() || tracks.isEmpty())
            return;

        // Starts only once a name has been given, so cancelling leaves the undo grouping alone.
        edit.startUndoTransactionTimer();

        if (itemID == addCompGroupID)
        {
            const auto index = manager.addComp (*name);

            for (auto* t : tracks)
                setCompGroup (*t, index);
        }
        else
        {
            manager.renameComp (group, *name);
        }

        changed = true;
    }
    else if (itemID == removeCompGroupID)
    {
        if (! ApplicationServices::get().showOkCancelBox (TRANS ("Delete Track Comp"),
                                                         TRANS ("Are you sure you want to remove this comp group?") + "\r\n"
                                                           + TRANS ("This will also apply to any other tracks that are part of this group."),
                                                         TRANS ("Delete"), TRANS ("Cancel")))
            return;

        // Fetched again for the refresh at the end, since the question may have outlived some of
        // the tracks.
        tracks = getSelectedAudioTracks (aliveOnly (selection));
        edit.startUndoTransactionTimer();
        manager.removeComp (group);
        changed = true;
    }
    else if (itemID == noCompGroupID)
    {
        edit.startUndoTransactionTimer();

        for (auto* t : tracks)
            setCompGroup (*t, -1);

        changed = true;
    }
    else if (itemID == renderReplacingCompID || itemID == renderCompToNewTrackID)
    {
        // A first track without a comp gives null and nothing is rendered. This branch leaves
        // changed false, so the closing refresh is skipped.
        if (auto comp = manager.getTrackCompForTrack (tracks.getFirst()))
        {
            juce::Array<Track*> groupTracks;

            // Takes in the whole group, including tracks that are not selected; the time range
            // comes from the comp, not from the marks.
            for (auto* t : manager.getTracksInComp (group))
                groupTracks.add (t);

            const auto range = comp->getTimeRange();
            TrackSelectableClass::renderTracks (groupTracks, itemID == renderReplacingCompID,
                                                range.getStart(), range.getEnd(), view);
        }
    }
    else if (itemID >= firstCompGroupID && itemID - firstCompGroupID < manager.getNumComps())
    {
        // The offset was checked against the current number of groups: with three, offsets 0 to 2
        // are accepted, and an id from a longer, older list does nothing.
        edit.startUndoTransactionTimer();

        for (auto* t : tracks)
            setCompGroup (*t, itemID - firstCompGroupID);

        changed = true;
    }

    if (changed)
        refreshManagersShowing (tracks);
}

void TrackPanelMenus::showCompGroupMenu (const SelectableList& selection, EditViewState& view)
{
    auto menu = createCompGroupMenu (selection, view);

    // The menu is empty when no audio track is selected, and then none is shown.
    if (menu.getNumItems() > 0)
        handleCompGroupMenu (ApplicationServices::get().showMenu (menu), selection, view);
}
