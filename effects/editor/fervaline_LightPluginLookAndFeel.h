#pragma once

#include "fervaline_PluginLookAndFeel.h"

namespace fervaline
{

//==============================================================================
/**
    The suite's light scheme: its colour table, and the light logo, knob and thumb of the shared
    pictures (none while PluginLookAndFeelInstances does not exist). Message thread only.
*/
class LightPluginLookAndFeel  : public PluginLookAndFeel
{
public:
    LightPluginLookAndFeel();

    juce::Drawable* getLogo() override;
    juce::Drawable* getKnobImage() override;
    juce::Drawable* getSliderThumbImage() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LightPluginLookAndFeel)
};

} // namespace fervaline
