#include "SettingsPanel.h"
#include "../ColourVariables.h"
#include "../../misc/ApplicationState.h"

SettingsPanel::SettingsPanel()
{
    pageList.setModel (this);
    pageList.setRowHeight (30);
    pageList.setColour (juce::ListBox::backgroundColourId, containerBackground);
    addAndMakeVisible (pageList);

    for (auto& name : getPageNames())
        addChildComponent (pages.add (new SettingsPanelComponent (name)));

    pageList.updateContent();
    pageList.selectRow (0);
}

SettingsPanel::~SettingsPanel()
{
    pageList.setModel (nullptr);
}

juce::StringArray SettingsPanel::getPageNames()
{
    juce::StringArray names { "Audio Devices", "MIDI Devices", "Plugins", "General Behaviour",
                              "Keyboard Shortcuts", "Loop Database", "Control Surfaces" };

    if (ApplicationState::isMarketplaceEnabled())
        names.add ("Marketplace");

    return names;
}

void SettingsPanel::showPage (const juce::String& pageName)
{
    for (int i = 0; i < pages.size(); ++i)
        if (pages.getUnchecked (i)->getName() == pageName)
            pageList.selectRow (i);
}

fervaline_engine::SelectionManager* SettingsPanel::getSelectionManager()
{
    return currentPage != nullptr ? currentPage->getSelectionManager() : nullptr;
}

DetailComponentHolder* SettingsPanel::getPropertiesHolder() const
{
    return currentPage != nullptr ? currentPage->getPropertiesHolder() : nullptr;
}

void SettingsPanel::paint (juce::Graphics& g)
{
    g.fillAll (background);
}

void SettingsPanel::resized()
{
    auto r = getLocalBounds();
    pageList.setBounds (r.removeFromLeft (juce::jmin (200, r.getWidth() / 4)));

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

    if (currentPage != nullptr)
        currentPage->setVisible (false);

    currentPage = page;
    currentPage->setVisible (true);
}
