#include "StepClipSelectableClass.h"
#include "HuePropertyComp.h"
#include "MidiClipSelectableClass.h"
#include "NumberPropertyComp.h"
#include "SelectedObjects.h"
#include "../PredefinedGraphics.h"
#include "projects/PresetLibrary.h"

#include <fervaline_engine/midi/fervaline_MidiList.h>
#include <fervaline_engine/model/clips/fervaline_MidiClip.h>
#include <fervaline_engine/model/clips/fervaline_StepClip.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_ClipTrack.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

using namespace fervaline_engine;

//==============================================================================
void StepClipSelectableClass::registerWith (SelectableClass::Registrations& registrations)
{
    registrations.add<StepClipSelectableClass, StepClip>();
}

//==============================================================================
juce::ValueTree StepClipSelectableClass::createPresetTree (StepClip& clip, bool includePatterns)
{
    auto copy = clip.state.createCopy();
    copy.removeProperty (IDs::offset, nullptr);

    if (! includePatterns)
    {
        copy.removeProperty (IDs::sequence, nullptr);
        copy.removeChild (copy.getChildWithName (IDs::PATTERNS), nullptr);
    }

    juce::MemoryOutputStream out;
    copy.writeToStream (out);

    if (out.getDataSize() == 0)
        return {};

    juce::ValueTree clipTree (IDs::CLIP);
    clipTree.setProperty (IDs::type, TrackItem::typeToString (TrackItem::Type::step), nullptr);
    clipTree.setProperty (IDs::state, out.getMemoryBlock().toBase64Encoding(), nullptr);

    juce::ValueTree preset (IDs::PRESET);
    preset.appendChild (clipTree, nullptr);
    return preset;
}

void StepClipSelectableClass::showCreatePresetMenu (StepClip& clip)
{
    juce::PopupMenu m;
    m.addItem (excludePatternsId, TRANS ("Exclude patterns"));
    m.addItem (includePatternsId, TRANS ("Include patterns"));

    // The clip may go while the menu is open: the callback checks it is still alive.
    const auto result = ApplicationServices::get().showMenu (m);
    juce::SharedResourcePointer<PresetLibrary> presets;
    presetMenuCallback (result, &clip, *presets);
}

void StepClipSelectableClass::presetMenuCallback (int result, StepClip* clip, PresetLibrary& library)
{
    if (result == 0 || ! Selectable::isSelectableValid (clip))
        return;

    auto preset = createPresetTree (*clip, result == includePatternsId);

    if (! preset.isValid())
    {
        GlobalFunctions::showBubbleMessage (TRANS ("Empty Preset"));
        return;
    }

    if (! library.saveNewPreset (TRANS ("Step Clip") + ": " + clip->getName(), "Step Clips", preset))
        GlobalFunctions::showBubbleMessage (TRANS ("Unable to create preset"));
}

//==============================================================================
juce::Array<Clip*> StepClipSelectableClass::renderToMidiClips (const juce::Array<StepClip*>& clips, EditViewState* viewState,
                                                              SelectionManager* manager)
{
    juce::Array<Clip*> made;

    for (auto* stepClip : clips)
    {
        juce::MidiMessageSequence sequence;
        stepClip->generateMidiSequence (sequence, false);

        auto* track = stepClip->getClipTrack();

        if (track == nullptr || viewState == nullptr)
            continue;

        auto* midiClip = dynamic_cast<MidiClip*> (track->insertNewClipForView (*viewState, TrackItem::Type::midi, manager));

        if (midiClip == nullptr)
            continue;

        auto& list = midiClip->getCurrentTakeList();

        for (int i = 0; i < sequence.getNumEvents(); ++i)
            sequence.getEventPointer (i)->message.setChannel (juce::jlimit (1, 16, list.getMidiChannel()));

        if (sequence.getNumEvents() > 0)
            sequence.addTimeToMessages (-sequence.getStartTime());

        // Beats from the list's start: no converter.
        list.importMidiSequence (sequence, nullptr, nullptr, 0.0);

        midiClip->setLength (stepClip->getLength(), true);
        midiClip->setStart (stepClip->getStart(), false, true);
        made.add (midiClip);
    }

    if (manager != nullptr)
    {
        SelectableList selection;

        for (auto* c : made)
            selection.add (c);

        manager->selectItems (selection);
    }

    return made;
}

