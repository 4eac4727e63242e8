/*
 * Edits and reads the rows of a step pattern, which live in the clip's tree as text: one string of
 * binary digits for the steps, and space-separated lists for velocities and gates. Each getter
 * parses its text afresh and each setter writes the whole text back through the undo manager, so
 * nothing is cached here. Step edits end in setChannelPattern, which creates missing rows, while
 * the velocity and gate lists are only written to a row that already exists. A row or list entry
 * that is missing reads as a default, so short lists and absent rows are normal.
 */
#include "fervaline_StepClip.h"

namespace fervaline_engine
{

namespace
{
    // An item's position in the list is its step index, so empty tokens from doubled spaces must
    // go: "100  80" has to give step 1 the value 80, not an empty string.
    juce::StringArray splitList (const juce::String& text)
    {
        auto items = juce::StringArray::fromTokens (text, " ", {});
        items.removeEmptyStrings();
        return items;
    }

    /** A gate as stored: a number, or a fraction "a/b" (0 for b of 0). */
    double parseGate (const juce::String& text)
    {
        // "1/4" gives 0.25 and "3/0" gives 0. setGates writes plain numbers, so editing one gate
        // turns every fraction in that row into a decimal.
        if (text.containsChar ('/'))
        {
            auto denominator = text.fromFirstOccurrenceOf ("/", false, false).getDoubleValue();
            return denominator != 0.0 ? text.upToFirstOccurrenceOf ("/", false, false).getDoubleValue() / denominator : 0.0;
        }

        return text.getDoubleValue();
    }

