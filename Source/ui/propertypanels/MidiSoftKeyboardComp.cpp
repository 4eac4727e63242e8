/*
 * Shows a playable keyboard for a MIDI input, working directly on the device's keyboard state. The
 * holder row makes it from the first selected object, stretches it over the row and destroys it
 * when that device is about to be deleted.
 */
#include "MidiSoftKeyboardComp.h"

#include <fervaline_engine/playback/devices/fervaline_MidiInputDevice.h>

using namespace fervaline_engine;

MidiSoftKeyboardComp::MidiSoftKeyboardComp (MidiInputDevice& device)
    : juce::MidiKeyboardComponent (device.getKeyboardState(), horizontalKeyboard)
{
    if (getKeyWidth() != keyWidth)
        setKeyWidth (keyWidth);

    // Starting two octaves below middle C keeps it in view on a narrow panel.
    setLowestVisibleKey (36);
}

MidiSoftKeyboardComp::~MidiSoftKeyboardComp() = default;

juce::String MidiSoftKeyboardComp::getTooltip()
{
    return TRANS ("Click the keys to emulate MIDI coming into this input");
}

//==============================================================================
MidiSoftKeyboardCompHolder::MidiSoftKeyboardCompHolder (const SelectableList& selection)
    : PropertyComp ({}, {}, selection)
{
    // An empty selection or another kind of object gives null here, and the row stays blank.
    if (auto* device = dynamic_cast<MidiInputDevice*> (selection.getFirst()))
    {
        keyboard = std::make_unique<MidiSoftKeyboardComp> (*device);
        keyboardDevice = device;
        addAndMakeVisible (*keyboard);
    }
}

MidiSoftKeyboardCompHolder::~MidiSoftKeyboardCompHolder() = default;

void MidiSoftKeyboardCompHolder::resized()
{
    if (keyboard != nullptr)
        keyboard->setBounds (getLocalBounds());
}

void MidiSoftKeyboardCompHolder::selectableObjectAboutToBeDeleted (Selectable* s)
{
    if (s == keyboardDevice)
    {
        // Destroying the keyboard unregisters it from the device's keyboard state, so this must
        // happen while the device still exists.
        keyboard = nullptr;
        keyboardDevice = nullptr;
    }

    PropertyComp::selectableObjectAboutToBeDeleted (s);
}
