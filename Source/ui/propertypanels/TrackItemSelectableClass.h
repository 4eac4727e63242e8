#pragma once

#include "SelectableClassWithPropertyPanel.h"

namespace fervaline_engine { class TrackItem; }

//==============================================================================
/**
    What every panel class of things on a track (clips, collection clips) shares: moving and
    extending the selection with the keyboard among the track items, and scrolling the Edit tab
    to keep the selected items on screen. Keeps no state; message thread.
*/
class TrackItemSelectableClass  : public SelectableClassWithPropertyPanel
{
public:
    /** 0 up, 1 down, 2 left, 3 right, 4 the track's first (with add: every earlier), 5 the
        track's last (with add: it and every later), 6 all. */
    void selectOtherObjects (const SelectOtherObjectsParams&) override;

    void keepSelectedObjectOnScreen (const fervaline_engine::SelectableList&) override;

    //==============================================================================
    /** Whether the class of the first object accepts the other's class in its selection. */
    static bool areCompatible (fervaline_engine::Selectable& first, fervaline_engine::Selectable& other);

    /** Every ungrouped item of the tracks of the selected items is selected. */
    static bool areAllItemsOfTracksSelected (const fervaline_engine::SelectableList&);
};
