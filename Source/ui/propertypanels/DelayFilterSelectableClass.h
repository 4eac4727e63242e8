#pragma once

#include "AudioFilterBaseSelectableClass.h"

#include <fervaline_engine/plugins/fervaline_DelayFilter.h>

//==============================================================================
/**
    The panel of delays: length (1 .. 1000 ms), feedback and amount sliders after the shared
    plug-in rows, and a menu that sets the length from a fraction of a beat at the tempo under the
    edit cursor. A selection of several types shows the shared rows.

    Registered for DelayFilter; keeps no state; message thread.
*/
class DelayFilterSelectableClass  : public AudioFilterBaseSelectableClass
{
public:
    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    void setProperty (const SetPropertyRequest&) override;
    juce::var getProperty (const GetPropertyRequest&) override;
};
