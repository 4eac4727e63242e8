#include "CollectionClipSelectableClass.h"
#include "ClipPanelMenus.h"
#include "HuePropertyComp.h"
#include "MidiClipSelectableClass.h"
#include "NumberPropertyComp.h"
#include "SelectedObjects.h"
#include "TrackSelectableClass.h"
#include "../PredefinedGraphics.h"

#include <fervaline_engine/midi/fervaline_MidiList.h>
#include <fervaline_engine/model/automation/fervaline_TrackSection.h>
#include <fervaline_engine/model/clips/fervaline_AudioClipBase.h>
#include <fervaline_engine/model/clips/fervaline_ClipEditOperations.h>
#include <fervaline_engine/model/clips/fervaline_CollectionClip.h>
#include <fervaline_engine/model/clips/fervaline_MidiClip.h>
#include <fervaline_engine/model/clips/fervaline_WaveAudioClip.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_FolderTrack.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_LevelHelpers.h>

#include <algorithm>
#include <cmath>

using namespace fervaline_engine;

namespace
{
    juce::Array<Clip*> clipsOf (const CollectionClip& group)
    {
        juce::Array<Clip*> clips;

        for (int i = 0; i < group.getNumClips(); ++i)
            if (auto* c = group.getClip (i))
                clips.add (c);

        return clips;
    }

    bool isOnFolderTrack (const CollectionClip& group)
    {
        return dynamic_cast<FolderTrack*> (group.getTrack()) != nullptr;
    }

    template <typename ClipType>
    bool everyGroupedClipIs (const juce::Array<CollectionClip*>& groups)
    {
        for (auto* g : groups)
            for (auto* c : clipsOf (*g))
                if (dynamic_cast<ClipType*> (c) == nullptr)
                    return false;

        return true;
    }

    Edit* getEditOf (const juce::Array<CollectionClip*>& groups)
    {
        if (auto* first = groups.getFirst())
            if (auto* track = first->getTrack())
                return &track->edit;

        return nullptr;
    }
}

//==============================================================================
void CollectionClipSelectableClass::registerWith (SelectableClass::Registrations& registrations)
{
    registrations.add<CollectionClipSelectableClass, CollectionClip>();
}

juce::Array<CollectionClip*> CollectionClipSelectableClass::getSelectedGroups (const SelectableList& selection)
{
    return getSelectedObjectsOfType<CollectionClip> (selection);
}

juce::Array<Clip*> CollectionClipSelectableClass::getFlattenedClips (const SelectableList& selection)
{
    juce::Array<Clip*> clips;

    for (auto* s : selection)
    {
        if (auto* group = dynamic_cast<CollectionClip*> (s))
            clips.addArray (clipsOf (*group));
        else if (auto* clip = dynamic_cast<Clip*> (s))
            clips.add (clip);
    }

    return clips;
}

//==============================================================================
void CollectionClipSelectableClass::moveGroups (const juce::Array<CollectionClip*>& groups, double newStart)
{
    for (auto* g : groups)
    {
        const auto clips = clipsOf (*g);

        if (clips.isEmpty())
            continue;

        const auto delta = newStart - clips.getFirst()->getStart();
        juce::Array<TrackSection> sections;

        for (auto* c : clips)
        {
            if (c->edit.automationLocked.get())
                sections.add (makeClipPosition (*c));

            c->setStart (juce::jmax (0.0, c->getStart() + delta), false, true);
        }

        // A move by nothing would still step the curves at the clips' edges.
        if (! sections.isEmpty() && delta != 0.0)
            moveAutomationForTrackSections (sections, false, delta);
    }
}

void CollectionClipSelectableClass::setEndOfGroups (const juce::Array<CollectionClip*>& groups, double newEnd)
{
    for (auto* g : groups)
    {
        const auto clips = clipsOf (*g);

        if (clips.isEmpty())
            continue;

        const auto delta = newEnd - clips.getLast()->getEnd();

        for (auto* c : clips)
            c->setEnd (juce::jmax (0.0, c->getEnd() + delta), true);
    }
}

