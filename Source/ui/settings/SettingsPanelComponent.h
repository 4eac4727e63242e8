#pragma once

#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <juce_gui_basics/juce_gui_basics.h>

class DetailComponentHolder;

//==============================================================================
/**
    One page of the settings screen, named by its component name ("Audio Devices", ...), with a
    selection of its own. The screen shows getHelpText beside the page and shows bubble messages
    over getContentComponent.

    Owned by the SettingsPanel. Message thread only.
*/
class SettingsPanelComponent  : public juce::Component,
                                public fervaline_engine::SelectionManager::ComponentWithSelectionManager
{
public:
    explicit SettingsPanelComponent (const juce::String& pageName);
    ~SettingsPanelComponent() override;

    /** The text the screen shows beside the page: getHelpHeading, then the description. */
    virtual juce::String getHelpText() = 0;

    /** The component bubble messages appear over; null means the whole window content. */
    virtual juce::Component* getContentComponent()                          { return nullptr; }

    /** The page name, ":" and a line break: the first line of every page's help text. */
    static juce::String getHelpHeading (const juce::String& pageName);

    fervaline_engine::SelectionManager* getSelectionManager() override     { return &selectionManager; }

    /** The content component when it is a properties holder, else null. */
    DetailComponentHolder* getPropertiesHolder();

    /** @internal */
    void paint (juce::Graphics&) override;

protected:
    fervaline_engine::SelectionManager selectionManager;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsPanelComponent)
};
