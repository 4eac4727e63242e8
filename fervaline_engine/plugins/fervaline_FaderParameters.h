#pragma once

#include "../model/automation/fervaline_AutomatableParameter.h"

#include <juce_data_structures/juce_data_structures.h>

namespace fervaline_engine
{

class AudioFilter;

//==============================================================================
/*  The parameters of the faders (volume and pan, the master's, a folder's VCA). They differ from
    a plain AutomatableParameter only in how they show and read values: levels as decibel texts of
    a fader position, pans as "Centre", "-0.250 Left", "+0.250 Right". The master's show their own
    name alone, as there is no plug-in or track to name before them.

    Made and owned (by reference count) by their plug-in; message thread, like their base.
*/
class VolAutomatableParameter  : public AutomatableParameter
{
public:
    VolAutomatableParameter (const juce::String& paramID, const juce::String& name, AudioFilter& owner);

    juce::String valueToString (float position) const override;
    float stringToValue (const juce::String& text) const override;

    /** The decibel text of a fader position: "+0.00 dB", "-7.86 dB", "-INF dB". */
    static juce::String positionToText (float position);

    /** The position of a decibel text; 0 for "-INF" and anything at or below -100 dB. */
    static float textToPosition (const juce::String& text);
};

/** A folder track's VCA level ("vca"): decibel texts like a track's volume. */
class VcaAutomatableParameter  : public VolAutomatableParameter
{
public:
    explicit VcaAutomatableParameter (AudioFilter& owner);
};

class PanAutomatableParameter  : public AutomatableParameter
{
public:
    PanAutomatableParameter (const juce::String& paramID, const juce::String& name, AudioFilter& owner);

    juce::String valueToString (float pan) const override;
    float stringToValue (const juce::String& text) const override;

    /** The digits, '.' and '-' of the text as a number; negative whenever the text says "Left". */
    static float textToPan (const juce::String& text);
};

class MasterVolParameter  : public VolAutomatableParameter
{
public:
    explicit MasterVolParameter (AudioFilter& owner);

    juce::String getFullName() const override           { return getParameterName(); }
    juce::String getFullPathName() const override       { return getParameterName(); }
};

class MasterPanParameter  : public PanAutomatableParameter
{
public:
    explicit MasterPanParameter (AudioFilter& owner);

    juce::String getFullName() const override           { return getParameterName(); }
    juce::String getFullPathName() const override       { return getParameterName(); }
};

//==============================================================================
/** What a fader remembers across a mute: the level it was muted at, and whether a mute left one. */
struct FaderMuteMemory
{
    float levelDb = 0.0f;
    bool kept = false;
};

/** A fader's mute button: an audible fader (above -90 dB) is muted and its level kept. A fader
    that is silent, or quiet with a kept level, is unmuted to that level; true silence with
    nothing kept comes back at 0 dB. A quiet fader (-100 to -90 dB) with nothing kept is muted
    rather than thrown up to 0 dB. Each step is an ordinary value change of the parameter.
    Message thread. */
void muteOrUnmuteFader (AutomatableParameter& fader, FaderMuteMemory& memory);

/** The position of a level, limited to 0..1 (0 at or below -100 dB). */
float decibelsToClampedFaderPosition (float dB) noexcept;

} // namespace fervaline_engine
