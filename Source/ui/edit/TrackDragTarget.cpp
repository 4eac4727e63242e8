/*
 * Previews and performs drops of files, Edit tabs and clip presets on a track or on the empty
 * background. As a drag enters, its description becomes a list of DragItems; moves update the
 * first item's x and a bubble with the snapped time, and painting turns the list into outlines on
 * the time axis. The drop finds or makes a track, sends each kind of drag down its own path, and
 * clears the list last because a preset drop still reads it. Choices that need a menu run in a
 * posted message, so those paths carry their own copies of the drop and look the track up again.
 * Positions pass through the view's snapping, so the Edit's view state is shared by preview and
 * drop.
 */
#include "TrackDragTarget.h"
#include "NewClipsCallback.h"
#include "TrackComponent.h"
#include "sidebar/PresetDrags.h"
#include "../ColourVariables.h"
#include "../mainwindow/TabWithMenu.h"
#include "../mainwindow/DraggableTabBar.h"
#include "../mainwindow/TabDrag.h"
#include "../workspace/FileImport.h"

#include <fervaline_engine/audio_files/fervaline_SmartThumbnail.h>
#include <fervaline_engine/model/clips/fervaline_Clip.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/loops/fervaline_LoopInfo.h>
#include <fervaline_engine/model/tempo/fervaline_TempoSequence.h>
#include <fervaline_engine/model/tempo/fervaline_TimeText.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/tracks/fervaline_ClipTrack.h>
#include <fervaline_engine/model/tracks/fervaline_FolderTrack.h>
#include <fervaline_engine/model/tracks/fervaline_TrackInsertPoint.h>
#include <fervaline_engine/model/tracks/fervaline_TrackList.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/project/fervaline_Project.h>
#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_FileDragList.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_MenuModel.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

#include <cmath>

using namespace fervaline_engine;

namespace
{
    // JUCE splits the list at the semicolons and ignores case, so "SONG.MID" passes; the leading
    // dot is optional.
    bool isMidiFile (const juce::File& f)       { return f.hasFileExtension ("mid;rmi;rmid;midi"); }
    bool isEditFile (const juce::File& f)       { return f.hasFileExtension (".fervalineedit;.fvlnedit"); }

    /** The MIDI file's length in seconds; negative when it cannot be read. */
    double readMidiFileLength (const juce::File& f)
    {
        juce::FileInputStream in (f);
        juce::MidiFile midi;

        // The negative result is kept for files that can't be read, so fromFile can refuse them
        // while still accepting a readable file without events, whose length is 0.
        if (! in.openedOk() || ! midi.readFrom (in))
            return -1.0;

        // Timestamps are in ticks until this call, so it has to come before getLastTimestamp for
        // the result to be in seconds. A file of 960 ticks at 480 ticks per quarter note and 120
        // bpm gives 1.0.
        midi.convertTimestampTicksToSeconds();
        auto end = midi.getLastTimestamp();
        return std::isfinite (end) ? juce::jmax (0.0, end) : 0.0;
    }

    // The length comes from the project's entry for the file, not from the Edit file itself. With
    // no manager, no project or no entry it is 0, which still makes a valid drag item.
    double findEditFileLength (const juce::File& f)
    {
        if (auto* pm = ProjectManager::getInstance())
            if (auto project = pm->getProjectForFile (f))
                if (auto item = project->getProjectItemForFile (f))
                    return juce::jmax (0.0, item->getLength());

        return 0.0;
    }

    // Takes the first clip track in collectAllTracks order, or null when the Edit has none.
    // getNewClipDropRange needs one only to ask for a default clip length.
    ClipTrack* findAnyClipTrack (const Edit& e)
    {
        for (auto* t : collectAllTracks (e))
            if (auto* ct = dynamic_cast<ClipTrack*> (t))
                return ct;

        return nullptr;
    }

