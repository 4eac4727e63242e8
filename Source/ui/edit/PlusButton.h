#pragma once

#include <fervaline_engine/model/tracks/fervaline_Track.h>

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The box that shows or hides a track's sub-tracks: a minus while they are shown, a plus while
    they are hidden. The track must outlive the button. Message thread only.
*/
class PlusButton  : public juce::Button
{
public:
    explicit PlusButton (fervaline_engine::Track&);

    void clicked() override;
    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;

private:
    fervaline_engine::Track& track;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlusButton)
};
