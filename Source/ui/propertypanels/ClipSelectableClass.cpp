/*
 * Provides the property panel for clips and collection clips: it lays out the fields and buttons,
 * reads their values from the selection and applies what the user enters. Collection clips are
 * expanded to their members before values are read or set, so the edits act on plain clips.
 * Getters and setters measure from the same earliest and latest clips, so writing a shown start,
 * end or length back asks for no change. Edits of a single clip's times first undo the open
 * transaction, which keeps a run of changes from piling up. The action buttons hand over to
 * ClipPanelMenus and the comp and render helpers.
 */
#include "ClipSelectableClass.h"
#include "ButtonPropertyComp.h"
#include "ClipPanelMenus.h"
#include "HuePropertyComp.h"
#include "SelectedObjects.h"
#include "TrackSelectableClass.h"
#include "../PredefinedGraphics.h"
#include "../edit/trackitems/AudioCompFromClips.h"
#include "RenderClips.h"
#include "../StandardButton.h"

#include <fervaline_engine/model/automation/fervaline_TrackSection.h>
#include <fervaline_engine/model/clips/fervaline_Clip.h>
#include <fervaline_engine/model/clips/fervaline_ClipEditOperations.h>
#include <fervaline_engine/model/clips/fervaline_CollectionClip.h>
#include <fervaline_engine/model/clips/fervaline_MarkerClip.h>
#include <fervaline_engine/model/clips/fervaline_StepClip.h>
#include <fervaline_engine/model/edit/fervaline_ClipSetEntries.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_ClipTrack.h>
#include <fervaline_engine/model/tracks/fervaline_FolderTrack.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

#include <algorithm>
#include <optional>

using namespace fervaline_engine;

//==============================================================================
std::optional<double> ClipSelectableClass::readNumber (const juce::var& v)
{
    double number;

    if (v.isString())
    {
        const auto text = v.toString().trim();

        // getDoubleValue turns text that is no number into 0, which would send clips to the start
        // of the Edit, so the characters are checked first: "abc" and "1:30" are refused, "1e3"
        // passes as 1000.
        if (text.isEmpty() || ! text.containsOnly ("0123456789.-+eE") || ! text.containsAnyOf ("0123456789"))
            return std::nullopt;

        number = text.getDoubleValue();
    }
    else if (v.isDouble() || v.isInt() || v.isInt64())
    {
        // Booleans, empty values and objects match neither branch and give no number.
        number = (double) v;
    }
    else
    {
        return std::nullopt;
    }

    // Infinity and NaN are refused here for both kinds of input, so the setters can calculate
    // without testing for them.
    return std::isfinite (number) ? std::optional<double> (number) : std::nullopt;
}

// Takes back what the still open transaction did and begins again, so that a value changed many
// times in a row, as by dragging, counts from the original state and leaves one undo step.
// Positions and ratios can change in this call, so callers must read them afterwards.
void ClipSelectableClass::undoOpenTransaction (Edit& edit)
{
    edit.getUndoManager().undoCurrentTransactionOnly();
    edit.startUndoTransactionTimer();
}

//==============================================================================
void ClipSelectableClass::registerWith (SelectableClass::Registrations& registrations)
{
    // Collection clips are registered separately because they are not reached through the Clip
    // type; both get the same panel.
    registrations.add<ClipSelectableClass, Clip>();
    registrations.add<ClipSelectableClass, CollectionClip>();
}

PropertyCompSet ClipSelectableClass::createPropertySet (const SelectableList& selection)
{
    PropertyCompSet set (selection);
    addCommonClipProperties (set, selection);
    return set;
}

