#pragma once

#include "fervaline_PluginLookAndFeel.h"

namespace fervaline
{

//==============================================================================
/**
    The suite's dark scheme: its colour table, and the dark logo, knob and thumb of the shared
    pictures (none while PluginLookAndFeelInstances does not exist). Message thread only.
*/
class DarkPluginLookAndFeel  : public PluginLookAndFeel
{
public:
    DarkPluginLookAndFeel();

    juce::Drawable* getLogo() override;
    juce::Drawable* getKnobImage() override;
    juce::Drawable* getSliderThumbImage() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DarkPluginLookAndFeel)
};

} // namespace fervaline
