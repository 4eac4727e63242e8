#pragma once

#include "../tracks/fervaline_TrackItem.h"

namespace fervaline_engine
{

class TempoSequence;

//==============================================================================
/**
    One time-signature change: a view onto a `TIMESIG` node of the tempo sequence, shown as an
    item on the Edit's tempo track, selectable and found by an id that lives as long as the
    object (the file keeps no id for a time signature).

    Owned (by reference count) by the sequence's time-signature list; message thread only.
*/
class TimeSigSetting  : public TrackItem
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<TimeSigSetting>;

    TimeSigSetting (TempoSequence&, const juce::ValueTree&);
    ~TimeSigSetting() override;

    //==============================================================================
    /** "Time Signature", translated. */
    juce::String getDescription() override;

    /** The numerator, "/" and the denominator, e.g. "6/8". */
    juce::String getName() override;

    /** The Edit's tempo track. */
    Track* getTrack() const override;

    double getStart() const override    { return startTime; }

    /** The start of the next time signature; one second after the start for the last one. */
    double getEnd() const override;
    double getLength() const override   { return getEnd() - getStart(); }
    double getOffset() const override   { return 0.0; }

    /** Removes this change through the sequence (the first one is never removed). */
    void removeFromEdit();

    /** Reads "n/d" as typed or pasted; nothing without a "/". Each number is limited to the
        range the conversions accept, so that "0/0" or "a/b" cannot make a bar of no length. */
    void setStringTimeSig (const juce::String& text);

    //==============================================================================
    /** The stored values limited to what the conversions accept. */
    int getStartBeat() const;
    int getNumerator() const;
    int getDenominator() const;
    bool isTriplets() const             { return triplets.get(); }

    TempoSequence& getSequence() const noexcept     { return sequence; }

    //==============================================================================
    TempoSequence& sequence;
    juce::ValueTree state;
    juce::CachedValue<int> startBeat, numerator, denominator;
    juce::CachedValue<bool> triplets;
    double startTime = 0.0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimeSigSetting)
};

} // namespace fervaline_engine
