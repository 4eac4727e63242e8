/*
 * Keeps the editing state the MIDI editors share and passes changes on to listeners and, for note
 * settings, to the selected notes. Many setters go through change(), which stores a value and
 * notifies only when it differs; the note setters then write the same value to the selection. A
 * tool change goes out as toolChanged, while the other settings go out as toolPropertyChanged
 * without saying which one changed, so a listener reads back what it needs.
 */
#include "MidiToolStatus.h"

#include <BinaryData.h>

#include <fervaline_engine/midi/fervaline_MidiControllerEvent.h>
#include <fervaline_engine/midi/fervaline_MidiNote.h>
#include <fervaline_engine/midi/fervaline_SelectedMidiEvents.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

using namespace fervaline_engine;

namespace
{
    juce::MouseCursor makeCursor (const char* resourceName, int hotSpotX, int hotSpotY)
    {
        int size = 0;

        // getNamedResource gives null for an unknown name, and a picture that can't be decoded is
        // invalid; both cases end at the normal cursor below.
        if (auto* data = BinaryData::getNamedResource (resourceName, size))
        {
            auto image = juce::ImageCache::getFromMemory (data, size);

            if (image.isValid())
                return juce::MouseCursor (image, hotSpotX, hotSpotY, 1.0f);
        }

        return juce::MouseCursor::NormalCursor;
    }
}

MidiToolStatus& MidiToolStatus::getInstance()
{
    // The null check and the creation below take no lock, so calls have to stay on the message
    // thread.
    JUCE_ASSERT_MESSAGE_THREAD

    if (instance == nullptr)
        instance = new MidiToolStatus();

    return *instance;
}

MidiToolStatus::MidiToolStatus()
    : playGuideNotes (static_cast<bool> (GlobalFunctions::getUserSetting (SettingKeys::playMidiGuideNotes))),
      pencilCursor (makeCursor ("pencil_cursor_gif", 0, 1)),
      eraserCursor (makeCursor ("eraser_cursor_gif", 0, 0))
{
}

MidiToolStatus::~MidiToolStatus()
{
    if (instance == this)
        instance = nullptr;
}

// Returns true only for a real change, which the note setters use to decide whether to touch the
// selection. The field is stored before the listeners run, so they read the new value.
template <typename Type>
bool MidiToolStatus::change (Type& field, Type newValue)
{
    if (field == newValue)
        return false;

    field = newValue;
    notifyListeners();
    return true;
}

//==============================================================================
void MidiToolStatus::setTool (int newTool)
{
    // Choosing the current tool again must not get past here, or previousTool would become the
    // same tool and reverting would do nothing. From pencil (1) to eraser (2), previousTool is 1;
    // reverting then makes the pencil current and 2 the previous tool.
    if (newTool < selectTool || newTool > lineTool || newTool == tool)
        return;

    previousTool = tool;
    tool = newTool;

    listeners.call ([this, newTool] (Listener& l) { l.toolChanged (*this, newTool); });

    juce::Desktop::getInstance().getMainMouseSource().forceMouseCursorUpdate();
}

//==============================================================================
void MidiToolStatus::setVelocity (SelectionManager& sm, int newVelocity)
{
    if (! change (velocity, newVelocity))
        return;

    if (auto* selected = getSelectedEvents (sm))
    {
        selected->setVelocityOfSelectedNotes (newVelocity);
        selected->markChanged();
    }
}

void MidiToolStatus::setNoteLength (SelectionManager& sm, int ticks)
{
    if (! change (noteLength, ticks))
        return;

    if (auto* selected = getSelectedEvents (sm))
    {
        // The cast keeps the fraction: 480 ticks give 0.5 beats, where whole-number division by
        // 960 would give 0.
        selected->setLengthOfSelectedNotes (ticks / (double) ticksPerBeat);
        selected->markChanged();
    }
}

void MidiToolStatus::setColour (SelectionManager& sm, int colourIndex)
{
    if (! change (colour, colourIndex))
        return;

    if (auto* selected = getSelectedEvents (sm))
    {
        selected->setColourOfSelectedNotes (colourIndex);
        selected->markChanged();
    }
}

// Writes the fields directly rather than through change(), so the listeners hear once, after all
// four are set, and the selected notes are not altered. A length of 0.25 beats becomes 240 ticks.
void MidiToolStatus::setFromNote (const MidiNote* note)
{
    if (note == nullptr)
        return;

    velocity = note->getVelocity();
    noteLength = juce::roundToInt (note->getLengthBeats() * ticksPerBeat);
    colour = note->getColour();
    aftertouchNote = note->getNoteNumber();
    notifyListeners();
}

//==============================================================================
void MidiToolStatus::setControllerType (int type)           { change (controllerType, type); }
// The limit is applied before the comparison, so asking for 20 while the bank is 15 changes
// nothing and notifies nobody.
void MidiToolStatus::setProgramChangeBank (int bank)        { change (programChangeBank, juce::jlimit (0, 15, bank)); }
void MidiToolStatus::setAftertouchNote (int note)           { change (aftertouchNote, juce::jlimit (0, 127, note)); }
void MidiToolStatus::setStepEntry (bool b)                  { change (stepEntry, b); }
void MidiToolStatus::setUseIncomingVelocities (bool b)      { change (useIncomingVelocities, b); }

juce::String MidiToolStatus::getControllerTypeName() const
{
    return MidiControllerEvent::getControllerTypeName (controllerType);
}

void MidiToolStatus::setShowVelocities (bool shouldShow)
{
    if (showVelocities == shouldShow)
        return;

    showVelocities = shouldShow;

    // Both flags are settled before the one notification, so a listener does not find both panels
    // on. Hiding this panel does not bring the other back.
    if (shouldShow)
        showControllers = false;

    notifyListeners();
}

void MidiToolStatus::setShowControllers (bool shouldShow)
{
    if (showControllers == shouldShow)
        return;

    showControllers = shouldShow;

    if (shouldShow)
        showVelocities = false;

    notifyListeners();
}

void MidiToolStatus::setPlayGuideNotes (bool shouldPlay)
{
    if (playGuideNotes == shouldPlay)
        return;

    playGuideNotes = shouldPlay;
    GlobalFunctions::setUserSetting (SettingKeys::playMidiGuideNotes, shouldPlay);
    notifyListeners();
}

//==============================================================================
SelectedMidiEvents* MidiToolStatus::getSelectedEvents (SelectionManager& sm)
{
    return sm.getSelectedObjectsOf<SelectedMidiEvents>().getFirst();
}

juce::Colour MidiToolStatus::getNoteColour (int index)
{
    switch (index)
    {
        case 1:  return juce::Colour (0xff93d962);
        case 2:  return juce::Colour (0xff4cc3ff);
        case 3:  return juce::Colour (0xff9d62d9);
        case 4:  return juce::Colour (0xffff4c4c);
        default: return juce::Colour (0xffffc34c);
    }
}

//==============================================================================
void MidiToolStatus::addListener (Listener* l)
{
    listeners.add (l);
}

void MidiToolStatus::removeListener (Listener* l)
{
    listeners.remove (l);
}

void MidiToolStatus::notifyListeners()
{
    // The list stays sound when a listener takes itself or others off it in its callback.
    listeners.call ([this] (Listener& l) { l.toolPropertyChanged (*this); });
}
