#pragma once

#include "TextOnlyFilterComponent.h"

namespace fervaline_engine
{
    class VSTPlugin;
}

//==============================================================================
/**
    The block of a hosted plug-in: a click that leaves it selected opens the module's editor
    window, a double click toggles it (the window state's click rule).
*/
class VSTFilterComponent  : public TextOnlyFilterComponent
{
public:
    VSTFilterComponent (fervaline_engine::VSTPlugin&, fervaline_engine::SelectionManager&);

    void userPressedMouse (const juce::MouseEvent&) override;
    juce::String getTooltip() override;

private:
    fervaline_engine::VSTPlugin* getPlugin() const;
};
