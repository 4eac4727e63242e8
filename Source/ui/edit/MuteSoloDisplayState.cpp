/*
 * Turns flag bits into colours: 8 lights mute and 1 solo steadily, 16 and 2 light them only while
 * flashOn is true, and 4 selects isolate.
 */
#include "MuteSoloDisplayState.h"
#include "../ColourVariables.h"

MuteSoloDisplayState MuteSoloDisplayState::compute (int flags, bool flashOn, bool mouseOverMute, bool mouseOverSolo)
{
    MuteSoloDisplayState s;
    s.muteFill = s.soloFill = light;
    s.muteText = muteButton;
    s.soloText = soloButton;

    if ((flags & 8) != 0 || (flashOn && (flags & 16) != 0))
    {
        s.muteLit = true;
        // Mute is dimmed while the track is soloed too: flags 9 give a half-transparent mute fill
        // beside a full solo fill.
        s.muteFill = (flags & 1) != 0 ? muteButton.withAlpha (0.5f) : muteButton;
        s.muteText = muteButtonTextActive;
    }

    if ((flags & 1) != 0 || (flashOn && (flags & 2) != 0))
    {
        s.soloLit = true;
        s.soloFill = soloButton;
        s.soloText = soloButtonTextActive;
    }

    s.soloIsolate = (flags & 4) != 0;

    // Applied last, so hovering overrides the lit text colour as well.
    if (mouseOverMute)  s.muteText = light.contrasting (1.0f);
    if (mouseOverSolo)  s.soloText = light.contrasting (1.0f);

    return s;
}

bool MuteSoloDisplayState::operator== (const MuteSoloDisplayState& o) const noexcept
{
    return muteFill == o.muteFill && soloFill == o.soloFill && muteText == o.muteText && soloText == o.soloText
        && muteLit == o.muteLit && soloLit == o.soloLit && soloIsolate == o.soloIsolate;
}
