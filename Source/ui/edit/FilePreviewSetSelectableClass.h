#pragma once

#include "ui/propertypanels/SelectableClassWithPropertyPanel.h"

//==============================================================================
/**
    The properties of an edit window's previews (a selected FilePreviewSet): "Play All" and
    "Stop All" for every page that previews files, a hint on adding them all, and a big meter
    of what the previews play when the Edit has a shared preview measurer.

    Registered at start-up (registerWith). Message thread.
*/
class FilePreviewSetSelectableClass  : public SelectableClassWithPropertyPanel
{
public:
    static void registerWith (fervaline_engine::SelectableClass::Registrations&);

    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    void setProperty (const SetPropertyRequest&) override;
    juce::var getProperty (const GetPropertyRequest&) override;
};
