#pragma once

#include "../tracks/fervaline_TrackItem.h"

namespace fervaline_engine
{

class PitchSequence;

//==============================================================================
/**
    One key change of the Edit's key map: a root note that holds from a beat until the next
    change. A view onto a `PITCH` node; shown as an item on the tempo track, selectable and
    found by an id that lives as long as the object (the file keeps no id for a key change).

    Owned (by reference count) by the pitch sequence's list; message thread only.
*/
class PitchSetting  : public TrackItem
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<PitchSetting>;

    PitchSetting (PitchSequence&, const juce::ValueTree&);
    ~PitchSetting() override;

    //==============================================================================
    /** "Key", translated. */
    juce::String getDescription() override;

    /** The note name of the root without octave, with sharps ("C", "F#"). */
    juce::String getName() override;

    /** The Edit's tempo track. */
    Track* getTrack() const override;

    double getStart() const override;

    /** The start of the next key change; one second after the start for the last one. */
    double getEnd() const override;
    double getLength() const override   { return getEnd() - getStart(); }
    double getOffset() const override   { return 0.0; }

    int getPitch() const                { return juce::jlimit (0, 127, pitch.get()); }
    double getStartBeat() const         { return start.get(); }

    /** Limited to 0..127; written when it differs. */
    void setPitch (int note);

    /** Rounded to the nearest 1/32 beat (1/24 beat where the time signature in force has
        triplets); the sequence is sorted again. */
    void setStartBeat (double beat);

    //==============================================================================
    PitchSequence& sequence;
    juce::ValueTree state;
    juce::CachedValue<double> start;
    juce::CachedValue<int> pitch;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitchSetting)
};

} // namespace fervaline_engine
