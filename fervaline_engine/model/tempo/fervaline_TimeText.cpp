/*
 * Converts seconds to display text and applies a typed display value back to a time. Time codes
 * and frames are plain arithmetic on whole seconds; bars and beats go through the tempo sequence,
 * or through a position moved along it when a part is edited. The sign is mostly handled apart
 * from the size, so the arithmetic works on absolute times. Whole-text time codes round, whereas
 * the split parts cut after adding a small tolerance, so the two can differ in the last digit.
 */
#include "fervaline_TimeText.h"
#include "fervaline_TempoSequence.h"
#include "fervaline_TempoPosition.h"

#include <cmath>

namespace fervaline_engine
{

namespace
{
    // Added before cutting a time into ticks, so that a time a rounding error before a tick
    // boundary shows the tick it belongs to.
    constexpr double tickEpsilon = 5.208333333333334e-7;

    constexpr int ticksPerBeat = 960;

    int positiveModulo (juce::int64 value, int divisor) noexcept
    {
        // The remainder takes the sign of the value in C++: -1 % 60 is -1, which becomes 59 here.
        auto r = (int) (value % divisor);
        return r < 0 ? r + divisor : r;
    }

    juce::int64 clampToInt64 (double v) noexcept
    {
        // Converting a double outside the integer's range is undefined, and 9.0e18 lies just
        // inside the 64-bit limit of about 9.22e18.
        return (juce::int64) juce::jlimit (-9.0e18, 9.0e18, v);
    }

