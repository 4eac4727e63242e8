#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace fervaline_engine
{

class TempoSequence;

//==============================================================================
/** How a time is shown: milliseconds, bars|beats|ticks (960 ticks a beat), or frames. The
    numbers are stored in Edit files. */
enum class TimeDisplayFormat
{
    millisecs = 0,
    barsBeats = 1,
    fps24 = 2,
    fps25 = 3,
    fps30 = 4
};

/** 1000, 960, 24, 25 or 30. */
int getSubdivisionsPerSecond (TimeDisplayFormat) noexcept;

/** Frames per second of a frame format; 0 for the others. */
int getFramesPerSecond (TimeDisplayFormat) noexcept;

bool isFrameFormat (TimeDisplayFormat) noexcept;

//==============================================================================
/*  Time texts. Message thread (they read the tempo sequence's settings). isLength chooses a
    duration (bars and beats counted from 0) over a position (counted from 1). */

/** The whole time as one text: "bar|beat|ticks" or a time code. */
juce::String getTimeText (TimeDisplayFormat, const TempoSequence&, bool isLength, double time);

/** "m:ss" or "hh:mm:ss", with ":" and the subdivision when subdivisions > 0. */
juce::String formatTimecode (double time, int subdivisions);

/** Fills the four parts of a time field, part 0 the finest; numbers are appended to them. */
void splitTimeIntoDisplayParts (TimeDisplayFormat, const TempoSequence&, bool isLength,
                                std::array<juce::String, 4>& parts, double time);

/** The time that results when one part of the display of a time is replaced by a value. */
double setTimeDisplayPart (TimeDisplayFormat, double time, const TempoSequence&, int part,
                           int value, bool isLength);

//==============================================================================
/*  Layout of a time field, for the time-entry component. */

/** 3 for barsBeats, 4 otherwise. */
int getNumDisplayParts (TimeDisplayFormat) noexcept;

/** The separator before a part. */
juce::String getDisplayPartSeparator (TimeDisplayFormat, int part);

int getNumDisplayPartDigits (TimeDisplayFormat, int part, bool wideHours) noexcept;

/** For the barsBeats beat part this is the numerator in force at the time (minus 1 for a
    duration); otherwise a fixed table. */
int getMaxDisplayPartValue (TimeDisplayFormat, const TempoSequence&, int part, bool isLength, double time);

} // namespace fervaline_engine
