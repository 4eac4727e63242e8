/*
 * Draws one track item at the place its lane gives it. The selection manager is asked on each
 * paint, so no selected flag is kept here that could go stale; a change of selection shows once
 * something repaints the component.
 */
#include "TrackItemComponent.h"
#include "EditDrawing.h"
#include "TrackItemHolder.h"
#include "../ColourVariables.h"
#include "../FervalineLookAndFeelMethods.h"

#include <fervaline_engine/selection/fervaline_SelectionManager.h>

TrackItemComponent::TrackItemComponent (fervaline_engine::TrackItem& i, fervaline_engine::SelectionManager* sm)
    : item (&i), selectionManager (sm)
{
    setInterceptsMouseClicks (false, false);
}

TrackItemComponent::~TrackItemComponent() = default;

void TrackItemComponent::updatePosition (TrackItemHolder& lane)
{
    // Rounded outwards to whole pixels, so that no edge is cut off: 10.4 to 20.6 becomes 10 to 21.
    setBounds (lane.getItemBounds (item.get()).getSmallestIntegerContainer());
}

void TrackItemComponent::changeToSelectable (TrackItemHolder& lane)
{
    updatePosition (lane);
    repaint();
}

void TrackItemComponent::paint (juce::Graphics& g)
{
    auto area = getLocalBounds().toFloat();
    const bool selected = selectionManager != nullptr && selectionManager->isSelected (item.get());

    if (auto* lf = EditDrawing::findLookAndFeel (*this))
    {
        lf->drawTrackItemBackground (g, *item, area);

        if (selected)
            lf->drawTrackItemHighlight (g, *item, area);

        return;
    }

    g.setColour (audioClipBackground);
    g.fillRect (area);

    if (selected)
    {
        g.setColour (red);
        g.drawRect (area, 1.0f);
    }
}
