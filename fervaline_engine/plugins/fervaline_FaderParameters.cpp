/*
 * Converts fader and pan values to and from the texts the user sees, and carries out a fader's
 * mute button. The parameter classes add only their ranges and names and pass both conversions on
 * to static functions, so the same texts can be had without a parameter. The mute works on a
 * parameter that holds a fader position, with its memory supplied by the caller.
 */
#include "fervaline_FaderParameters.h"
#include "fervaline_AudioFilter.h"
#include "../utilities/fervaline_LevelHelpers.h"

namespace fervaline_engine
{

//==============================================================================
VolAutomatableParameter::VolAutomatableParameter (const juce::String& paramID, const juce::String& name, AudioFilter& owner)
    : AutomatableParameter (paramID, name, owner, { 0.0f, 1.0f })
{
}

juce::String VolAutomatableParameter::valueToString (float position) const    { return positionToText (position); }
float VolAutomatableParameter::stringToValue (const juce::String& text) const { return textToPosition (text); }

juce::String VolAutomatableParameter::positionToText (float position)
{
    auto dB = faderPositionToDecibels (position);

    // Silence is tested before the small offset, which keeps a level a rounding error below
    // zero from reading "-0.00 dB" but would lift -100 dB off minus infinity.
    if (dB <= -100.0f)
        return juce::Decibels::toString (dB, 2, -100.0f);

    return juce::Decibels::toString (dB + 0.001f, 2, -100.0f);
}

float VolAutomatableParameter::textToPosition (const juce::String& text)
{
    return decibelsToFaderPosition (parseDecibelString (text));
}

VcaAutomatableParameter::VcaAutomatableParameter (AudioFilter& owner)
    : VolAutomatableParameter ("vca", TRANS ("VCA"), owner)
{
}

//==============================================================================
PanAutomatableParameter::PanAutomatableParameter (const juce::String& paramID, const juce::String& name, AudioFilter& owner)
    : AutomatableParameter (paramID, name, owner, { -1.0f, 1.0f })
{
}

juce::String PanAutomatableParameter::valueToString (float pan) const     { return getPanString (pan); }
float PanAutomatableParameter::stringToValue (const juce::String& text) const { return textToPan (text); }

float PanAutomatableParameter::textToPan (const juce::String& text)
{
    // The sign and the word work together: "-0.250 Left" and "0.25 Left" both give -0.25, "+0.250
    // Right" gives 0.25, and "Centre", with no digits, gives 0.
    auto value = text.retainCharacters ("0123456789.-").getFloatValue();

    if (text.contains (TRANS ("Left")))
        return -std::abs (value);

    return value;
}

//==============================================================================
MasterVolParameter::MasterVolParameter (AudioFilter& owner)
    : VolAutomatableParameter ("master volume", TRANS ("Master volume"), owner)
{
}

MasterPanParameter::MasterPanParameter (AudioFilter& owner)
    : PanAutomatableParameter ("master pan", TRANS ("Master pan"), owner)
{
}

//==============================================================================
float decibelsToClampedFaderPosition (float dB) noexcept
{
    return juce::jlimit (0.0f, 1.0f, decibelsToFaderPosition (dB));
}

// A fader at -6 dB stores -6, steps to -6.01 dB and then to position 0. The next press applies a
// level 0.01 dB above the silent one and then goes back to -6.
void muteOrUnmuteFader (AutomatableParameter& fader, FaderMuteMemory& memory)
{
    auto position = fader.getCurrentValue();
    auto levelDb = faderPositionToDecibels (position);

    // A fader raised above -90 dB by hand after a mute is muted again by the next press, and its
    // new level replaces the old one.
    if (position > 0.0f && (levelDb > -90.0f || ! memory.kept))
    {
        memory.levelDb = levelDb;
        memory.kept = true;
        fader.applyNewValue (decibelsToClampedFaderPosition (levelDb - 0.01f), false);
        fader.applyNewValue (0.0f, false);
        return;
    }

    // Read before kept is cleared, so a stored level serves one unmute only.
    auto restoreDb = memory.kept ? memory.levelDb : 0.0f;
    memory.kept = false;

    fader.applyNewValue (decibelsToClampedFaderPosition (levelDb + 0.01f), false);
    fader.applyNewValue (restoreDb > -100.0f ? decibelsToClampedFaderPosition (restoreDb) : 0.0f, false);
}

} // namespace fervaline_engine
