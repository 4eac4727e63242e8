/*
 * Builds the clip panel's pop-up menus and carries out the item picked from them. Objects can die
 * while a menu is up, so the handlers test the pointers again afterwards and read the marks,
 * cursor and tempo afresh instead of carrying them over from when the menu was built. The item ids
 * are the contract between a create function and its handler: a number changed in one must change
 * in the other. Helpers in the unnamed namespaces hold what both sides must agree on, such as the
 * order of the marks and the tempo arithmetic.
 */
#include "ClipPanelMenus.h"
#include "SelectedObjects.h"
#include "TrackItemSelectableClass.h"
#include "../macros/BuiltInCommandTable.h"
#include "../macros/PopupMenuUtilities.h"

#include <fervaline_engine/model/clips/fervaline_Clip.h>
#include <fervaline_engine/model/clips/fervaline_ClipEditOperations.h>
#include <fervaline_engine/model/clips/fervaline_CollectionClip.h>
#include <fervaline_engine/model/clips/fervaline_WaveAudioClip.h>
#include <fervaline_engine/model/edit/fervaline_ClipSetEntries.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tempo/fervaline_TempoSequence.h>
#include <fervaline_engine/model/tempo/fervaline_TempoSetting.h>
#include <fervaline_engine/model/tempo/fervaline_TimeSigSetting.h>
#include <fervaline_engine/model/tracks/fervaline_ClipTrack.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/model/view/fervaline_TrackManager.h>
#include <fervaline_engine/project/fervaline_Project.h>
#include <fervaline_engine/project/fervaline_ProjectItem.h>
#include <fervaline_engine/selection/fervaline_Clipboard.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

#include <algorithm>
#include <set>

using namespace fervaline_engine;

namespace
{
    ApplicationServices& services()     { return ApplicationServices::get(); }

    // An unknown name gives 0, the same value addItem passes for an item with no shortcut, so a
    // missing command costs an item its command id but not its place in the menu.
    juce::CommandID commandNamed (const char* acceleratorName)
    {
        auto* command = BuiltInCommandTable::findCommandByAcceleratorName (acceleratorName);
        return command != nullptr ? command->commandID : 0;
    }

    void addItem (juce::PopupMenu& m, const juce::String& text, int id, const char* shortcutCommand = nullptr, bool enabled = true)
    {
        addPopupMenuItem (m, text, id, shortcutCommand != nullptr ? commandNamed (shortcutCommand) : 0, enabled);
    }

    // Puts the two marks in order, since mark-out may lie before mark-in: marks at 12 and 4 give
    // the range 4 to 12. The functions here read the marks through this, so the start is the
    // earlier mark and the length is never negative.
    juce::Range<double> getMarkedRange (EditViewState& viewState)
    {
        return juce::Range<double>::between (viewState.markIn.get(), viewState.markOut.get());
    }

    // Both comparisons are strict, so clips that merely touch do not overlap: 0 to 4 and 4 to 8
    // give false, 0 to 5 and 4 to 8 give true.
    bool overlaps (const TrackItem& a, const TrackItem& b)
    {
        return a.getEnd() > b.getStart() && b.getEnd() > a.getStart();
    }

    /** The objects' clips, and the clips of their collection clips, from the last object to the first. */
    juce::Array<Clip*> getClipsForRegionEdits (const SelectableList& expanded)
    {
        juce::Array<Clip*> clips;

        for (int i = expanded.size(); --i >= 0;)
        {
            // A clip that is selected by itself and also belongs to a selected collection clip is
            // listed once. The Clip cast fails for a collection clip, which is why its members are
            // fetched in a branch of their own.
            if (auto* c = dynamic_cast<Clip*> (expanded[i]))
                clips.addIfNotAlreadyThere (c);
            else if (auto* cc = dynamic_cast<CollectionClip*> (expanded[i]))
                for (int j = 0; j < cc->getNumClips(); ++j)
                    if (auto* member = cc->getClip (j))
                        clips.addIfNotAlreadyThere (member);
        }

        return clips;
    }

