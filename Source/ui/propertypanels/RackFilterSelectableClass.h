#pragma once

#include "AudioFilterBaseSelectableClass.h"

#include <fervaline_engine/plugins/racks/fervaline_RackFilter.h>

//==============================================================================
/**
    The panel of rack plug-ins: the rack it feeds (its name, shared by every instance), and for
    one selected rack how it is wired in: which rack input each channel goes to, which rack
    output comes back, the four trims with their links, and the wet and dry mix. It has its
    own "Delete", "Enabled" and "Remap on Tempo Change" in the bottom row instead of the shared
    column.

    Registered for RackFilter; keeps no state (the link flags live in each plug-in); message
    thread.
*/
class RackFilterSelectableClass  : public AudioFilterBaseSelectableClass
{
public:
    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    void setProperty (const SetPropertyRequest&) override;
    juce::var getProperty (const GetPropertyRequest&) override;
};
