#pragma once

#include "../../utilities/fervaline_CurveEditorPoint.h"

#include <juce_data_structures/juce_data_structures.h>

namespace fervaline_engine
{

class Edit;
class TempoSequence;
class TimeSigSetting;

//==============================================================================
/**
    One tempo change: a view onto a `TEMPO` node of the tempo sequence. It is also the point
    of the tempo curve that the user selects: the tempo editor hands out the change itself,
    with its index and editor set, so a selection never outlives it. The tree holds the
    values; startTime is derived by the sequence's rebuild. setValues is the one writer of
    the values that editing uses.

    Owned (by reference count) by the sequence's tempo list; message thread only.
*/
class TempoSetting  : public juce::ReferenceCountedObject,
                      public CurveEditorPoint
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<TempoSetting>;

    TempoSetting (TempoSequence&, const juce::ValueTree&);
    ~TempoSetting() override;

    /** "Tempo", translated. */
    juce::String getDescription() override;

    TempoSequence& getSequence() const noexcept     { return sequence; }

    /** The sequence's Edit; null when its host is no Edit. */
    Edit* getEdit() const;

    //==============================================================================
    /** Writes the values, bpm limited to 20..300 and curve to -1..1, each only when it changes
        (nothing at all when none does). With remapEdit, the Edit's clips, remapping automation
        and views keep their beats across the change. */
    void setValues (int newStartBeat, bool remapEdit, double newBpm, float newCurve);

    /** setValues with the other two values unchanged; only the start beat moves without
        remapping. */
    void setBpm (double newBpm);
    void setCurve (float newCurve);
    void setStartBeat (int newStartBeat);

    /** Removes this tempo with the Edit's undo manager, keeping the Edit on its beats around
        the removal. Callers keep the only tempo: there is no count check here. */
    void removeFromEdit();

    /** The stored values limited to what the conversions accept (a file may hold anything). */
    int getStartBeat() const;
    double getBpm() const;
    float getCurve() const;

    /** Seconds; valid after the rebuild that followed the last change. */
    double getStartTime() const noexcept            { return startTime; }

    /** The time signature in force at this tempo's start beat. */
    TimeSigSetting* getTimeSig() const;

    /** Seconds of one beat of that time signature at this tempo. */
    double getApproxBeatLength() const;

    //==============================================================================
    TempoSequence& sequence;
    juce::ValueTree state;
    juce::CachedValue<int> startBeat;
    juce::CachedValue<double> bpm;
    juce::CachedValue<float> curve;
    double startTime = 0.0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TempoSetting)
};

} // namespace fervaline_engine