void ClipSelectableClass::addCommonClipProperties (PropertyCompSet& set, const SelectableList& selection)
{
    bool markerSelected = false, stepSelected = false, collectionOnClipTrack = false;

    // One object of a kind is enough to settle the layout for the whole selection: a marker takes
    // away Mute, a step clip the copy button, and a collection clip outside a folder track the
    // comp and render buttons.
    for (auto* s : selection)
    {
        markerSelected = markerSelected || dynamic_cast<MarkerClip*> (s) != nullptr;
        stepSelected = stepSelected || dynamic_cast<StepClip*> (s) != nullptr;

        if (auto* cc = dynamic_cast<CollectionClip*> (s))
            collectionOnClipTrack = collectionOnClipTrack || dynamic_cast<FolderTrack*> (cc->getTrack()) == nullptr;
    }

    auto* firstClip = getFirstSelectedObjectAs<Clip> (selection);
    // A selection of collection clips alone has no first Clip, so the Edit is then looked up by
    // other means. It may still be null, and the time format falls back to milliseconds.
    auto* edit = firstClip != nullptr ? &firstClip->edit : getEditOfFirstClip (selection);
    const auto format = edit != nullptr ? edit->getTimecodeFormat() : TimeDisplayFormat::millisecs;

    // With several objects the key is "Rename", which reads as empty text, so the name of the
    // first clip is not shown as if it belonged to all.
    set.addStringProperty (selection.size() == 1 ? "Name" : "Rename", TRANS ("Name of the clip"), 0, 0, 8, 1, false, false, 2.5f);
    set.addDurationProperty (edit, "Start", TRANS ("Start time of the clip"), 0, 1, 8, 2.5f, false, format);
    set.addDurationProperty (edit, "Length", TRANS ("Length of the clip"), 0, 2, 8, 2.5f, true, format);
    set.addDurationProperty (edit, "End", TRANS ("End time of the clip"), 0, 3, 8, 2.5f, false, format);
    set.addDurationProperty (edit, "Offset", TRANS ("Offset of the clip's contents, relative to its start"), 0, 4, 8, 2.5f, true, format);
    set.addComponent (new HuePropertyComp ("Colour", TRANS ("Changes the strip colour") + "$clipcolour$", selection, false, 2.5f),
                      0, 5, 8, 1);

    if (! markerSelected)
        set.addButtonProperty ("Mute", TRANS ("Mute the current clip"), 8, 0, 1, 1,
                               new juce::Path (PredefinedGraphics::getInstance().speakerShape), 0.5f);

    if (! markerSelected && ! collectionOnClipTrack)
    {
        set.addButton ("Create Comp", TRANS ("Combine the selected clips to a new comp clip"), 1, 16, 6, 8, 1);
        set.addButton ("Render Clip", TRANS ("Render the selected clips to a new audio clip"), 1, 16, 7, 8, 1);
    }

    addClipActionButtons (! stepSelected, set, selection);
}

void ClipSelectableClass::addClipActionButtons (bool copyAllowed, PropertyCompSet& set, const SelectableList& selection)
{
    bool collectionSelected = false;

    for (auto* s : selection)
        collectionSelected = collectionSelected || dynamic_cast<CollectionClip*> (s) != nullptr;

    int row = 0;
    // The row advances only when a button is added, so left-out buttons leave no gap. At most five
    // are added this way, in rows 0 to 4, which keeps them clear of the fixed rows 6 and 7 below.
    auto addNext = [&] (const char* key, int buttonType, const juce::String& tooltip)
    {
        set.addButton (key, tooltip, buttonType, 24, row++, 8, 1);
    };

    addNext ("Select Clips", 3, TRANS ("Selects other sets of clips related to this one"));

    if (selection.size() == 1)
        addNext ("Set Edit Tempo", 3, TRANS ("Set the edit's tempo based on this clip's length"));

    if (! collectionSelected)
        addNext ("Split Clips", 3, TRANS ("Splits the selected clips into two") + "$splitclips");

    if (copyAllowed)
        addNext ("copyWithinMarks", 0, TRANS ("Copies the selected clips between the in and out markers to the clipboard") + "$copymarkedarea");

    addNext ("Move Clip", 3, TRANS ("Options for moving the clip relative to its neighbours"));

    juce::Array<Track*> tracks;

    for (auto* c : getSelectedClips (selection))
        tracks.addIfNotAlreadyThere (c->getTrack());

    // Grouping is offered for several objects whose clips share one track, with no collection clip
    // among them.
    if (selection.size() > 1 && ! collectionSelected && tracks.size() == 1)
        set.addButton ("Create Group Clip", TRANS ("Merge selected clips into group clip"), 1, 24, 6, 8, 1);

    set.addComponent (new ButtonPropertyComp ("Delete", TRANS ("Delete all the selected clips"), selection,
                                              StandardButton::redButton, 0, {}, false, nullptr, 0.4f, nullptr),
                      24, 7, 8, 1);
}

//==============================================================================
Clip* ClipSelectableClass::findEarliestStartingClip (const juce::Array<Clip*>& clips)
{
    // Stays null for an empty list, which callers use as their test. When several clips start
    // together, the first in the list wins.
    Clip* earliest = nullptr;

    for (auto* c : clips)
        if (earliest == nullptr || c->getStart() < earliest->getStart())
            earliest = c;

    return earliest;
}

Clip* ClipSelectableClass::findLatestEndingClip (const juce::Array<Clip*>& clips)
{
    Clip* latest = nullptr;

    for (auto* c : clips)
        if (latest == nullptr || c->getEnd() > latest->getEnd())
            latest = c;

    return latest;
}

