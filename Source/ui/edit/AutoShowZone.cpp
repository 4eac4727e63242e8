/*
 * Gives a hover zone three callbacks that open a part of the window, close it again and name a
 * linked zone, with the user's settings read afresh on each call.
 */
#include "AutoShowZone.h"
#include "../mainwindow/HoverZones.h"

#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

using namespace fervaline_engine;

void setAutoShowZone (HoverZones& zones, const juce::String& zoneName, juce::Component& owner,
                      juce::CachedValue<bool>& shown, const juce::String& linkedWhenPanelsOnRight)
{
    // The first two callbacks hold only a raw pointer to the flag and test the owner before they
    // touch it, so `shown` must live at least as long as the owner.
    juce::Component::SafePointer<juce::Component> safe (&owner);
    auto* flag = &shown;

    zones.setZoneCallbacks (zoneName,
        [safe, flag]
        {
            if (safe == nullptr || flag->get() || ! static_cast<bool> (GlobalFunctions::getUserSetting (SettingKeys::autoshowPanels)))
                return false;

            *flag = true;
            return true;
        },
        [safe, flag]
        {
            if (safe != nullptr && flag->get())
                *flag = false;

            return true;
        },
        [linkedWhenPanelsOnRight]
        {
            return static_cast<int> (GlobalFunctions::getUserSetting (SettingKeys::sidePanelPosition)) == 1 ? linkedWhenPanelsOnRight
                                                                                                         : juce::String();
        });
}
