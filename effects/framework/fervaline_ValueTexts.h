#pragma once

#include <juce_core/juce_core.h>

namespace fervaline
{

//==============================================================================
/*
    The texts of parameter values that effects pass to addParameter: value-to-text functions take
    a plain value and give its display text; text-to-value functions read a typed text back into a
    plain value. Where a parse reads "the leading number" x, it is the toolkit's getDoubleValue of
    the text (0 when it starts with no number). Stateless; any thread.
*/

/** "-INF dB" at or below -100, else a sign, 2 decimals and " dB" ("+0.00 dB", "-6.50 dB"). */
juce::String decibelText (float v);

/** "-INF" (any case) gives -100; otherwise the leading number. */
float decibelParse (const juce::String&);

/** 2 decimals and ":1" ("4.00:1"). */
juce::String ratioText (float v);

/** The number before a final ":1" (or of the whole text), as a positive ratio. */
float ratioParse (const juce::String&);

/** "Half", "Quarter", "Eight", "Sixteenth" for 0 to 3; empty for anything else. */
juce::String noteDivisionText (float v);

/** "Off", "Left", "Right", "L + R", "L - R" for 0 to 4; empty for anything else. */
juce::String delayChannelModeText (float v);

/** The offset from 1 in percent with 2 decimals (1.5 gives "50.00%"). */
juce::String percentOffsetText (float v);
float percentOffsetParse (const juce::String&);

/** "Average", "Left", "Right" for the nearest whole number 0 to 2 (halves to even); else empty. */
juce::String stereoMonoModeText (float v);

/** Spanhall8's texts of its 0-to-1 parameters, by the formatter index (0 to 8) the parameter
    names: frequencies, scaled offsets, milliseconds, percentages and a gain in decibels. Empty
    for any other index. */
juce::String spanhallText (int formatterIndex, float v);

/** The partners of spanhallText: k 0, 1 and 3, 2, 4, 5 7 and 8, 6. */
float invertedFrequencyParse (const juce::String&);
float scaledOffsetParse (const juce::String&);
float frequencyParse (const juce::String&);
float milliseconds200Parse (const juce::String&);
float percentParse (const juce::String&);

/** A gain factor from decibels: 0 for "-INF" anywhere in the text or -100 dB and below. */
float gainDecibelParse (const juce::String&);

} // namespace fervaline