    // The bound is the fixed maximum of 20, not the clip's current channel count, which also
    // limits how many rows setChannelPattern can add.
    bool isValidChannel (int channel) noexcept  { return juce::isPositiveAndBelow (channel, StepClip::maxNumChannels); }
}

//==============================================================================
int StepClip::Pattern::RowSnapshot::getVelocity (int step) const
{
    if (! steps[step])
        return -1;

    return juce::isPositiveAndBelow (step, velocities.size()) ? velocities.getUnchecked (step) : 127;
}

double StepClip::Pattern::RowSnapshot::getGate (int step) const
{
    if (! steps[step])
        return 0.0;

    return juce::isPositiveAndBelow (step, gates.size()) ? gates.getUnchecked (step) : 1.0;
}

//==============================================================================
StepClip::Pattern::Pattern (StepClip& c, const juce::ValueTree& v)
    : clip (c), state (v)
{
}

juce::ValueTree StepClip::Pattern::getRow (int channel) const
{
    // An index without a row gives an invalid tree, whose properties read as empty text; the
    // getters rely on this to report no steps and empty lists.
    return state.getChild (channel);
}

int StepClip::Pattern::getNumNotes() const          { return state[IDs::numNotes]; }
double StepClip::Pattern::getNoteLength() const     { return state[IDs::noteLength]; }
// Only the count changes: steps beyond a smaller count stay in the rows and are there again when
// it is raised.
void StepClip::Pattern::setNumNotes (int n)         { state.setProperty (IDs::numNotes, juce::jlimit (minNumNotes, maxNumNotes, n), clip.getUndoManager()); }
void StepClip::Pattern::setNoteLength (double l)    { state.setProperty (IDs::noteLength, l, clip.getUndoManager()); }

juce::BigInteger StepClip::Pattern::getChannelPattern (int channel) const
{
    juce::BigInteger steps;
    // The highest step comes first in the text, so step 0 is the last digit: "1001" means steps 0
    // and 3.
    steps.parseString (getRow (channel)[IDs::pattern].toString(), 2);
    return steps;
}

void StepClip::Pattern::setChannelPattern (int channel, const juce::BigInteger& steps)
{
    if (! isValidChannel (channel))
        return;

    auto* um = clip.getUndoManager();

    // Rows are found by position, so the gap is filled with empty ones: writing channel 3 when
    // only row 0 exists adds rows 1, 2 and 3. Clearing a missing row adds nothing, as it already
    // reads as empty.
    while (! getRow (channel).isValid())
    {
        if (steps.isZero())
            return;

        state.addChild (juce::ValueTree (IDs::CHANNEL), -1, um);
    }

    getRow (channel).setProperty (IDs::pattern, steps.toString (2), um);
}

bool StepClip::Pattern::getNote (int channel, int step) const
{
    return step >= 0 && getChannelPattern (channel)[step];
}

void StepClip::Pattern::setNote (int channel, int step, bool on)
{
    // Returning when the step already has the wanted state also ends the mutual calls with
    // setVelocity and setGate, which call back into here.
    if (! isValidChannel (channel) || step < 0 || getNote (channel, step) == on)
        return;

    auto steps = getChannelPattern (channel);
    steps.setBit (step, on);
    setChannelPattern (channel, steps);

    // A step switched on never stays silent or empty.
    if (on)
    {
        // Setting a velocity of 0 switches the step off but leaves the 0 in the list, so it can
        // still be there when the step comes back on.
        if (getVelocity (channel, step) == 0)
            setVelocity (channel, step, defaultVelocity);

        if (getGate (channel, step) == 0.0)
            setGate (channel, step, 1.0);
    }
}

int StepClip::Pattern::getVelocity (int channel, int step) const
{
    if (! getNote (channel, step))
        return -1;

    auto velocities = getVelocities (channel);

    if (juce::isPositiveAndBelow (step, velocities.size()))
        return velocities.getUnchecked (step);

    return juce::isPositiveAndBelow (channel, clip.getChannels().size()) ? 127 : -1;
}

void StepClip::Pattern::setVelocity (int channel, int step, int velocity)
{
    if (! isValidChannel (channel) || step < 0)
        return;

    // This must come before the list is written, since it creates a missing row and setVelocities
    // ignores a row that does not exist.
    setNote (channel, step, velocity != 0);

    auto velocities = getVelocities (channel);

    // Padding uses the value a missing entry reads as, so other steps keep their velocity. For
    // step 3 and the list "100", two 127s are added and set() then appends the new value at index
    // 3.
    while (velocities.size() < step)
        velocities.add (127);

    velocities.set (step, juce::jlimit (0, 127, velocity));
    setVelocities (channel, velocities);
}

double StepClip::Pattern::getGate (int channel, int step) const
{
    if (! getNote (channel, step))
        return 0.0;

    auto gates = getGates (channel);
    return juce::isPositiveAndBelow (step, gates.size()) ? gates.getUnchecked (step) : 1.0;
}

void StepClip::Pattern::setGate (int channel, int step, double gate)
{
    if (! isValidChannel (channel) || step < 0)
        return;

    setNote (channel, step, gate != 0.0);

    auto gates = getGates (channel);

    // Padded with 1.0, the gate that missing entries already read as.
    while (gates.size() < step)
        gates.add (1.0);

    gates.set (step, gate);
    setGates (channel, gates);
}

juce::Array<int> StepClip::Pattern::getVelocities (int channel) const
{
    juce::Array<int> result;

    for (auto& v : splitList (getRow (channel)[IDs::velocities].toString()))
        result.add (juce::jlimit (0, 127, v.getIntValue()));

    return result;
}

void StepClip::Pattern::setVelocities (int channel, const juce::Array<int>& velocities)
{
    auto row = getRow (channel);

    if (! row.isValid())
        return;

    juce::StringArray items;

    for (auto v : velocities)
        items.add (juce::String (v));

    row.setProperty (IDs::velocities, items.joinIntoString (" "), clip.getUndoManager());
}

juce::Array<double> StepClip::Pattern::getGates (int channel) const
{
    juce::Array<double> result;

    for (auto& g : splitList (getRow (channel)[IDs::gates].toString()))
        result.add (parseGate (g));

    return result;
}

void StepClip::Pattern::setGates (int channel, const juce::Array<double>& gates)
{
    auto row = getRow (channel);

    if (! row.isValid())
        return;

    juce::StringArray items;

    for (auto g : gates)
        items.add (juce::String (g));

    row.setProperty (IDs::gates, items.joinIntoString (" "), clip.getUndoManager());
}

StepClip::Pattern::RowSnapshot StepClip::Pattern::getSnapshot (int channel) const
{
    // The result is a copy, so later edits to the row do not show in it.
    return { getChannelPattern (channel), getVelocities (channel), getGates (channel) };
}

//==============================================================================
void StepClip::Pattern::insertChannel (int index)
{
    // An index past the last row appends instead; the new row is empty, just as the missing one
    // read.
    state.addChild (juce::ValueTree (IDs::CHANNEL), juce::isPositiveAndBelow (index, state.getNumChildren()) ? index : -1,
                    clip.getUndoManager());
}

void StepClip::Pattern::removeChannel (int index)
{
    state.removeChild (index, clip.getUndoManager());
}

void StepClip::Pattern::clear()
{
    state.removeAllChildren (clip.getUndoManager());
}

void StepClip::Pattern::clearChannel (int channel)
{
    // Velocities and gates stay in the row, unlike clear(), which removes the rows altogether.
    setChannelPattern (channel, {});
}

void StepClip::Pattern::setStepsAtInterval (int channel, int interval)
{
    if (interval < 1)
        return;

    auto steps = getChannelPattern (channel);

    // Steps between the multiples are switched off, while those at or beyond numNotes are left
    // alone. An interval of 4 over 16 steps leaves 0, 4, 8 and 12 on.
    for (int i = 0; i < getNumNotes(); ++i)
        steps.setBit (i, i % interval == 0);

    setChannelPattern (channel, steps);
}

void StepClip::Pattern::shiftChannel (int channel, bool later)
{
    auto steps = getChannelPattern (channel);

    if (steps.isZero())
        return;

    // Only the step bits move; velocities and gates keep their index. "1001" becomes "10010" when
    // moved later, and "100" when moved earlier.
    if (later)
        steps.shiftBits (1, 0);
    else
        steps.shiftBits (-1, 0);

    setChannelPattern (channel, steps);
}

void StepClip::Pattern::randomiseChannel (int channel)
{
    clearChannel (channel);
    juce::Random random;
    random.setSeedRandomly();

    for (int i = 0; i < getNumNotes(); ++i)
        if (random.nextBool())
            setNote (channel, i, true);
}

void StepClip::Pattern::randomiseSteps()
{
    auto numChannels = clip.getChannels().size();

    if (numChannels <= 0)
        return;

    juce::Random random;
    random.setSeedRandomly();
    std::vector<juce::BigInteger> rows ((size_t) numChannels);

    // Rows are built in memory and written once each, replacing the old ones whole, so steps
    // beyond numNotes are dropped too.
    for (int i = 0; i < getNumNotes(); ++i)
        rows[(size_t) random.nextInt (numChannels)].setBit (i);

    for (int c = 0; c < numChannels; ++c)
        setChannelPattern (c, rows[(size_t) c]);
}

} // namespace fervaline_engine
