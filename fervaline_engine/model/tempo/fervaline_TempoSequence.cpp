/*
 * Holds the tempo and time-signature changes of a value tree and converts between seconds, beats
 * and bars. rebuildSections flattens both lists into sections of constant tempo, and the
 * conversions look up one section and calculate within it. Edits go to the tree; the lists follow,
 * but the sections and each setting's startTime keep describing the old map until the scheduled
 * rebuild or a direct call. The remapping edits depend on that delay to capture positions and
 * convert on one steady map. New sections are swapped in under the host's processing lock, and
 * listeners are told later through an async update.
 */
#include "fervaline_TempoSequence.h"
#include "../edit/fervaline_Edit.h"
#include "fervaline_EditTempoHost.h"
#include "fervaline_TempoRemapSnapshot.h"
#include "fervaline_TempoCurve.h"
#include "fervaline_TempoLimits.h"
#include "../../utilities/fervaline_Identifiers.h"
#include "../../utilities/fervaline_CrashTracer.h"
#include "../../utilities/fervaline_ValueTreeObjectList.h"
#include "../../selection/fervaline_SelectionManager.h"

#include <algorithm>
#include <type_traits>

namespace fervaline_engine
{

//==============================================================================
/** A list of tempo or time-signature settings over the `TEMPOSEQUENCE` node. Any change below
    the node schedules one coalesced rebuild of the sections (none while the Edit loads). */
template <typename SettingType>
class TempoAndTimeSigListBase  : public ValueTreeObjectList<SettingType>,
                                 private juce::AsyncUpdater
{
public:
    // The objects are built here and not in the base class, whose constructor could not reach the
    // overrides below or childType. No rebuild is triggered, since setState rebuilds the sections
    // once both lists exist.
    TempoAndTimeSigListBase (TempoSequence& s, const juce::ValueTree& parentTree, const juce::Identifier& type)
        : ValueTreeObjectList<SettingType> (parentTree), sequence (s), childType (type)
    {
        this->rebuildObjects();
        numberPoints();
    }

    // The pending rebuild is cancelled before anything is torn down. The objects are freed here
    // because deleteObject is an override, which the base destructor could no longer reach.
    ~TempoAndTimeSigListBase() override
    {
        cancelPendingUpdate();
        this->freeObjects();
    }

    // Both lists watch the same parent node, and this test is what separates their children.
    bool isSuitableType (const juce::ValueTree& v) const override   { return v.hasType (childType); }

    // The list holds one reference of its own to each setting, and deleteObject gives it back.
    SettingType* createNewObject (const juce::ValueTree& v) override
    {
        auto* s = new SettingType (sequence, v);
        s->incReferenceCount();
        return s;
    }

    void deleteObject (SettingType* s) override
    {
        // A reference held elsewhere may keep it alive: a removed setting leaves every selection now.
        SelectionManager::deselectFromAllManagers (s);
        s->decReferenceCount();
    }

    void newObjectAdded (SettingType*) override     { listChanged(); }
    void objectRemoved (SettingType*) override      { listChanged(); }
    void objectOrderChanged() override              { listChanged(); }

    // Any property counts, whichever child it belongs to; several changes in a row still end in
    // one update per list.
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override   { triggerRebuild(); }

private:
    TempoSequence& sequence;
    juce::Identifier childType;

    // A sequence without a host still rebuilds. During loading nothing is scheduled, so the code
    // that loads must finish with a rebuild of its own, as setState does.
    void triggerRebuild()
    {
        auto* host = sequence.getHost();

        if (host == nullptr || ! host->isLoading())
            triggerAsyncUpdate();
    }

    void handleAsyncUpdate() override       { sequence.rebuildSections(); }

    void listChanged()
    {
        numberPoints();
        triggerRebuild();
    }

    void numberPoints()
    {
        // A tempo change is also a point of the tempo curve, which its editor finds by index.
        if constexpr (std::is_base_of_v<CurveEditorPoint, SettingType>)
            for (int i = 0; i < this->objects.size(); ++i)
                this->objects.getUnchecked (i)->index = i;
    }
};

class TempoSequence::TempoSettingList  : public TempoAndTimeSigListBase<TempoSetting>
{
public:
    TempoSettingList (TempoSequence& s, const juce::ValueTree& v)
        : TempoAndTimeSigListBase<TempoSetting> (s, v, IDs::TEMPO) {}
};

class TempoSequence::TimeSigList  : public TempoAndTimeSigListBase<TimeSigSetting>
{
public:
    TimeSigList (TempoSequence& s, const juce::ValueTree& v)
        : TempoAndTimeSigListBase<TimeSigSetting> (s, v, IDs::TIMESIG) {}
};

//==============================================================================
namespace
{
    // Returned by reference while no state is set, so that callers can loop without a null check.
    const juce::Array<TempoSetting*> noTempos;
    const juce::Array<TimeSigSetting*> noTimeSigs;