void ClipSelectableClass::setStartOfClips (Edit& edit, const juce::Array<Clip*>& clips, double newStart)
{
    auto* earliest = findEarliestStartingClip (clips);

    if (earliest == nullptr)
        return;

    // A single clip goes to the given time directly, and its delta is measured after the undo has
    // put it back at its original place.
    if (clips.size() == 1)
    {
        undoOpenTransaction (edit);
        const auto delta = newStart - earliest->getStart();

        // A move by nothing would still step the curve at the clip's edges.
        if (edit.automationLocked.get() && delta != 0.0)
            moveAutomationForTrackSections ({ makeClipPosition (*earliest) }, false, delta);

        // The automation is moved first, while the clip still marks the section it came from.
        earliest->setStart (juce::jmax (newStart, 0.0), false, true);
        return;
    }

    // All the clips move by the same amount, measured from the earliest. With clips at 4 and 10, a
    // new start of 6 gives 6 and 12. No clip is put before 0.
    const auto delta = newStart - earliest->getStart();
    juce::Array<TrackSection> sections;

    for (auto* c : clips)
    {
        // The section is noted before the clip moves, since the automation has to be taken from
        // the old position. The automation itself is moved once, after the loop, for all sections
        // together.
        if (c->edit.automationLocked.get())
            sections.add (makeClipPosition (*c));

        c->setStart (juce::jmax (c->getStart() + delta, 0.0), false, true);
    }

    if (! sections.isEmpty() && delta != 0.0)
        moveAutomationForTrackSections (sections, false, delta);
}

void ClipSelectableClass::setEndOfClips (Edit& edit, const juce::Array<Clip*>& clips, double newEnd)
{
    if (clips.size() == 1)
    {
        undoOpenTransaction (edit);
        // The start is read after the undo, so the new length is counted from the clip's restored
        // position.
        clips[0]->setLength (newEnd - clips[0]->getStart(), true);
        return;
    }

    if (auto* latest = findLatestEndingClip (clips))
    {
        // Every end shifts by the same amount while the starts stay. With ends at 8 and 12, a new
        // end of 14 gives 10 and 14.
        const auto delta = newEnd - latest->getEnd();

        for (auto* c : clips)
            c->setLength (juce::jmax (c->getEnd() + delta, 0.0) - c->getStart(), true);
    }
}

void ClipSelectableClass::setLengthOfClips (Edit& edit, const juce::Array<Clip*>& clips, double newLength)
{
    if (clips.size() == 1)
    {
        undoOpenTransaction (edit);
        clips[0]->setLength (newLength, true);
        return;
    }

    auto* earliest = findEarliestStartingClip (clips);
    auto* latest = findLatestEndingClip (clips);

    if (earliest == nullptr || latest == nullptr)
        return;

    // Scales the whole selection about its earliest start. Clips at 2 to 4 and 6 to 10 span 8; a
    // new length of 4 gives the factor 0.5, so they become 2 to 3 and 4 to 6, which span 4.
    const auto s0 = earliest->getStart();
    const auto span = latest->getEnd() - s0;

    // Clips that span no time cannot be scaled: each takes the length instead.
    if (span <= 0.0)
    {
        for (auto* c : clips)
            c->setLength (newLength, true);

        return;
    }

    // The span was shown to be above zero just before, so this division is defined.
    const auto factor = newLength / span;

    for (auto* c : clips)
    {
        const auto start = juce::jlimit (0.0, Clip::maximumLength, (c->getStart() - s0) * factor + s0);
        // The old length is kept aside so that the move passes it on unchanged, and the scaling
        // then works from that same value.
        const auto length = c->getLength();
        c->setPosition (start, length, c->getOffset());
        c->setLength (length * factor, true);
    }
}

void ClipSelectableClass::setOffsetOfClips (Edit& edit, const juce::Array<Clip*>& clips, double newOffset)
{
    undoOpenTransaction (edit);

    // Unlike the start, the offset is not shifted relative to the first clip: each clip gets the
    // same value, at least 0, and keeps its place and length.
    for (auto* c : clips)
        c->setPosition (c->getStart(), c->getLength(), juce::jmax (newOffset, 0.0));
}

