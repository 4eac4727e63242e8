#pragma once

#include "TabBase.h"

class SettingsPanel;

//==============================================================================
/**
    The Settings tab: the settings panel with its pages. Rebuilding its content keeps the page
    that was selected.

    Owned by its MainWindowContent. Message thread only.
*/
class SettingsTab  : public TabBase
{
public:
    explicit SettingsTab (MainWindow& owner);
    ~SettingsTab() override;

    SettingsPanel& getSettingsPanel() const noexcept    { return *settingsPanel; }

    fervaline_engine::SelectionManager* getSelectionManager() override;
    DetailComponentHolder* getPropertiesHolder() override;
    void createContent() override;
    void saveState (juce::XmlElement& parent) override;
    juce::Colour getTabColour() override                { return commonTabColour(); }

    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void resized() override;
    /** @internal */
    void visibilityChanged() override;

private:
    std::unique_ptr<SettingsPanel> settingsPanel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsTab)
};
