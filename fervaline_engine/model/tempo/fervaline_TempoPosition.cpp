/*
 * Keeps a section index beside a time, so that small moves look at neighbouring sections instead
 * of searching the list. The setters choose index and time together; the getters derive bars,
 * beats and quarter notes from the section at that index. A rebuild can shorten the list between
 * calls, so the index is clamped before it is used, and an empty list leaves the cursor where it
 * is.
 */
#include "fervaline_TempoPosition.h"
#include "fervaline_TempoSequence.h"
#include "fervaline_TempoLimits.h"

#include <cmath>

namespace fervaline_engine
{

namespace
{
    const TempoSection defaultSection;
}

TempoPosition::TempoPosition (const TempoSequence& s) noexcept  : sequence (&s) {}

void TempoPosition::setTempoPositionTime (double t) noexcept
{
    auto& sections = sequence->getSections();
    auto n = (int) sections.size();

    if (n == 0)
        return;

    // When the list has become shorter, the cursor restarts at the start of the last section, so
    // that the comparison with t below picks its direction from a section that exists.
    if (index > n - 1)
    {
        index = n - 1;
        time = sections[(size_t) index].startTime;
    }

    if (index < 0)
        index = 0;

    if (t >= time)
    {
        while (index < n - 1 && t >= sections[(size_t) index + 1].startTime)
            ++index;
    }
    else
    {
        while (index > 0 && t < sections[(size_t) index].startTime)
            --index;
    }

    time = t;
}

// Beats are used up section by section, each at its own tempo. From 1 s at 0.5 s per beat, with a
// 1 s per beat section starting at 2 s, 4 beats use 2 to reach the boundary and 2 more beyond it,
// ending at 4 s.
void TempoPosition::advanceTempoPosition (double beats) noexcept
{
    auto& sections = sequence->getSections();
    auto n = (int) sections.size();

    if (n == 0)
        return;

    index = juce::jlimit (0, n - 1, index);

    if (beats > 0.0)
    {
        while (index < n - 1)
        {
            auto& current = sections[(size_t) index];
            auto& nextSection = sections[(size_t) index + 1];

            if (nextSection.startTime > time + beats * current.secondsPerBeat)
                break;

            beats -= (nextSection.startTime - time) * current.beatsPerSecond;
            time = nextSection.startTime;
            ++index;
        }
    }
    else
    {
        while (index > 0)
        {
            auto& current = sections[(size_t) index];

            if (current.startTime <= time + beats * current.secondsPerBeat)
                break;

            beats += (time - current.startTime) * current.beatsPerSecond;
            time = current.startTime;
            --index;
        }
    }

    time += beats * sections[(size_t) index].secondsPerBeat;
}

// The numerator is read again for each bar: two bars from the last bar of 4/4 into 3/4 move 4 and
// then 3 beats.
void TempoPosition::addTempoPositionBars (int bars) noexcept
{
    if (sequence->getSections().empty())
        return;

    for (; bars > 0; --bars)
        advanceTempoPosition (getTempoPositionSection().numerator);

    for (; bars < 0; ++bars)
        advanceTempoPosition (-getTempoPositionSection().numerator);
}

void TempoPosition::setTempoPositionBarsBeats (int bar, double beats) noexcept
{
    setTempoPositionTime (sequence->barsBeatsToTime (bar, beats));
}

void TempoPosition::getTempoPositionBarsBeats (int& bar, double& beats) const noexcept
{
    auto& s = getTempoPositionSection();
    auto d = (time - s.firstBarLineTime) * s.beatsPerSecond;

    if (d >= 0.0)
    {
        bar = TempoLimits::floorToInt (std::floor (d / s.numerator) + s.firstBarLineIndex);
        beats = std::fmod (d, (double) s.numerator);
    }
    else
    {
        // Before the section's first bar line the cursor is in the bar that ends there: 1 beat
        // before it, after a bar of 4, is beat 3.
        bar = s.firstBarLineIndex - 1;
        beats = s.precedingBarBeats + d;
    }
}

double TempoPosition::getTempoPositionPpq() const noexcept
{
    auto& s = getTempoPositionSection();
    return (time - s.startTime) * s.beatsPerSecond * 4.0 / s.denominator + s.quarterNotesAtStart;
}

void TempoPosition::setTempoPositionPpq (double ppq) noexcept
{
    auto& sections = sequence->getSections();

    if (sections.empty())
        return;

    index = 0;

    // Searches from the last section, so a position on a boundary belongs to the later one;
    // anything before the second section stays in section 0.
    for (auto i = (int) sections.size(); --i > 0;)
    {
        if (sections[(size_t) i].quarterNotesAtStart <= ppq)
        {
            index = i;
            break;
        }
    }

    auto& s = sections[(size_t) index];
    time = (ppq - s.quarterNotesAtStart) * s.denominator * 0.25 * s.secondsPerBeat + s.startTime;
}

double TempoPosition::getPpqOfBarStart() const noexcept
{
    auto& sections = sequence->getSections();

    if (index < 0 || sections.empty())
        return 0.0;

    auto i = juce::jmin (index, (int) sections.size() - 1);

    for (; i > 0; --i)
    {
        auto& s = sections[(size_t) i];

        if ((time - s.firstBarLineTime) * s.beatsPerSecond >= -s.beatsToFirstBarLine)
            break;
    }

    auto& s = sections[(size_t) i];
    // A bar that began before this section gives a negative count: with 2 beats to the first bar
    // line and d = -1 in 4/4, -4 + 2 puts the bar start 2 beats before the section.
    auto d = (time - s.firstBarLineTime) * s.beatsPerSecond;
    return (std::floor (d / s.numerator) * s.numerator + s.beatsToFirstBarLine) * 4.0 / s.denominator
             + s.quarterNotesAtStart;
}

const TempoSection& TempoPosition::getTempoPositionSection() const noexcept
{
    auto& sections = sequence->getSections();

    if (sections.empty())
        return defaultSection;

    return sections[(size_t) juce::jlimit (0, (int) sections.size() - 1, index)];
}

} // namespace fervaline_engine
