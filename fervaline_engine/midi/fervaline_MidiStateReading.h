#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace fervaline_engine
{

/** Reads a beat position of an event node. Edit files are outside input: a value that is not a
    finite number reads as 0, so that sorting and time conversions stay defined. */
inline double readMidiEventBeat (const juce::ValueTree& state, const juce::Identifier& property)
{
    auto beat = static_cast<double> (state.getProperty (property));
    return std::isfinite (beat) ? beat : 0.0;
}

} // namespace fervaline_engine
