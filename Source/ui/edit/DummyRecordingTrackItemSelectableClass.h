#pragma once

#include "ui/propertypanels/SelectableClassWithPropertyPanel.h"

//==============================================================================
/**
    The panel class of the recording placeholder: it shows no rows and answers every property
    query with nothing. Registered at start-up (registerWith). Message thread.
*/
class DummyRecordingTrackItemSelectableClass  : public SelectableClassWithPropertyPanel
{
public:
    /** Enters this class for DummyRecordingTrackItem. */
    static void registerWith (fervaline_engine::SelectableClass::Registrations&);

    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    juce::var getProperty (const GetPropertyRequest&) override      { return {}; }
};
