#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TrackItemComponent;

//==============================================================================
/**
    The name of a clip strip, laid out once and drawn from cached glyphs until the text, the
    area or the icon changes. Drawn in black or white, whichever stands out on the strip's colour,
    within the part of the strip its lane shows, so that the name of a clip that starts left of
    the view stays readable.

    Owned by its strip. Message thread only.
*/
class StripLabel
{
public:
    StripLabel();

    /** Paints into the part of the component that lies inside its parent. */
    void paint (juce::Graphics&, TrackItemComponent&, const juce::String& text, bool withBackground,
                const juce::Path* icon, juce::Colour);

    void paintInArea (juce::Graphics&, int x, int y, int width, int height, const juce::String& text,
                      bool withBackground, const juce::Path* icon, juce::Colour);

    /** The bounds of the text as last laid out (with the icon, when there was one). */
    juce::Rectangle<float> getTextBounds() const noexcept      { return textBounds; }
    int getNumLayouts() const noexcept                          { return numLayouts; }

private:
    void layOut (int x, int y, int width, int height, const juce::String& text, const juce::Path* icon);

    juce::GlyphArrangement glyphs;
    juce::Rectangle<int> area;
    juce::Rectangle<float> textBounds, iconBounds;
    juce::Path iconShape;
    juce::String laidOutText;
    int numLayouts = 0;

    JUCE_DECLARE_NON_COPYABLE (StripLabel)
};
