#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    Draws a plug-in block: a raised rounded box in the filter-slot colour, with an area inside it
    for the block's text. Subclasses draw their text there.

    Message thread only.
*/
class StandardFilterDrawComponent  : public juce::Component
{
public:
    StandardFilterDrawComponent();
    ~StandardFilterDrawComponent() override;

    /** The block's outline within the bounds. */
    juce::Rectangle<float> getBlockArea() const;

    /** Where the block's text goes. */
    juce::Rectangle<int> getTextArea() const;

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandardFilterDrawComponent)
};
