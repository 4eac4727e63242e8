#pragma once

#include "MoviePlayer.h"

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    Draws a MoviePlayer's newest picture over its whole area, and asks the player for pictures of
    its own size, so that the player scales them (not the painting). Repaints when the player
    says a new picture is ready.

    Owned by the video window beside the player, which it only refers to; it must not outlive the
    player. Message thread only.
*/
class MovieComponent  : public juce::Component
{
public:
    explicit MovieComponent (MoviePlayer&);
    ~MovieComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    MoviePlayer& player;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MovieComponent)
};
