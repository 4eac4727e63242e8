/*
 * Replaces a base look-and-feel's painting of window backgrounds and title bars and leaves the
 * rest to Base. It keeps no state: each hook reads the scheme's colour variables as it paints. The
 * title is first laid out in the space the toolkit offers, then cut back around the window's child
 * components, so a long title ends in an ellipsis rather than running under a button.
 */
#pragma once

#include "ColourVariables.h"
#include "LightLookAndFeel.h"
#include "RenderingHelpers.h"

//==============================================================================
/**
    Plug-in editor windows (and the pop-up help bubble) over the dark or the light look-and-feel
    (Base): no frame or border, the scheme's panel as the background, and a title bar with the
    title kept clear of the title-bar buttons. LookAndFeelInstances owns one over each. Message
    thread only.
*/
template <class Base>
class PluginWindowLookAndFeel  : public Base
{
public:
    PluginWindowLookAndFeel() = default;

    void drawResizableFrame (juce::Graphics&, int, int, const juce::BorderSize<int>&) override {}
    void drawResizableWindowBorder (juce::Graphics&, int, int, const juce::BorderSize<int>&, juce::ResizableWindow&) override {}

    void fillResizableWindowBackground (juce::Graphics& g, int w, int h, const juce::BorderSize<int>&,
                                        juce::ResizableWindow& window) override
    {
        const juce::Rectangle<float> area (0.0f, 0.0f, (float) w, (float) h);

        // A window that is not opaque gets the translucent panel; an opaque one must cover all its
        // pixels itself, hence the full fill below.
        if (! window.isOpaque())
        {
            drawPanelBackground (g, area, background.withAlpha (0.8f));
            return;
        }

        g.setColour (background);
        g.fillRect (area);
        g.setColour (dark.withAlpha (0.48f));
        g.drawRect (area.reduced (0.5f), 1.0f);
        g.setColour (light.withAlpha (0.04f));
        g.drawRect (area.reduced (1.5f), 1.0f);
    }

    void drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                     int titleSpaceX, int titleSpaceW, const juce::Image* icon,
                                     bool drawTitleTextOnLeft) override
    {
        if (w <= 0 || h <= 0)
            return;

        const bool isActive = window.isActiveWindow();
        const juce::Font font ((float) h * 0.65f, juce::Font::bold);
        const auto title = window.getName();

        int textW = (int) std::ceil (font.getStringWidthFloat (title));
        const int iconH = (int) font.getHeight();
        // For iconH = 13, a 32 by 16 icon takes 13 * 32 / 16 + 4 = 30 pixels, 4 of them spare. The
        // height test also prevents a division by zero.
        const int iconW = icon != nullptr && icon->getHeight() > 0 ? iconH * icon->getWidth() / icon->getHeight() + 4 : 0;

        textW = juce::jmin (titleSpaceW, textW + iconW);
        int textX = drawTitleTextOnLeft ? titleSpaceX : juce::jmax (titleSpaceX, (w - textW) / 2);

        // Centring uses the whole window width, so the text may overrun the title space; it is
        // then moved back to end with it.
        if (textX + textW > titleSpaceX + titleSpaceW)
            textX = titleSpaceX + titleSpaceW - textW;

        if (iconW > 0)
        {
            g.setOpacity (isActive ? 1.0f : 0.6f);
            g.drawImageWithin (*icon, textX, (h - iconH) / 2, iconW, iconH, juce::RectanglePlacement::centred, false);
            g.setOpacity (1.0f);
            textX += iconW;
            textW -= iconW;
        }

        auto textArea = getTitleAreaClearOfButtons (window, { textX, 0, textW, h });

        if (title.isEmpty() || textArea.isEmpty())
            return;

        g.setColour (textColour.withMultipliedAlpha (isActive ? 1.0f : 0.5f));
        g.setFont (font);
        g.drawText (title, textArea, juce::Justification::centredLeft, true);
    }

    /** The title's area less what the window's children (its title-bar buttons) cover, with
        5 pixels to spare on the side towards the title. */
    static juce::Rectangle<int> getTitleAreaClearOfButtons (juce::Component& window, juce::Rectangle<int> area)
    {
        // In a window 400 wide, a button from 0 to 50 makes the area start at 55, and one from 340
        // makes it end at 335. The jmin and jmax below keep each edge inside the area, so a fully
        // covered title gives an empty rectangle, which the caller does not draw.
        const int centreX = window.getWidth() / 2;

        for (int i = window.getNumChildComponents(); --i >= 0;)
        {
            const auto b = window.getChildComponent (i)->getBounds();

            if (b.isEmpty() || ! b.intersects (area))
                continue;

            if (b.getX() < centreX)
                area = area.withLeft (juce::jmin (area.getRight(), b.getRight() + 5));
            else
                area = area.withRight (juce::jmax (area.getX(), b.getX() - 5));
        }

        return area;
    }
};
