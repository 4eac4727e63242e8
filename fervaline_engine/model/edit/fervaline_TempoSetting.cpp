/*
 * Binds one tempo node's properties to cached values and reads them back through limits, so the
 * tree may hold out-of-range values while the getters return limited ones.
 */
#include "fervaline_TempoSetting.h"
#include "fervaline_TempoSequence.h"
#include "fervaline_TimeSigSetting.h"
#include "fervaline_TempoLimits.h"
#include "../../utilities/fervaline_Identifiers.h"

namespace fervaline_engine
{

TempoSetting::TempoSetting (TempoSequence& s, const juce::ValueTree& v)
    : sequence (s), state (v)
{
    auto* um = sequence.getUndoManager();
    // A property absent from the node reads as the default given here, without being written to
    // it.
    startBeat.referTo (state, IDs::startBeat, um, 0);
    bpm.referTo (state, IDs::bpm, um, TempoLimits::defaultBpm);
    curve.referTo (state, IDs::curve, um, 0.0f);
}

TempoSetting::~TempoSetting() = default;

juce::String TempoSetting::getDescription() const   { return TRANS ("Tempo"); }

int TempoSetting::getStartBeat() const      { return TempoLimits::limitStartBeat (startBeat.get()); }
double TempoSetting::getBpm() const         { return TempoLimits::limitBpm (bpm.get()); }
float TempoSetting::getCurve() const        { return TempoLimits::limitCurve (curve.get()); }

TimeSigSetting* TempoSetting::getTimeSig() const
{
    return sequence.getTimeSigAtBeat (getStartBeat());
}

double TempoSetting::getApproxBeatLength() const
{
    auto* sig = getTimeSig();
    auto denominator = sig != nullptr ? sig->getDenominator() : 4;
    // A quarter note lasts 60 / bpm seconds and a beat is 4 / denominator quarters, hence 240: at
    // 120 bpm, x/4 gives 0.5 s and x/8 gives 0.25 s.
    return 240.0 / (denominator * getBpm());
}

} // namespace fervaline_engine
