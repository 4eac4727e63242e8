#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class HoverZones;

/** Makes the zone show a part of the edit window by itself: resting in it sets `shown` (when the
    user lets panels show by themselves, "autoshowPanels"), leaving it clears it again. While the
    side panels sit on the right, the zone named linkedWhenPanelsOnRight joins it. Nothing
    happens once the owner is gone. Message thread only. */
void setAutoShowZone (HoverZones&, const juce::String& zoneName, juce::Component& owner,
                      juce::CachedValue<bool>& shown, const juce::String& linkedWhenPanelsOnRight);