void CollectionClipSelectableClass::scaleGroups (const juce::Array<CollectionClip*>& groups, double newLength)
{
    newLength = juce::jmax (0.0, newLength);

    for (auto* g : groups)
    {
        const auto clips = clipsOf (*g);

        if (clips.isEmpty())
            continue;

        const auto s0 = clips.getFirst()->getStart();
        const auto span = clips.getLast()->getEnd() - s0;

        // A group that spans no time cannot be scaled: each clip takes the length instead.
        if (span <= 0.0)
        {
            for (auto* c : clips)
                c->setLength (newLength, true);

            continue;
        }

        const auto ratio = newLength / span;

        for (auto* c : clips)
        {
            c->setStart (juce::jmax (0.0, s0 + (c->getStart() - s0) * ratio), false, true);
            c->setLength (c->getLength() * ratio, true);
        }
    }
}

void CollectionClipSelectableClass::ungroup (const SelectableList& selection)
{
    auto* manager = SelectionManager::findManagerHolding (selection.getFirst());

    // The clips are held first: a group goes away as soon as its clips leave it.
    juce::ReferenceCountedArray<Clip> clips;

    for (auto* g : getSelectedGroups (selection))
        for (auto* c : clipsOf (*g))
            clips.add (c);

    // Cleared once, so that the clips of every group stay selected, not just the last's.
    if (manager != nullptr)
        manager->deselectAll();

    for (auto* c : clips)
    {
        c->setGroupID ({});

        if (manager != nullptr)
            manager->select (c, true);
    }
}

//==============================================================================
juce::PopupMenu CollectionClipSelectableClass::createSpeedMenu()
{
    juce::PopupMenu m;
    m.addItem (1200, "+ 1 " + TRANS ("Octave"));
    m.addItem (200, "+ 2 " + TRANS ("Semitones"));
    m.addItem (100, "+ 1 " + TRANS ("Semitone"));
    m.addSeparator();
    m.addItem (10, "+ 10 " + TRANS ("Cents"));
    m.addItem (1, "+ 1 " + TRANS ("Cent"));
    m.addSeparator();
    m.addItem (10000, TRANS ("Reset to original speed"));
    m.addSeparator();
    m.addItem (-1, "- 1 " + TRANS ("Cent"));
    m.addItem (-10, "- 10 " + TRANS ("Cents"));
    m.addSeparator();
    m.addItem (-100, "- 1 " + TRANS ("Semitone"));
    m.addItem (-200, "- 2 " + TRANS ("Semitones"));
    m.addSeparator();
    m.addItem (-1200, "- 1 " + TRANS ("Octave"));
    return m;
}

void CollectionClipSelectableClass::applySpeedMenuChoice (int itemID, const juce::Array<Clip*>& clips)
{
    // Only the menu's own ids: anything else (a dismissed menu is 0) changes nothing.
    if (itemID != 10000 && (itemID == 0 || std::abs (itemID) > 1200))
        return;

    for (auto* c : clips)
    {
        auto* audio = dynamic_cast<AudioClipBase*> (c);

        if (audio == nullptr || ! Selectable::isSelectableValid (audio))
            continue;

        const auto ratio = audio->getSpeedRatio();
        const auto newRatio = itemID == 10000 ? 1.0 : std::pow (2.0, itemID / 1200.0) * ratio;

        // Rescaled about its start, the clip keeps its content: faster is shorter.
        audio->rescale (audio->getStart(), ratio / newRatio);
        audio->setSpeedRatio (newRatio);
    }
}