    /** A track still in its Edit (deleted ones live on in the undo history). */
    ClipTrack* findLiveClipTrack (const juce::WeakReference<Track>& ref)
    {
        // A null or expired reference gives null through the cast. The lookup by ID must return
        // this same object: a deleted track kept by the undo history is either not found or found
        // as a different object.
        auto* t = dynamic_cast<ClipTrack*> (ref.get());
        return t != nullptr && t->edit.findTrackForID (t->itemID) == t ? t : nullptr;
    }

    TrackItem::Type getClipTypeOf (const juce::ValueTree& clipState)
    {
        return TrackItem::stringToType (clipState.getProperty ("type").toString());
    }
}

//==============================================================================
TrackDragTarget::DragItem::~DragItem() = default;

// Null means the file can't be previewed: it is missing, an unreadable MIDI file, or has no audio
// sample rate. MIDI and Edit files are recognised by extension first, and whatever is left is
// treated as audio.
std::unique_ptr<TrackDragTarget::DragItem> TrackDragTarget::DragItem::fromFile (const juce::File& f, juce::Component& repaintTarget,
                                                                              Edit& edit)
{
    if (! f.existsAsFile())
        return {};

    auto item = std::make_unique<DragItem>();
    item->file = AudioFile (f);

    if (isMidiFile (f))
    {
        item->type = midiFile;
        item->length = readMidiFileLength (f);

        if (item->length < 0.0)
            return {};
    }
    else if (isEditFile (f))
    {
        item->type = editFile;
        item->length = findEditFileLength (f);
    }
    else
    {
        // Audio info is read only here, so MIDI and Edit items keep a default fileInfo. Code using
        // it must check the type or the thumbnail first, as getDrawnLength and drawDropIndicator
        // do.
        item->fileInfo = item->file.getInfo();

        if (item->fileInfo.sampleRate <= 0.0)
            return {};

        item->type = audioFile;
        item->length = item->fileInfo.getLengthInSeconds();

        // A file of no length gets no thumbnail, so the pointer may be null even for an audio
        // item.
        if (item->length > 0.0)
            item->thumbnail = std::make_unique<SmartThumbnail> (item->file, repaintTarget, &edit);
    }

    return item;
}

// Unlike the other two factories this one never returns null, and makeDragItems and dropNewClip
// use the result unchecked. An ID that isn't found, such as that of a blank tab, leaves type and
// length at their defaults.
std::unique_ptr<TrackDragTarget::DragItem> TrackDragTarget::DragItem::fromProjectItem (ProjectItemID id)
{
    auto item = std::make_unique<DragItem>();
    item->projectItem = id;

    if (auto* pm = ProjectManager::getInstance())
    {
        if (auto found = pm->getProjectItem (id))
        {
            item->type = editFile;
            item->length = juce::jmax (0.0, found->getLength());
        }
    }

    return item;
}

std::unique_ptr<TrackDragTarget::DragItem> TrackDragTarget::DragItem::fromPreset (const juce::ValueTree& preset)
{
    auto clip = preset.getChildWithName ("CLIP");

    if (! clip.isValid())
        return {};

    auto item = std::make_unique<DragItem>();
    // A ValueTree is a reference to shared data, so this points at the preset's own CLIP node.
    // createClipSetForItems therefore copies it before giving it a new parent.
    item->clipState = clip;
    item->type = (int) getClipTypeOf (clip);

    auto length = (double) clip.getProperty ("length", 0.0);
    // The length comes from stored data, so a non-finite or negative value becomes 0 before it
    // reaches the drawing and paste code.
    item->length = std::isfinite (length) ? juce::jmax (0.0, length) : 0.0;
    return item;
}

