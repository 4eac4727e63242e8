/*
 * Turns floating-point note and expression values into MIDI messages. Velocity, pressure and
 * timbre share one rounding step that clamps to 0 to 127, while the pitch wheel scales the two
 * sides of its centre separately and truncates.
 */
#include "fervaline_MidiMessageBuilders.h"

#include <cmath>

namespace fervaline_engine
{

namespace
{
    constexpr int markerByte = 0xfd;

    // std::nearbyint rounds halves to even under the default rounding mode.
    int roundTo7Bit (float value) noexcept
    {
        // 0.5 gives 63.5, which rounds to the even 64, and -0.2 gives -25, clamped to 0. NaN is
        // caught before the cast because converting it to an integer is undefined.
        auto v = std::nearbyint ((double) value * 127.0);
        return std::isnan (v) ? 0 : (int) juce::jlimit (0.0, 127.0, v);
    }

    juce::uint8 noteVelocity (float velocity) noexcept
    {
        return (juce::uint8) roundTo7Bit (velocity);
    }
}

juce::MidiMessage makeNoteOn (int channel, int noteNumber, float velocity)
{
    constexpr float lowestVelocity = 1.0f / 127.0f;
    // MIDI receivers take a note-on with velocity 0 as a note-off. NaN needs its own test since it
    // fails the comparison and would round to 0.
    return juce::MidiMessage::noteOn (channel, noteNumber,
                                      noteVelocity (velocity < lowestVelocity || std::isnan (velocity) ? lowestVelocity
                                                                                                         : velocity));
}

juce::MidiMessage makeNoteOff (int channel, int noteNumber, float velocity)
{
    return juce::MidiMessage::noteOff (channel, noteNumber, noteVelocity (velocity));
}

juce::MidiMessage makePitchWheel (int channel, float value, float range)
{
    // The wheel's centre, kept when the range is zero or either number is not finite.
    double position = 8192.0;

    // There are 8192 steps below the centre and 8191 above it. With a range of 2, a bend of 1
    // gives 12287.5, cut to 12287, and -1 gives 4096.
    if (range != 0.0f && std::isfinite (value) && std::isfinite (range))
        position = value > 0.0f ? (double) value * 8191.0 / range + 8192.0
                                : ((double) value + range) * 8192.0 / range;

    // Truncation toward zero, kept inside the wheel's 14 bits for bends beyond the range.
    return juce::MidiMessage::pitchWheel (channel, (int) juce::jlimit (0.0, 16383.0, std::trunc (position)));
}

juce::MidiMessage makeChannelPressure (int channel, float value)
{
    return juce::MidiMessage::channelPressureChange (channel, roundTo7Bit (value));
}

juce::MidiMessage makeTimbre (int channel, float value)
{
    return juce::MidiMessage::controllerEvent (channel, 74, roundTo7Bit (value));
}

juce::MidiMessage makeMarkerMessage (double timeStamp)
{
    return juce::MidiMessage (markerByte, timeStamp);
}

bool isMarkerMessage (const juce::MidiMessage& m) noexcept
{
    return m.getRawDataSize() == 1 && *m.getRawData() == markerByte;
}

} // namespace fervaline_engine
