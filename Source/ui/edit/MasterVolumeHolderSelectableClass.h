#pragma once

#include "ui/propertypanels/SelectableClassWithPropertyPanel.h"

#include <fervaline_engine/utilities/fervaline_MenuModel.h>

#include <optional>

namespace fervaline_engine
{
    class Edit;
    class EditViewState;
}

//==============================================================================
/**
    The properties of the master volume (a selected MasterVolumeHolder): volume, pan, pan law,
    the MIDI-velocity option, the master fades and the normalise tool, which renders the Edit
    (or its marked region) to find its peak or RMS level and sets the master volume, or scales
    the master volume's automation, so that the level reaches a target.

    Registered at start-up (registerWith). Message thread.
*/
class MasterVolumeHolderSelectableClass  : public SelectableClassWithPropertyPanel
{
public:
    static void registerWith (fervaline_engine::SelectableClass::Registrations&);

    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    void setProperty (const SetPropertyRequest&) override;
    juce::var getProperty (const GetPropertyRequest&) override;

    //==============================================================================
    /** The normalise menu's ids: bit 2 marks the marked region, bit 4 the RMS level. */
    enum NormaliseChoice
    {
        peakOfEdit = 1,
        peakOfMarkedRegion = 2,
        rmsOfEdit = 4,
        rmsOfMarkedRegion = 6
    };

    /** The whole tool: the menu, the RMS target, the render and the change (one undo step). */
    static void runNormaliseTool (fervaline_engine::Edit&, fervaline_engine::EditViewState&);

    /** The four choices; the marked-region ones enabled only for a region longer than 0.01 s. */
    static fervaline_engine::MenuModel createNormaliseMenu (double markedRegionLength);

    /** Reads an RMS target typed by the user (only "0123456789-." kept); nothing, after telling
        the user, outside -50..+12 dB. */
    static std::optional<float> parseRmsTarget (const juce::String& text);

    /** Sets the master so that a measured linear level reaches the target: without automation
        the volume (the gain at most 2), else every point of its curve scaled. A level at or below
        the render's silence floor changes nothing (false). */
    static bool applyNormalisation (fervaline_engine::Edit&, float measuredLevel, float targetDb);
};