// A loopable file is measured in beats, so its outline follows the Edit's tempo at the drop point.
// With a 16-beat loop at a steady 120 bpm and a start of 4 s, the start is beat 8, the end beat 24
// or 12 s, and the length 8 s. Other audio uses its plain duration: 88200 samples at 44100 Hz is 2
// s.
double TrackDragTarget::DragItem::getDrawnLength (Edit& e, double start) const
{
    if (type != audioFile)
        return length;

    if (fileInfo.loopInfo.isValid())
    {
        LoopInfo loop (fileInfo.loopInfo, nullptr, false);

        if (loop.isLoopable())
        {
            auto& tempo = e.getTempoSequence();
            auto startBeat = tempo.timeToBeats (start);
            auto end = tempo.beatsToTime (startBeat + loop.getNumBeats());

            // A non-finite or non-advancing end falls through to the plain duration below, so the
            // result of the beat path is always above 0.
            if (std::isfinite (end) && end > start)
                return end - start;
        }
    }

    return fileInfo.sampleRate > 0.0 ? (double) fileInfo.lengthInSamples / fileInfo.sampleRate : 0.0;
}

//==============================================================================
TrackDragTarget::TrackDragTarget (EditViewState& v, SelectionManager* sm)
    : viewState (v), edit (v.edit), selectionManager (sm)
{
}

TrackDragTarget::~TrackDragTarget() = default;

// The single test of what a drag holds, used on entering, moving and dropping so that they agree.
// The first match wins: files, then a tab, then a preset whose first child is a CLIP.
TrackDragTarget::DragKind TrackDragTarget::getDragKind (const SourceDetails& details)
{
    if (FileDragList::getFromVar (details.description) != nullptr)
        return DragKind::files;

    if (TabWithMenu::getNewClipDragSource (details) != nullptr)
        return DragKind::newClip;

    auto preset = getPresetFromDrag (details.description);

    if (preset.isValid() && preset.getChild (0).hasType ("CLIP"))
        return DragKind::clipPreset;

    return DragKind::none;
}

bool TrackDragTarget::isInterestedInDragSource (const SourceDetails& details)
{
    return getDragKind (details) != DragKind::none;
}

// Rebuilds the preview list from nothing. Files that fromFile refuses are left out, so the list
// can be shorter than the drag or empty, which itemDragMove reports as unreadable.
void TrackDragTarget::makeDragItems (const SourceDetails& details, DragKind kind)
{
    dragItems.clear();
    const auto x = details.localPosition.x;

    if (kind == DragKind::files)
    {
        auto list = FileDragList::getFromVar (details.description);
        const bool onlyFirstShown = list->tag != 0;

        for (auto& f : list->files)
        {
            if (auto item = DragItem::fromFile (f, getComponent(), edit))
            {
                item->x = x;
                // When the list's tag is set, only the first readable file is shown. With three
                // readable files the flags are true, false, false; without the tag all three are
                // true and are drawn end to end.
                item->isShown = ! (onlyFirstShown && ! dragItems.isEmpty());
                dragItems.add (item.release());
            }
        }
    }
    else if (kind == DragKind::newClip)
    {
        auto* items = TabWithMenu::getNewClipDragSource (details);
        // Only the first project item is previewed, although dropNewClip places all of them. An
        // empty list means a blank tab, which gets an invalid ID.
        auto item = DragItem::fromProjectItem (items->isEmpty() ? ProjectItemID() : items->getFirst());

        // An item without a length of its own borrows the one a new clip would get at this point,
        // so that the outline has a width.
        if (item->length <= 0.0)
            item->length = getNewClipDropRange (viewState, xToTime (x), getDefaultNewClipType()).getLength();

        item->x = x;
        dragItems.add (item.release());
    }
    else if (kind == DragKind::clipPreset)
    {
        if (auto item = DragItem::fromPreset (getPresetFromDrag (details.description)))
        {
            item->x = x;
            dragItems.add (item.release());
        }
    }
}

void TrackDragTarget::itemDragEnter (const SourceDetails& details)
{
    // Items are built even when the entry point allows no drop, because itemDragMove doesn't build
    // them and the pointer may reach an allowed place later. The flag alone keeps the outline
    // hidden until then.
    dragIsOver = isDropAllowedAt (details.localPosition.x, details.localPosition.y);
    auto kind = getDragKind (details);

    if (kind == DragKind::none)
        return;

    makeDragItems (details, kind);
    getComponent().repaint();
}

