#pragma once

#include "FervalineLookAndFeel.h"

//==============================================================================
/**
    The dark look-and-feel: the application's look-and-feel as it is, for the dark colour
    schemes. Owned by LookAndFeelInstances. Message thread only.
*/
class DarkLookAndFeel  : public FervalineLookAndFeel
{
public:
    DarkLookAndFeel() = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DarkLookAndFeel)
};
