#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    A column's caption: its name centred at 0.8 of the height with a bracket on each side,
    in the container background's contrasting colour. Routing editors set it along a column,
    rotated. Takes no clicks; message thread.
*/
class BracketedCaption  : public juce::Component
{
public:
    explicit BracketedCaption (const juce::String& text);
    void paint (juce::Graphics&) override;
};
