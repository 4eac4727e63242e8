/*
 * Draws its text centred on at most two lines, squeezed to no less than 80% of its width.
 */
#include "PendingPageNote.h"
#include "ColourVariables.h"

PendingPageNote::PendingPageNote (const juce::String& t)
    : text (t)
{
    setInterceptsMouseClicks (false, false);
}

void PendingPageNote::paint (juce::Graphics& g)
{
    g.setColour (textColour);
    g.setFont (15.0f);
    g.drawFittedText (text, getLocalBounds().reduced (10), juce::Justification::centred, 2, 0.8f);
}
