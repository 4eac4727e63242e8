#pragma once

#include "DarkLookAndFeel.h"

//==============================================================================
/**
    The look-and-feel for the light colour scheme: the dark one's toolkit drawing, typefaces and
    colours (but the tab outline), with the application's own drawing bevelled for pale
    backgrounds: boxes get a bright top highlight and a dark lower rim, button tints darken, lamps
    and bars are stronger. The panel boxes' outlined gradient, strip buttons, the clip area's
    background, selection outlines and the edit cursor keep the dark drawing.

    Owned by LookAndFeelInstances. Message thread only.
*/
class LightLookAndFeel  : public DarkLookAndFeel
{
public:
    LightLookAndFeel() = default;

    /** The base tinted towards its contrasting colour: by 0.12 while pressed, 0.08 while only
        hovered (darker on a pale base, lighter on a dark one). */
    static juce::Colour getLightButtonFill (juce::Colour base, bool isMouseOver, bool isButtonDown);

    /** A light button: a dark lower rim (unless the shadow is clear), the fill, and a bright top
        line fading towards the middle (unless the highlight is clear). */
    static void drawLightButtonShape (juce::Graphics&, juce::Rectangle<int> area, juce::Colour fill,
                                      juce::Colour highlight, juce::Colour shadow);

    /** The light lamp: a faint dark rim, the shape in a gradient from lighter to darker, and a
        light inner rim on tall lamps. */
    static void drawLightLamp (juce::Graphics&, const juce::Path& shape, juce::Rectangle<float> area,
                               const juce::Path& edge, juce::Colour, juce::Rectangle<float> gradientArea);

    //==============================================================================
    void updateColours() override;
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                        bool isMouseOver, bool isMouseDown) override;
    void drawTabButton (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;

    juce::Colour getFaderBackgroundColour (juce::Colour trackColour) override;
    juce::Colour getWaveformColour (juce::Colour clipColour, bool isSelected, bool isMuted) override;
    juce::Colour getHighlightColour (bool useGlow, bool strong) override;
    juce::Colour getInsetBoxColour() override;

    void drawPanelBox (juce::Graphics&, juce::Rectangle<int> area) override;
    void drawInsetBox (juce::Graphics&, juce::Rectangle<int> area, bool drawOuterEdge, bool allowFlat) override;
    void drawListRowBox (juce::Graphics&, juce::Rectangle<int> area, juce::Colour fill) override;
    void drawTrackHeaderBackground (juce::Graphics&, juce::Rectangle<int> area, juce::Colour trackColour) override;

    void drawRaisedShape (juce::Graphics&, const juce::Path& shape, const juce::Path& edge, juce::Colour) override;
    void drawIndicator (juce::Graphics&, juce::Rectangle<float> area, const juce::Path& shape,
                        const juce::Path& edge, juce::Colour, bool isOn) override;
    void drawMuteSoloIndicator (juce::Graphics&, juce::Rectangle<float> area, const juce::Path& shape,
                                const juce::Path& edge, juce::Colour, bool isOn) override;
    void drawLowerIndicator (juce::Graphics&, juce::Rectangle<float> area, const juce::Path& shape,
                             const juce::Path& edge, juce::Colour, bool isOn) override;
    void drawInputIndicator (juce::Graphics&, juce::Rectangle<float> area, const juce::Path& shape,
                             const juce::Path& edge, juce::Colour, bool isOn) override;
    void drawRackConnector (juce::Graphics&, const juce::Path& shape, const juce::Path& shadow,
                            const juce::Path& body, const juce::Path& edge,
                            bool isMidi, bool isHighlighted, bool isSelected) override;

    void drawTrackItemBoxOutline (juce::Graphics&, juce::Rectangle<int> area, bool openLeft, bool openRight) override;
    void drawTrackItemOutline (juce::Graphics&, TrackItemComponent&, juce::Rectangle<int> area,
                               bool clippedLeft, bool clippedRight) override;
    void drawClipBody (juce::Graphics&, juce::Rectangle<float> area, juce::Colour) override;

    juce::Colour getButtonTextColour (int buttonStyle, bool isOn) override;
    void drawPlainButtonBackground (juce::Graphics&, juce::Rectangle<int> area, bool isMouseOver, bool isMouseDown) override;
    void drawToggledButtonBackground (juce::Graphics&, juce::Rectangle<int> area, bool isMouseOver, bool isMouseDown) override;
    void drawGlowButtonBackground (juce::Graphics&, juce::Rectangle<int> area, bool isMouseOver, bool isMouseDown) override;
    void drawFaintGlowButtonBackground (juce::Graphics&, juce::Rectangle<int> area, bool isMouseOver, bool isMouseDown) override;
    void drawRedButtonBackground (juce::Graphics&, juce::Rectangle<int> area, bool isMouseOver, bool isMouseDown) override;
    void drawColouredButtonBackground (juce::Graphics&, juce::Rectangle<int> area, bool isMouseOver,
                                       bool isMouseDown, juce::Colour) override;
    void drawBorderlessButtonBackground (juce::Graphics&, juce::Rectangle<int> area, bool isMouseOver, bool isMouseDown) override;

    void drawLevelBar (juce::Graphics&, juce::Rectangle<int> area, float fillWidth) override;
    void drawVolumeBar (juce::Graphics&, juce::Rectangle<int> area, float level) override;
    void drawPanBar (juce::Graphics&, juce::Rectangle<int> area, float pan) override;

protected:
    void drawMarkerClipBackground (juce::Graphics&, juce::Rectangle<float> area, juce::Colour) override;
    void drawClipBackground (juce::Graphics&, juce::Rectangle<float> area, juce::Colour) override;
    void drawMarkerClipHighlight (juce::Graphics&, juce::Rectangle<float> area) override;
    void drawClipHighlight (juce::Graphics&, juce::Rectangle<float> area) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LightLookAndFeel)
};
