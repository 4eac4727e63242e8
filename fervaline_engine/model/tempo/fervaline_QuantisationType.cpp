/*
 * Turns a stored grid name and amount into a beat step and uses them to pull beats or times
 * towards grid lines. The name is looked up in a fixed table, and the resulting index and step are
 * kept beside the cached node values so that rounding needs no lookup. Setters refresh them
 * directly, and a listener on the node refreshes them after outside changes such as undo. Rounding
 * finds a line first, then moves the input towards it by the proportion.
 */
#include "fervaline_QuantisationType.h"
#include "fervaline_TempoSequence.h"
#include "../../utilities/fervaline_Identifiers.h"

#include <cmath>

namespace fervaline_engine
{

namespace
{
    struct QuantiseEntry { const char* name; double beats; int snapLevel; bool triplets; };

    // The position in this table is the type index, and index 0 has to stay the no-grid entry
    // because the rounding methods test for it. Names must differ in their digits and slashes,
    // which are what the lookup compares.
    constexpr QuantiseEntry quantiseTable[] = {
        { "(none)",    0.0,         0, false },
        { "1/64 beat", 1.0 / 64.0,  3, false },
        { "1/32 beat", 1.0 / 32.0,  4, false },
        { "1/24 beat", 1.0 / 24.0,  4, true },
        { "1/16 beat", 1.0 / 16.0,  5, false },
        { "1/12 beat", 1.0 / 12.0,  5, true },
        { "1/9 beat",  1.0 / 9.0,   6, true },
        { "1/8 beat",  1.0 / 8.0,   6, false },
        { "1/6 beat",  1.0 / 6.0,   7, true },
        { "1/4 beat",  1.0 / 4.0,   7, false },
        { "1/3 beat",  1.0 / 3.0,   8, true },
        { "1/2 beat",  1.0 / 2.0,   8, false },
        { "1 beat",    1.0,         9, false }
    };

    constexpr int numTypes = (int) std::size (quantiseTable);

    juce::String reduce (const juce::String& name)
    {
        // "1/16 beat" becomes "1/16", so a translated name still matches if its translation keeps
        // the number.
        return name.retainCharacters ("0123456789/");
    }
}

//==============================================================================
QuantisationType::QuantisationType()
    : state (IDs::QUANTISATION)
{
    bind (nullptr);
}

QuantisationType::QuantisationType (const juce::ValueTree& node, juce::UndoManager* um)
    : state (node)
{
    bind (um);
}

// The node is copied deeply, so later edits to either object leave the other alone. The copy
// writes without undo, even if the source had an undo manager.
QuantisationType::QuantisationType (const QuantisationType& other)
    : state (other.state.createCopy())
{
    bind (nullptr);
    typeIndex = other.typeIndex;
    fraction = other.fraction;
}

QuantisationType& QuantisationType::operator= (const QuantisationType& other)
{
    if (this != &other)
    {
        if (proportion.get() != other.proportion.get())
            proportion = other.proportion.get();

        // Written through this object's own undo manager; the binding to its node stays as it was.
        typeName = other.typeName.get();
        typeIndex = other.typeIndex;
        fraction = other.fraction;
    }

    return *this;
}

QuantisationType::~QuantisationType()
{
    state.removeListener (this);
}

void QuantisationType::bind (juce::UndoManager* um)
{
    typeName.referTo (state, IDs::type, um, {});
    proportion.referTo (state, IDs::amount, um, 1.0f);
    // Matched by removeListener in the destructor.
    state.addListener (this);
    updateType();
}

void QuantisationType::updateType()
{
    typeIndex = findTypeIndex (typeName.get());
    fraction = juce::isPositiveAndBelow (typeIndex, numTypes) ? quantiseTable[typeIndex].beats : 0.0;
}

void QuantisationType::valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& id)
{
    // Tree listeners also hear of changes in child nodes, which do not matter here.
    if (v != state)
        return;

    if (id == IDs::type)
    {
        // The cached value listens to the same node and may not have been told yet, so it is
        // refreshed before updateType reads it.
        typeName.forceUpdateOfCachedValue();
        updateType();
    }
    else if (id == IDs::amount)
    {
        proportion.forceUpdateOfCachedValue();
        fraction = juce::isPositiveAndBelow (typeIndex, numTypes) ? quantiseTable[typeIndex].beats : 0.0;
    }
}

