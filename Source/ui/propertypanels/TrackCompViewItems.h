#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline_engine
{
    class EditViewState;
}

//==============================================================================
/**
    The two view switches of track comps, as the menus of the track panel offer them: "Show
    track comps" (3) shows the comp editors over the lanes, "Edit track comps" (4) lets them
    edit, and turning editing on shows them too. Message thread.
*/
namespace TrackCompViewItems
{
    enum ItemIDs
    {
        showTrackComps = 3,
        editTrackComps = 4
    };

    /** Both items, each ticked while its switch is on. */
    void addTrackCompViewItems (juce::PopupMenu&, const fervaline_engine::EditViewState&);

    /** Flips the switch of the item; other ids do nothing. */
    void toggleTrackCompViewOption (fervaline_engine::EditViewState&, int itemID);
}
