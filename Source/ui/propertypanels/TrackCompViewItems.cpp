/*
 * Offers the two track comp switches as ticked menu items and flips the one whose id comes back.
 */
#include "TrackCompViewItems.h"

#include <fervaline_engine/model/view/fervaline_EditViewState.h>

using namespace fervaline_engine;

namespace TrackCompViewItems
{

void addTrackCompViewItems (juce::PopupMenu& m, const EditViewState& view)
{
    m.addItem (showTrackComps, TRANS ("Show track comps"), true, view.trackCompsVisible.get());
    m.addItem (editTrackComps, TRANS ("Edit track comps"), true, view.trackCompsEditable.get());
}

void toggleTrackCompViewOption (EditViewState& view, int itemID)
{
    if (itemID == showTrackComps)
    {
        view.trackCompsVisible = ! view.trackCompsVisible.get();
    }
    else if (itemID == editTrackComps)
    {
        view.trackCompsEditable = ! view.trackCompsEditable.get();

        // Read after the flip, so this runs only when editing was turned on; turning it off leaves
        // the visibility as it was.
        if (view.trackCompsEditable.get())
            view.trackCompsVisible = true;
    }
}

}