//==============================================================================
PropertyCompSet CollectionClipSelectableClass::createPropertySet (const SelectableList& selection)
{
    const auto groups = getSelectedGroups (selection);
    auto* edit = getEditOf (groups);

    if (groups.size() != selection.size() || edit == nullptr)
        return ClipSelectableClass::createPropertySet (selection);

    // The wave test comes first: groups that hold no clips get the audio rows.
    const bool allWave = everyGroupedClipIs<WaveAudioClip> (groups);
    const bool allMidi = ! allWave && everyGroupedClipIs<MidiClip> (groups);
    const bool onFolder = std::any_of (groups.begin(), groups.end(), [] (auto* g) { return isOnFolderTrack (*g); });

    const auto format = edit->getTimecodeFormat();
    auto speaker = [] { return new juce::Path (PredefinedGraphics::getInstance().speakerShape); };

    PropertyCompSet set (selection);
    set.addStringProperty ("Name", TRANS ("Name of the clip"), 0, 0, 8, 1, false, false, 2.5f);
    set.addDurationProperty (edit, "Start", TRANS ("Start time of the clip"), 0, 1, 8, 2.5f, false, format);
    set.addDurationProperty (edit, "Length", TRANS ("Length of the clip"), 0, 2, 8, 2.5f, true, format);
    set.addDurationProperty (edit, "End", TRANS ("End time of the clip"), 0, 3, 8, 2.5f, false, format);
    set.addDurationProperty (edit, "Offset", TRANS ("Offset of the clip's contents, relative to its start"), 0, 4, 8, 2.5f, true, format);
    set.addComponent (new HuePropertyComp ("Colour", TRANS ("Changes the strip colour") + "$clipcolour$", selection, false, 2.5f),
                      0, 5, 8, 1);

    int buttonRow = 0;
    auto addButtonInColumn = [&] (const char* key, int buttonType, const juce::String& tooltip)
    {
        set.addButton (key, tooltip, buttonType, 26, buttonRow++, 6, 1);
    };

    addButtonInColumn ("Select Clips", 3, TRANS ("Selects other sets of clips related to this one"));

    if (onFolder)
        addButtonInColumn ("Split Clips", 3, TRANS ("Splits the selected clips into two") + "$splitclips");

    addButtonInColumn ("copyWithinMarks", 0, TRANS ("Copies the selected clips between the in and out markers to the clipboard") + "$copymarkedarea");
    addButtonInColumn ("Neighbours", 3, TRANS ("Options for moving the clip relative to its neighbours"));

    if (! onFolder)
        set.addButton ("Ungroup", TRANS ("Ungroup group clip"), 1, 26, 6, 6, 1);

    set.addButton ("Delete", TRANS ("Delete all the selected clips"), 2, 26, 7, 6, 1);

    if (allWave)
    {
        set.addButtonProperty ("Mute", TRANS ("Mute the current clip"), 19, 0, 1, 1, speaker(), 0.5f);
        set.addNumberProperty ("Gain", TRANS ("Gain"), 8, 0, 11, 1, true, false, 2.5f, false, nullptr, true, nullptr, 0, edit,
                               -100.0, 24.0, 0.1, 3.0);
        set.addNumberProperty ("Pan", TRANS ("Pan"), 8, 1, 12, 1, true, false, 2.5f, false, nullptr, true, nullptr, 0, edit,
                               -1.0, 1.0, 0.01, 1.0);
        set.addButton ("Speed", TRANS ("Sets the playback speed"), 3, 0, 6, 8, 1);
    }
    else if (allMidi)
    {
        set.addNumberProperty ("Channel", TRANS ("This MIDI channel number for notes in this clip") + "$midichannelforclip",
                               8, 0, 8, 1, true, false, 2.5f, false, nullptr, true, nullptr, 0, edit, 1.0, 16.0, 1.0, 1.0);
        set.addButtonProperty ("Mute", TRANS ("Mute the current clip"), 15, 1, 1, 1, speaker(), 0.5f);
        set.addComponent (new NumberPropertyComp ("Velocity", TRANS ("The scaling factor to apply to the note velocities in this clip"),
                                                  selection, true, false, 2.5f, false, nullptr, true, nullptr, 0, edit,
                                                  0.0, 100.0, 0.1, 1.0),
                          8, 1, 7, 1);
        set.addButton ("Merge MIDI Clips", TRANS ("Merges the selected MIDI clips together into one single clip") + "$mergemidi", 3, 8, 3, 8, 1);
    }
    else
    {
        set.addButtonProperty ("Mute", TRANS ("Mute the current clip"), 8, 0, 1, 1, speaker(), 0.5f);
    }

    return set;
}

