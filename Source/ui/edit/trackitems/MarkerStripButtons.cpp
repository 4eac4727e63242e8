/*
 * Draws a marker's bar as a tab and places a start and an end handle on it. The constructor adds
 * both handles and resized looks them up by the same mode values, so the two must stay in step.
 */
#include "MarkerStripButtons.h"
#include "MarkerStrip.h"

#include "../../ColourVariables.h"

#include <fervaline_engine/model/clips/fervaline_MarkerClip.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>

using namespace fervaline_engine;

MarkerStripButtons::MarkerStripButtons (MarkerClip* m, MarkerStrip* owningStrip)
    : StripComponentButtons (m, owningStrip, false)
{
    setAllowedDirections (true, true);
    setAllowStretch (false);
    addHandle (DragClipsOperation::plainStart);
    addHandle (DragClipsOperation::plainEnd);
    setVisible (true);
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
}

// The top right corner is cut off: at a width of 100 the slanted edge runs from (90, 1) to (99,
// 10).
juce::Path MarkerStripButtons::createTabShape (int width, int height)
{
    const auto w = (float) width, h = (float) height;
    juce::Path p;
    p.startNewSubPath (1.0f, 1.0f);
    p.lineTo (w - 10.0f, 1.0f);
    p.lineTo (w - 1.0f, 10.0f);
    p.lineTo (w - 1.0f, h);
    p.lineTo (1.0f, h);
    p.closeSubPath();
    return p;
}

void MarkerStripButtons::paint (juce::Graphics& g)
{
    const bool selected = owner != nullptr && owner->getSelectionManager().isSelected (clip);
    g.setColour (red.withAlpha (selected ? 1.0f : 0.5f));
    g.fillPath (createTabShape (getWidth(), getHeight()));
}

void MarkerStripButtons::resized()
{
    auto* start = getButton (DragClipsOperation::plainStart);
    auto* end = getButton (DragClipsOperation::plainEnd);
    const int w = getWidth(), h = getHeight();
    // A fifth of the width but no more than the height: 100 by 16 gives 16, while a width of 12
    // gives 2, which hides both handles.
    const int size = juce::jmin (juce::roundToInt (0.2 * w), h);
    auto* strip = dynamic_cast<StripComponent*> (owner);

    if (size <= 2 || strip == nullptr)
    {
        start->setVisible (false);
        end->setVisible (false);
        return;
    }

    auto* parent = strip->getParentComponent();
    start->setBounds (2, 0, size, h);
    // Each handle is hidden when its end of the strip lies outside the parent.
    start->setVisible (strip->getX() >= 0);
    // The 10 pixels on the right leave room for the tab's cut corner.
    end->setBounds (w - size - 10, 0, size, h);
    end->setVisible (parent == nullptr || strip->getRight() <= parent->getWidth());
}
