#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    Draws a plug-in block: an arrow pointing right with a notch on its left, so that the blocks
    of a chain nest, in the colour one of the scheme's colour variables holds at paint time (so
    that a change of scheme needs only a repaint). Subclasses draw their text or picture in the
    text area and say whether the block fills its background first.

    The paths are rebuilt on resize only. Message thread only.
*/
class StandardFilterDrawComponent  : public juce::Component
{
public:
    /** blockColour: the colour variable the body is drawn in (it must outlive the block). */
    explicit StandardFilterDrawComponent (const juce::Colour* blockColour = nullptr);
    ~StandardFilterDrawComponent() override;

    /** The block's outline and that outline stroked 1.0 wide. */
    const juce::Path& getShapePath() const noexcept             { return shapePath; }
    const juce::Path& getOutlinePath() const noexcept           { return outlinePath; }

    /** Where the block's text goes: x 9, a margin of 5 % of the height plus 2 above and below. */
    juce::Rectangle<int> getTextArea() const;

    /** The colour the body is drawn in now. */
    juce::Colour getBlockColour() const;

    /** The colour variable the body is drawn in. */
    const juce::Colour* getBlockColourVariable() const noexcept     { return blockColour; }

    /** Whether the shape is filled with the block background before the body. */
    virtual bool fillsBackground() const = 0;

    /** A colour the block is outlined in (a control surface's, an LFO's); transparent for none. */
    virtual juce::Colour getHighlightColour()                   { return juce::Colours::transparentBlack; }

    virtual bool isSelected() const                             { return false; }

    //==============================================================================
    void resized() override;
    void paint (juce::Graphics&) override;
    juce::MouseCursor getMouseCursor() override                 { return juce::MouseCursor::DraggingHandCursor; }

private:
    const juce::Colour* const blockColour;
    juce::Path shapePath, outlinePath;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandardFilterDrawComponent)
};
