#pragma once

#include "SettingsPanelComponent.h"
#include "../propertypanels/PropertyCompSet.h"

#include <fervaline_engine/selection/fervaline_Selectable.h>

class UIPropertyPanel;

//==============================================================================
/**
    A settings page that is one grid of property rows, 700 pixels wide, optionally in a
    viewport. The page is the rows' selected object: their reads and writes reach getProperty
    and setProperty here through PropertySetSettingsPanelSelectableClass, keyed by the display
    text of the row's PropertyId.

    A page adds its rows in createPropertySet and calls rebuildPropertyPanel at the end of its
    constructor. Owned by the SettingsPanel. Message thread only.
*/
class PropertySetSettingsPanel  : public SettingsPanelComponent,
                                  public fervaline_engine::Selectable
{
public:
    PropertySetSettingsPanel (const juce::String& pageName, bool scrolling);
    ~PropertySetSettingsPanel() override;

    /** Adds the page's rows to the set. */
    virtual void createPropertySet (PropertyCompSet&) = 0;

    /** A row changed; the name is its key's display text. Unknown names change nothing. */
    virtual void setProperty (const juce::String& name, const juce::var& value) = 0;

    /** The value a row shows; void for an unknown name. */
    virtual juce::var getProperty (const juce::String& name) = 0;

    /** Makes the rows again and shows them in a new grid in place of the old one. */
    void rebuildPropertyPanel();

    const PropertyCompSet& getPropertySet() const noexcept     { return propertySet; }
    UIPropertyPanel* getPropertyPanel() const noexcept          { return propertyPanel.get(); }
    juce::Viewport* getViewport() const noexcept                { return viewport.get(); }

    static constexpr int gridWidth = 700, margin = 6, scrollBarThickness = 10;

    //==============================================================================
    juce::String getDescription() override                      { return TRANS (getName()); }

    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void resized() override;

private:
    fervaline_engine::SelectableList self;
    std::unique_ptr<juce::Viewport> viewport;
    std::unique_ptr<UIPropertyPanel> propertyPanel;
    PropertyCompSet propertySet;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PropertySetSettingsPanel)
};
