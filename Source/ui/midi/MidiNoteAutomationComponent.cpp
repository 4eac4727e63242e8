/*
 * Serves an automation lane for one note by looking that note up again in the clip's current take
 * whenever it is needed, so no MidiNote pointer is held between calls. Reading and editing take
 * separate ways: getMidiList hands out an existing list or null, while getMidiListForEdit may
 * create one and then sets madeList. The destructor goes by that flag when it decides whether an
 * empty list is to be removed. The beat offset and the note number tie the lane to its note's
 * present position and pitch.
 */
#include "MidiNoteAutomationComponent.h"
#include "MidiNoteEditorPanel.h"
#include "../edit/trackitems/MidiStrip.h"

#include <fervaline_engine/midi/fervaline_MidiList.h>
#include <fervaline_engine/midi/fervaline_MidiNote.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>

using namespace fervaline_engine;

MidiNoteAutomationComponent::MidiNoteAutomationComponent (MidiToolStatus& status, MidiStrip& s, SelectionManager& sm,
                                                          const juce::ValueTree& note)
    : MidiControllerEditor (status, s, sm),
      noteState (note)
{
    setVisible (true);
}

MidiNoteAutomationComponent::~MidiNoteAutomationComponent()
{
    // An empty list left by an edit here goes as its own undo step; one that came from the
    // file stays as it was, since only looking at it must not change the Edit.
    if (auto* note = getNote(); note != nullptr && madeList && note->getNoteAutomation (false, nullptr) != nullptr
                                  && note->isNoteAutomationEmpty())
    {
        auto* um = getUndoManager();
        um->beginNewTransaction();
        note->removeNoteAutomationIfEmpty (um);
    }
}

MidiNote* MidiNoteAutomationComponent::getNote() const
{
    auto& clip = getStrip().getMidiClip();

    if (clip.getNumTakes (true) == 0)
        return nullptr;

    return clip.getCurrentTakeList().getNoteFor (noteState);
}

MidiList* MidiNoteAutomationComponent::getMidiList()
{
    auto* note = getNote();
    return note != nullptr ? note->getNoteAutomation (false, nullptr) : nullptr;
}

MidiList* MidiNoteAutomationComponent::getMidiListForEdit()
{
    auto* note = getNote();

    if (note == nullptr)
        return nullptr;

    // Has to be checked before the creating call below, after which a new list can't be told from
    // one that was there already.
    if (note->getNoteAutomation (false, nullptr) == nullptr)
        madeList = true;

    return note->getNoteAutomation (true, getUndoManager());
}

juce::Colour MidiNoteAutomationComponent::getBackgroundColour()
{
    return juce::Colours::white.withAlpha (0.3333f);
}

double MidiNoteAutomationComponent::getContentOffsetBeats()
{
    auto* note = getNote();

    if (note == nullptr)
        return 0.0;

    auto& clip = getStrip().getMidiClip();
    // In a looping clip the beats are counted from the loop start: a note at beat 6 with the loop
    // starting at beat 4 gives 2.
    return note->getQuantisedStartBeat (&clip) - (clip.isLooping() ? clip.getLoopStartBeats() : 0.0);
}

int MidiNoteAutomationComponent::getAftertouchNoteOverride()
{
    auto* note = getNote();
    return note != nullptr ? note->getNoteNumber() : -1;
}

void MidiNoteAutomationComponent::mouseExit (const juce::MouseEvent&)
{
    if (! MidiNoteEditorPanel::isAutoHidingNoteAutomation())
        return;

    // Deleting the lane inside its own mouse handler would pull it from under the caller.
    juce::Component::SafePointer<MidiNoteEditorPanel> editor (findParentComponentOfClass<MidiNoteEditorPanel>());

    juce::MessageManager::callAsync ([editor]
    {
        if (editor != nullptr)
            editor->hideNoteAutomation();
    });
}
