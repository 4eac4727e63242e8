#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace fervaline_engine
{

class TempoSequence;
class TimeSigSetting;

//==============================================================================
/**
    One tempo change: a view onto a `TEMPO` node of the tempo sequence. The tree holds the
    values; startTime is derived by the sequence's rebuild.

    Owned (by reference count) by the sequence's tempo list; message thread only.
*/
class TempoSetting  : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<TempoSetting>;

    TempoSetting (TempoSequence&, const juce::ValueTree&);
    ~TempoSetting() override;

    /** "Tempo", translated. */
    juce::String getDescription() const;

    TempoSequence& getSequence() const noexcept     { return sequence; }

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