    /** Cuts overlaps between the working clips and the other clips of every track, one at a
        time. A cut that changes nothing (a frozen track, an overlap too small to cut) is passed
        over, so the scan ends. */
    void deleteOverlaps (Edit& edit, SelectionManager& manager, juce::Array<Clip*> working, bool cutOtherClips)
    {
        auto& um = edit.getUndoManager();

        for (auto* track : edit.getClipTracks())
        {
            // Pairs on this track that a cut left unchanged. The set lives outside the restart
            // loop, so a later pass steps over them instead of trying the same useless cut again.
            std::set<std::pair<Clip*, Clip*>> passedOver;
            bool restart = true;

            while (restart)
            {
                restart = false;
                // The list is fetched anew for each pass because a cut can shorten, remove or add
                // clips on the track. A pass stops after the first cut that changed something, so
                // an outdated list is not walked any further.
                const auto clips = track->getClips();

                for (int i = clips.size(); --i >= 0 && ! restart;)
                {
                    // The counted pointer keeps the clip alive through the cut, which may take it
                    // off its track.
                    Clip::Ptr other (clips[i]);

                    // Clips in the working list are not cut against each other: two selected clips
                    // that overlap keep their overlap.
                    if (working.contains (other.get()))
                        continue;

                    for (int j = working.size(); --j >= 0;)
                    {
                        Clip::Ptr selected (working[j]);

                        // The working clips can lie on several tracks, and the outer loop handles
                        // one track at a time, so those on other tracks are left for their own
                        // turn.
                        if (selected->getClipTrack() != track || ! overlaps (*other, *selected)
                             || passedOver.count ({ other.get(), selected.get() }) > 0)
                            continue;

                        // The length of the current undo transaction serves as the test for a real
                        // change: a cut that alters the Edit adds actions to it, a refused one
                        // adds none.
                        const auto actionsBefore = um.getNumActionsInCurrentTransaction();

                        if (cutOtherClips)
                        {
                            // The working clip gives the range and the other clip loses it. With a
                            // working clip at 4 to 8 and another at 2 to 10, the range 4 to 8 is
                            // cut from the other, which leaves 2 to 4 and 8 to 10.
                            track->deleteRegionOfClip (other, selected->getEditTimeRange(), &manager);
                        }
                        else
                        {
                            // A selected clip that lies wholly within the other, such as 4 to 6
                            // within 2 to 10, has nothing left after the cut. It leaves the
                            // working list first, so that later passes do not go on comparing a
                            // clip that is gone. Equal edges count as within. The list is this
                            // function's own copy, so the caller's stays whole.
                            if (selected->getStart() >= other->getStart() && other->getEnd() >= selected->getEnd())
                                working.removeAllInstancesOf (selected.get());

                            track->deleteRegionOfClip (selected, other->getEditTimeRange(), &manager);
                        }

                        // After a change the whole track is scanned again, since positions and
                        // clips may differ from those in the list at hand.
                        if (um.getNumActionsInCurrentTransaction() != actionsBefore)
                            restart = true;
                        else
                            passedOver.insert ({ other.get(), selected.get() });

                        break;
                    }
                }
            }
        }
    }

    /** The project the source item belongs to (which need not be the Edit's), else the Edit's. */
    Project::Ptr findProjectOfSource (const Clip& clip)
    {
        if (auto item = clip.getSourceItem())
            if (auto project = item->findOwningProject())
                return project;

        return clip.edit.findOwningProject();
    }

    /** Whether the file of another Edit of the project refers to the id. */
    bool isSourceUsedByAnotherEdit (const Edit& edit, Project& project, ProjectItemID source)
    {
        // The search runs over the raw text of the Edit files on disk. The quotes around the id
        // make it match a whole quoted value, so an id that is only the beginning of a longer one
        // does not count as a use.
        const auto idText = source.toString();

        for (int i = 0; i < project.getNumItems(); ++i)
            if (auto item = project.getProjectItemAt (i))
                if (item->getType() == "edit" && item->getID() != edit.getProjectItemID())
                    if (item->getSourceFile().loadFileAsString().contains ("\"" + idText + "\""))
                        return true;

        return false;
    }
}

//==============================================================================
SelectableList ClipPanelMenus::withoutDeadObjects (const SelectableList& selection)
{
    // A pointer in the list may already dangle, so isSelectableValid comes before any use of the
    // object. The survivors keep their order, which means the first of the result is the first
    // object still alive and not necessarily the one that was first when the menu opened.
    SelectableList alive;

    for (auto* s : selection)
        if (Selectable::isSelectableValid (s))
            alive.add (s);

    return alive;
}

