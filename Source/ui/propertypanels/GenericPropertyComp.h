#pragma once

#include "PropertyComp.h"

//==============================================================================
/**
    A property row that holds any component (a list, a custom control), so that a page or dialog
    built from property rows can show it on its grid. The row has no name and no label; it owns
    the component and lays it out 6 pixels inside itself.

    Message thread only.
*/
class GenericPropertyComp  : public PropertyComp
{
public:
    /** The component may be null (an empty row). */
    GenericPropertyComp (const fervaline_engine::SelectableList& selection, juce::Component* componentToOwn);
    ~GenericPropertyComp() override;

    juce::Component* getComponent() const noexcept      { return component.get(); }

    /** @internal */
    void resized() override;

private:
    std::unique_ptr<juce::Component> component;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenericPropertyComp)
};