void TrackDragTarget::itemDragMove (const SourceDetails& details)
{
    dragIsOver = isDropAllowedAt (details.localPosition.x, details.localPosition.y);
    auto kind = getDragKind (details);

    if (! dragIsOver || kind == DragKind::none)
        return;

    auto time = viewState.getSnappedTime (xToTime (details.localPosition.x), false);

    if (auto* first = dragItems.getFirst())
    {
        // Only the first item's x is updated, since drawDropIndicator starts from it and places
        // the others by adding up lengths.
        first->x = details.localPosition.x;

        // A blank tab's default length can change with the position under the pointer, so it is
        // worked out again on each move. Items with a valid project ID keep the length found on
        // entry.
        if (kind == DragKind::newClip && first->projectItem.isInvalid())
            first->length = getNewClipDropRange (viewState, xToTime (first->x), getDefaultNewClipType()).getLength();

        getComponent().repaint();
        showDropTimeBubble (time);
    }
    else
    {
        auto& c = getComponent();
        // Keeps the bubble's anchor inside the component: with a width of 800, x lies between 0
        // and 799. The inner jmax keeps the upper limit from falling below 0 when the width is 0,
        // since jlimit needs ordered limits.
        auto bx = juce::jlimit (0, juce::jmax (0, c.getWidth() - 1), timeToX (time));
        ApplicationServices::get().showBubbleMessageAt (TRANS ("Can't read this file"), &c, { bx, 0, 1, c.getHeight() }, 0);
    }
}

void TrackDragTarget::showDropTimeBubble (double time)
{
    auto& c = getComponent();
    auto text = getTimeText (edit.getTimecodeFormat(), edit.getTempoSequence(), false, time);
    auto bx = juce::jlimit (0, juce::jmax (0, c.getWidth() - 1), timeToX (time));
    ApplicationServices::get().showBubbleMessageAt (text, &c, { bx, 0, 1, c.getHeight() }, 0);
}

void TrackDragTarget::hideBubble()
{
    ApplicationServices::get().showBubbleMessageAt ({}, &getComponent(), {}, 0);
}

void TrackDragTarget::itemDragExit (const SourceDetails&)
{
    dragIsOver = false;
    hideBubble();
    dragItems.clear();
    getComponent().repaint();
}

// Clean-up for both ways out of itemDropped. It doesn't touch dragIsOver, which is already false
// by the time either one calls it.
void TrackDragTarget::finishDrop()
{
    hideBubble();
    dragItems.clear();
    getComponent().repaint();
}

void TrackDragTarget::itemDropped (const SourceDetails& details)
{
    // The last enter or move decided whether a drop is allowed here; when it wasn't, nothing is
    // inserted and only the preview is cleared.
    if (! dragIsOver)
    {
        finishDrop();
        return;
    }

    dragIsOver = false;
    auto* track = getTrack();

    if (track == nullptr)
    {
        // A target without a track, such as the background of the track stack, gets a new audio
        // track placed after the last top-level one. An Edit without tracks gives null here, as
        // getLast does on an empty array.
        Track* lastTopLevel = edit.getTopLevelTracks().getLast();
        track = edit.insertNewAudioTrack (nullptr, makeTrackInsertPoint (nullptr, lastTopLevel));
    }

    auto time = viewState.getSnappedTime (xToTime (details.localPosition.x), false);

    // A failed insertion or a track that can't hold clips makes this cast null, and the drop then
    // ends with just the clean-up.
    if (auto* clipTrack = dynamic_cast<ClipTrack*> (track))
    {
        switch (getDragKind (details))
        {
            case DragKind::files:       dropFiles (*clipTrack, details, time); break;
            case DragKind::newClip:     dropNewClip (*clipTrack, details); break;
            case DragKind::clipPreset:  dropClipPreset (*clipTrack, time); break;
            case DragKind::none:        break;
        }
    }

    // Must follow the switch: dropClipPreset builds its clips from dragItems, which this empties.
    finishDrop();
}

