#pragma once

#include "AudioFilterBaseSelectableClass.h"

#include <fervaline_engine/plugins/fervaline_EqualiserFilter.h>

//==============================================================================
/**
    The panel of four-band equalisers. One selected equaliser gets its own set: the curve editor
    (EqEditorComponent) over most of the panel, "Reset", "Phase Invert" and the shared buttons
    below it; several selected objects get the shared plug-in rows only. The band values
    ("Low Gain", "Mid Frequency 1", "High Q", ...) are answered for any row that asks, clamped
    to the editor's ranges on the way in.

    Registered for EqualiserFilter; keeps no state; message thread.
*/
class EqualiserFilterSelectableClass  : public AudioFilterBaseSelectableClass
{
public:
    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    void setProperty (const SetPropertyRequest&) override;
    juce::var getProperty (const GetPropertyRequest&) override;
};
