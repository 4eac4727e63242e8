#pragma once

#include "LightLookAndFeel.h"

//==============================================================================
/**
    The look of menus with a column for ticks and icons over the dark or the light look-and-feel
    (Base): every item is indented by a column 5/4 of its height wide, where a ticked item shows
    its tick; the rest is the toolkit's item drawing. LookAndFeelInstances owns one over each.
    Message thread only.
*/
template <class Base>
class TickAndIconLAF  : public Base
{
public:
    TickAndIconLAF() = default;

    juce::Font getPopupMenuFont() override
    {
        return juce::LookAndFeel_V2::getPopupMenuFont().withHeight (14.0f);
    }

    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override
    {
        Base::getIdealPopupMenuItemSize (text, isSeparator, standardMenuItemHeight, idealWidth, idealHeight);
        idealWidth += idealHeight * 5 / 4;
    }

    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColourToUse) override
    {
        const int column = area.getHeight() * 5 / 4;

        if (! isSeparator)
        {
            g.setColour (textColourToUse != nullptr ? *textColourToUse : this->findColour (juce::PopupMenu::textColourId));

            if (isTicked)
            {
                const auto ascent = getPopupMenuFont().getAscent();
                const juce::Rectangle<float> tickArea (2.0f, ((float) area.getHeight() - ascent) * 0.5f,
                                                       (float) (column - 4), ascent);
                auto tick = this->getTickShape (1.0f);
                g.fillPath (tick, tick.getTransformToScaleToFit (tickArea, true));
            }
        }

        juce::LookAndFeel_V2::drawPopupMenuItem (g, area.withTrimmedLeft (column), isSeparator, isActive, isHighlighted,
                                                 false, hasSubMenu, text, shortcutKeyText, icon, textColourToUse);
    }
};