//==============================================================================
fervaline_engine::MenuModel TrackDragTarget::createMultiFileMenu()
{
    MenuModel m;
    m.addItem (separateExistingTracks, TRANS ("Add files on separate, existing tracks"));
    m.addItem (endToEndOnThisTrack, TRANS ("Add files end to end on this track"));
    m.addItem (samePositionOnThisTrack, TRANS ("Add files at the same position on this track"));
    m.addSeparator();
    m.addItem (onNewTracks, TRANS ("Add files on new tracks"));
    m.addItem (inNewFolder, TRANS ("Add files in a new folder"));
    m.addItem (inNewSubmix, TRANS ("Add files in a new submix"));
    return m;
}

void TrackDragTarget::dropFiles (ClipTrack& track, const SourceDetails& details, double time)
{
    auto list = FileDragList::getFromVar (details.description);
    // The modifier keys are read now and stored in the FileDrop, because they may have been
    // released by the time the posted menu code runs.
    auto mods = juce::ModifierKeys::getCurrentModifiers();

    FileDrop drop;

    for (auto& f : list->files)
        drop.files.add (f.getFullPathName());

    const bool several = drop.files.size() > 1;
    drop.time = time;
    drop.severalWithCtrl = several && mods.isCtrlDown();
    drop.altNotHeld = ! mods.isAltDown();
    drop.separateTracks = list->tag != 0;

    if (several && mods.isShiftDown())
    {
        juce::WeakReference<Track> ref (&track);

        // The menu is posted so that this drop callback can return first. The lambda copies the
        // drop and holds the track weakly, without capturing this target, which may be gone by
        // then.
        juce::MessageManager::callAsync ([ref, drop]
        {
            if (auto* t = findLiveClipTrack (ref))
                addFilesForChoice (t->edit.getViewState(), *t, drop,
                                   ApplicationServices::get().runMenu (createMultiFileMenu()));
        });

        return;
    }

    addFiles (viewState, track, drop);
}

void TrackDragTarget::addFiles (EditViewState& view, Track& track, const FileDrop& drop)
{
    // The import is given no position of its own, so the insert point set here carries the track
    // and time. It has to be set before the lock is taken, and a time left of zero is moved to 0.
    view.setInsertPoint (&track, juce::jmax (0.0, drop.time));

    // Selecting the new clips must not move the insert point while the files are placed.
    ++view.insertPointLock;

    Edit::PasteOptions options;
    options.noDialogs = ! drop.severalWithCtrl;
    options.separateTracksChoice = drop.separateTracks ? 1 : 0;
    options.linkToOriginals = false;
    importFilesIntoEdit (view, drop.files, options);

    // The lock is a counter, so every increment needs its matching decrement; a return added
    // between the two would leave the insert point locked.
    --view.insertPointLock;
}

// Each choice is reduced to one or more addFiles calls after the tracks it needs have been made. A
// choice that matches no case leaves the Edit unchanged.
void TrackDragTarget::addFilesForChoice (EditViewState& view, ClipTrack& track, const FileDrop& dropIn, int choice)
{
    auto drop = dropIn;
    auto& e = track.edit;
    auto* sm = view.findSelectionManager();

    // The given track takes the first file, so one track fewer than the number of files is made:
    // three files add two tracks. Each is placed next to the one before, and a failed insertion
    // ends the loop.
    auto addNewTracksAfter = [&e, &drop] (Track& first)
    {
        Track* previous = &first;

        for (int i = 1; i < drop.files.size() && previous != nullptr; ++i)
            previous = e.insertNewAudioTrack (nullptr, getTrackInsertPointNextTo (*previous, false));
    };

    switch (choice)
    {
        case separateExistingTracks:
        case endToEndOnThisTrack:
            drop.separateTracks = choice == separateExistingTracks;
            addFiles (view, track, drop);
            break;

        case samePositionOnThisTrack:
            // Each file gets its own addFiles call, which sets the insert point back to the drop
            // time. Passing all of them in one call would leave their placement to the import.
            for (auto& f : dropIn.files)
            {
                drop.files = juce::StringArray (f);
                drop.separateTracks = false;
                addFiles (view, track, drop);
            }
            break;

        case inNewFolder:
        case inNewSubmix:
        {
            auto* folder = e.insertNewFolderTrack (getTrackInsertPointNextTo (track, false), sm, choice == inNewSubmix);

            if (folder == nullptr)
                return;

            // The track moves into the folder before the fallthrough, so the further tracks,
            // inserted next to it, land in the folder as well. The other order would leave them
            // outside.
            e.moveTrack (&track, makeTrackInsertPoint (folder, nullptr));
            [[fallthrough]];
        }

        case onNewTracks:
            addNewTracksAfter (track);
            drop.separateTracks = true;
            addFiles (view, track, drop);
            break;

        default:
            break;
    }
}

