#pragma once

#include <fervaline_engine/model/tracks/fervaline_TrackItem.h>
#include <fervaline_engine/model/tracks/fervaline_Track.h>

namespace fervaline_engine
{
    class EditViewState;
}

//==============================================================================
/**
    A placeholder item that spans the part of a track being recorded, so that the recording
    strip can be placed in its lane as every item is. It is in no list of the Edit.

    Made and held by the lane (TrackItemHolder) while its track records. Message thread.
*/
class DummyRecordingTrackItem  : public fervaline_engine::TrackItem
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<DummyRecordingTrackItem>;

    /** The item kind of a recording placeholder: past the kinds the Edit stores. */
    static constexpr auto recordingType = static_cast<fervaline_engine::TrackItem::Type> (10);

    explicit DummyRecordingTrackItem (fervaline_engine::Track&);

    //==============================================================================
    /** What the times are worked out from. */
    struct TimesInput
    {
        double punchIn = -1.0;              ///< below 0: not set
        double recordingStart = 0.0;        ///< where the transport started recording
        double position = 0.0;              ///< the play head's position, not wrapped into the loop
        bool looping = false;
        juce::Range<double> loop;
        bool punchInOut = false;            ///< the Edit records only between its marks
        juce::Range<double> marks;
        juce::Range<double> view;
    };

    /** The recorded span as it shows in the view: from the punch-in (or the recording's start),
        up to the play position, both held within the view (and the marks when punching, the loop
        end after a wrap). */
    static juce::Range<double> computeTimes (const TimesInput&);

    /** Takes the times from the transport and the view state. */
    void updateTimes (fervaline_engine::EditViewState&);

    double punchIn = -1.0;

    //==============================================================================
    juce::String getName() override                                 { return "Recording"; }
    juce::String getDescription() override                          { return "Recording"; }
    fervaline_engine::Track* getTrack() const override              { return track.get(); }
    bool isGrouped() const override                                 { return false; }
    fervaline_engine::CollectionClip* getGroupClip() const override { return nullptr; }
    double getStart() const override                                { return start; }
    double getLength() const override                               { return end - start; }
    double getEnd() const override                                  { return end; }
    double getOffset() const override                               { return 0.0; }

private:
    fervaline_engine::Track::Ptr track;
    double start = 0.0, end = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DummyRecordingTrackItem)
};
