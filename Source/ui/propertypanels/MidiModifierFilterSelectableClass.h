#pragma once

#include "AudioFilterBaseSelectableClass.h"

#include <fervaline_engine/plugins/fervaline_MidiModifierFilter.h>

//==============================================================================
/**
    The panel of MIDI modifiers: the transposition in semitones and a menu of musical steps
    (octaves and semitones), after the shared plug-in rows. A selection of several types shows
    the shared rows.

    Registered for MidiModifierFilter; keeps no state; message thread.
*/
class MidiModifierFilterSelectableClass  : public AudioFilterBaseSelectableClass
{
public:
    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    void setProperty (const SetPropertyRequest&) override;
    juce::var getProperty (const GetPropertyRequest&) override;
};
