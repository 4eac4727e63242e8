#include "DozazoTab.h"

DozazoTab::DozazoTab (MainWindow& owner)
    : TabBase (owner)
{
    setName (TRANS ("Marketplace"));
    addChildComponent (browser);
}

DozazoTab::~DozazoTab() = default;

void DozazoTab::restoreState (const juce::XmlElement& state)
{
    browser.restoreState (state);
}

void DozazoTab::saveState (juce::XmlElement& parent)
{
    browser.saveState (parent);
}

void DozazoTab::tabDragStarted()
{
    browser.unloadBrowser();
}

void DozazoTab::tabDragEnded()
{
    browser.reloadBrowser();
}

void DozazoTab::visibilityChanged()
{
    browser.setVisible (isVisible());
}

void DozazoTab::resized()
{
    browser.setBounds (getLocalBounds().reduced (4));
}
