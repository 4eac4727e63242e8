#pragma once

#include "SelectableClassWithPropertyPanel.h"

namespace fervaline_engine { class ControlSurface; class CustomControlSurface; class ExternalController; }

//==============================================================================
/**
    The panel of a hardware control surface on the Control Surfaces settings page: the MIDI
    input it is driven from and the output its lights and displays go to (each list led by
    "<No Device Selected>"), or its switch when it needs no input, and whether and in what colour
    the channels it controls are highlighted (not for an extender). A surface the user made
    (a custom MIDI surface) can be deleted, after a question.

    Only the first selected surface is looked at. Keeps no state. Message thread.
*/
class ControlSurfaceSelectableClass  : public SelectableClassWithPropertyPanel
{
public:
    static void registerWith (fervaline_engine::SelectableClass::Registrations&);

    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    juce::var getProperty (const GetPropertyRequest&) override;
    void setProperty (const SetPropertyRequest&) override;
    void deleteSelected (const fervaline_engine::SelectableList&, bool partOfCutOperation) override;

protected:
    /** The first selected surface's controller, or null. */
    static fervaline_engine::ExternalController* getController (const fervaline_engine::SelectableList&);

    /** Adds the rows from the top; returns the next free grid row. */
    static int addPortRows (PropertyCompSet&, fervaline_engine::ControlSurface&);
};

//==============================================================================
/**
    The Mackie Control Universal's panel: the surface's rows and, beside them, how many
    extender units stand with it (0 to 3); the manager makes or deletes their controllers.
*/
class MackieMCUSelectableClass  : public ControlSurfaceSelectableClass
{
public:
    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    juce::var getProperty (const GetPropertyRequest&) override;
    void setProperty (const SetPropertyRequest&) override;
};

//==============================================================================
/** The mapping-server surface's panel: the surface's rows and which plug-ins get a mapping. */
class NovationAutomapSelectableClass  : public ControlSurfaceSelectableClass
{
public:
    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    juce::var getProperty (const GetPropertyRequest&) override;
    void setProperty (const SetPropertyRequest&) override;
};

/**
    A custom MIDI surface's panel: the surface's rows and, beside them, its channel and
    parameter counts (0 to 32), its mappings editor, import and export of its ".fvlnctrlr"
    settings file (the folder remembered as "importControllerFile") and its deletion.
*/
class CustomControlSurfaceSelectableClass  : public ControlSurfaceSelectableClass
{
public:
    static constexpr const char* fileExtension = ".fvlnctrlr";
    static constexpr const char* folderKey = "importControllerFile";

    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    juce::var getProperty (const GetPropertyRequest&) override;
    void setProperty (const SetPropertyRequest&) override;

    /** The file an export writes: the chosen one with its extension made ".fvlnctrlr". */
    static juce::File withSettingsExtension (const juce::File&);

private:
    static void importSettings (fervaline_engine::CustomControlSurface&);
    static void exportSettings (fervaline_engine::CustomControlSurface&);
};
