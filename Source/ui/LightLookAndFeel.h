#pragma once

#include "DarkLookAndFeel.h"

//==============================================================================
/**
    The look-and-feel for the light colour scheme. So far it draws as the dark one does.
    Owned by LookAndFeelInstances. Message thread only.
*/
class LightLookAndFeel  : public DarkLookAndFeel
{
public:
    LightLookAndFeel() = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LightLookAndFeel)
};
