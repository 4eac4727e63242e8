#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline_engine
{
    class TrackItem;
}

class TrackItemComponent;

//==============================================================================
/**
    The application's own drawing operations, for the parts the toolkit has no widget for: panels
    and inset boxes, list rows, track headers, clip bodies and frames, button backgrounds, mixer
    bars, lamps, rack connectors and the edit cursor. The dark and light look-and-feels implement
    them; components reach them through FervalineLookAndFeel::getFor.

    Colours are read from the colour variables at the moment of drawing. Message thread only.
*/
class FervalineLookAndFeelMethods
{
public:
    virtual ~FervalineLookAndFeelMethods() = default;

    //==============================================================================
    /** The body of mixer strips and track headers for a track of that colour. */
    virtual juce::Colour getFaderBackgroundColour (juce::Colour trackColour) = 0;
    virtual juce::Colour getWaveformColour (juce::Colour clipColour, bool isSelected, bool isMuted) = 0;
    virtual juce::Colour getHighlightColour (bool useGlow, bool strong) = 0;
    virtual juce::Colour getInsetBoxColour() = 0;

    //==============================================================================
    virtual void drawPanelBox (juce::Graphics&, juce::Rectangle<int> area) = 0;

    /** The sunken box behind lists, readouts, meters and value boxes; allowFlat lets the
        low-detail mode draw it square. */
    virtual void drawInsetBox (juce::Graphics&, juce::Rectangle<int> area, bool drawOuterEdge, bool allowFlat) = 0;
    virtual void drawListRowBox (juce::Graphics&, juce::Rectangle<int> area, juce::Colour fill) = 0;
    virtual void drawTrackHeaderBackground (juce::Graphics&, juce::Rectangle<int> area, juce::Colour trackColour) = 0;

    //==============================================================================
    virtual void drawRaisedShape (juce::Graphics&, const juce::Path& shape, const juce::Path& edge, juce::Colour) = 0;
    virtual void drawSunkenShape (juce::Graphics&, const juce::Path& shape, const juce::Path& edge, juce::Colour) = 0;
    virtual void drawIndicator (juce::Graphics&, juce::Rectangle<float> area, const juce::Path& shape,
                                const juce::Path& edge, juce::Colour, bool isOn) = 0;
    virtual void drawMuteSoloIndicator (juce::Graphics&, juce::Rectangle<float> area, const juce::Path& shape,
                                        const juce::Path& edge, juce::Colour, bool isOn) = 0;
    virtual void drawLowerIndicator (juce::Graphics&, juce::Rectangle<float> area, const juce::Path& shape,
                                     const juce::Path& edge, juce::Colour, bool isOn) = 0;
    virtual void drawInputIndicator (juce::Graphics&, juce::Rectangle<float> area, const juce::Path& shape,
                                     const juce::Path& edge, juce::Colour, bool isOn) = 0;
    virtual void drawRackConnector (juce::Graphics&, const juce::Path& shape, const juce::Path& shadow,
                                    const juce::Path& body, const juce::Path& edge,
                                    bool isMidi, bool isHighlighted, bool isSelected) = 0;

    //==============================================================================
    /** A clip frame; the open sides are left out in low-detail mode only. */
    virtual void drawTrackItemBoxOutline (juce::Graphics&, juce::Rectangle<int> area, bool openLeft, bool openRight) = 0;

    /** An outline fading from topAlpha at the top to bottomAlpha at the bottom; only for areas at
        least 6 wide and over 50 tall. */
    virtual void drawGradientOutline (juce::Graphics&, juce::Rectangle<float> area, juce::Colour,
                                      float bottomAlpha, float topAlpha) = 0;
    virtual void drawOutlinedGradientBox (juce::Graphics&, juce::Rectangle<int> area, bool openLeft, bool openRight,
                                          juce::Colour, float bottomAlpha, float topAlpha) = 0;
    virtual void drawClipBody (juce::Graphics&, juce::Rectangle<float> area, juce::Colour) = 0;
    virtual void drawStripButtonBackground (juce::Graphics&, juce::Rectangle<float> area, float opacity) = 0;

    //==============================================================================
    virtual juce::Colour getButtonTextColour (int buttonStyle, bool isOn) = 0;
    virtual void drawPlainButtonBackground (juce::Graphics&, juce::Rectangle<int> area, bool isMouseOver, bool isMouseDown) = 0;
    virtual void drawToggledButtonBackground (juce::Graphics&, juce::Rectangle<int> area, bool isMouseOver, bool isMouseDown) = 0;
    virtual void drawGlowButtonBackground (juce::Graphics&, juce::Rectangle<int> area, bool isMouseOver, bool isMouseDown) = 0;
    virtual void drawFaintGlowButtonBackground (juce::Graphics&, juce::Rectangle<int> area, bool isMouseOver, bool isMouseDown) = 0;
    virtual void drawRedButtonBackground (juce::Graphics&, juce::Rectangle<int> area, bool isMouseOver, bool isMouseDown) = 0;
    virtual void drawColouredButtonBackground (juce::Graphics&, juce::Rectangle<int> area, bool isMouseOver,
                                               bool isMouseDown, juce::Colour) = 0;
    virtual void drawBorderlessButtonBackground (juce::Graphics&, juce::Rectangle<int> area, bool isMouseOver, bool isMouseDown) = 0;

    //==============================================================================
    /** A horizontal bar filled for fillWidth pixels. */
    virtual void drawLevelBar (juce::Graphics&, juce::Rectangle<int> area, float fillWidth) = 0;

    /** Levels and pans run from 0 to 1. */
    virtual void drawMeterBar (juce::Graphics&, juce::Rectangle<int> area, float level) = 0;
    virtual void drawVolumeBar (juce::Graphics&, juce::Rectangle<int> area, float level) = 0;
    virtual void drawPanBar (juce::Graphics&, juce::Rectangle<int> area, float pan) = 0;

    //==============================================================================
    virtual void fillTrackItemHolderBackground (juce::Graphics&, juce::Rectangle<float> area) = 0;
    virtual void drawSelectionOutline (juce::Graphics&, juce::Rectangle<int> area) = 0;

    /** The frame of a track item's component: a marker clip's cut-corner outline between its
        start and end, else the box outline with the sides cut off by the lane left open. */
    virtual void drawTrackItemOutline (juce::Graphics&, TrackItemComponent&, juce::Rectangle<int> area,
                                       bool clippedLeft, bool clippedRight) = 0;

    /** The body of a clip, marker clip or collection clip; other items draw nothing. */
    virtual void drawTrackItemBackground (juce::Graphics&, fervaline_engine::TrackItem&, juce::Rectangle<float> area) = 0;

    /** The frame of a track item that its lane highlights. */
    virtual void drawTrackItemHighlight (juce::Graphics&, fervaline_engine::TrackItem&, juce::Rectangle<float> area) = 0;

    virtual void drawEditCursor (juce::Graphics&, juce::Rectangle<float> area, juce::Colour) = 0;
};
