#pragma once

#include "Panel.h"

//==============================================================================
/**
    The side panels' "Markers" page (the markers). It holds its place, and its name, among the pages
    of every slot; its contents are still to come, and
    until then it says in one line what it will hold.

    Owned by its side-panel slot. Message thread only.
*/
class MarkerPanel  : public Panel
{
public:
    MarkerPanel() : Panel (pageName)   { showPendingNote (TRANS ("The markers of this Edit will be listed here, to jump to and rename.")); }

    static constexpr const char* pageName = "Markers";

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MarkerPanel)
};
