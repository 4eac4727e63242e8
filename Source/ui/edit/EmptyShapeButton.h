#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    A button that shows one path in one colour (shapeColourId, the scheme's dark text colour,
    in every state), with a border of the given pixels on all four sides: the row buttons of the
    transport bar, the Edit tab and the floating properties pane.

    Message thread only.
*/
class EmptyShapeButton  : public juce::ShapeButton
{
public:
    EmptyShapeButton (const juce::Path& shape, int border);
    ~EmptyShapeButton() override;

    enum ColourIds
    {
        shapeColourId = 0x1f00000
    };

    /** The path shown, kept in proportion, without resizing the button and without a shadow. */
    void showShape (const juce::Path&);

    //==============================================================================
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EmptyShapeButton)
};
