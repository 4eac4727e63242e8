#pragma once

#include "../propertypanels/SelectableClassWithPropertyPanel.h"

class PropertySetSettingsPanel;

//==============================================================================
/**
    The class of PropertySetSettingsPanel pages: their rows are the page's own set, and reads
    and writes go to the first selected page by the key's display text. Registered at start-up
    (registerWith). Keeps no state; message thread.
*/
class PropertySetSettingsPanelSelectableClass  : public SelectableClassWithPropertyPanel
{
public:
    static void registerWith (fervaline_engine::SelectableClass::Registrations&);

    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    void setProperty (const SetPropertyRequest&) override;
    juce::var getProperty (const GetPropertyRequest&) override;

private:
    static PropertySetSettingsPanel* findPage (const fervaline_engine::SelectableList&);
};