    int ticksOf (double fraction) noexcept
    {
        // The upper limit matters when the fraction is 1.0: it gives 959, not a 960th tick that
        // belongs to the next beat.
        return juce::jlimit (0, ticksPerBeat - 1, (int) (fraction * ticksPerBeat));
    }
}

//==============================================================================
int getSubdivisionsPerSecond (TimeDisplayFormat f) noexcept
{
    switch (f)
    {
        case TimeDisplayFormat::millisecs:  return 1000;
        case TimeDisplayFormat::barsBeats:  return 960;
        case TimeDisplayFormat::fps24:      return 24;
        case TimeDisplayFormat::fps25:      return 25;
        case TimeDisplayFormat::fps30:      return 30;
    }

    // Reached by a stored number that names no format; it is then treated as milliseconds.
    return 1000;
}

int getFramesPerSecond (TimeDisplayFormat f) noexcept
{
    return isFrameFormat (f) ? getSubdivisionsPerSecond (f) : 0;
}

bool isFrameFormat (TimeDisplayFormat f) noexcept
{
    return f == TimeDisplayFormat::fps24 || f == TimeDisplayFormat::fps25 || f == TimeDisplayFormat::fps30;
}

//==============================================================================
juce::String getTimeText (TimeDisplayFormat format, const TempoSequence& sequence, bool isLength, double time)
{
    if (format != TimeDisplayFormat::barsBeats)
        return formatTimecode (time, getSubdivisionsPerSecond (format));

    int bar, beat;
    double fraction;
    int fields[3];

    if (! isLength || time >= 0.0)
    {
        sequence.timeToBarsBeatsParts (time + tickEpsilon, bar, beat, fraction);
        auto offset = isLength ? 0 : 1;
        fields[0] = bar + offset;
        fields[1] = beat + offset;
        fields[2] = ticksOf (fraction);
    }
    else
    {
        // A negative length is mirrored, so that it reads like the positive one with a minus. In
        // 4/4, parts of bar -1, beat 3 and fraction 0.5 become 0, 4 - 3 - 1 = 0 and 480 ticks:
        // "-0|0|480". The tolerance is subtracted here because the mirrored fraction grows as the
        // time falls.
        sequence.timeToBarsBeatsParts (time - tickEpsilon, bar, beat, fraction);
        auto* firstSig = sequence.getTimeSig (0);
        auto numerator = firstSig != nullptr ? firstSig->getNumerator() : 4;
        fields[0] = -bar - 1;
        fields[1] = numerator - beat - 1;
        fields[2] = ticksOf (1.0 - fraction);
    }

    return (time < 0.0 ? "-" : "") + juce::String::formatted ("%d|%d|%03d", fields[0], fields[1], fields[2]);
}

juce::String formatTimecode (double t, int subdivisions)
{
    auto x = std::abs (t);
    juce::int64 wholeSeconds;
    int sub = 0;

    if (subdivisions > 0)
    {
        // Whole subdivisions, so that 59.9996 s reads one minute rather than 59 s and 1000 ms.
        auto n = clampToInt64 (std::round (x * subdivisions));
        // At 25 subdivisions, 3661.5 s is 91537.5, rounded to 91538: 3661 whole seconds and 13
        // frames, shown as "01:01:01:13".
        wholeSeconds = n / subdivisions;
        sub = (int) (n % subdivisions);
    }
    else
    {
        // Without subdivisions the time is cut, not rounded: 59.9 s reads "0:59".
        wholeSeconds = clampToInt64 (x);
    }

    auto hours = (int) (wholeSeconds / 3600);
    auto minutes = (int) ((wholeSeconds / 60) % 60);
    auto seconds = (int) (wholeSeconds % 60);
    auto sign = t < 0.0 ? "-" : "";

    auto text = wholeSeconds >= 3600 ? juce::String::formatted ("%s%02d:%02d:%02d", sign, hours, minutes, seconds)
                                     : juce::String::formatted ("%s%d:%02d", sign, (int) (wholeSeconds / 60), seconds);

    // The field is as wide as the largest subdivision: 999 needs three digits, 24 needs two.
    if (subdivisions > 0)
        text << juce::String::formatted (":%0*d", juce::String (subdivisions - 1).length(), sub);

    return text;
}

void splitTimeIntoDisplayParts (TimeDisplayFormat format, const TempoSequence& sequence, bool isLength,
                                std::array<juce::String, 4>& parts, double t)
{
    if (format == TimeDisplayFormat::barsBeats)
    {
        if (t < 0.0)
        {
            // The minus goes before the bar, the coarsest part of this format; part 3 stays
            // untouched.
            parts[2] << "-";
            t = -t;
        }

        int bar, beat;
        double fraction;
        sequence.timeToBarsBeatsParts (t + tickEpsilon, bar, beat, fraction);
        auto offset = isLength ? 0 : 1;

        parts[0] << juce::String::formatted ("%03d", ticksOf (fraction));
        parts[1] << juce::String (beat + offset);
        parts[2] << juce::String (bar + offset);
        return;
    }

    // Every part is cut from this same x, so they agree with one another: 59.9996 s gives 59 and
    // 999.
    auto x = std::abs (t) + tickEpsilon;
    auto wholeSeconds = clampToInt64 (x);

    if (format == TimeDisplayFormat::millisecs)
    {
        parts[0] << juce::String::formatted ("%03d", positiveModulo (clampToInt64 (x * 1000.0), 1000));
    }
    else
    {
        auto fps = getFramesPerSecond (format);
        parts[0] << juce::String::formatted ("%02d", positiveModulo (clampToInt64 (x * fps), fps));
    }

    if (t < 0.0)
        parts[3] << "-";

    parts[3] << juce::String::formatted ("%02d", (int) (wholeSeconds / 3600));
    parts[2] << juce::String::formatted ("%02d", (int) ((wholeSeconds / 60) % 60));
    parts[1] << juce::String::formatted ("%02d", (int) (wholeSeconds % 60));
}

double setTimeDisplayPart (TimeDisplayFormat format, double t, const TempoSequence& sequence,
                           int part, int v, bool isLength)
{
    // The edit is made on the absolute time and the sign put back at the end. Replacing the
    // minutes of -61.5 s by 3 gives 180 + 1 + 0.5, so -181.5 s.
    auto a = std::abs (t);
    auto sign = t < 0.0 ? -1.0 : 1.0;

    if (format != TimeDisplayFormat::barsBeats)
    {
        auto r = getSubdivisionsPerSecond (format);
        auto wholeSeconds = clampToInt64 (a);
        auto hours = (double) (wholeSeconds / 3600);
        auto minutes = (double) ((wholeSeconds / 60) % 60);
        auto seconds = (double) (wholeSeconds % 60);
        auto fraction = a - std::floor (a);

        switch (part)
        {
            // Values outside the range wrap without carrying into the next part: -1 becomes the
            // last subdivision, and -1 seconds becomes 59. The sum is made in 64 bits, so a large
            // int cannot overflow it.
            case 0:  fraction = positiveModulo ((juce::int64) v + (juce::int64) r * 1000, r) / (double) r; break;
            case 1:  seconds = positiveModulo ((juce::int64) v + 3600, 60); break;
            case 2:  minutes = positiveModulo ((juce::int64) v + 3600, 60); break;
            case 3:  hours = v < 1 ? 0.0 : (double) v; break;
            default: break;
        }

        return sign * (minutes * 60.0 + hours * 3600.0 + seconds + fraction);
    }

    TempoPosition pos (sequence);
    pos.setTempoPositionTime (a);

    int bar;
    double beats;
    pos.getTempoPositionBarsBeats (bar, beats);
    auto wholeBeat = std::floor (beats);
    auto fraction = beats - wholeBeat;
    // Positions are shown from 1 but counted from 0 inside, so a typed beat 3 means beat 2 here.
    auto target = isLength ? v : v - 1;

    switch (part)
    {
        // Each case moves by the difference from the present part. At beat 2.25, typing 480 ticks
        // advances 0.5 - 0.25 beats, to 2.5. Unlike time codes, a beat beyond the bar is not
        // wrapped first.
        case 0:  pos.advanceTempoPosition (v / (double) ticksPerBeat - fraction); break;
        case 1:  pos.advanceTempoPosition (target - wholeBeat); break;
        case 2:  pos.addTempoPositionBars (juce::jlimit (-100000, 100000, target - bar)); break;
        default: break;
    }

    return sign * pos.getTime();
}

//==============================================================================
int getNumDisplayParts (TimeDisplayFormat f) noexcept
{
    return f == TimeDisplayFormat::barsBeats ? 3 : 4;
}

juce::String getDisplayPartSeparator (TimeDisplayFormat f, int part)
{
    if (f == TimeDisplayFormat::barsBeats)
        return ",";

    return (f == TimeDisplayFormat::millisecs && part == 0) ? "." : ":";
}

int getNumDisplayPartDigits (TimeDisplayFormat f, int part, bool wideHours) noexcept
{
    static constexpr int millisecDigits[] = { 3, 2, 2, 2 };
    static constexpr int barsBeatsDigits[] = { 3, 2, 4, 4 };

    // Checked before the tables are indexed; a part outside 0..3 has no digits.
    if (part < 0 || part > 3)
        return 0;

    if (f == TimeDisplayFormat::millisecs)  return millisecDigits[part];
    if (f == TimeDisplayFormat::barsBeats)  return barsBeatsDigits[part];

    return (wideHours && part == 3) ? 3 : 2;
}

int getMaxDisplayPartValue (TimeDisplayFormat f, const TempoSequence& sequence, int part, bool isLength, double time)
{
    if (part < 0 || part > 3)
        return 0;

    if (f == TimeDisplayFormat::barsBeats)
    {
        if (part == 1)
        {
            auto* sig = sequence.getTimeSigAt (time);
            auto numerator = sig != nullptr ? sig->getNumerator() : 4;
            // In 6/8 a position's beat runs from 1 to 6 and a duration's from 0 to 5.
            return isLength ? numerator - 1 : numerator;
        }

        static constexpr int barsBeatsMax[] = { 959, 99, 999, 9999 };
        return barsBeatsMax[part];
    }

    auto fps = f == TimeDisplayFormat::millisecs ? 1000 : getFramesPerSecond (f);
    const int maxima[] = { fps - 1, 59, 59, 48 };
    return maxima[part];
}

} // namespace fervaline_engine
