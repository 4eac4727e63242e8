#pragma once

#include "Panel.h"

//==============================================================================
/**
    The side panels' "Notifications" page (the notifications). It holds its place, and its name, among the pages
    of every slot; its contents are still to come, and
    until then it says in one line what it will hold.

    Owned by its side-panel slot. Message thread only.
*/
class NotificationPanel  : public Panel
{
public:
    NotificationPanel() : Panel (pageName)   { showPendingNote (TRANS ("Notices about this Edit, such as missing files or plug-ins, will be listed here.")); }

    static constexpr const char* pageName = "Notifications";

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotificationPanel)
};
