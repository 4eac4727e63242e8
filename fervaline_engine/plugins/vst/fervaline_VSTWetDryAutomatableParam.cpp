/*
 * Converts a level between a gain from 0 to 1 and its decibel text, with silenceDb as the floor
 * both directions share for a gain of zero.
 */
#include "fervaline_VSTWetDryAutomatableParam.h"
#include "../../utilities/fervaline_LevelHelpers.h"

namespace fervaline_engine
{

namespace
{
    constexpr float silenceDb = -100.0f;
}

VSTWetDryAutomatableParam::VSTWetDryAutomatableParam (const juce::String& paramID, const juce::String& name,
                                                      AutomatableEditElement& owner)
    : AutomatableParameter (paramID, name, owner, { 0.0f, 1.0f })
{
}

juce::String VSTWetDryAutomatableParam::valueToString (float gain) const
{
    const auto db = gain > 0.0f ? juce::jmax (silenceDb, 20.0f * std::log10 (gain)) : silenceDb;
    return juce::Decibels::toString (db, 1, silenceDb);
}

float VSTWetDryAutomatableParam::stringToValue (const juce::String& text) const
{
    const auto db = parseDecibelString (text);
    // The floor itself gives exactly 0; above it, -20 dB gives 10 to the power -1, a gain of 0.1.
    return db <= silenceDb ? 0.0f : std::pow (10.0f, db / 20.0f);
}

} // namespace fervaline_engine
