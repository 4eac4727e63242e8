#pragma once

#include "AudioFilterBaseSelectableClass.h"
#include "FaderSelectionEditing.h"

#include <fervaline_engine/plugins/fervaline_VcaFilter.h>
#include <fervaline_engine/selection/fervaline_SelectableClassWithVolume.h>

//==============================================================================
/**
    The panel of folder tracks' VCA faders: the level (edited relatively across the selection),
    its reset and mute, and the engine's volume commands for them. A cut never takes a VCA away
    (a plain delete still does). A mixed selection shows the shared plug-in rows.

    Registered for VcaFilter; keeps the selection's levels while they are edited; message thread.
*/
class VcaFilterSelectableClass  : public AudioFilterBaseSelectableClass,
                                  public fervaline_engine::SelectableClassWithVolume
{
public:
    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    void setProperty (const SetPropertyRequest&) override;
    juce::var getProperty (const GetPropertyRequest&) override;

    bool canCutSelected (const fervaline_engine::SelectableList&) override    { return false; }

    //==============================================================================
    void setVolumeDb (const fervaline_engine::SelectableList&, float dB, fervaline_engine::SelectionManager*) override;
    float getVolumeDb (const fervaline_engine::SelectableList&) override;
    void resetVolumeToZeroDb (const fervaline_engine::SelectableList&) override;

private:
    FaderSelectionEditing<fervaline_engine::VcaFilter> volume;
};