//==============================================================================
juce::PopupMenu ClipPanelMenus::createSelectClipsMenu (EditViewState& viewState, const SelectableList& selection)
{
    // The ids do not follow the order on screen. Items can be moved about freely, but each number
    // has to stay with its meaning in handleSelectClipsMenu.
    juce::PopupMenu m;
    addItem (m, TRANS ("Select all clips in the edit"), 10, "selectAll");
    m.addSeparator();
    addItem (m, TRANS ("Select all clips in the same track"), 1, "selectAll");
    addItem (m, TRANS ("Select all later clips in the same track"), 2);
    addItem (m, TRANS ("Select all earlier clips in the same track"), 3);
    m.addSeparator();
    addItem (m, TRANS ("Select all clips later than the cursor position in the same track"), 11);
    addItem (m, TRANS ("Select all clips later than the cursor position in all tracks"), 12);
    addItem (m, TRANS ("Select all clips before the cursor position in the same track"), 13);
    addItem (m, TRANS ("Select all clips before the cursor position in all tracks"), 14);
    m.addSeparator();

    // This is null for an empty selection. A dynamic_cast of null gives null, so the tests below
    // need no guard of their own.
    auto* first = selection.getFirst();
    addItem (m, TRANS ("Select all clips which overlap the selected ones"), 4, nullptr,
             first != nullptr && dynamic_cast<CollectionClip*> (first) == nullptr);
    // Marks closer together than a millionth of a second count as no region, which disables the
    // item.
    addItem (m, TRANS ("Select all clips within the marked region"), 5, nullptr, getMarkedRange (viewState).getLength() > 1.0e-6);
    addItem (m, TRANS ("Select all clips with the same source file"), 6, nullptr,
             selection.size() == 1 && dynamic_cast<WaveAudioClip*> (first) != nullptr);

    if (auto* clip = dynamic_cast<Clip*> (first); clip != nullptr && selection.size() == 1 && clip->isLinked())
        addItem (m, TRANS ("Select all clips that are linked"), 15);

    return m;
}

