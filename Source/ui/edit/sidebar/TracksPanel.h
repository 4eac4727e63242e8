#pragma once

#include "Panel.h"

//==============================================================================
/**
    The side panels' "Tracks" page (the tracks of the Edit). It holds its place, and its name, among the pages
    of every slot; its contents are still to come, and
    until then it says in one line what it will hold.

    Owned by its side-panel slot. Message thread only.
*/
class TracksPanel  : public Panel
{
public:
    TracksPanel() : Panel (pageName)   { showPendingNote (TRANS ("The tracks of this Edit will be listed here, to select, show and hide.")); }

    static constexpr const char* pageName = "Tracks";

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TracksPanel)
};
