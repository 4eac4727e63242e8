#pragma once

#include <juce_events/juce_events.h>

//==============================================================================
/**
    Turns the video windows' shared on-top switch ("videoOnTop") the other way and has the
    current Edit tab of every main window make its video window again, so that the new window is
    put on the desktop on top or not.

    Posted from a video window's menu, whose window it deletes: it runs later, as a message of
    its own. Message thread.
*/
class VideoOnTopCommand  : public juce::CallbackMessage
{
public:
    /** Posts a new one to the message thread. */
    static void toggleLater();

    void messageCallback() override;
};
