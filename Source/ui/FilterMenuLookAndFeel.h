#pragma once

#include "LightLookAndFeel.h"

//==============================================================================
/** The plug-in menu's font height for a main display whose user area is that many pixels high:
    15 px per 1024, never below 11.5 (also when there is no display). */
inline float getFilterMenuFontHeight (int userAreaHeight)
{
    return juce::jmax (11.5f, (float) userAreaHeight * 15.0f / 1024.0f);
}

//==============================================================================
/**
    The look of plug-in menus over the dark or the light look-and-feel (Base): a font that grows
    with the main display. LookAndFeelInstances owns one over each. Message thread only.
*/
template <class Base>
class FilterMenuLookAndFeel  : public Base
{
public:
    FilterMenuLookAndFeel() = default;

    juce::Font getPopupMenuFont() override
    {
        int userAreaHeight = 0;

        if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
            userAreaHeight = display->userArea.getHeight();

        return juce::Font (getFilterMenuFontHeight (userAreaHeight)).withExtraKerningFactor (0.05f);
    }
};
