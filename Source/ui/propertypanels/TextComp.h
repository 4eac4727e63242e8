#pragma once

#include "Refreshable.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PropertyComp;

//==============================================================================
/**
    The editor of a text row: shows the row's value as text (not editable), in one colour. A
    font height of -1 takes the row font for the height of one grid row; a box more than twice
    the font's height wraps the text over several lines.

    Message thread only.
*/
class TextComp  : public juce::Component,
                  public Refreshable
{
public:
    TextComp (PropertyComp& row, juce::Colour textColour, float fontHeight);

    const juce::String& getText() const noexcept    { return text; }

    /** The font the text is drawn in at the present size. */
    juce::Font getFont() const;

    void refresh() override;

    /** @internal */
    void paint (juce::Graphics&) override;

private:
    PropertyComp& row;
    juce::String text;
    juce::Colour colour;
    float fontHeight;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextComp)
};
