#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The base of the small boxes of a track's plug-in area (plug-in blocks, the mute and solo
    control): the box's colour and whether it is drawn highlighted.

    The least the mute and solo control needs: the colour and the highlight query. Drawing a
    plug-in block's body is the plug-in blocks' own work. Message thread only.
*/
class StandardFilterDrawComponent  : public juce::Component
{
public:
    explicit StandardFilterDrawComponent (juce::Colour c)   : colour (c) {}

    juce::Colour getColour() const noexcept                 { return colour; }

    /** Whether the box is drawn highlighted (a selected plug-in, say). */
    virtual bool isHighlighted()                            { return false; }

private:
    juce::Colour colour;

    JUCE_DECLARE_NON_COPYABLE (StandardFilterDrawComponent)
};
