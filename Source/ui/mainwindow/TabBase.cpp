/*
 * Sets up what tabs share: an opaque, focusable component filled with the background, and one
 * button colour.
 */
#include "TabBase.h"
#include "../ColourVariables.h"

TabBase::TabBase (MainWindow& owner)
    : ownerWindow (&owner)
{
    setOpaque (true);
    setWantsKeyboardFocus (true);
}

TabBase::~TabBase() = default;

juce::Colour TabBase::commonTabColour()
{
    return containerBackground;
}

void TabBase::paint (juce::Graphics& g)
{
    g.fillAll (background);
}
