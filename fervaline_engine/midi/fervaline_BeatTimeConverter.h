#pragma once

#include <juce_core/juce_core.h>

namespace fervaline_engine
{

//==============================================================================
/**
    Converts between Edit times (seconds) and beats (quarter notes) for the MIDI model.

    The Edit's tempo sequence implements this; MIDI lists, events and the channel assigners
    only ever ask through it, so they work without an Edit. Message thread, or any thread
    that reads while no tempo edit can run.
*/
class BeatTimeConverter
{
public:
    virtual ~BeatTimeConverter() = default;

    /** The beat at an Edit time. */
    virtual double timeToBeats (double timeInSeconds) const = 0;

    /** The Edit time of a beat. */
    virtual double beatsToTime (double beats) const = 0;
};

//==============================================================================
/**
    A converter for one fixed tempo, beat 0 at time 0: free-standing lists, imports without an
    Edit, tests and benchmarks. Owned by whoever uses it; immutable, so any thread.
*/
class ConstantTempoConverter  : public BeatTimeConverter
{
public:
    /** The tempo is limited to 20..300 beats per minute, as tempo settings are. */
    explicit ConstantTempoConverter (double beatsPerMinute = 120.0) noexcept
        : secondsPerBeat (60.0 / juce::jlimit (20.0, 300.0, beatsPerMinute))
    {
    }

    double timeToBeats (double timeInSeconds) const override    { return timeInSeconds / secondsPerBeat; }
    double beatsToTime (double beats) const override            { return beats * secondsPerBeat; }

    double getSecondsPerBeat() const noexcept                   { return secondsPerBeat; }

private:
    double secondsPerBeat;
};

} // namespace fervaline_engine
