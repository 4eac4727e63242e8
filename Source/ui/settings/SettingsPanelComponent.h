#pragma once

#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <juce_gui_basics/juce_gui_basics.h>

class DetailComponentHolder;

//==============================================================================
/**
    One page of the settings screen, named by its component name ("Audio Devices", ...). So far
    an empty page with a selection of its own; each page's properties join it with the settings
    work.

    Owned by the SettingsPanel. Message thread only.
*/
class SettingsPanelComponent  : public juce::Component,
                                public fervaline_engine::SelectionManager::ComponentWithSelectionManager
{
public:
    explicit SettingsPanelComponent (const juce::String& pageName);
    ~SettingsPanelComponent() override;

    fervaline_engine::SelectionManager* getSelectionManager() override     { return &selectionManager; }

    /** The page's properties holder, or null. */
    virtual DetailComponentHolder* getPropertiesHolder()                    { return nullptr; }

    /** @internal */
    void paint (juce::Graphics&) override;

private:
    fervaline_engine::SelectionManager selectionManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsPanelComponent)
};
