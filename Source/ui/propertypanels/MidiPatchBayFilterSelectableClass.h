#pragma once

#include "AudioFilterBaseSelectableClass.h"

#include <fervaline_engine/plugins/fervaline_MidiPatchBayFilter.h>

//==============================================================================
/**
    The panel of MIDI patch bays: one row per source channel ("1" .. "16", four columns of
    four) choosing its destination or blocking it, "Reset All" and "Block All", after the shared
    plug-in rows (no mappings tab). Every write leaves the map sanitised.

    Registered for MidiPatchBayFilter; keeps no state; message thread.
*/
class MidiPatchBayFilterSelectableClass  : public AudioFilterBaseSelectableClass
{
public:
    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    void setProperty (const SetPropertyRequest&) override;
    juce::var getProperty (const GetPropertyRequest&) override;

    /** "Block channel", then "1" .. "16". */
    static juce::StringArray getMidiChannelChoices();

    /** The source channel a row's key names (its text all digits), or -1. */
    static int getChannelOfRow (const PropertyId&);
};
