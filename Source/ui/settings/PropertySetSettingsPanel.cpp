/*
 * Hosts a grid of property rows for a settings page and makes the page itself the selected object
 * those rows edit. rebuildPropertyPanel refills the set through the virtual createPropertySet, so
 * it can only run once the derived class is being constructed.
 */
#include "PropertySetSettingsPanel.h"
#include "../FervalineLookAndFeel.h"
#include "../propertypanels/UIPropertyPanel.h"

PropertySetSettingsPanel::PropertySetSettingsPanel (const juce::String& pageName, bool scrolling)
    : SettingsPanelComponent (pageName),
      self ([this] { fervaline_engine::SelectableList l; l.add (this); return l; }()),
      propertySet (self)
{
    if (scrolling)
    {
        viewport = std::make_unique<juce::Viewport>();
        viewport->setScrollBarThickness (scrollBarThickness);
        addAndMakeVisible (*viewport);
    }
}

PropertySetSettingsPanel::~PropertySetSettingsPanel()
{
    // The rows and the selection managers must hear of it while the page is still whole.
    notifyListenersOfDeletion();

    // The viewport does not own the grid, so it lets go of it before the grid is destroyed.
    if (viewport != nullptr)
        viewport->setViewedComponent (nullptr, false);

    // The grid goes before the set it was built from.
    propertyPanel = nullptr;
    propertySet.clear();
    viewport = nullptr;
}

void PropertySetSettingsPanel::rebuildPropertyPanel()
{
    propertySet.clear();
    createPropertySet (propertySet);

    auto newPanel = std::make_unique<UIPropertyPanel> (propertySet, 24, 0, 0, &selectionManager);

    // The new grid is put in place while the old one still exists; the move below then destroys
    // the old one.
    if (viewport != nullptr)
        viewport->setViewedComponent (newPanel.get(), false);
    else
        addAndMakeVisible (*newPanel);

    propertyPanel = std::move (newPanel);
    resized();
}

void PropertySetSettingsPanel::paint (juce::Graphics& g)
{
    if (auto* laf = dynamic_cast<FervalineLookAndFeel*> (&getLookAndFeel()))
        laf->drawPanelBox (g, getLocalBounds());
    else
        SettingsPanelComponent::paint (g);
}

void PropertySetSettingsPanel::resized()
{
    auto area = getLocalBounds().reduced (margin);

    if (viewport != nullptr)
    {
        // Room for the scroll bar is added to the grid: at most 710 pixels. On a narrower page the
        // grid keeps its 700 and scrolls sideways.
        viewport->setBounds (area.withWidth (juce::jmin (area.getWidth(), gridWidth + scrollBarThickness)));

        if (propertyPanel != nullptr)
            propertyPanel->setSize (gridWidth, propertyPanel->getIdealHeight());
    }
    else if (propertyPanel != nullptr)
    {
        propertyPanel->setBounds (area.withWidth (juce::jmin (area.getWidth(), gridWidth)));
    }
}
