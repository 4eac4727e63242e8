/*
 * Frames the row just inside its bounds while isAutoParamCurrentlyOver is set; otherwise paints
 * nothing.
 */
#include "AutomationParameterDropTargetComp.h"
#include "../ColourVariables.h"

void AutomationParameterDropTargetComp::paintDropHighlight (juce::Graphics& g, juce::Component& row) const
{
    if (isAutoParamCurrentlyOver)
    {
        g.setColour (glow);
        g.drawRect (row.getLocalBounds(), 2);
    }
}
