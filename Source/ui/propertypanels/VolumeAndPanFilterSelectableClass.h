#pragma once

#include "AudioFilterBaseSelectableClass.h"
#include "FaderSelectionEditing.h"

#include <fervaline_engine/plugins/fervaline_VolumeAndPanFilter.h>
#include <fervaline_engine/selection/fervaline_SelectableClassWithPan.h>
#include <fervaline_engine/selection/fervaline_SelectableClassWithVolume.h>

//==============================================================================
/**
    The panel of volume-and-pan plug-ins: level and pan (edited relatively across the selection),
    their resets, mute, pan law, the MIDI-velocity and ignore-VCA switches, and the engine's volume
    and pan commands for a selection of them. A mixed selection shows the shared plug-in rows.

    Registered for VolumeAndPanFilter; keeps the selection's values while it is edited; message
    thread.
*/
class VolumeAndPanFilterSelectableClass  : public AudioFilterBaseSelectableClass,
                                           public fervaline_engine::SelectableClassWithVolume,
                                           public fervaline_engine::SelectableClassWithPan
{
public:
    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    void setProperty (const SetPropertyRequest&) override;
    juce::var getProperty (const GetPropertyRequest&) override;

    //==============================================================================
    void setVolumeDb (const fervaline_engine::SelectableList&, float dB, fervaline_engine::SelectionManager*) override;
    float getVolumeDb (const fervaline_engine::SelectableList&) override;
    void resetVolumeToZeroDb (const fervaline_engine::SelectableList&) override;

    /** Keeps the offsets as setVolumeDb does; a result within 0.005 of the centre becomes the
        centre, others are limited to -1 .. 1. */
    void setPan (const fervaline_engine::SelectableList&, float pan, fervaline_engine::SelectionManager*) override;
    float getPan (const fervaline_engine::SelectableList&) override;
    void centrePan (const fervaline_engine::SelectableList&) override;

    /** Whether the last selected plug-in found on a track sits on a track inside a folder. */
    static bool isInsideFolder (const fervaline_engine::SelectableList&);

private:
    FaderSelectionEditing<fervaline_engine::VolumeAndPanFilter> volume;
    RelativeEditCache panCache;
};