void ClipSelectableClass::setSpeedOfClips (Edit& edit, const juce::Array<Clip*>& clips, double newSpeed)
{
    // The lower limit also keeps the division below away from zero: an entered 0 becomes 0.01.
    newSpeed = juce::jlimit (0.01, 20.0, newSpeed);

    // If every clip already has this speed, or there is no clip, it returns before the undo, so
    // that setting the same value again does not take back the change that produced it.
    if (std::none_of (clips.begin(), clips.end(), [newSpeed] (Clip* c) { return c->getSpeedRatio() != newSpeed; }))
        return;

    // The ratios are read after the undo, which may have put them back.
    undoOpenTransaction (edit);

    for (auto* c : clips)
    {
        // Length and offset scale inversely to the speed, so the clip still covers the same part
        // of its material. Going from speed 1 to 2 gives 0.5: a length of 8 becomes 4 and an
        // offset of 2 becomes 1.
        const auto ratio = c->getSpeedRatio() / newSpeed;

        if (ratio != 1.0)
        {
            c->setPosition (c->getStart(), c->getLength() * ratio, c->getOffset() * ratio);
            c->setSpeedRatio (newSpeed);
        }
    }
}

//==============================================================================
void ClipSelectableClass::setCommonClipProperty (const SetPropertyRequest& r)
{
    auto* edit = r.context.edit;
    auto* viewState = r.context.viewState;

    if (edit == nullptr || viewState == nullptr)
        return;

    const auto& id = r.id;
    // Field edits act on the members of collection clips. Most menus below are given the original
    // selection instead, because they treat a collection clip as an object of its own; render and
    // delete get the expanded one.
    const auto expanded = expandCollectionClips (r.selection);
    const auto clips = getSelectedClips (expanded);

    if (id == PropertyId ("Start") || id == PropertyId ("End") || id == PropertyId ("Length")
         || id == PropertyId ("Offset") || id == PropertyId ("Speed"))
    {
        // The input is read before any setter runs, so text that is no number neither moves a clip
        // nor undoes the open transaction.
        const auto number = readNumber (r.value);

        if (! number.has_value() || clips.isEmpty())
            return;

        if (id == PropertyId ("Start"))         setStartOfClips (*edit, clips, *number);
        else if (id == PropertyId ("End"))      setEndOfClips (*edit, clips, *number);
        else if (id == PropertyId ("Length"))   setLengthOfClips (*edit, clips, *number);
        else if (id == PropertyId ("Offset"))   setOffsetOfClips (*edit, clips, *number);
        else                                    setSpeedOfClips (*edit, clips, *number);
    }
    else if (id == PropertyId ("Select Clips"))
    {
        ClipPanelMenus::showSelectClipsMenu (*viewState, r.selection);
    }
    else if (id == PropertyId ("Split Clips"))
    {
        ClipPanelMenus::showSplitClipsMenu (r.selection, *viewState);
    }
    else if (id == PropertyId ("copyWithinMarks"))
    {
        ClipPanelMenus::copyMarkedSectionToClipboard (*viewState, r.selection);
    }
    else if (id == PropertyId ("Move Clip"))
    {
        ClipPanelMenus::showMoveClipsMenu (*viewState, r.selection);
    }
    else if (id == PropertyId ("Rename") || id == PropertyId ("Name"))
    {
        // Begun once before the loop, so the renaming of all the clips belongs together.
        edit->startUndoTransactionTimer();

        for (auto* c : clips)
            c->setName (r.value.toString());
    }
    else if (id == PropertyId ("Create Comp"))
    {
        createAudioCompFromClips (true, r.selection, *viewState);
    }
    else if (id == PropertyId ("Create Group Clip"))
    {
        ClipPanelMenus::groupSelectedClips (r.selection);
    }
    else if (id == PropertyId ("Render Clip"))
    {
        RenderClips::showMenu (expanded, *viewState);
    }
    else if (id == PropertyId ("Delete"))
    {
        if (auto* manager = ApplicationServices::get().getActiveSelectionManager())
            ClipPanelMenus::showDeleteClipsMenu (*viewState, *manager, expanded);
    }
    else if (id == PropertyId ("Colour"))
    {
        // Text that is no colour leaves the clips as they are.
        if (auto colour = TrackSelectableClass::parseColourText (r.value.toString()))
            for (auto* c : clips)
                c->setColour (*colour);
    }
    else if (id == PropertyId ("Set Edit Tempo"))
    {
        // The tempo is worked out from one clip; the button is offered only while a single object
        // is selected, and for a collection clip its first member is used.
        if (auto* first = clips.getFirst())
            ClipPanelMenus::showAutoTempoMenu (*first, *viewState);
    }
    else if (id == PropertyId ("Remap on Tempo Change"))
    {
        for (auto* c : clips)
            c->setSyncType ((bool) r.value ? Clip::syncBarsBeats : Clip::syncAbsolute, *viewState);
    }
}

