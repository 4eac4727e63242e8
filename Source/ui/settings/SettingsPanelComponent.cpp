/*
 * Gives each settings page its name, background and help heading, and a selection that lives as
 * long as the page.
 */
#include "SettingsPanelComponent.h"
#include "../ColourVariables.h"
#include "../propertypanels/DetailComponentHolder.h"

SettingsPanelComponent::SettingsPanelComponent (const juce::String& pageName)
{
    setName (pageName);
}

SettingsPanelComponent::~SettingsPanelComponent()
{
    // Empties the selection while the manager member still exists.
    selectionManager.deselectAll();
}

juce::String SettingsPanelComponent::getHelpHeading (const juce::String& pageName)
{
    return pageName + ":\r\n";
}

DetailComponentHolder* SettingsPanelComponent::getPropertiesHolder()
{
    return dynamic_cast<DetailComponentHolder*> (getContentComponent());
}

void SettingsPanelComponent::paint (juce::Graphics& g)
{
    g.fillAll (containerBackground);
}