//==============================================================================
PropertyCompSet StepClipSelectableClass::createPropertySet (const SelectableList& selection)
{
    PropertyCompSet set (selection);
    auto* clip = dynamic_cast<StepClip*> (selection.getFirst());

    if (! allItemsShareType (selection) || clip == nullptr)
    {
        addCommonClipProperties (set, selection);
        return set;
    }

    const bool single = selection.size() == 1;
    auto* edit = &clip->edit;
    const auto format = edit->getTimecodeFormat();
    const int y = 5;

    set.addStringProperty (single ? "Name" : "Rename", TRANS ("Name of the clip"), 0, 0, 8, 1, false, false, 2.5f);
    set.addDurationProperty (edit, "Start", TRANS ("Start time of the clip"), 0, 1, 8, 2.5f, false, format);
    set.addDurationProperty (edit, "Length", TRANS ("Length of the clip"), 0, 2, 8, 2.5f, true, format);
    set.addDurationProperty (edit, "End", TRANS ("End time of the clip"), 0, 3, 8, 2.5f, false, format);
    set.addDurationProperty (edit, "Offset", TRANS ("Offset of the clip's contents, relative to its start"), 0, 4, 8, 2.5f, true, format);

    set.addComponent (new NumberPropertyComp ("Speed", TRANS ("The scaling ratio for stretching the patterns and their notes"),
                                              selection, true, false, 2.5f, false, nullptr, true, nullptr, 0, edit,
                                              0.01, 20.0, 0.001, 1.0),
                      0, y, 5, 1);
    set.addButton ("Reset Ratio", TRANS ("Reset the scaling ratio to default"), 3, 5, y, 3, 1);
    set.addComponent (new HuePropertyComp ("Colour", TRANS ("Changes the strip colour") + "$clipcolour$", selection, false, 2.5f),
                      0, y + 1, 8, 1);

    set.addComponent (new NumberPropertyComp ("Velocity", TRANS ("The scaling factor to apply to the note velocities on the output of this clip"),
                                              selection, true, false, 2.0f, false, nullptr, true, nullptr, 0, edit,
                                              0.0, 100.0, 0.1, 1.0),
                      8, 0, 7, 1);
    set.addButtonProperty ("Mute", TRANS ("Mute the current clip"), 15, 0, 1, 1,
                           new juce::Path (PredefinedGraphics::getInstance().speakerShape), 0.5f);
    set.addButton ("Clear All Patterns", TRANS ("Toggles all the patterns' channels' notes to an 'off' state"), 3, 8, 1, 8, 1);
    set.addButton ("Delete All Unused Patterns", TRANS ("Removes all unused patterns"), 2, 8, 2, 8, 1);
    set.addButtonPropertyWithTarget ("Repeat Whole Sequence", TRANS ("Toggles repeat of the end pattern or the whole sequence"),
                                     3, 8, 3, 8, 1, nullptr, 0.4f, nullptr);
    set.addButton ("Add Channel", TRANS ("Adds a new channel"), 3, 16, 0, 8, 1);

    if (single)
        set.addButton ("Create Preset<p>", TRANS ("Save the current configuration as a preset"), 3, 24, 6, 8, 1);
    else
        set.addButton ("Create Comp", TRANS ("Combine the selected clips to a new comp clip"), 1, 16, 6, 8, 1);

    set.addButton ("Render to MIDI Clip", TRANS ("Render the entire step clip to a MIDI clip"), 3, 24, 5, 8, 1);
    set.addButton ("Render Clip", TRANS ("Render the selected clips to a new audio clip"), 1, 16, 7, 8, 1);

    addClipActionButtons (false, set, selection);
    return set;
}

//==============================================================================
juce::var StepClipSelectableClass::getProperty (const GetPropertyRequest& r)
{
    auto* clip = dynamic_cast<StepClip*> (r.selection.getFirst());

    if (clip == nullptr)
        return getCommonClipProperty (r);

    const auto& id = r.id;

    if (id == PropertyId ("Mute"))                      return ! clip->isMuted();
    if (id == PropertyId ("Repeat Whole Sequence"))     return clip->getRepeatSequence();

    if (id == PropertyId ("Velocity"))
    {
        const auto percent = MidiClipSelectableClass::decibelsToVelocityPercent (clip->getVolumeDb());
        return makeQuotedTextAndValueVar (juce::String (percent, 1) + "%", percent);
    }

    return getCommonClipProperty (r);
}

void StepClipSelectableClass::setProperty (const SetPropertyRequest& r)
{
    const auto clips = getSelectedObjectsOfType<StepClip> (r.selection);
    const auto& id = r.id;

    if (clips.isEmpty())
    {
        setCommonClipProperty (r);
        return;
    }

    clips.getFirst()->edit.startUndoTransactionTimer();

    if (id == PropertyId ("Reset Ratio"))
    {
        // The same path as typing 1 into the speed row.
        setCommonClipProperty ({ r.selection, "Speed", 1.0, r.context });
        return;
    }

    if (id == PropertyId ("Render to MIDI Clip"))
    {
        renderToMidiClips (clips, r.context.viewState, SelectionManager::findManagerHolding (r.selection.getFirst()));
        return;
    }

    if (id == PropertyId ("Create Preset<p>"))
    {
        showCreatePresetMenu (*clips.getFirst());
        return;
    }

    for (auto* c : clips)
    {
        if (id == PropertyId ("Velocity"))
        {
            if (const auto number = readNumber (r.value))
                c->setVolumeDb (MidiClipSelectableClass::velocityPercentToDecibels ((float) *number));
        }
        else if (id == PropertyId ("Mute"))
        {
            c->setMuted (! (bool) r.value);
        }
        else if (id == PropertyId ("Add Channel"))
        {
            c->insertNewChannel (-1);
        }
        else if (id == PropertyId ("Delete All Unused Patterns"))
        {
            c->removeUnusedPatterns();
        }
        else if (id == PropertyId ("Repeat Whole Sequence"))
        {
            c->setRepeatSequence ((bool) r.value);
        }
        else if (id == PropertyId ("Clear All Patterns"))
        {
            for (auto& p : c->getPatterns())
                p.clear();
        }
        else
        {
            setCommonClipProperty (r);
            return;
        }
    }
}