//==============================================================================
juce::var CollectionClipSelectableClass::getProperty (const GetPropertyRequest& r)
{
    const auto& id = r.id;

    if (id == PropertyId ("Split Clips") || id == PropertyId ("Merge MIDI Clips") || id == PropertyId ("Ungroup"))
        return {};

    auto* group = getFirstSelectedObjectAs<CollectionClip> (r.selection);

    if (group == nullptr)
        return ClipSelectableClass::getProperty (r);

    auto* clip = group->getNumClips() > 0 ? group->getClip (0) : nullptr;

    if (clip == nullptr)
        return {};

    auto* audio = dynamic_cast<AudioClipBase*> (clip);
    auto* midi = dynamic_cast<MidiClip*> (clip);

    if (id == PropertyId ("Start"))             return clip->getStart();
    if (id == PropertyId ("End"))               return clip->getEnd();
    if (id == PropertyId ("Length"))            return clip->getLength();
    if (id == PropertyId ("Offset"))            return clip->getOffset();
    if (id == PropertyId ("Name"))              return clip->getName();
    if (id == PropertyId ("Colour"))            return clip->getColour().toString();
    if (id == PropertyId ("Mute"))              return ! clip->isMuted();
    if (id == PropertyId ("copyWithinMarks"))   return TRANS ("Copy Marked Section");
    if (id == PropertyId ("Neighbours"))        return TRANS ("Move Clip") + "<p>";
    if (id == PropertyId ("Speed"))             return id.getDisplayText() + "<p>";
    if (id == PropertyId ("Select Clips"))      return TRANS ("Select Clips") + "<p>";

    if (id == PropertyId ("Channel"))
    {
        const auto channel = midi != nullptr ? midi->getCurrentTakeList().getMidiChannel() : 0;
        return channel > 0 ? juce::jmin (16, channel) : 1;
    }

    if (id == PropertyId ("Pan"))
    {
        const auto pan = audio != nullptr ? audio->getPan() : 0.0f;
        return makeQuotedTextAndValueVar (getPanString (pan), pan);
    }

    if (id == PropertyId ("Gain"))
        return makeDecibelValueVar (2, audio != nullptr ? audio->getGainDB() : 0.0f, -100.0f);

    if (id == PropertyId ("Velocity"))
    {
        const auto percent = midi != nullptr ? MidiClipSelectableClass::decibelsToVelocityPercent (midi->getVolumeDb()) : 100.0f;
        return makeQuotedTextAndValueVar (juce::String (percent, 1) + "%", percent);
    }

    if (id == PropertyId ("Delete"))
        return getFlattenedClips (r.selection).isEmpty() ? juce::var() : juce::var (TRANS ("Delete"));

    return ClipSelectableClass::getProperty (r);
}

void CollectionClipSelectableClass::setProperty (const SetPropertyRequest& r)
{
    auto* edit = r.context.edit;
    auto* viewState = r.context.viewState;

    if (edit == nullptr || viewState == nullptr)
        return;

    const auto& id = r.id;
    const auto groups = getSelectedGroups (r.selection);
    const auto number = readNumber (r.value);

    juce::Array<Clip*> groupedClips;

    for (auto* g : groups)
        groupedClips.addArray (clipsOf (*g));

    if (id == PropertyId ("Start") || id == PropertyId ("End") || id == PropertyId ("Length"))
    {
        if (! number.has_value())
            return;

        edit->startUndoTransactionTimer();

        if (id == PropertyId ("Start"))         moveGroups (groups, *number);
        else if (id == PropertyId ("End"))      setEndOfGroups (groups, *number);
        else                                    scaleGroups (groups, *number);
    }
    else if (id == PropertyId ("Name"))
    {
        edit->startUndoTransactionTimer();

        for (auto* c : groupedClips)
            c->setName (r.value.toString());
    }
    else if (id == PropertyId ("Colour"))
    {
        if (auto colour = TrackSelectableClass::parseColourText (r.value.toString()))
        {
            for (auto* g : groups)
            {
                for (auto* c : clipsOf (*g))
                    if (c->getColour() != *colour)
                        c->setColour (*colour);

                g->sendChangeCallbackToListeners();
            }
        }
    }
    else if (id == PropertyId ("Mute"))
    {
        for (auto* c : groupedClips)
            if (dynamic_cast<AudioClipBase*> (c) != nullptr || dynamic_cast<MidiClip*> (c) != nullptr)
                c->setMuted (r.value.toString() != "1");
    }
    else if (id == PropertyId ("Velocity") || id == PropertyId ("Channel") || id == PropertyId ("Offset"))
    {
        if (! number.has_value())
            return;

        edit->startUndoTransactionTimer();

        for (auto* c : groupedClips)
        {
            if (auto* midi = dynamic_cast<MidiClip*> (c))
            {
                if (id == PropertyId ("Velocity"))
                    midi->setVolumeDb (MidiClipSelectableClass::velocityPercentToDecibels ((float) *number));
                else if (id == PropertyId ("Channel"))
                    midi->getCurrentTakeList().setMidiChannel (juce::jlimit (1, 16, juce::roundToInt (*number)));
                else
                    midi->setOffset (juce::jmax (0.0, *number));
            }
        }
    }
    else if (id == PropertyId ("Ungroup"))
    {
        ungroup (r.selection);
    }
    else if (id == PropertyId ("Gain") || id == PropertyId ("Pan"))
    {
        setRelativeLevel (r, id == PropertyId ("Gain"));
    }
    else if (id == PropertyId ("Speed"))
    {
        const auto clips = getFlattenedClips (r.selection);
        applySpeedMenuChoice (ApplicationServices::get().showMenu (createSpeedMenu()), clips);
    }
    else if (id == PropertyId ("Neighbours"))
    {
        ClipPanelMenus::showMoveClipsMenu (*viewState, r.selection);
    }
    else if (id == PropertyId ("Merge MIDI Clips"))
    {
        juce::Array<Clip*> toMerge;

        for (auto* c : getFlattenedClips (r.selection))
            if (dynamic_cast<MidiClip*> (c) != nullptr)
                toMerge.add (c);

        MidiClip::mergeMidiClips (toMerge);
    }
    else
    {
        // Select Clips, Split Clips, copyWithinMarks and Delete work on the groups' clips there.
        ClipSelectableClass::setProperty (r);
    }
}

