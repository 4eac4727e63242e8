#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

//==============================================================================
// The pitch menu of the MIDI-modifier and pitch-shifter panels: two octaves up to two down, by
// octaves and semitones. An item's id is (semitones + 256) x 256. Message thread.

namespace PitchMenu
{
    /** Adds one item: "+1 octave", "-2 octaves", "+3 semitones", "Original pitch". With octaves
        other than 0 the semitones are octaves x 12. */
    void addPitchMenuItem (juce::PopupMenu&, int octaves, double semitones);

    /** The whole menu, from +2 octaves down to -2 octaves. */
    juce::PopupMenu createPitchMenu();

    /** The semitones of a chosen id; nothing for a dismissed menu (ids below 1). */
    std::optional<double> getSemitonesOfItem (int itemId);
}
