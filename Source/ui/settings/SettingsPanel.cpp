#include "SettingsPanel.h"
#include "DevicesSettingsPanel.h"
#include "DevicesSettingsPanelSelectableClass.h"
#include "PropertySetSettingsPanelSelectableClass.h"
#include "../ColourVariables.h"
#include "../../misc/ApplicationState.h"

#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

namespace
{
    /** A page whose content has not been built yet: its name and an empty help text. */
    struct PageStillToCome  : public SettingsPanelComponent
    {
        using SettingsPanelComponent::SettingsPanelComponent;
        juce::String getHelpText() override     { return getHelpHeading (getName()); }
    };
}

SettingsPanel::SettingsPanel()
{
    pageList.setModel (this);
    pageList.setRowHeight (30);
    pageList.setColour (juce::ListBox::backgroundColourId, containerBackground);
    addAndMakeVisible (pageList);

    helpLabel.setJustificationType (juce::Justification::topLeft);
    helpLabel.setColour (juce::Label::textColourId, textColourDim);
    helpLabel.setFont (13.0f);
    addAndMakeVisible (helpLabel);

    for (auto& name : getPageNames())
    {
        if (name == "Audio Devices")
            addChildComponent (pages.add (new DevicesSettingsPanel()));
        else
            addChildComponent (pages.add (new PageStillToCome (name)));
    }

    pageList.updateContent();
    pageList.selectRow (0);
}

SettingsPanel::~SettingsPanel()
{
    pageList.setModel (nullptr);
    currentPage = nullptr;
    pages.clear();
}

juce::StringArray SettingsPanel::getPageNames()
{
    juce::StringArray names { "Audio Devices", "MIDI Devices", "Plugins", "General Behaviour",
                              "Keyboard Shortcuts", "Loop Database", "Control Surfaces" };

    if (ApplicationState::isMarketplaceEnabled())
        names.add ("Marketplace");

    return names;
}

void SettingsPanel::registerSelectableClasses (fervaline_engine::SelectableClass::Registrations& registrations)
{
    DevicesSettingsPanelSelectableClass::registerWith (registrations);
    PropertySetSettingsPanelSelectableClass::registerWith (registrations);
}

SettingsPanelComponent* SettingsPanel::findPage (const juce::String& pageName) const
{
    for (auto* page : pages)
        if (page->getName().equalsIgnoreCase (pageName))
            return page;

    return nullptr;
}

void SettingsPanel::showPage (const juce::String& pageName)
{
    if (auto* page = findPage (pageName))
        pageList.selectRow (pages.indexOf (page));
}

fervaline_engine::SelectionManager* SettingsPanel::getSelectionManager()
{
    return currentPage != nullptr ? currentPage->getSelectionManager() : nullptr;
}

DetailComponentHolder* SettingsPanel::getPropertiesHolder() const
{
    return currentPage != nullptr ? currentPage->getPropertiesHolder() : nullptr;
}

juce::Component* SettingsPanel::getContentComponent() const
{
    return currentPage != nullptr ? currentPage->getContentComponent() : nullptr;
}

void SettingsPanel::paint (juce::Graphics& g)
{
    g.fillAll (background);
}

void SettingsPanel::resized()
{
    auto r = getLocalBounds();
    auto left = r.removeFromLeft (juce::jmin (200, r.getWidth() / 4));
    pageList.setBounds (left.removeFromTop (pageList.getRowHeight() * pages.size() + 2));
    helpLabel.setBounds (left.reduced (4));

    for (auto* page : pages)
        page->setBounds (r.withTrimmedLeft (4));
}

void SettingsPanel::visibilityChanged()
{
    if (isVisible() && currentPage != nullptr)
        currentPage->repaint();
}

int SettingsPanel::getNumRows()
{
    return pages.size();
}

void SettingsPanel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (selected)
        g.fillAll (mediaListHighlight);

    if (auto* page = pages[row])
    {
        g.setColour (textColour);
        g.setFont ((float) height * 0.5f);
        g.drawText (TRANS (page->getName()), 8, 0, width - 16, height, juce::Justification::centredLeft, true);
    }
}

void SettingsPanel::selectedRowsChanged (int lastRowSelected)
{
    auto* page = pages[lastRowSelected];

    if (page == nullptr || page == currentPage)
        return;

    for (auto* other : pages)
        if (other != page)
            other->setVisible (false);

    currentPage = page;
    helpLabel.setText (page->getHelpText(), juce::dontSendNotification);
    page->setVisible (true);
    page->resized();

    fervaline_engine::GlobalFunctions::saveSettingsFile();
}