void ClipPanelMenus::handleSelectClipsMenu (int itemID, bool replace, EditViewState& viewState, const SelectableList& chosenOver)
{
    auto* manager = SelectionManager::findManagerForEdit (&viewState);
    const auto selection = withoutDeadObjects (chosenOver);

    // The selection is tested after the dead objects are dropped, so a menu whose objects have all
    // died does nothing, and in particular does not clear the present selection.
    if (itemID == 0 || manager == nullptr || selection.isEmpty())
        return;

    auto& edit = viewState.edit;
    auto& trackManager = viewState.getTrackManager();
    const auto cursor = viewState.cursorPosition.get();
    const auto marked = getMarkedRange (viewState);
    // Matches are gathered here first and selected only at the end, so the search does not run
    // over a selection that is changing beneath it.
    juce::Array<Selectable*> found;

    // Serves items 6 and 15, which look for a shared property instead of a position. It applies no
    // filter of its own: whether hidden tracks or grouped clips count is up to the predicate
    // passed in. Tracks that are not clip tracks are skipped.
    auto clipsOfEveryTrack = [&] (auto&& wanted)
    {
        for (auto* track : collectAllTracks (edit))
            if (auto* ct = dynamic_cast<ClipTrack*> (track))
                for (int i = ct->getClips().size(); --i >= 0;)
                    if (auto* c = ct->getClips()[i]; wanted (*c))
                        found.add (c);
    };

    if (itemID == 6)
    {
        // The item was offered for a single wave clip, but that clip may have died since, so the
        // type is tested again.
        auto* wave = dynamic_cast<WaveAudioClip*> (selection.getFirst());

        if (wave == nullptr)
            return;

        clipsOfEveryTrack ([&] (Clip& c)
        {
            // The clip that was asked about matches its own source as well, so it is part of the
            // result if its track is shown and it is not grouped.
            return c.getSourceID() == wave->getSourceID() && trackManager.isTrackShown (*c.getTrack()) && ! c.isGrouped();
        });
    }
    else if (itemID == 15)
    {
        auto* clip = dynamic_cast<Clip*> (selection.getFirst());

        if (clip == nullptr || ! clip->isLinked())
            return;

        // Only the link group decides here, so linked clips on hidden tracks are found too.
        clipsOfEveryTrack ([&] (Clip& c) { return c.getLinkGroupID() == clip->getLinkGroupID(); });
    }
    else
    {
        auto items = getSelectedObjectsOfType<TrackItem> (selection);

        // Each selected track item serves as a reference in turn, and the result is the union of
        // what they find. Items 2 and 3 thus look later or earlier than any one of the selected
        // clips on a track, not than all of them.
        for (int r = items.size(); --r >= 0;)
        {
            auto& reference = *items[r];
            auto* ownTrack = reference.getTrack();

            if (ownTrack == nullptr)
                continue;

            // Holds the conditions common to all the position-based items: not grouped, and of a
            // kind that can be selected together with the reference. Duplicates are refused
            // because two references often reach the same clip.
            auto consider = [&] (Track& t, auto&& meets)
            {
                for (int i = t.getNumTrackItems(); --i >= 0;)
                    if (auto* x = t.getTrackItem (i))
                        if (! x->isGrouped() && TrackItemSelectableClass::areCompatible (reference, *x) && meets (*x))
                            found.addIfNotAlreadyThere (x);
            };

            if (itemID >= 1 && itemID <= 3)
            {
                if (trackManager.isTrackShown (*ownTrack))
                    consider (*ownTrack, [&] (TrackItem& x)
                    {
                        // The comparisons are strict, so items 2 and 3 leave out the reference and
                        // whatever starts together with it. With a reference at 5, a clip at 7 is
                        // later, one at 3 is earlier, and another at 5 is neither.
                        return itemID == 1 || (itemID == 2 ? x.getStart() > reference.getStart()
                                                           : x.getStart() < reference.getStart());
                    });

                continue;
            }

            for (auto* t : collectAllTracks (edit))
            {
                if (! trackManager.isTrackShown (*t))
                    continue;

                consider (*t, [&] (TrackItem& x)
                {
                    // The cursor items want the whole clip on one side. With the cursor at 5, a
                    // clip from 5 to 8 counts as later and one from 2 to 5 as before, while a clip
                    // from 3 to 7 lies across the cursor and is picked by neither.
                    switch (itemID)
                    {
                        case 10:    return true;
                        case 4:     return x.getEnd() >= reference.getStart() && reference.getEnd() > x.getStart();
                        case 5:     return x.getEnd() >= marked.getStart() && x.getStart() < marked.getEnd();
                        case 11:    return t == ownTrack && x.getStart() >= cursor;
                        case 12:    return x.getStart() >= cursor;
                        case 13:    return t == ownTrack && x.getEnd() <= cursor;
                        case 14:    return x.getEnd() <= cursor;
                        default:    return false;
                    }
                });
            }
        }
    }

    // Clearing waits until the search is done. If nothing matched, replace therefore leaves an
    // empty selection.
    if (replace)
        manager->deselectAll();

    for (auto* s : found)
        manager->select (s, true);
}

void ClipPanelMenus::showSelectClipsMenu (EditViewState& viewState, const SelectableList& selection)
{
    if (SelectionManager::findManagerForEdit (&viewState) == nullptr)
        return;

    // The keys are read before the menu goes up, so letting go of them while choosing makes no
    // difference.
    const bool replace = services().isShiftKeyDown() || services().isCommandKeyDown();
    const auto result = services().showMenu (createSelectClipsMenu (viewState, selection));
    handleSelectClipsMenu (result, replace, viewState, selection);
}

//==============================================================================
juce::PopupMenu ClipPanelMenus::createSplitClipsMenu()
{
    juce::PopupMenu m;
    addItem (m, TRANS ("Split clips at cursor position"), 1, "split");
    addItem (m, TRANS ("Split clips at mark-in point"), 2);
    addItem (m, TRANS ("Split clips at mark-out point"), 3);
    return m;
}

void ClipPanelMenus::handleSplitClipsMenu (int itemID, const SelectableList& chosenOver, EditViewState& viewState)
{
    auto* manager = SelectionManager::findManagerForEdit (&viewState);

    if (itemID < 1 || itemID > 3 || manager == nullptr)
        return;

    // Marks and cursor are read after the choice, so the split lands where they are now.
    const auto marked = getMarkedRange (viewState);
    const auto time = itemID == 1 ? viewState.cursorPosition.get()
                    : itemID == 2 ? marked.getStart() : marked.getEnd();

    splitSelectedClipsAt (*manager, withoutDeadObjects (chosenOver), time);
}

