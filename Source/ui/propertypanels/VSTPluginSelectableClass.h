#pragma once

#include "AudioFilterBaseSelectableClass.h"

namespace fervaline_engine { class VSTPlugin; }

//==============================================================================
/**
    The panel of a hosted (external) plug-in: its program, its presets (library presets and the
    module's own preset files), the mirroring target, wet and dry levels, the side-chain source
    and routing, and the shared plug-in rows. A plug-in whose module did not load shows the error
    and "Delete" only; several selected plug-ins show the shared rows. Two PluginWindowShowers
    keep the plug-in's window open while the panel or its mappings tab is on screen.

    Registered for VSTPlugin before the base; keeps no state; message thread.
*/
class VSTPluginSelectableClass  : public AudioFilterBaseSelectableClass
{
public:
    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    void setProperty (const SetPropertyRequest&) override;
    juce::var getProperty (const GetPropertyRequest&) override;

    /** The title the panel gives its preset row: "PLUGIN_ID_" + the module's identifier string. */
    static juce::String getPresetRowTitle (const fervaline_engine::VSTPlugin&);
};
