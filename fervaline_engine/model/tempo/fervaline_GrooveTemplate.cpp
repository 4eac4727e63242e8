/*
 * Maps straight beats to grooved ones through a repeating list of slot latenesses, and stores that
 * list as XML. Loading uses the same setters as editing, so both slot counts are limited before
 * the mapping divides by them. The list may be shorter than the pattern: the mapping and the
 * comparison read it through getLatenessProportion, which gives 0 past its end.
 */
#include "fervaline_GrooveTemplate.h"
#include "fervaline_TempoSequence.h"

#include <cmath>
#include <cstdio>

namespace fervaline_engine
{

GrooveTemplate::GrooveTemplate (const juce::XmlElement* xml)
{
    if (xml == nullptr || ! xml->hasTagName ("GROOVETEMPLATE"))
        return;

    setNumberOfNotes (xml->getIntAttribute ("numberOfNotes", 16));
    setNotesPerBeat (xml->getIntAttribute ("notesPerBeat", 2));
    name = xml->getStringAttribute ("name", defaultName);

    int slot = 0;

    for (auto* shift : xml->getChildWithTagNameIterator ("SHIFT"))
    {
        if (slot >= maxNotes)   // slots past the longest pattern are never played
            break;

        setLatenessProportion (slot++, (float) shift->getDoubleAttribute ("delta", 0.0));
    }
}

bool GrooveTemplate::operator== (const GrooveTemplate& other) const
{
    if (numberOfNotes != other.numberOfNotes || notesPerBeat != other.notesPerBeat || name != other.name)
        return false;

    // Lists that differ only in trailing zeros are equal: {0, 0.5} matches {0, 0.5, 0}.
    for (int i = 0; i < juce::jmax (latenesses.size(), other.latenesses.size()); ++i)
        if (getLatenessProportion (i) != other.getLatenessProportion (i))
            return false;

    return true;
}

//==============================================================================
double GrooveTemplate::beatsTimeToGroovyTime (double beat) const noexcept
{
    // Infinity and NaN have no slot number, so they go back as they came.
    if (! std::isfinite (beat))
        return beat;

    const double x = beat * notesPerBeat;
    const double n = std::floor (x);
    const double f = x - n;

    // The remainder keeps the sign of n: a slot before the pattern's start reads as lateness 0.
    const auto slot = (long long) n;
    const auto i = (int) (slot % numberOfNotes);
    // The last slot leads back to the first: with 16 slots, 15 is followed by 0.
    const auto j = (int) ((slot % numberOfNotes + 1) % numberOfNotes);

    const double li = getLatenessProportion (i), lj = getLatenessProportion (j);
    // With two slots to a beat, lateness 1 in slot 1 and 0 in slot 2, beat 0.75 gives n = 1 and f
    // = 0.5, and moves to (1 + 0.5 + 0.5 * 0.5) / 2 = 0.875. The factor on f can't fall below 0
    // while latenesses stay within -1 to 1.
    return (n + 0.5 * li + f * (1.0 + 0.5 * (lj - li))) / notesPerBeat;
}

double GrooveTemplate::editTimeToGroovyTime (double time, const TempoSequence& tempo) const
{
    return tempo.beatsToTime (beatsTimeToGroovyTime (tempo.timeToBeats (time)));
}

//==============================================================================
float GrooveTemplate::getLatenessProportion (int slot) const noexcept
{
    return juce::isPositiveAndBelow (slot, latenesses.size()) ? latenesses.getUnchecked (slot) : 0.0f;
}

void GrooveTemplate::setLatenessProportion (int slot, float value)
{
    if (! juce::isPositiveAndBelow (slot, maxNotes))
        return;

    while (latenesses.size() <= slot)
        latenesses.add (0.0f);

    // jlimit would let a NaN through, as both of its comparisons fail.
    latenesses.set (slot, std::isnan (value) ? 0.0f : juce::jlimit (-1.0f, 1.0f, value));
}

void GrooveTemplate::setNumberOfNotes (int n)   { numberOfNotes = juce::jlimit (minNotes, maxNotes, n); }
void GrooveTemplate::setNotesPerBeat (int n)    { notesPerBeat = juce::jlimit (minNotesPerBeat, maxNotesPerBeat, n); }

bool GrooveTemplate::hasAnyLateness() const noexcept
{
    for (auto l : latenesses)
        if (l != 0.0f)
            return true;

    return false;
}

//==============================================================================
juce::String GrooveTemplate::formatDelta (double value)
{
    // Twenty significant digits, shortest form: "0.5", not twenty fixed decimals.
    char text[64];
    std::snprintf (text, sizeof (text), "%.20g", value);
    return text;
}

std::unique_ptr<juce::XmlElement> GrooveTemplate::createXml() const
{
    auto xml = std::make_unique<juce::XmlElement> ("GROOVETEMPLATE");
    xml->setAttribute ("name", name);
    xml->setAttribute ("numberOfNotes", numberOfNotes);
    xml->setAttribute ("notesPerBeat", notesPerBeat);

    int numShifts = 0;

    // A SHIFT carries no index, so zeros before the last shift must be written too, while those
    // after it can go: {0, 0.5, 0, 0} gives two elements.
    for (int i = juce::jmin (numberOfNotes, latenesses.size()); --i >= 0;)
    {
        if (latenesses.getUnchecked (i) != 0.0f)
        {
            numShifts = i + 1;
            break;
        }
    }

    for (int i = 0; i < numShifts; ++i)
    {
        // 0.1f widens to about 0.1000000015; rounding drops that error before the long format
        // would print it.
        auto rounded = std::round ((double) latenesses.getUnchecked (i) * 1000.0) / 1000.0;
        xml->createNewChildElement ("SHIFT")->setAttribute ("delta", formatDelta (rounded));
    }

    return xml;
}

} // namespace fervaline_engine