void ClipPanelMenus::showSplitClipsMenu (const SelectableList& selection, EditViewState& viewState)
{
    if (SelectionManager::findManagerForEdit (&viewState) != nullptr)
        handleSplitClipsMenu (services().showMenu (createSplitClipsMenu()), selection, viewState);
}

//==============================================================================
juce::PopupMenu ClipPanelMenus::createMoveClipsMenu()
{
    juce::PopupMenu m;
    addItem (m, TRANS ("Move the selected clips earlier to meet the end of the previous clip"), 1);
    addItem (m, TRANS ("Move selected clips later to meet the start of the next clip"), 2);
    addItem (m, TRANS ("Move the start of the selected clips to the cursor position"), 3, "moveStartToCursor");
    addItem (m, TRANS ("Move the end of the selected clips to the cursor position"), 4, "moveEndToCursor");
    return m;
}

void ClipPanelMenus::handleMoveClipsMenu (int itemID, EditViewState& viewState, const SelectableList& chosenOver)
{
    const auto selection = withoutDeadObjects (chosenOver);

    // The id is cast straight to ClipMoveMode, so the menu's numbers 1 to 4 have to equal the
    // values of that enum. The range test keeps a dismissed menu, or any other number, from
    // becoming a mode.
    if (itemID >= 1 && itemID <= 4 && ! selection.isEmpty())
        moveSelectedClips (selection, viewState, (ClipMoveMode) itemID);
}

void ClipPanelMenus::showMoveClipsMenu (EditViewState& viewState, const SelectableList& selection)
{
    auto* first = selection.getFirst();

    if (dynamic_cast<Clip*> (first) != nullptr || dynamic_cast<CollectionClip*> (first) != nullptr)
        handleMoveClipsMenu (services().showMenu (createMoveClipsMenu()), viewState, selection);
}

//==============================================================================
void ClipPanelMenus::copyMarkedSectionToClipboard (EditViewState& viewState, const SelectableList& selection)
{
    auto& clipboard = *Clipboard::getInstance();
    clipboard.clear();

    const auto marked = getMarkedRange (viewState);
    // The array owns the elements: those removed below are deleted at once, the rest when the
    // function returns.
    juce::OwnedArray<juce::XmlElement> entries;
    addClipSetEntries (selection, entries, marked.getStart(), marked.getEnd());

    // A clip set with no clip in it is nothing copied.
    for (int i = entries.size(); --i >= 0;)
        if (entries[i]->hasTagName ("CLIPSET") && entries[i]->getNumChildElements() == 0)
            entries.remove (i);

    if (entries.isEmpty())
    {
        services().showBubbleMessage (TRANS ("None of the selected clips overlapped the marked region. Nothing was copied to the clipboard."));
        return;
    }

    for (auto* e : entries)
        clipboard.addEntry (*e);
}

//==============================================================================
juce::PopupMenu ClipPanelMenus::createDeleteClipsMenu (const SelectableList& expanded)
{
    bool anyClipUsesSourceFile = false;

    // One clip with a source file is enough to offer the choice between removing and deleting,
    // even if it is only a member of a selected collection clip. Id 1 does the same under either
    // label.
    for (auto* c : getClipsForRegionEdits (expanded))
        anyClipUsesSourceFile = anyClipUsesSourceFile || c->usesSourceFile();

    juce::PopupMenu m;

    if (anyClipUsesSourceFile)
    {
        addItem (m, TRANS ("Remove the clip from the edit"), 1, "del");
        addItem (m, TRANS ("Remove the clip, and delete its source audio file"), 2, "delWithSource");
    }
    else
    {
        addItem (m, TRANS ("Delete clip"), 1, "del");
    }

    m.addSeparator();
    addItem (m, TRANS ("Clear marked region of selected clips"), 11, "clearRegion");
    addItem (m, TRANS ("Delete marked region of selected clips, and move up any selected clips"), 14, "deleteRegion");
    addItem (m, TRANS ("Delete marked region of selected clips, and move up all subsequent clips in the same tracks"), 15,
             "deleteRegionAllTrack");
    m.addSeparator();
    addItem (m, TRANS ("Delete any parts of clips which overlap the selected clips"), 12);
    addItem (m, TRANS ("Delete parts of the selected clips which overlap other clips"), 13);
    return m;
}

