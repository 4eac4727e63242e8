#pragma once

#include "fervaline_TrackItem.h"
#include "../edit/fervaline_TimeSigSetting.h"
#include "../edit/fervaline_PitchSetting.h"

namespace fervaline_engine
{

class TempoTrack;

//==============================================================================
/**
    A time-signature or key change as an item of the tempo track. The settings themselves are
    owned by the tempo and pitch sequences, which also run without an Edit (and so cannot be
    Edit elements); this item views one of them and answers the item queries from it. It keeps
    its setting alive, so it never views a freed one; it has no id of its own.

    Owned (by reference count) by its TempoTrack, which makes and drops these as the sequences
    change; message thread.
*/
class TempoTrackItem  : public TrackItem
{
public:
    TempoTrackItem (TempoTrack&, TimeSigSetting&);
    TempoTrackItem (TempoTrack&, PitchSetting&);
    ~TempoTrackItem() override;

    using Ptr = juce::ReferenceCountedObjectPtr<TempoTrackItem>;

    /** The setting viewed; exactly one of the two is set. */
    TimeSigSetting* getTimeSig() const noexcept     { return timeSig.get(); }
    PitchSetting* getPitch() const noexcept         { return pitch.get(); }

    /** True when this item views that setting (a TimeSigSetting or a PitchSetting). */
    bool views (const juce::ReferenceCountedObject* setting) const noexcept;

    //==============================================================================
    juce::String getName() override;
    juce::String getDescription() override;

    Track* getTrack() const override;
    double getStart() const override;
    double getLength() const override;
    double getEnd() const override;
    double getOffset() const override               { return 0.0; }

private:
    TempoTrack& track;
    TimeSigSetting::Ptr timeSig;
    PitchSetting::Ptr pitch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TempoTrackItem)
};

} // namespace fervaline_engine
