/*
 * Wraps one SettingsPanel as a tab and forwards selection, properties and visibility to it. The
 * panel exists from the constructor on, so the forwarding methods need no null check.
 */
#include "SettingsTab.h"
#include "../settings/SettingsPanel.h"
#include "../ColourVariables.h"

SettingsTab::SettingsTab (MainWindow& owner)
    : TabBase (owner)
{
    settingsPanel = std::make_unique<SettingsPanel>();
    addAndMakeVisible (*settingsPanel);
}

SettingsTab::~SettingsTab() = default;

fervaline_engine::SelectionManager* SettingsTab::getSelectionManager()
{
    return settingsPanel->getSelectionManager();
}

DetailComponentHolder* SettingsTab::getPropertiesHolder()
{
    return settingsPanel->getPropertiesHolder();
}

void SettingsTab::createContent()
{
    // Read before the panel is replaced, since the selection lives in the old one.
    auto rows = settingsPanel->getSelectedRows();

    settingsPanel = std::make_unique<SettingsPanel>();
    addAndMakeVisible (*settingsPanel);
    settingsPanel->setSelectedRows (rows);

    // The tab's own size has not changed, so the new panel gets its bounds only by this call.
    resized();
}

void SettingsTab::saveState (juce::XmlElement& parent)
{
    parent.createNewChildElement ("SETTINGS");
}

void SettingsTab::paint (juce::Graphics& g)
{
    g.fillAll (background);
}

void SettingsTab::resized()
{
    settingsPanel->setBounds (getLocalBounds().reduced (4));
}

void SettingsTab::visibilityChanged()
{
    if (isVisible())
        settingsPanel->visibilityChanged();
}