juce::var ClipSelectableClass::getCommonClipProperty (const GetPropertyRequest& r)
{
    const auto& id = r.id;
    const auto expanded = expandCollectionClips (r.selection);
    const auto clips = getSelectedClips (expanded);
    auto* earliest = findEarliestStartingClip (clips);
    auto* latest = findLatestEndingClip (clips);
    auto* first = clips.getFirst();

    // Both are null exactly when there is no clip, so within this block the first clip exists too.
    // Times describe the selection as a whole: clips at 2 to 4 and 6 to 10 show start 2, end 10
    // and length 8.
    if (earliest != nullptr && latest != nullptr)
    {
        if (id == PropertyId ("Start"))     return earliest->getStart();
        if (id == PropertyId ("End"))       return latest->getEnd();
        if (id == PropertyId ("Length"))    return latest->getEnd() - earliest->getStart();
        if (id == PropertyId ("Offset"))    return earliest->getOffset();
        if (id == PropertyId ("Speed"))     return earliest->getSpeedRatio();
        if (id == PropertyId ("Colour"))    return first->getColour().toString();
        if (id == PropertyId ("Name"))      return first->getName();
        if (id == PropertyId ("Remap on Tempo Change"))  return first->getSyncType() == Clip::syncBarsBeats;
    }

    if (id == PropertyId ("Rename"))
        return juce::String();

    // For buttons the value is the label to show, not a state.
    for (auto* menuKey : { "Delete", "Split Clips", "Move Clip", "Select Clips", "Create Comp", "Set Edit Tempo" })
        if (id == PropertyId (menuKey))
            return id.getDisplayText() + "<p>";

    // The expanded list is counted, so one collection clip with several members gets the plural
    // label.
    if (id == PropertyId ("Render Clip"))
        return (expanded.size() == 1 ? id.getDisplayText() : TRANS ("Render Clips")) + "<p>";

    if (id == PropertyId ("copyWithinMarks"))
        return TRANS ("Copy Marked Section");

    return {};
}

//==============================================================================
juce::var ClipSelectableClass::getProperty (const GetPropertyRequest& r)
{
    // The speaker is lit while the clip plays, as on the audio clip panel.
    if (r.id == PropertyId ("Mute"))
        if (auto* first = getSelectedClips (expandCollectionClips (r.selection)).getFirst())
            return ! first->isMuted();

    return getCommonClipProperty (r);
}

void ClipSelectableClass::setProperty (const SetPropertyRequest& r)
{
    // Mirrors getProperty: "1" means the speaker is lit, so the clips are unmuted, and any other
    // value mutes them. The state shown is that of the first clip, but the change goes to all.
    if (r.id == PropertyId ("Mute"))
    {
        if (r.context.edit != nullptr)
            for (auto* c : getSelectedClips (expandCollectionClips (r.selection)))
                c->setMuted (r.value.toString() != "1");

        // Returns even when there is no Edit, so "Mute" does not reach the common properties.
        return;
    }

    setCommonClipProperty (r);
}

//==============================================================================
juce::String ClipSelectableClass::getSelectionDescription (const SelectableList& selection)
{
    if (selection.size() == 1)
        return SelectableClass::getSelectionDescription (selection);

    return juce::String (selection.size()) + " " + TRANS ("Clips Selected");
}

bool ClipSelectableClass::isCompatibleWith (const SelectableClass& other)
{
    // Panels derived from this class count as compatible, so different kinds of clip can be
    // selected together.
    return &other == this || dynamic_cast<const ClipSelectableClass*> (&other) != nullptr;
}

void ClipSelectableClass::addClipboardEntriesFor (AddClipboardEntryParams& p)
{
    // Uses the same helper as the copy of the marked section, but with the whole timeline as the
    // range, so no clip is trimmed.
    addClipSetEntries (p.items, p.list, 0.0, wholeTimelineEnd);

    if (p.editViewState != nullptr)
        p.editViewState->setInsertAfterSelection();
}

void ClipSelectableClass::deleteSelected (const SelectableList& selection, bool)
{
    const auto expanded = expandCollectionClips (selection);
    // Runs before the removal, while the clips still show which stretches of automation lie under
    // them.
    flattenAutomationUnderClips (expanded);

    for (auto* c : getSelectedObjectsOfType<Clip> (expanded))
    {
        // Removing one clip may affect another in the list, so each is tested at its turn.
        if (! Selectable::isSelectableValid (c))
            continue;

        // Holds the clip until the end of its turn, since detaching its state could otherwise
        // destroy it while its Edit's undo manager is still in use.
        Clip::Ptr keep (c);
        auto parent = c->state.getParent();

        if (parent.isValid())
            parent.removeChild (c->state, &c->edit.getUndoManager());
    }
}