void ClipPanelMenus::handleDeleteClipsMenu (int itemID, EditViewState& viewState, SelectionManager& manager,
                                            const SelectableList& chosenOver)
{
    const auto expanded = withoutDeadObjects (chosenOver);

    if (itemID == 1)
    {
        // The selection is emptied before the clips go, so that it does not refer to clips being
        // removed.
        manager.deselectAll();

        for (auto* c : getSelectedObjectsOfType<Clip> (expanded))
            c->removeFromParentTrack();

        return;
    }

    if (itemID == 2)
    {
        manager.deselectAll();
        deleteClipsAndMaterial (expanded);
        return;
    }

    // Ids between the two simple deletions and the region items have no meaning and are turned
    // away before an undo transaction is begun.
    if (itemID < 11 || itemID > 15)
        return;

    // Items 12 and 13 work on this list. For 11, 14 and 15 it only tells whether there is a clip
    // to work on, since editSelectedClipsBetweenMarks is given the selection manager instead.
    const auto working = getClipsForRegionEdits (expanded);

    if (working.isEmpty())
        return;

    auto& edit = viewState.edit;
    edit.startUndoTransactionTimer();

    switch (itemID)
    {
        // The two flags follow the menu texts: the first closes the gap that the deleted region
        // leaves, the second extends the move to all later clips on the same tracks.
        case 11:    editSelectedClipsBetweenMarks (manager, viewState, false, false); break;
        case 14:    editSelectedClipsBetweenMarks (manager, viewState, true, false); break;
        case 15:    editSelectedClipsBetweenMarks (manager, viewState, true, true); break;
        case 12:    deleteOverlaps (edit, manager, working, true); break;
        case 13:    deleteOverlaps (edit, manager, working, false); break;
        default:    break;
    }
}

void ClipPanelMenus::showDeleteClipsMenu (EditViewState& viewState, SelectionManager& manager, const SelectableList& expanded)
{
    handleDeleteClipsMenu (services().showMenu (createDeleteClipsMenu (expanded)), viewState, manager, expanded);
}

void ClipPanelMenus::deleteClipsAndMaterial (const SelectableList& expanded)
{
    // All the clips are removed from the Edit, but only wave clips can lose a source file. The two
    // lists are made before the question is asked.
    const auto clips = getSelectedObjectsOfType<Clip> (expanded);
    const auto waves = getSelectedObjectsOfType<WaveAudioClip> (expanded);

    if (clips.isEmpty())
        return;

    // Sources another clip or Edit still plays stay where they are.
    juce::Array<ProjectItemID> keptSources;
    juce::StringArray keptNames;

    // Decides for each wave clip whether its source may go. Clips that are themselves being
    // deleted do not count as users: if two clips share a source and both are selected it can be
    // deleted, and if only one is selected the source is kept.
    for (auto* w : waves)
    {
        const auto source = w->getSourceID();
        bool used = false;

        for (auto* track : w->edit.getClipTracks())
            for (auto* other : track->getClips())
                used = used || (other->getSourceID() == source && ! clips.contains (other));

        // This loads the project's other Edit files, so it runs only when the search through the
        // open Edit has found no user.
        if (! used)
            if (auto project = findProjectOfSource (*w))
                used = isSourceUsedByAnotherEdit (w->edit, *project, source);

        // Several clips may share a kept source. It is noted once, so the question does not repeat
        // the name.
        if (used && ! keptSources.contains (source))
        {
            keptSources.add (source);
            keptNames.add (w->getSourceFile().getFileName().isNotEmpty() ? w->getSourceFile().getFileName() : w->getName());
        }
    }

    // Without wave clips no file is at stake and nothing is asked. Cancel returns before the
    // removal loop, so the clips stay in the Edit along with their files.
    if (! waves.isEmpty())
    {
        auto message = TRANS ("Are you sure you want to delete the source files as well?") + "\n\n"
                     + TRANS ("Deleting a source file cannot be undone.");

        if (! keptNames.isEmpty())
            message << "\n\n" << TRANS ("These sources are still used elsewhere and will be kept:") << " " << keptNames.joinIntoString (", ");

        if (! services().showOkCancelBox (TRANS ("Delete source material"), message, TRANS ("Delete"), TRANS ("Cancel")))
            return;
    }

    for (auto* c : clips)
    {
        // The pointers were gathered before the message box, and removing one clip may affect
        // another, so each is tested at its turn.
        if (! Selectable::isSelectableValid (c))
            continue;

        // Keeps the clip alive after its state has left the Edit; the search for its project below
        // still needs it.
        Clip::Ptr keep (c);
        auto& edit = c->edit;
        const auto source = c->getSourceID();
        const bool isWave = dynamic_cast<WaveAudioClip*> (c) != nullptr;
        SelectionManager::deselectFromAllManagers (c);

        auto parent = c->state.getParent();

        // Detaching the state through the undo manager is what removes the clip, so this part can
        // be undone although the deletion of the file cannot.
        if (parent.isValid())
            parent.removeChild (c->state, &edit.getUndoManager());

        // When two deleted clips share a source, the first one removes the project item. The
        // second then finds no item for the id and passes on, without a false warning that the
        // file could not be deleted.
        if (isWave && ! keptSources.contains (source))
            if (auto project = findProjectOfSource (*c))
                if (project->getProjectItemForID (source) != nullptr && ! project->removeProjectItem (true, source))
                    services().showWarningMessage (TRANS ("Error while deleting"),
                                                   TRANS ("Couldn't delete this file.") + "\n\n"
                                                     + TRANS ("It may be read-only or in use by another application."));
    }
}

