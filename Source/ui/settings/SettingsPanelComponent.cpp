#include "SettingsPanelComponent.h"
#include "../ColourVariables.h"

SettingsPanelComponent::SettingsPanelComponent (const juce::String& pageName)
{
    setName (pageName);
}

SettingsPanelComponent::~SettingsPanelComponent()
{
    selectionManager.deselectAll();
}

void SettingsPanelComponent::paint (juce::Graphics& g)
{
    g.fillAll (containerBackground);
}