//==============================================================================
void TrackDragTarget::dropNewClip (ClipTrack& track, const SourceDetails& details)
{
    auto* items = TabWithMenu::getNewClipDragSource (details);
    const auto x = details.localPosition.x;

    // A blank tab creates a new clip of a type that fits the track, while a tab with project items
    // places those as Edit clips.
    if (items->isEmpty())
    {
        MenuModel m;
        TrackComponent::addInsertClipItems (track, m);
        auto ids = m.getAllItemIDs();

        if (ids.isEmpty())
            return;

        // The raw time is taken here, while the drag position is valid, and snapped only in
        // place(), once the clip type is known.
        auto dropTime = xToTime (x);
        juce::WeakReference<Track> ref (&track);
        auto* sm = selectionManager;

        // Runs at once or after the menu, so it captures values and a weak track reference instead
        // of this target. Type 0, which is no clip type, and a track since deleted both end it
        // without a change.
        auto place = [ref, dropTime, sm] (int id)
        {
            auto type = TrackComponent::getClipTypeForMenuItem (id);
            auto* t = findLiveClipTrack (ref);

            if (type == 0 || t == nullptr)
                return;

            auto& view = t->edit.getViewState();
            auto range = getNewClipDropRange (view, dropTime, type);

            if (auto* clip = t->insertNewClipForView (view, (TrackItem::Type) type, sm))
            {
                // Insertion picks its own position, so the clip is then moved to the range worked
                // out for the drop point.
                clip->setPosition (range.getStart(), range.getLength(), 0.0);

                if (id == TrackComponent::addAbsoluteMarkerID)
                    clip->setSyncType (Clip::syncAbsolute, view);
            }
        };

        // With a single possible type there is nothing to ask. Otherwise the menu runs from a
        // posted message, and place() looks the track up after the choice, so a track deleted
        // while the menu was open is ignored.
        if (ids.size() == 1)
            place (ids.getFirst());
        else
            juce::MessageManager::callAsync ([m, place] { place (ApplicationServices::get().runMenu (m)); });

        return;
    }

    auto start = getNewClipDropRange (viewState, xToTime (x), (int) TrackItem::Type::edit).getStart();
    auto callback = std::make_unique<NewClipsCallback> (track, start);

    for (auto& id : *items)
    {
        auto item = DragItem::fromProjectItem (id);
        callback->addEntry ((int) TrackItem::Type::edit, id, item->length);
    }

    NewClipsCallback::post (std::move (callback));

    // An Edit tab dropped here as a clip goes back where it came from.
    if (TabDragInfo::Ptr tabDrag = DraggableTabBar::getTabDragInfo (details.description))
        tabDrag->returnToSource();
}