//==============================================================================
void QuantisationType::setType (const juce::String& name)
{
    // Stores the untranslated table name whatever form was passed in, so the node does not depend
    // on the language in use.
    typeName = getAvailableQuantiseTypes (false)[findTypeIndex (name)];
    updateType();
}

void QuantisationType::setProportion (float p)
{
    p = std::isnan (p) ? 0.0f : juce::jlimit (0.0f, 1.0f, p);

    if (proportion.get() != p)
        proportion = p;
}

bool QuantisationType::isEnabled() const
{
    return typeIndex != 0 && proportion.get() > 0.0f;
}

juce::String QuantisationType::getTypeName (bool translated) const
{
    if (! juce::isPositiveAndBelow (typeIndex, numTypes))
        return {};

    juce::String name (quantiseTable[typeIndex].name);
    return translated ? TRANS (name) : name;
}

juce::StringArray QuantisationType::getAvailableQuantiseTypes (bool translated)
{
    juce::StringArray names;

    for (auto& e : quantiseTable)
        names.add (translated ? TRANS (e.name) : juce::String (e.name));

    return names;
}

juce::String QuantisationType::getNoneTypeName()    { return TRANS ("(none)"); }

int QuantisationType::findTypeIndex (const juce::String& name)
{
    auto reduced = reduce (name);

    for (int i = numTypes; --i >= 0;)
        if (reduce (quantiseTable[i].name) == reduced)
            return i;

    return 0;
}

int QuantisationType::getSnapLevel() const noexcept
{
    return juce::isPositiveAndBelow (typeIndex, numTypes) ? quantiseTable[typeIndex].snapLevel : 0;
}

bool QuantisationType::isTripletsGrid() const noexcept
{
    return juce::isPositiveAndBelow (typeIndex, numTypes) && quantiseTable[typeIndex].triplets;
}

//==============================================================================
double QuantisationType::applyProportion (double input, double gridValue) const
{
    auto p = proportion.get();
    return p >= 1.0f ? gridValue : input + (gridValue - input) * p;
}

double QuantisationType::roundBeat (double b, double adjustment) const
{
    if (typeIndex == 0 || fraction <= 0.0)
        return b;

    return applyProportion (b, fraction * std::floor (b / fraction + adjustment));
}

double QuantisationType::roundBeatToNearest (double b) const    { return roundBeat (b, 0.5); }
// Just under 1, so a beat already on a line stays there.
double QuantisationType::roundBeatUp (double b) const           { return roundBeat (b, 0.9999999999); }

double QuantisationType::roundBeatToNearestNonZero (double b) const
{
    auto r = roundBeatToNearest (b);
    // Beat 0.1 on a full-strength 1/4 grid would land on 0 and becomes 0.25. At partial strength
    // the result is usually not exactly 0 and is left as it is.
    return (r == 0.0 && typeIndex != 0) ? fraction : r;
}

double QuantisationType::roundTime (double t, double adjustment, const TempoSequence& sequence) const
{
    if (typeIndex == 0 || fraction <= 0.0)
        return t;

    auto beats = sequence.timeToBeats (t);
    // The line is found in beats, so it follows tempo changes, but the proportion is then applied
    // to the distance in seconds.
    auto grid = sequence.beatsToTime (fraction * std::floor (beats / fraction + adjustment));
    return applyProportion (t, grid);
}

double QuantisationType::roundTimeUp (double t, const TempoSequence& s) const          { return roundTime (t, 0.9999999999, s); }
double QuantisationType::roundTimeToNearest (double t, const TempoSequence& s) const   { return roundTime (t, 0.4999999999, s); }

} // namespace fervaline_engine
