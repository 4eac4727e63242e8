#pragma once

#include "SelectableClassWithPropertyPanel.h"

#include <fervaline_engine/model/edit/fervaline_LFO.h>

//==============================================================================
/**
    The panel of selected LFOs: wave, sync, rate (a frequency, or a length in beats when synced),
    intensity, phase and offset bound to the LFO's own parameters, a picture of the wave, its
    colour and switches, and for a single LFO the parameters it drives with a learn button.
    Changes go to every selected LFO; reads come from the first. Copying gives one element per
    LFO named "LFO: <wave>"; deleting unhooks what the LFO drives and takes it out.

    Registered for LFO; keeps no state; message thread.
*/
class LFOSelectableClass  : public SelectableClassWithPropertyPanel
{
public:
    static void registerWith (fervaline_engine::SelectableClass::Registrations&);

    //==============================================================================
    void addClipboardEntriesFor (AddClipboardEntryParams&) override;
    void deleteSelected (const fervaline_engine::SelectableList&, bool partOfCutOperation) override;

    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    void setProperty (const SetPropertyRequest&) override;
    juce::var getProperty (const GetPropertyRequest&) override;

    /** The user-settings view flag of the controlled plug-ins' outline. */
    static constexpr int highlightControlledPluginsFlag = 13;
};