//==============================================================================
void ClipPanelMenus::groupSelectedClips (const SelectableList& selection)
{
    const auto clips = getSelectedClips (selection);
    auto* first = clips.getFirst();

    if (first == nullptr)
        return;

    const auto group = first->edit.createNewProjectItemID();

    for (auto* c : clips)
        if (c->getGroupID() != group)
            c->setGroupID (group);

    // The grouping is complete at this point. If there is no active manager, or no collection clip
    // is found, only the selecting is left out.
    if (auto* manager = services().getActiveSelectionManager())
        if (auto* track = first->getClipTrack())
            if (auto* collection = track->getCollectionClip (first))
                manager->selectOnly (collection);
}

//==============================================================================
namespace
{
    // Ids must stay below 100, because the region sub-menu adds 100 to them and the handler takes
    // the remainder. The one-beat entry uses 5, so an entry for five bars would need some other
    // id.
    struct AutoTempoItem
    {
        int id;
        double bars;       // 0: one beat
    };

    constexpr AutoTempoItem autoTempoItems[] = { { 5, 0 }, { 1, 1 }, { 2, 2 }, { 4, 4 }, { 8, 8 }, { 12, 12 } };

    // Divides the length by bars and then by beats in a bar. Eight seconds taken as 4 bars with a
    // numerator of 4 gives 8 / 4 / 4 = 0.5 seconds per beat, which is 120 bpm. For the one-beat
    // entry the length is the beat itself.
    double getSecondsPerBeat (const AutoTempoItem& item, double length, int numerator)
    {
        return item.bars == 0 ? length : length / item.bars / numerator;
    }

    // Beats per bar at the start of the given tempo. The result is at least 1, since
    // getSecondsPerBeat divides by it; without a time signature, 4 is assumed.
    int getNumerator (Edit& edit, TempoSetting& tempo)
    {
        auto* sig = edit.getTempoSequence().getTimeSigAtBeat (tempo.getStartBeat());
        return sig != nullptr ? juce::jmax (1, sig->getNumerator()) : 4;
    }

    // Gives the tempo setting in force both at the clip's start and just before its end, or null
    // if they differ. The jmax stops a clip of almost no length from being probed before its own
    // start.
    TempoSetting* getTempoOfWholeClip (Clip& clip)
    {
        auto& tempos = clip.edit.getTempoSequence();
        auto* tempo = tempos.getTempoAt (clip.getStart());

        // A change exactly where the clip ends is not inside it.
        if (tempo == nullptr || tempos.getTempoAt (juce::jmax (clip.getStart(), clip.getEnd() - 1.0e-6)) != tempo)
            return nullptr;

        return tempo;
    }
}

