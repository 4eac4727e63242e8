#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class FervalineLookAndFeelMethods;

//==============================================================================
/**
    The edit window's drawing calls that go to the application's look-and-feel when the component
    has one (FervalineLookAndFeelMethods), with a plain form otherwise (a component shown under
    the toolkit's own look, as in tests), so that no caller casts for itself.

    Colours are the scheme's (ColourVariables.h). Message thread.
*/
namespace EditDrawing
{
    /** The component's look-and-feel as the application's, or null. */
    FervalineLookAndFeelMethods* findLookAndFeel (juce::Component&);

    /** True when a visible sibling before the component (painted beneath it) overlaps it: what
        its parent painted is then not all that lies under it. */
    bool isOverlappedByAnEarlierSibling (const juce::Component&);

    /** The scheme colour of the play cursor. */
    juce::Colour getCursorColour();

    /** A marker line (play cursor, mark line): a shadow in the colour's contrast, the line inside. */
    void drawMarkerLine (juce::Component&, juce::Graphics&, juce::Rectangle<float> area, juce::Colour);

    /** A mark flag: the shape filled, then its outline stroked 1 pixel wide. */
    void drawFlag (juce::Graphics&, const juce::Path& shape, juce::Colour);
}
