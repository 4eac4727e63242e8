/*
 * Draws a tree-view box from the track's expanded state and flips that state on a click; the
 * button keeps no copy of it.
 */
#include "PlusButton.h"
#include "../ColourVariables.h"

PlusButton::PlusButton (fervaline_engine::Track& t)
    : juce::Button ("expand"), track (t)
{
    setWantsKeyboardFocus (false);
}

void PlusButton::clicked()
{
    track.setExpanded (! track.isExpanded());
}

void PlusButton::paintButton (juce::Graphics& g, bool isMouseOver, bool)
{
    getLookAndFeel().drawTreeviewPlusMinusBox (g, getLocalBounds().toFloat(), background, track.isExpanded(), isMouseOver);
}
