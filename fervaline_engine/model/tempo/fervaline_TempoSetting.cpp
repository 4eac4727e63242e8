/*
 * Presents one node of the tempo map as an editable curve point. The three cached values read and
 * write that node directly, and the getters limit them on every read. Changes to the values pass
 * through setValues, which writes only what differs and, when asked, captures the Edit's beat
 * positions before the timing changes and restores them after. Removal wraps the same capture and
 * restore around taking the node out of its parent.
 */
#include "fervaline_TempoSetting.h"
#include "fervaline_TempoSequence.h"
#include "fervaline_TempoRemapSnapshot.h"
#include "fervaline_TimeSigSetting.h"
#include "fervaline_TempoLimits.h"
#include "../../utilities/fervaline_Identifiers.h"
#include "../../utilities/fervaline_CrashTracer.h"

namespace fervaline_engine
{

TempoSetting::TempoSetting (TempoSequence& s, const juce::ValueTree& v)
    : CurveEditorPoint (0, nullptr), sequence (s), state (v)
{
    // Binding with the undo manager makes later assignments undoable; a missing property reads as
    // the default given here.
    auto* um = sequence.getUndoManager();
    startBeat.referTo (state, IDs::startBeat, um, 0);
    bpm.referTo (state, IDs::bpm, um, TempoLimits::defaultBpm);
    curve.referTo (state, IDs::curve, um, 0.0f);
}

TempoSetting::~TempoSetting()
{
    // Must run while this part of the object still exists, before the base destructors.
    notifyListenersOfDeletion();
}

juce::String TempoSetting::getDescription()     { return TRANS ("Tempo"); }

Edit* TempoSetting::getEdit() const             { return sequence.getEdit(); }

// Limited on read because the node itself may hold a value outside the range.
int TempoSetting::getStartBeat() const      { return TempoLimits::limitStartBeat (startBeat.get()); }
double TempoSetting::getBpm() const         { return TempoLimits::limitBpm (bpm.get()); }
float TempoSetting::getCurve() const        { return TempoLimits::limitCurve (curve.get()); }

TimeSigSetting* TempoSetting::getTimeSig() const
{
    return sequence.getTimeSigAtBeat (getStartBeat());
}

// Seconds per beat of the signature's denominator, ignoring the curve: at 120 bpm, 4 gives 240 /
// 480 = 0.5 and 8 gives 0.25. Without a signature, 4 is assumed.
double TempoSetting::getApproxBeatLength() const
{
    auto* sig = getTimeSig();
    auto denominator = sig != nullptr ? sig->getDenominator() : 4;
    return 240.0 / (denominator * getBpm());
}

//==============================================================================
void TempoSetting::setValues (int newStartBeat, bool remapEdit, double newBpm, float newCurve)
{
    FERVALINE_CRASH_TRACER

    // Another writer (an undo, a paste) may have changed the node since the values were read.
    startBeat.forceUpdateOfCachedValue();
    bpm.forceUpdateOfCachedValue();
    curve.forceUpdateOfCachedValue();

    newBpm = TempoLimits::limitBpm (newBpm);
    newCurve = TempoLimits::limitCurve (newCurve);
    newStartBeat = TempoLimits::limitStartBeat (newStartBeat);

    // Compares limited values with the raw stored ones, so an out-of-range stored value still gets
    // replaced.
    if (newBpm == bpm.get() && newCurve == curve.get() && newStartBeat == startBeat.get())
        return;

    TempoRemapSnapshot snapshot;
    // Null also for a live host that is no Edit, hence the separate isEditAlive check below.
    auto* edit = sequence.getAliveEdit();

    if (remapEdit && edit != nullptr)
        snapshot.captureBeatPositions (*edit);

    if (bpm.get() != newBpm)                bpm = newBpm;
    if (curve.get() != newCurve)            curve = newCurve;
    if (startBeat.get() != newStartBeat)    startBeat = newStartBeat;

    if (! sequence.isEditAlive())
        return;

    markChanged();

    if (edit != nullptr)
    {
        if (remapEdit)
            snapshot.restoreBeatPositions (*edit);

        sequence.startUndoTransactionTimer();
    }
}

void TempoSetting::setBpm (double newBpm)
{
    setValues (startBeat.get(), true, newBpm, curve.get());
}

void TempoSetting::setCurve (float newCurve)
{
    setValues (startBeat.get(), true, bpm.get(), newCurve);
}

void TempoSetting::setStartBeat (int newStartBeat)
{
    // Unlike the bpm and curve setters, this takes no snapshot, so the Edit is not remapped.
    setValues (newStartBeat, false, bpm.get(), curve.get());
}

void TempoSetting::removeFromEdit()
{
    FERVALINE_CRASH_TRACER
    auto* edit = sequence.getAliveEdit();

    if (! sequence.isEditAlive())
        return;

    // Keeps this object (and its node) alive while the list lets go of it.
    Ptr self (this);
    TempoRemapSnapshot snapshot;

    if (edit != nullptr)
        snapshot.captureBeatPositions (*edit);

    state.getParent().removeChild (state, sequence.getUndoManager());

    if (edit != nullptr)
    {
        snapshot.restoreBeatPositions (*edit);
        sequence.startUndoTransactionTimer();
    }
}

} // namespace fervaline_engine