void CollectionClipSelectableClass::setRelativeLevel (const SetPropertyRequest& r, bool isGain)
{
    const auto clips = getFlattenedClips (r.selection);
    const auto value = readNumber (r.value);

    if (clips.isEmpty() || ! value.has_value())
        return;

    auto& edit = clips.getFirst()->edit;

    // The differences are measured from the levels at the start of the drag: the first value of
    // a gesture (nothing open yet) or a new selection takes a new snapshot, so that levels
    // changed elsewhere in between are not overwritten by stale ones.
    auto* manager = SelectionManager::findManagerHolding (r.selection.getFirst());
    const auto changeCount = manager != nullptr ? manager->getChangeCount() : -1;

    if (edit.getUndoManager().getNumActionsInCurrentTransaction() == 0
         || changeCount != capturedChangeCount || startGains.size() != clips.size())
    {
        capturedChangeCount = changeCount;
        startGains.clearQuick();
        startPans.clearQuick();

        for (auto* c : clips)
        {
            auto* audio = dynamic_cast<AudioClipBase*> (c);
            startGains.add (audio != nullptr ? audio->getGainDB() : 0.0f);
            startPans.add (audio != nullptr ? audio->getPan() : 0.0f);
        }
    }

    // The drag's values replace each other instead of adding up.
    undoOpenTransaction (edit);

    const auto& from = isGain ? startGains : startPans;
    const auto delta = (float) *value - from[0];

    for (int i = 0; i < clips.size(); ++i)
    {
        if (auto* audio = dynamic_cast<AudioClipBase*> (clips[i]))
        {
            if (isGain)
                audio->setGainDB (from[i] + delta);
            else
                audio->setPan (from[i] + delta);
        }
    }
}

//==============================================================================
juce::String CollectionClipSelectableClass::getSelectionDescription (const SelectableList& selection)
{
    if (auto* group = getFirstSelectedObjectAs<CollectionClip> (selection); group != nullptr && ! isOnFolderTrack (*group))
        return TRANS ("Group") + juce::String::formatted (" (%d %s)", selection.size(), TRANS ("clips").toRawUTF8());

    return ClipSelectableClass::getSelectionDescription (selection);
}

void CollectionClipSelectableClass::deleteSelected (const SelectableList& selection, bool)
{
    juce::ReferenceCountedArray<Clip> clips;

    for (auto* g : getSelectedGroups (selection))
    {
        SelectionManager::deselectFromAllManagers (g);

        for (auto* c : clipsOf (*g))
            clips.add (c);
    }

    for (auto* c : clips)
    {
        auto parent = c->state.getParent();

        if (parent.isValid())
            parent.removeChild (c->state, &c->edit.getUndoManager());
    }
}