juce::PopupMenu ClipPanelMenus::createAutoTempoMenu (Clip& clip, EditViewState& viewState)
{
    juce::PopupMenu m;
    auto* tempo = getTempoOfWholeClip (clip);

    if (tempo == nullptr)
        return m;

    const auto numerator = getNumerator (clip.edit, *tempo);
    const auto markedLength = getMarkedRange (viewState).getLength();

    // The same entries are built twice, first for the clip's length and then for the marked
    // region; only the length, the wording and the ids differ.
    for (bool region : { false, true })
    {
        juce::PopupMenu sub;
        const auto length = region ? markedLength : clip.getLength();

        for (auto& item : autoTempoItems)
        {
            const auto what = item.bars == 0 ? TRANS ("1 beat")
                            : item.bars == 1 ? TRANS ("1 bar")
                                             : juce::String ((int) item.bars) + " " + TRANS ("Bars");
            // The placeholder is filled in after translation, so a translation can put the length
            // wherever its sentence needs it.
            auto text = (region ? TRANS ("Assume region length = XLNX") : TRANS ("Assume clip length = XLNX")).replace ("XLNX", what);
            // A two-second clip in 4/4 gives 30 bpm as 1 beat, 120 as 1 bar and 240 as 2 bars. As
            // 4 bars it would give 480, which is above the maximum, so that entry is disabled and
            // shows no figure. A length of zero gives infinity and is disabled in the same way.
            const auto bpm = getBpmForBeatLength (getSecondsPerBeat (item, length, numerator));
            bool enabled = region ? markedLength > 0.01 : true;

            if (bpm >= minimumAutoTempo && bpm <= maximumAutoTempo)
                text << " (" << juce::String (bpm, 1) << " bpm)";
            else
                enabled = false;

            addPopupMenuItem (sub, text, item.id + (region ? 100 : 0), 0, enabled);
        }

        m.addSubMenu (region ? TRANS ("Set the edit's tempo based on the marked region")
                             : TRANS ("Set the edit's tempo based on this clip's length"), sub, true);
    }

    return m;
}

void ClipPanelMenus::handleAutoTempoMenu (int itemID, Clip& clip, EditViewState& viewState)
{
    // The reference may name a clip that has died, so only its address is used until the validity
    // test has passed.
    if (itemID == 0 || ! Selectable::isSelectableValid (&clip))
        return;

    // Undoes the numbering of the menu: 104 means the region taken as entry 4, and plain 4 means
    // the clip's length taken as the same entry.
    const bool region = itemID > 100;
    const auto* item = std::find_if (std::begin (autoTempoItems), std::end (autoTempoItems),
                                     [id = itemID % 100] (auto& i) { return i.id == id; });
    auto* tempo = getTempoOfWholeClip (clip);

    if (item == std::end (autoTempoItems) || tempo == nullptr)
        return;

    // Length and tempo are worked out before setBpm, as changing the tempo may change the clip's
    // own times.
    const auto length = region ? getMarkedRange (viewState).getLength() : clip.getLength();
    const auto bpm = getBpmForBeatLength (getSecondsPerBeat (*item, length, getNumerator (clip.edit, *tempo)));

    // Written as a negated range test so that a NaN is refused as well. The menu disabled such
    // entries, but the marks or the clip may have changed since then.
    if (! (bpm >= minimumAutoTempo && bpm <= maximumAutoTempo))
    {
        services().showBubbleMessage (TRANS ("This tempo would be beyond the allowable limits!"));
        return;
    }

    clip.edit.startUndoTransactionTimer();
    tempo->setBpm (bpm);

    // Under the new tempo the clip's start may no longer fall on the grid, so it is snapped down.
    // With the marked region as the measure, the clip is left where it is.
    if (! region)
        clip.setStart (viewState.snapTimeDown (clip.getStart(), false), false, true);
}

void ClipPanelMenus::showAutoTempoMenu (Clip& clip, EditViewState& viewState)
{
    // Tested before the menu is built, because createAutoTempoMenu would return an empty menu and
    // the user would not learn why.
    if (getTempoOfWholeClip (clip) == nullptr)
    {
        services().showBubbleMessage (TRANS ("Auto-tempo can only work if there are no tempo-changes occurring within the length of the clip"));
        return;
    }

    // The clip is checked again after the menu (it may have gone meanwhile).
    handleAutoTempoMenu (services().showMenu (createAutoTempoMenu (clip, viewState)), clip, viewState);
}