//==============================================================================
juce::ValueTree TrackDragTarget::createClipSetForItems (const juce::OwnedArray<DragItem>& items)
{
    juce::ValueTree clipSet ("CLIPSET");

    // File and tab items have no clipState and are skipped, so the result can be a CLIPSET without
    // children, which dropClipPreset tests for.
    for (auto* item : items)
    {
        if (! item->clipState.isValid())
            continue;

        juce::ValueTree clip ("CLIP");
        clip.setProperty ("length", item->length, nullptr);
        clip.setProperty ("type", TrackItem::typeToString ((TrackItem::Type) item->type), nullptr);
        clip.setProperty ("name", item->clipState.getProperty ("name"), nullptr);
        // The preset's CLIP becomes a child of the new outer CLIP, which holds the length, type
        // and name. It must be a copy, since a ValueTree node can have only one parent and this
        // one still belongs to the preset.
        clip.appendChild (item->clipState.createCopy(), nullptr);
        clipSet.appendChild (clip, nullptr);
    }

    return clipSet;
}

void TrackDragTarget::dropClipPreset (ClipTrack& track, double time)
{
    auto clipSet = createClipSetForItems (dragItems);

    // Both early returns come before the undo transaction starts, so a drop with nothing to paste
    // doesn't begin one.
    if (clipSet.getNumChildren() == 0)
        return;

    auto xml = clipSet.createXml();

    if (xml == nullptr)
        return;

    edit.startUndoTransactionTimer();
    const bool altHeld = juce::ModifierKeys::getCurrentModifiers().isAltDown();
    edit.pasteClipSet (viewState, *xml, &track, ! altHeld, true, 0, false, false, time);
}

//==============================================================================
juce::Range<double> TrackDragTarget::getNewClipDropRange (EditViewState& view, double time, int clipType)
{
    // Ctrl is read at the time of the call, so after the insert menu it is the key's state once a
    // choice was made, not at the drop.
    auto s = view.getSnappedTime (time, juce::ModifierKeys::getCurrentModifiers().isCtrlDown());

    if (! std::isfinite (s))
        s = 0.0;

    const bool fit = static_cast<bool> (GlobalFunctions::getUserSetting (SettingKeys::fitClipsToRegion));

    if (auto* track = findAnyClipTrack (view.edit))
    {
        auto r = track->getNewClipPosition (view, s, (TrackItem::Type) clipType, fit);
        // Only the length of the track's proposal is kept, which is why any clip track will do: a
        // proposal of 3 to 7 s with a snapped time of 5 s becomes 5 to 9 s.
        return r.movedToStartAt (s);
    }

    // Without a clip track the range is 60% of the visible time: a view from 10 to 30 s and a
    // snapped time of 12 s give 12 to 24 s.
    return { s, s + juce::jmax (0.0, (view.viewRight.get() - view.viewLeft.get()) * 0.6) };
}

//==============================================================================
void TrackDragTarget::drawDropIndicator (juce::Graphics& g, juce::Rectangle<int> area)
{
    if (! dragIsOver || dragItems.isEmpty())
        return;

    // Starts at the first item's snapped time, not before 0, much as addFiles limits the insert
    // point.
    auto t = juce::jmax (0.0, viewState.getSnappedTime (xToTime (dragItems.getFirst()->x), false));
    auto colour = glow.withAlpha (0.7f);

    for (auto* item : dragItems)
    {
        // A hidden item is skipped before t advances, so it leaves no gap in the row of outlines.
        if (! item->isShown)
            continue;

        auto length = juce::jmax (0.0, item->getDrawnLength (edit, t));
        // Both edges are converted from times, so neighbours share an edge whatever the rounding.
        // Items of 4 s and 3 s from 10 s cover 10 to 14 and 14 to 17.
        auto x1 = timeToX (t), x2 = timeToX (t + length);
        juce::Rectangle<int> outline (x1, area.getY(), juce::jmax (0, x2 - x1), area.getHeight());

        g.setColour (colour);
        g.drawRect (outline, 2);

        // The whole file is drawn into the outline, inside its 2-pixel border. A 2 s loop whose
        // beats last 8 s in this Edit therefore appears stretched to the 8 s width.
        if (item->thumbnail != nullptr)
            item->thumbnail->drawChannels (g, outline.reduced (2), 0.0, item->fileInfo.getLengthInSeconds(), 1.0f);

        t += length;
    }
}
