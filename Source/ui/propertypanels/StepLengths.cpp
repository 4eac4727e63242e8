#include "StepLengths.h"

namespace
{
    constexpr int denominators[] = { 1, 2, 3, 4, 6, 8, 9, 12, 16, 24, 32, 64 };
}

juce::StringArray StepLengths::getStepLengthNames()
{
    juce::StringArray names;

    for (auto d : denominators)
        names.add (d == 1 ? juce::String ("1 beat") : "1/" + juce::String (d) + " beat");

    return names;
}

juce::Array<double> StepLengths::getStepLengthValues()
{
    juce::Array<double> values;

    for (auto d : denominators)
        values.add (1.0 / d);

    return values;
}

juce::String StepLengths::stepLengthToText (double beats)
{
    const auto index = getStepLengthValues().indexOf (beats);
    return index >= 0 ? getStepLengthNames()[index] : juce::String();
}

std::optional<double> StepLengths::textToStepLength (const juce::String& text)
{
    const auto index = getStepLengthNames().indexOf (text);

    if (index < 0)
        return std::nullopt;

    return getStepLengthValues()[index];
}
