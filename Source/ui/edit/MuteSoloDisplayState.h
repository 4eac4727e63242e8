#pragma once

#include <juce_graphics/juce_graphics.h>

//==============================================================================
/**
    What a mute and solo control draws: the fills and text colours of its two halves and which of
    them are lit. Worked out from the track's mute and solo flags (getMuteSoloStateFlags), the
    blink phase and where the mouse is; states a track has only through another track are lit in
    the phase's "on" half alone, so they blink.
*/
struct MuteSoloDisplayState
{
    juce::Colour muteFill, soloFill, muteText, soloText;
    bool muteLit = false, soloLit = false, soloIsolate = false;

    static MuteSoloDisplayState compute (int muteSoloFlags, bool flashOn, bool mouseOverMute, bool mouseOverSolo);

    bool operator== (const MuteSoloDisplayState&) const noexcept;
    bool operator!= (const MuteSoloDisplayState& other) const noexcept   { return ! operator== (other); }
};