    // The last setting starting at or before the value (searched from the last down to the
    // second), else the first; -1 for an empty list.
    template <typename ArrayType, typename KeyFn>
    int lastIndexAtOrBefore (const ArrayType& items, KeyFn key) noexcept
    {
        for (int i = items.size(); --i > 0;)
            if (key (items.getUnchecked (i)))
                return i;

        return items.isEmpty() ? -1 : 0;
    }
}

TempoSequence::TempoSequence() = default;

// Listeners hear of the deletion while the object is still whole. The lists go next, while the
// other members that their settings may reach through the sequence still exist.
TempoSequence::~TempoSequence()
{
    notifyListenersOfDeletion();
    cancelPendingUpdate();
    tempos.reset();
    timeSigs.reset();
}

//==============================================================================
void TempoSequence::setState (EditTempoHost& h, const juce::ValueTree& v)
{
    FERVALINE_CRASH_TRACER
    host = &h;
    state = v;

    // Both old lists are released before new ones are made, so that old and new settings never
    // exist side by side.
    tempos.reset();
    timeSigs.reset();
    tempos = std::make_unique<TempoSettingList> (*this, state);
    timeSigs = std::make_unique<TimeSigList> (*this, state);

    // A null undo manager keeps these defaults out of the undo history. The other methods count on
    // at least one setting of each kind.
    if (getNumTempos() == 0)
        insertTempo (0.0, nullptr);

    if (getNumTimeSigs() == 0)
        insertTimeSig (0.0, nullptr);

    // rebuildSections gives the first setting of each kind time 0 and starts counting there, so
    // both have to stand on beat 0.
    if (auto* first = getTempo (0); first->startBeat.get() != 0)
        first->startBeat = 0;

    if (auto* first = getTimeSig (0); first->startBeat.get() != 0)
        first->startBeat = 0;

    // Tempo changes may share a beat, which makes a jump, but may not go backwards: 0, 8, 4
    // becomes 0, 8, 8.
    for (int i = 1; i < getNumTempos(); ++i)
    {
        auto* t = getTempo (i);
        auto previous = getTempo (i - 1)->startBeat.get();

        if (t->startBeat.get() < previous)
            t->startBeat = previous;
    }

    // Time signatures need a beat each, because rebuildSections takes only one per beat and a
    // duplicate would stop it from reaching the later ones. 0, 8, 8 becomes 0, 8, 9; limiting the
    // previous beat first keeps the + 1 from overflowing.
    for (int i = 1; i < getNumTimeSigs(); ++i)
    {
        auto* t = getTimeSig (i);
        auto minimum = juce::jmin (TempoLimits::maxStartBeat, getTimeSig (i - 1)->startBeat.get()) + 1;

        if (t->startBeat.get() < minimum)
            t->startBeat = minimum;
    }

    // Called directly, because the lists schedule nothing while the host is loading.
    rebuildSections();
}

// Overwrites the contents of the present node instead of replacing it, so the lists stay attached
// and follow the change. With no undo manager, the copy cannot be undone.
void TempoSequence::copyFrom (const TempoSequence& other)
{
    FERVALINE_CRASH_TRACER
    state.copyPropertiesAndChildrenFrom (other.state, nullptr);
}

juce::UndoManager* TempoSequence::getUndoManager() const
{
    return host != nullptr ? host->getUndoManager() : nullptr;
}

juce::String TempoSequence::getDescription()          { return TRANS ("Tempo Curve"); }

Edit* TempoSequence::getEdit() const
{
    return host != nullptr ? host->getEdit() : nullptr;
}

// A host that has no Edit counts as alive, so such a sequence can still be edited; only a missing
// host or an Edit that is no longer valid blocks changes. getAliveEdit returns null in all of
// these cases, which turns remapping off.
bool TempoSequence::isEditAlive() const
{
    if (host == nullptr)
        return false;

    auto* edit = host->getEdit();
    return edit == nullptr || Selectable::isSelectableValid (edit);
}

Edit* TempoSequence::getAliveEdit() const
{
    auto* edit = getEdit();
    return edit != nullptr && Selectable::isSelectableValid (edit) ? edit : nullptr;
}

void TempoSequence::startUndoTransactionTimer()
{
    if (auto* edit = getAliveEdit())
        edit->startUndoTransactionTimer();
}

//==============================================================================
int TempoSequence::getNumTempos() const noexcept        { return tempos != nullptr ? tempos->objects.size() : 0; }
int TempoSequence::getNumTimeSigs() const noexcept      { return timeSigs != nullptr ? timeSigs->objects.size() : 0; }

// An index out of range, including -1, gives null, as juce::Array returns a default value there.
// The move methods use this to find that a setting has no successor.
TempoSetting* TempoSequence::getTempo (int index) const noexcept
{
    return tempos != nullptr ? tempos->objects[index] : nullptr;
}

TimeSigSetting* TempoSequence::getTimeSig (int index) const noexcept
{
    return timeSigs != nullptr ? timeSigs->objects[index] : nullptr;
}

int TempoSequence::indexOfTempo (const TempoSetting* t) const noexcept
{
    return tempos != nullptr ? tempos->objects.indexOf (const_cast<TempoSetting*> (t)) : -1;
}

int TempoSequence::indexOfTimeSig (const TimeSigSetting* t) const noexcept
{
    return timeSigs != nullptr ? timeSigs->objects.indexOf (const_cast<TimeSigSetting*> (t)) : -1;
}

const juce::Array<TempoSetting*>& TempoSequence::getTempos() const noexcept
{
    return tempos != nullptr ? tempos->objects : noTempos;
}

const juce::Array<TimeSigSetting*>& TempoSequence::getTimeSigs() const noexcept
{
    return timeSigs != nullptr ? timeSigs->objects : noTimeSigs;
}

//==============================================================================
int TempoSequence::indexOfTempoAt (double time) const noexcept
{
    // Compares startTime, which rebuildSections writes, so a setting inserted since the last
    // rebuild is not yet placed properly here. An empty list gives 0, for which getTempo returns
    // null.
    return juce::jmax (0, lastIndexAtOrBefore (getTempos(), [time] (auto* t) { return t->startTime <= time; }));
}

int TempoSequence::indexOfTimeSigAt (double time) const noexcept
{
    return juce::jmax (0, lastIndexAtOrBefore (getTimeSigs(), [time] (auto* t) { return t->startTime <= time; }));
}

TempoSetting* TempoSequence::getTempoAt (double time) const noexcept          { return getTempo (indexOfTempoAt (time)); }
TimeSigSetting* TempoSequence::getTimeSigAt (double time) const noexcept      { return getTimeSig (indexOfTimeSigAt (time)); }

// The result is the list's size when no change starts at or after the time, so it has to be
// checked before use as an index.
int TempoSequence::indexOfNextTempoAt (double time) const noexcept
{
    auto& list = getTempos();

    for (int i = 0; i < list.size(); ++i)
        if (list.getUnchecked (i)->startTime >= time)
            return i;

    return list.size();
}

// Reads the settings' own beats, so unlike the look-ups by time it is right straight after an
// insertion, before any rebuild. Of several changes on one beat it returns the last, which the
// insertions use to find their place.
TempoSetting* TempoSequence::getTempoAtBeat (int beat) const noexcept
{
    return getTempo (lastIndexAtOrBefore (getTempos(), [beat] (auto* t) { return t->getStartBeat() <= beat; }));
}

TimeSigSetting* TempoSequence::getTimeSigAtBeat (int beat) const noexcept
{
    return getTimeSig (lastIndexAtOrBefore (getTimeSigs(), [beat] (auto* t) { return t->getStartBeat() <= beat; }));
}

bool TempoSequence::isTripletsAt (double time) const noexcept
{
    auto* sig = getTimeSig (indexOfTimeSigAt (time));
    return sig != nullptr && sig->isTriplets();
}

// Both ends are included, whereas the removals by time leave out the end.
int TempoSequence::countTemposBetween (double start, double end) const noexcept
{
    int count = 0;

    for (auto* t : getTempos())
        if (start <= t->startTime && t->startTime <= end)
            ++count;

    return count;
}

//==============================================================================
namespace
{
    // Start times and beats never decrease along the sections, so bisection finds the same
    // section as searching back from the last: the last one starting at or before the value,
    // the first one for anything earlier (it extends to negative times).
    size_t lastStartAtOrBefore (const std::vector<double>& starts, double value) noexcept
    {
        // Branch-free halving: random look-ups over a long curve cost no mispredictions.
        auto* base = starts.data();
        // The answer stays within the n entries from base. For starts 0, 2, 4, 6, 8 and value 5,
        // base moves to the 4, then stays there twice because 6 is too large, giving index 2. The
        // list must not be empty; among equal starts the last is found.
        auto n = starts.size();

        while (n > 1)
        {
            auto half = n / 2;
            base = (base[half] <= value) ? base + half : base;
            n -= half;
        }

        return (size_t) (base - starts.data());
    }
}

const TempoSection* TempoSequence::sectionForTime (double time) const noexcept
{
    if (sections.empty())
        return nullptr;

    // The index found in the list of starts is used on the sections, so the two must have the same
    // length and order; rebuildSections swaps them together.
    return &sections[lastStartAtOrBefore (sectionStartTimes, time)];
}

const TempoSection* TempoSequence::sectionForBeat (double beats) const noexcept
{
    if (sections.empty())
        return nullptr;

    return &sections[lastStartAtOrBefore (sectionStartBeats, beats)];
}

int TempoSequence::indexOfSectionAt (double time) const noexcept
{
    auto* s = sectionForTime (time);
    return s != nullptr ? (int) (s - sections.data()) : -1;
}

// Counts quarter notes, whatever the denominator: 120 bpm gives 2.0 here even in 6/8, where the
// section's own beatsPerSecond is 4.
double TempoSequence::getBeatsPerSecondAt (double time) const noexcept
{
    auto* s = sectionForTime (time);
    return s != nullptr ? s->bpm / 60.0 : 2.0;
}

// Beats are units of the denominator. In a section starting at 2 s and beat 4 with 1 beat per
// second, 3.5 s is beat 5.5. Without sections it assumes 2 beats per second, and beatsToTime uses
// the matching 0.5.
double TempoSequence::timeToBeats (double time) const noexcept
{
    if (auto* s = sectionForTime (time))
        return (time - s->startTime) * s->beatsPerSecond + s->startBeat;

    return time * 2.0;
}

double TempoSequence::beatsToTime (double beats) const noexcept
{
    if (auto* s = sectionForBeat (beats))
        return (beats - s->startBeat) * s->secondsPerBeat + s->startTime;

    return beats * 0.5;
}

void TempoSequence::timeToBarsBeats (double time, int& bar, double& beats) const noexcept
{
    auto* s = sectionForTime (time);

    if (s == nullptr)
    {
        bar = 0;
        beats = 0.0;
        return;
    }

    auto d = (time - s->firstBarLineTime) * s->beatsPerSecond;

    // At or after the section's first bar line, whole bars are counted from there: 7 beats past
    // bar 2 in 3/4 is bar 4, beat 1.
    if (d >= 0.0)
    {
        bar = TempoLimits::floorToInt (std::floor (d / s->numerator) + s->firstBarLineIndex);
        beats = std::fmod (d, (double) s->numerator);
    }
    else if (time >= 0.0)
    {
        // The time falls in the bar that ends at the first bar line, which may have begun in an
        // earlier section with another numerator; hence its stored length and not s->numerator.
        bar = s->firstBarLineIndex - 1;
        beats = s->precedingBarBeats + d;
    }
    else
    {
        // Times below zero extend the first section's grid backwards. In 4/4, d = -5 gives floor
        // (-1.25) = bar -2 and beat -5 + 8 = 3, so beats stays at or above zero.
        bar = TempoLimits::floorToInt (d / s->numerator);
        beats = d - bar * (double) s->numerator;
    }
}

void TempoSequence::timeToBarsBeatsParts (double time, int& bar, int& wholeBeat, double& fraction) const noexcept
{
    double beats;
    timeToBarsBeats (time, bar, beats);
    auto whole = std::floor (beats);
    wholeBeat = TempoLimits::floorToInt (whole);
    fraction = beats - whole;
}

// Searches from the last section for the one that holds the position, as bar and beat have no
// start list to bisect.
double TempoSequence::barsBeatsToTime (int bar, double beats) const noexcept
{
    for (auto i = (int) sections.size(); --i >= 0;)
    {
        auto& s = sections[(size_t) i];

        // This section starts inside the wanted bar, and the beat lies at or after that start.
        // With a bar of 4 and 1.5 beats left to the bar line, it applies from beat 2.5; smaller
        // beats go on to an earlier section. The 64-bit sum keeps bar + 1 from overflowing.
        if ((juce::int64) s.firstBarLineIndex == (juce::int64) bar + 1 && beats >= s.precedingBarBeats - s.beatsToFirstBarLine)
            return s.firstBarLineTime - (s.precedingBarBeats - beats) * s.secondsPerBeat;

        // Counts forward from the section's first bar line: bar 4, beat 1, from bar 2 in 3/4 is 7
        // beats. Section 0 also takes every earlier bar, with a negative count. Subtracting as
        // double avoids integer overflow.
        if (s.firstBarLineIndex <= bar || i == 0)
            return (((double) bar - s.firstBarLineIndex) * s.numerator + beats) * s.secondsPerBeat + s.firstBarLineTime;
    }

    return 0.0;
}

//==============================================================================
juce::ValueTree TempoSequence::createTempoState (int startBeat, float curve, double bpm)
{
    // The properties need no undo manager, as the node has no parent yet; adding it to the state
    // is the step that can be undone.
    juce::ValueTree v (IDs::TEMPO);
    v.setProperty (IDs::startBeat, startBeat, nullptr);
    v.setProperty (IDs::bpm, bpm, nullptr);
    v.setProperty (IDs::curve, (double) curve, nullptr);
    return v;
}

TempoSetting* TempoSequence::insertTempo (double time)
{
    return insertTempo (time, getUndoManager());
}

// The time is rounded to the nearest whole beat, while the bpm is that of the section at the
// unrounded time. The curve of 1 holds this bpm until the next change.
TempoSetting* TempoSequence::insertTempo (double time, juce::UndoManager* um)
{
    FERVALINE_CRASH_TRACER
    auto beat = getNumTempos() > 0 ? TempoLimits::limitStartBeat (TempoLimits::floorToInt (timeToBeats (time) + 0.5)) : 0;
    auto* s = sectionForTime (time);
    auto newState = createTempoState (beat, 1.0f, s != nullptr ? s->bpm : TempoLimits::defaultBpm);

    // An index of -1 appends. Otherwise the new node goes straight after the last change at or
    // before its beat, which keeps the tree in beat order and lets getTempoAtBeat return the new
    // one. The index comes from the state, because tempos and time signatures are children of the
    // same node.
    auto index = -1;

    if (auto* previous = getTempoAtBeat (beat))
        index = state.indexOf (previous->state) + 1;

    state.addChild (newState, index, um);
    return getTempoAtBeat (beat);
}

TimeSigSetting* TempoSequence::insertTimeSig (double time)
{
    return insertTimeSig (time, getUndoManager());
}

TimeSigSetting* TempoSequence::insertTimeSig (double time, juce::UndoManager* um)
{
    FERVALINE_CRASH_TRACER
    juce::ValueTree newState (IDs::TIMESIG);
    newState.setProperty (IDs::numerator, 4, nullptr);
    newState.setProperty (IDs::denominator, 4, nullptr);

    if (getNumTimeSigs() > 0)
    {
        auto beat = TempoLimits::limitStartBeat (TempoLimits::floorToInt (timeToBeats (time) + 0.5));
        auto* previous = getTimeSigAtBeat (beat);

        // A beat holds only one time signature, so the existing one is returned instead of a
        // second being added.
        if (previous->getStartBeat() == beat)
            return previous;

        // The copy replaces all properties, including the previous start beat, so the new beat has
        // to be set after it.
        newState.copyPropertiesFrom (previous->state, nullptr);
        newState.setProperty (IDs::startBeat, beat, nullptr);
        state.addChild (newState, state.indexOf (previous->state) + 1, um);
        return getTimeSigAtBeat (beat);
    }

    // The first time signature goes to beat 0, whatever time was asked for.
    newState.setProperty (IDs::startBeat, 0, nullptr);
    state.addChild (newState, -1, um);
    return getTimeSigAtBeat (0);
}

// The last remaining tempo is never removed. With remapEdit, positions are captured on the old
// sections before the node goes, and the restore rebuilds at once; without it, the scheduled
// rebuild follows later and nothing in the Edit is moved.
void TempoSequence::removeTempo (int index, bool remapEdit)
{
    FERVALINE_CRASH_TRACER

    if (! isEditAlive() || index < 0 || index >= getNumTempos() || getNumTempos() <= 1)
        return;

    TempoRemapSnapshot snapshot;
    auto* edit = remapEdit ? getAliveEdit() : nullptr;

    if (edit != nullptr)
        snapshot.captureBeatPositions (*edit);

    state.removeChild (getTempo (index)->state, getUndoManager());

    if (edit != nullptr)
        snapshot.restoreBeatPositions (*edit);

    startUndoTransactionTimer();
}

// Goes from the last to the second, so a removal does not shift the indexes still to be visited,
// and the first change stays. The start times do not move meanwhile, as the rebuild is only
// scheduled. It remaps nothing: the callers hold one snapshot around the whole change.
void TempoSequence::removeTemposStartingBetween (double start, double end)
{
    for (int i = getNumTempos(); --i > 0;)
    {
        auto t = getTempo (i)->startTime;

        if (start <= t && t < end)
            removeTempo (i, false);
    }
}

// One capture and one restore enclose all the removals, so each clip or point is converted once
// and not once per removed tempo.
void TempoSequence::removeTemposBetween (double start, double end)
{
    FERVALINE_CRASH_TRACER

    if (! isEditAlive())
        return;

    TempoRemapSnapshot snapshot;
    auto* edit = getAliveEdit();

    if (edit != nullptr)
        snapshot.captureBeatPositions (*edit);

    removeTemposStartingBetween (start, end);

    if (edit != nullptr)
        snapshot.restoreBeatPositions (*edit);
}

// Index 0 is refused, because the bar grid needs a time signature at beat 0. No clips or
// automation are remapped here.
void TempoSequence::removeTimeSig (int index)
{
    FERVALINE_CRASH_TRACER

    if (index < 1 || index >= getNumTimeSigs() || ! isEditAlive())
        return;

    startUndoTransactionTimer();
    state.removeChild (getTimeSig (index)->state, getUndoManager());
}

void TempoSequence::removeTimeSigsBetween (double start, double end)
{
    FERVALINE_CRASH_TRACER

    for (int i = getNumTimeSigs(); --i > 0;)
    {
        auto t = getTimeSig (i)->startTime;

        if (start <= t && t < end)
            removeTimeSig (i);
    }
}

void TempoSequence::moveTempoStart (int index, int deltaBeats)
{
    FERVALINE_CRASH_TRACER

    if (index <= 0 || index >= getNumTempos() || deltaBeats == 0)
        return;

    auto* tempo = getTempo (index);
    auto* next = getTempo (index + 1);
    // A tempo may land on a neighbour's beat but not pass it: between changes at 4 and 12, moving
    // the one at 8 by 10 beats stops at 12. The jmax further down keeps the range valid even if
    // the neighbours are out of order.
    auto lowest = (juce::int64) getTempo (index - 1)->getStartBeat();
    auto highest = (juce::int64) (next != nullptr ? next->getStartBeat() : TempoLimits::maxStartBeat);

    // In 64 bits, so that a delta near the int limits cannot wrap round.
    auto newStart = juce::jlimit (lowest, juce::jmax (lowest, highest), (juce::int64) tempo->getStartBeat() + deltaBeats);
    tempo->setValues ((int) newStart, true, tempo->bpm.get(), tempo->curve.get());
}

void TempoSequence::moveTimeSigStart (int index, int deltaBeats)
{
    FERVALINE_CRASH_TRACER

    if (index <= 0 || index >= getNumTimeSigs() || deltaBeats == 0)
        return;

    auto* sig = getTimeSig (index);
    auto* next = getTimeSig (index + 1);
    auto previousStart = (juce::int64) getTimeSig (index - 1)->getStartBeat();
    auto nextStart = (juce::int64) (next != nullptr ? next->getStartBeat() : TempoLimits::maxStartBeat);

    // The start must stay strictly between its neighbours. Between 4 and 6 only beat 5 is free;
    // between 4 and 5 there is none, and the limits below would cross.
    if (nextStart < previousStart + 2)
        return;

    // Brings the cached value up to date with the tree, so the delta is added to the stored beat.
    sig->startBeat.forceUpdateOfCachedValue();
    auto newStart = (int) juce::jlimit (previousStart + 1, nextStart - 1, (juce::int64) sig->startBeat.get() + deltaBeats);

    if (sig->startBeat.get() != newStart)
    {
        sig->startBeat = newStart;
        startUndoTransactionTimer();
    }
}

//==============================================================================
namespace TempoCurveSectionXml
{
    static const char* const sectionTag = "TEMPOCURVESECTION";
    static const char* const settingTag = "TEMPOSETTING";
    static const char* const sectionName = "automation curve section";
    static const juce::Identifier name ("name"), beat ("beat"), bpm ("bpm"), curve ("curve");
}

// Writes the tempo curve between two times as points whose beats count from the range's start,
// with a point at each end even where no change stands. A range from beat 8 to 16 with one change
// at 10 gives points at 0, 2 and 8; the paste takes the last as the section's length.
std::unique_ptr<juce::XmlElement> TempoSequence::createTempoCurveSection (double start, double end) const
{
    FERVALINE_CRASH_TRACER
    namespace X = TempoCurveSectionXml;

    auto sb = TempoLimits::floorToInt (timeToBeats (start) + 0.5);
    auto eb = TempoLimits::floorToInt (timeToBeats (end) + 0.5);

    auto xml = std::make_unique<juce::XmlElement> (X::sectionTag);
    xml->setAttribute (X::name, X::sectionName);

    auto addPoint = [&xml] (double beat, double bpm, float curve)
    {
        auto* e = xml->createNewChildElement (X::settingTag);
        // The beat is written with 20 decimals, as are bpm and curve, so the trip through text
        // costs little precision.
        e->setAttribute (X::beat, juce::String (beat, 20));
        e->setAttribute (X::bpm, juce::String (bpm, 20));
        e->setAttribute (X::curve, juce::String ((double) curve, 20));
    };

    auto bpmAtBeat = [this] (int beat)
    {
        auto* s = sectionForTime (beatsToTime (beat));
        return s != nullptr ? s->bpm : TempoLimits::defaultBpm;
    };

    auto curveAtBeat = [this] (int beat)
    {
        auto* t = getTempoAtBeat (beat);
        return t != nullptr ? t->getCurve() : 0.0f;
    };

    juce::Array<TempoSetting*> inRange;
    bool hasStartPoint = false, hasEndPoint = false;

    for (auto* t : getTempos())
    {
        if (start <= t->startTime && t->startTime <= end)
        {
            inRange.add (t);
            hasStartPoint = hasStartPoint || t->getStartBeat() == sb;
            hasEndPoint = hasEndPoint || t->getStartBeat() == eb;
        }
    }

    // Without this point the paste would not know the tempo before the first change in the range.
    if (! hasStartPoint)
        addPoint (0.0, bpmAtBeat (sb), curveAtBeat (sb));

    for (auto* t : inRange)
        addPoint ((double) t->getStartBeat() - sb, t->getBpm(), t->getCurve());

    if (! hasEndPoint)
        addPoint ((double) eb - sb, bpmAtBeat (eb), curveAtBeat (eb));

    return xml;
}

// Replaces a stretch of the tempo curve with the copied points. A target range with some length
// has the section stretched to fit it; otherwise the section goes in at pasteTime with its own
// length. All checks come before the snapshot and the first edit, so unusable XML changes nothing.
void TempoSequence::pasteTempoCurveSection (const juce::XmlElement& xml, juce::Range<double> targetRange, double pasteTime)
{
    FERVALINE_CRASH_TRACER
    namespace X = TempoCurveSectionXml;

    if (! xml.hasTagName (X::sectionTag) || ! isEditAlive())
        return;

    struct Point
    {
        double beat, bpm;
        float curve;
    };

    // Clipboard text may hold anything: beats outside the map's range are limited to it and
    // points without a usable beat are left out, so no division or rounding below can fail.
    std::vector<Point> points;

    for (auto* e : xml.getChildWithTagNameIterator (X::settingTag))
    {
        auto beat = e->getDoubleAttribute (X::beat, 0.0);

        if (std::isnan (beat))
            continue;

        // A missing bpm reads as 0 and is raised to the lowest tempo allowed.
        points.push_back ({ juce::jlimit (0.0, (double) TempoLimits::maxStartBeat, beat),
                            TempoLimits::limitBpm ((float) e->getDoubleAttribute (X::bpm, 0.0)),
                            TempoLimits::limitCurve ((float) e->getDoubleAttribute (X::curve, 0.0)) });
    }

    if (points.empty())
        return;

    TempoRemapSnapshot snapshot;
    auto* edit = getAliveEdit();

    if (edit != nullptr)
        snapshot.captureBeatPositions (*edit);

    auto nearestBeat = [this] (double time) { return (double) TempoLimits::floorToInt (timeToBeats (time) + 0.5); };
    // The last point's beat is taken as the length, so the points are expected in ascending order,
    // as createTempoCurveSection writes them.
    auto sectionLength = points.back().beat;
    auto scaleToRange = targetRange.getEnd() > targetRange.getStart();
    auto sb = nearestBeat (scaleToRange ? targetRange.getStart() : pasteTime);
    auto eb = scaleToRange ? nearestBeat (targetRange.getEnd()) : sb + sectionLength;
    auto* um = getUndoManager();

    // The sections are not rebuilt until the paste ends, so these times and the insertions
    // below convert on the same map and land on sb and eb.
    removeTemposStartingBetween (beatsToTime (sb), beatsToTime (eb));
    // These two changes take their bpm from the sections still in place, which are the old ones,
    // so the tempo at both edges is kept from before the removals.
    insertTempo (beatsToTime (sb), um);
    insertTempo (beatsToTime (eb), um);

    for (auto& p : points)
    {
        // Scaling 8 beats into beats 16 to 20 puts a point at 6 on 6 / 8 * 4 + 16 = 19. A section
        // of length zero cannot be divided by, so all its points go to sb.
        auto beat = scaleToRange ? (sectionLength > 0.0 ? p.beat / sectionLength * (eb - sb) : 0.0) + sb
                                 : sb + p.beat;
        auto startBeat = TempoLimits::limitStartBeat (TempoLimits::floorToInt (beat + 0.5));
        auto index = -1;

        // Each point goes after whatever already stands on its beat, so points rounded to the same
        // beat keep their order and the last one is in force from there.
        if (auto* inForce = getTempoAtBeat (startBeat))
            index = state.indexOf (inForce->state) + 1;

        state.addChild (createTempoState (startBeat, p.curve, p.bpm), index, um);
    }

    // Drops the later of two changes on the same beat with the same bpm, such as an edge and a
    // pasted point that agree. Equal beats with different bpm stay, since they form a jump.
    for (int i = getNumTempos(); --i > 0;)
    {
        auto* t = getTempo (i);
        auto* previous = getTempo (i - 1);
        auto beat = t->getStartBeat();

        if (sb <= beat && beat <= eb && beat == previous->getStartBeat() && t->getBpm() == previous->getBpm())
            removeTempo (i, false);
    }

    // Rebuilds the sections as well, so the new curve is in force from here; without an Edit it
    // waits for the scheduled rebuild.
    if (edit != nullptr)
        snapshot.restoreBeatPositions (*edit);

    startUndoTransactionTimer();
}

//==============================================================================
void TempoSequence::rebuildSections()
{
    FERVALINE_CRASH_TRACER
    std::vector<TempoSection> newSections;
    auto& tempoList = getTempos();
    auto& sigList = getTimeSigs();

    // With either list empty the section lists become empty too, and the conversions fall back to
    // their fixed defaults.
    if (! tempoList.isEmpty() && ! sigList.isEmpty())
    {
        std::vector<int> changeBeats;
        changeBeats.reserve ((size_t) (tempoList.size() + sigList.size()));

        for (auto* t : tempoList)   changeBeats.push_back (t->getStartBeat());
        for (auto* t : sigList)     changeBeats.push_back (t->getStartBeat());

        // Every beat where a tempo or a time signature changes starts a new stretch; one where
        // both change must count once, or a stretch of no length would appear.
        std::sort (changeBeats.begin(), changeBeats.end());
        changeBeats.erase (std::unique (changeBeats.begin(), changeBeats.end()), changeBeats.end());

        int tempoIndex = 0, sigIndex = 0;
        auto* tempo = tempoList.getUnchecked (0);
        auto* sig = sigList.getUnchecked (0);
        tempo->startTime = 0.0;
        sig->startTime = 0.0;

        // These run on from section to section, so each one starts exactly where the one before it
        // ends.
        double time = 0.0, beat = 0.0, quarterNotes = 0.0;

        // For each section, whether some earlier section lies in an earlier bar; this gives
        // precedingBarBeats without searching back through every section of a long bar.
        std::vector<bool> hasEarlierBar;

        for (size_t i = 0; i < changeBeats.size(); ++i)
        {
            auto b = changeBeats[i];

            // Several tempos on one beat are all passed here, so each gets its start time and the
            // last applies from this beat on.
            while (tempoIndex + 1 < tempoList.size() && tempoList.getUnchecked (tempoIndex + 1)->getStartBeat() == b)
            {
                tempo = tempoList.getUnchecked (++tempoIndex);
                tempo->startTime = time;
            }

            if (sigIndex + 1 < sigList.size() && sigList.getUnchecked (sigIndex + 1)->getStartBeat() == b)
            {
                sig = sigList.getUnchecked (++sigIndex);
                sig->startTime = time;
            }

            auto* next = tempoList[tempoIndex + 1];
            auto bpm = TempoCurve::evaluateTempoCurve (*tempo, next, b);
            auto isLast = i + 1 == changeBeats.size();
            int steps = 1;

            // Curves of 1 and -1 hold one tempo throughout, so a single section is enough. Others
            // get four steps per beat up to the next tempo, at most 100: 8 beats give 32 steps, 40
            // beats give 100. The 64-bit product keeps distant changes from overflowing.
            if (next != nullptr && ! isLast && tempo->getCurve() != -1.0f && tempo->getCurve() != 1.0f)
                steps = (int) juce::jlimit ((juce::int64) 1, (juce::int64) 100,
                                            4 * ((juce::int64) next->getStartBeat() - b));

            // Nothing follows the last stretch, so it is one section with no length of its own,
            // which the look-ups extend without end.
            auto stepLength = isLast ? 0.0 : (changeBeats[i + 1] - b) / (double) steps;
            auto numerator = sig->getNumerator();
            auto denominator = sig->getDenominator();

            for (int step = 0; step < steps; ++step)
            {
                TempoSection s;
                // The tempo at the start of the step is held for the whole step. Limiting it keeps
                // the division below finite.
                s.bpm = TempoLimits::limitBpm (bpm);
                s.startTime = time;
                s.startBeat = beat;
                // At 120 bpm, a beat lasts 0.5 s with denominator 4 and 0.25 s with denominator 8.
                s.secondsPerBeat = 240.0 / (denominator * s.bpm);
                s.beatsPerSecond = 1.0 / s.secondsPerBeat;
                s.quarterNotesAtStart = quarterNotes;
                s.numerator = numerator;
                s.denominator = denominator;
                s.triplets = sig->isTriplets();

                if (newSections.empty())
                {
                    s.firstBarLineTime = 0.0;
                    s.beatsToFirstBarLine = 0.0;
                    s.firstBarLineIndex = 0;
                    s.precedingBarBeats = s.numerator;
                    hasEarlierBar.push_back (false);
                }
                else
                {
                    auto& p = newSections.back();
                    // k is the number of the previous section's bars from its first bar line to
                    // the first one at or after this start. Starting 6 beats on in 4/4 gives ceil
                    // (1.5) = 2. The small subtraction keeps a start that lies on a bar line, but
                    // computes slightly above it, from being pushed a whole bar on.
                    auto k = (int) std::ceil ((s.startTime - p.firstBarLineTime) * p.beatsPerSecond / p.numerator - 0.00001);
                    // Bar lines lie on whole beats, so rounding here removes the error that adding
                    // up fractional steps leaves behind.
                    auto barBeat = juce::roundToInt (p.startBeat + p.beatsToFirstBarLine) + p.numerator * k;

                    s.firstBarLineIndex = p.firstBarLineIndex + k;
                    s.beatsToFirstBarLine = barBeat - s.startBeat;
                    // Calculated with this section's own tempo, even where the bar line lies
                    // beyond its end; the later sections work out their own value.
                    s.firstBarLineTime = s.startTime + s.beatsToFirstBarLine * s.secondsPerBeat;

                    if (p.firstBarLineIndex < s.firstBarLineIndex)
                    {
                        // A bar line was passed since the previous section began, so the bar now
                        // running has that section's length, even if the numerator changes here:
                        // 4/4 going to 3/4 in mid-bar still finishes a bar of 4.
                        s.precedingBarBeats = p.numerator;
                        hasEarlierBar.push_back (true);
                    }
                    else if (p.firstBarLineIndex == s.firstBarLineIndex)
                    {
                        // Both sections lie before the same bar line, so the length found for the
                        // bar carries over. With no earlier bar to take it from, this section's
                        // own numerator is used.
                        auto earlier = hasEarlierBar.back();
                        s.precedingBarBeats = earlier ? p.precedingBarBeats : s.numerator;
                        hasEarlierBar.push_back (earlier);
                    }
                    else
                    {
                        // Bar indexes only fall back after odd stored data: search as the
                        // rule says.
                        s.precedingBarBeats = s.numerator;
                        bool found = false;

                        for (auto j = newSections.size(); j-- > 0;)
                        {
                            if (newSections[j].firstBarLineIndex < s.firstBarLineIndex)
                            {
                                s.precedingBarBeats = newSections[j].numerator;
                                found = true;
                                break;
                            }
                        }

                        hasEarlierBar.push_back (found);
                    }
                }

                newSections.push_back (s);

                // Uses the limited tempo of the section just stored, so the next start agrees with
                // what timeToBeats gives at this section's end.
                time += stepLength * s.secondsPerBeat;
                beat += stepLength;
                quarterNotes += stepLength * 4.0 / denominator;
                // Gives the bpm for the next step. The value left after the last step is not used,
                // because the next stretch evaluates its own first.
                bpm = TempoCurve::evaluateTempoCurve (*tempo, next, beat);
            }
        }
    }

    // The starts are copied into lists of their own, so that the bisection reads closely packed
    // numbers and not whole sections.
    std::vector<double> newStartTimes, newStartBeats;
    newStartTimes.reserve (newSections.size());
    newStartBeats.reserve (newSections.size());

    for (auto& s : newSections)
    {
        newStartTimes.push_back (s.startTime);
        newStartBeats.push_back (s.startBeat);
    }

    // The update arrives later from the message loop, so its listeners find the new sections in
    // place.
    triggerAsyncUpdate();

    // All three lists change together, as an index into one is used on another. Swapping exchanges
    // only their buffers, so the lock is held briefly and nothing is allocated under it.
    auto swapIn = [&]
    {
        sections.swap (newSections);
        sectionStartTimes.swap (newStartTimes);
        sectionStartBeats.swap (newStartBeats);
    };

    if (host != nullptr)
    {
        const juce::ScopedLock sl (host->getProcessingLock());
        swapIn();
    }
    else
    {
        swapIn();
    }

    // The new* vectors now hold the old lists, freed here outside the lock.
}

void TempoSequence::markChanged()
{
    Selectable::markChanged();
    sendChangeMessage();
}

// Loop data based on the old map is invalidated before the listeners are told, so they do not
// react while it still counts as valid.
void TempoSequence::handleAsyncUpdate()
{
    FERVALINE_CRASH_TRACER

    if (host != nullptr)
        host->invalidateAllLoopData();

    markChanged();
}

} // namespace fervaline_engine
