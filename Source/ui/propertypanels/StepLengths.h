#pragma once

#include <juce_core/juce_core.h>

#include <optional>

//==============================================================================
/**
    The twelve step lengths the step panels offer ("1 beat" .. "1/64 beat"), in menu order,
    and the conversions between a length in beats and its text. Shared by the section panel and
    the step volume effect's panel. The texts are not translated.
*/
struct StepLengths
{
    static juce::StringArray getStepLengthNames();
    static juce::Array<double> getStepLengthValues();

    /** The text whose value equals the length exactly; empty when none does. */
    static juce::String stepLengthToText (double beats);

    /** The value of one of the twelve texts; none for any other text. */
    static std::optional<double> textToStepLength (const juce::String&);
};
